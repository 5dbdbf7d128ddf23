#pragma once

#include "api/Instance.h"

namespace quorin::dawn {

// The handle of the document's ground, an instance of the ground's definition. It adds nothing
// to the instance; the project settings hand it out.
class Ground : public Instance {
public:
    using Instance::Instance;
};

} // namespace quorin::dawn
