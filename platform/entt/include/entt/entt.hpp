// Everything of the registry library: entities, storages, signals, views and snapshots.
#pragma once

#include "entt/core/type_info.hpp"
#include "entt/entity/entity.hpp"
#include "entt/entity/entity_table.hpp"
#include "entt/entity/registry.hpp"
#include "entt/entity/snapshot.hpp"
#include "entt/entity/sparse_set.hpp"
#include "entt/entity/storage.hpp"
#include "entt/entity/view.hpp"
#include "entt/signal/sigh.hpp"
