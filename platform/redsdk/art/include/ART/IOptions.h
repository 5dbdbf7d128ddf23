#pragma once

#include "ART/Types.h"
#include "RED/Object.h"

namespace ART {

// Typed settings of the world (see ART::OPTIONS for their meaning).
class IOptions : public virtual RED::Object {
public:
    virtual RED_RC SetOptionValue(OPTIONS option, int value) = 0;
    virtual RED_RC SetOptionValue(OPTIONS option, double value) = 0;
    virtual RED_RC GetOptionValue(OPTIONS option, double& value) const = 0;
};

} // namespace ART
