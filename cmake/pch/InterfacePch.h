// The interface's widget code: the non-widget interface headers, the Qt widget headers and the
// widget toolkit's headers that its panels and windows include most.
#pragma once

#include "InterfaceCorePch.h"
#include "QtWidgetsPch.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"
