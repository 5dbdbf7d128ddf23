// The test programs' precompiled header: GoogleTest, GoogleMock and the standard library.
#pragma once

#include "StdPch.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
