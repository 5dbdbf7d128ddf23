// The widget toolkit's and the updater's test programs: GoogleTest and the Qt widget and test
// headers.
#pragma once

#include "QtWidgetsPch.h"
#include "TestPch.h"

#include <QSignalSpy>
#include <QTest>
