/*
 * Numbers objects as they are made, so that a Handle can recognize a new object at a reused
 * address.
 */
#include "RED/Object.h"
#include "RED/String.h"

#include "core/FrameGate.h"

#include <atomic>

namespace RED {

namespace {
// Starts at 1; an empty Handle holds 0.
std::atomic<std::uint64_t> nextSerial{1};
} // namespace

Object::Object() : m_serial(nextSerial.fetch_add(1)) {}

Object::~Object() = default;

RED_RC Object::SetID(const String& id) {
    RED_KIT_ENTRY();
    m_id = id.ToUTF8();
    return RED_OK;
}

} // namespace RED
