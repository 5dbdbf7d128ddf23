#include "heliodon/DateTime.h"

#include "heliodon/CalendarArithmetic.h"

namespace quorin::dawn {
namespace {

using calendar::floorDiv;

} // namespace

DateTime DateTime::addDays(std::uint64_t count) const noexcept {
    DateTime result = *this;
    result.date = date.addDays(count);
    return result;
}

DateTime DateTime::addSeconds(std::uint64_t count) const noexcept {
    DateTime result = *this;
    Time carried = time.addSeconds(count);

    // Going back leaves negative fields behind the truncating carry; borrow them from the next
    // larger unit so that a moment before midnight falls on the previous day.
    std::int64_t hours = carried.hour;
    if (carried.second < 0) {
        carried.second += 60;
        carried.minute -= 1;
    }
    if (carried.minute < 0) {
        carried.minute += 60;
        hours -= 1;
    }
    const std::int64_t days = floorDiv(hours, 24);
    carried.hour = static_cast<std::int32_t>(hours - days * 24);

    result.time = carried;
    result.date = date.addDays(static_cast<std::uint64_t>(days));
    return result;
}

} // namespace quorin::dawn
