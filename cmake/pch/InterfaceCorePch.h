// The interface's non-widget code: the document layer's precompiled headers and the Qt Core and
// Gui headers it includes most (no widget header).
#pragma once

#include "DawnPch.h"

#include <QColor>
#include <QIcon>
#include <QLoggingCategory>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "document/observers/DocumentObserver.h"
