#pragma once

#include "RED/Object.h"

namespace RED {

// Typed option values of an object (a viewpoint). Unset options read as their defaults.
class IOptions : public virtual Object {
public:
    virtual RED_RC SetOptionValue(OPTIONS option, bool value, const State& state) = 0;
    virtual RED_RC SetOptionValue(OPTIONS option, int value, const State& state) = 0;
    virtual RED_RC SetOptionValue(OPTIONS option, double value, const State& state) = 0;
    virtual RED_RC GetOptionValue(OPTIONS option, bool& value) const = 0;
    virtual RED_RC GetOptionValue(OPTIONS option, int& value) const = 0;
    virtual RED_RC GetOptionValue(OPTIONS option, double& value) const = 0;
};

} // namespace RED
