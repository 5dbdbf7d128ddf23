#pragma once

#include "api/Asset.h"

namespace quorin::dawn {

// The handle of a mesh entity, the geometry an object definition shows.
class Mesh : public Asset {
public:
    using Asset::Asset;
};

} // namespace quorin::dawn
