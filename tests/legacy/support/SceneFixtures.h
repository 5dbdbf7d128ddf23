#pragma once

// Small helpers for building scenes through the stand-in scene library in tests.
#include "CSln9/ISlnMgr.h"
#include "CSln9/TSlnComPtr.h"

namespace quorin::test {

// A new empty scene manager.
inline TSlnComPtr<ISlnMgr> newManager() {
    TSlnComPtr<ISlnMgr> manager;
    ISlnMgr::newSlnMgr(manager.receive(), eSlnVersion50, nullptr);
    return manager;
}

// An identifier whose first and last bytes are given, the rest zero.
inline CSlnUUID id(unsigned char first, unsigned char last = 0) {
    CSlnUUID u;
    u.bytes[0] = first;
    u.bytes[15] = last;
    return u;
}

} // namespace quorin::test
