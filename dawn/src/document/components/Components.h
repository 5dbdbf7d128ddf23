#pragma once

// Every component type the document's registry holds, by family. The render engine's own
// components live with the render engine.

#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/MaterialComponents.h"
#include "document/components/SceneComponents.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"
