#pragma once

#include "api/Asset.h"

namespace quorin::dawn {

// The handle of a texture entity, the picture that material channels lay on surfaces.
class Texture : public Asset {
public:
    using Asset::Asset;
};

} // namespace quorin::dawn
