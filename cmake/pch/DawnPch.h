// The document layer's precompiled header: the standard library, the entity registry, glm and the
// document headers that nearly every dawn source includes.
#pragma once

#include "StdPch.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "entt/entt.hpp"

#include "api/Archetype.h"
#include "api/Transform.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"
#include "foundation/diagnostics/Log.h"
