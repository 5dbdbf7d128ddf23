#pragma once

#include <cstdint>

struct lua_State;

namespace quorin::dawn {

// string.find, string.match, string.gmatch and string.gsub for confined states. Lua's own versions
// run the whole match inside one C call, where the instruction hook never looks, and a small
// pattern backtracks for minutes (string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')).
// These follow the same pattern language and results, and count their matching steps against the
// run's instruction budget: one step (a pattern item tried at one place, a character a repetition
// takes, a candidate of a plain search) costs one instruction, so a run that matches too long is
// stopped like one that loops too long.
//
// Replaces the four functions in the state's `string` table, which is also the __index of every
// string (so s:find(...) is covered too).
void installConfinedPatterns(lua_State* L);

// Charges `steps` matching steps to the run of L's confined engine and raises the run's budget
// error once it is spent. Implemented beside the engine's hook, which shares the budget.
void spendSteps(lua_State* L, std::uint64_t steps);

} // namespace quorin::dawn
