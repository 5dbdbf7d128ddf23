// The interface's test programs: GoogleTest, the Qt test headers and the interface's widget
// headers.
#pragma once

#include "InterfacePch.h"
#include "TestPch.h"

#include <QSignalSpy>
#include <QTest>
