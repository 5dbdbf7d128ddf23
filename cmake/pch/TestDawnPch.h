// The document layer's test programs: GoogleTest and the document layer's precompiled headers.
#pragma once

#include "DawnPch.h"
#include "TestPch.h"
