// The pattern functions of confined states, with their matching steps charged to the run's
// instruction budget. The pattern language is Lua's: single-character classes (".", "%a" and the
// other letters, their upper-case complements, "%" before any other character for the character
// itself, sets "[...]" and "[^...]" with ranges and classes), the repetitions "*", "+", "-" and
// "?", anchors "^" and "$", captures "(...)" and position captures "()", back-references "%1" to
// "%9", "%bxy" and the frontier "%f[set]". Errors carry Lua's own messages.
//
// Lua errors leave these functions by longjmp (a malformed pattern, the budget, a replacement
// function's error), so every frame here holds plain data only: no destructor is ever skipped.

#include "script/ConfinedPatterns.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

namespace quorin::dawn {
namespace {

// Matches Lua patterns by recursive backtracking and installs find, match, gmatch and gsub, built
// on that matcher, in the string table. A call fills a MatchState with prepare, then resets it
// before trying each start place through match. That function bounds the recursion and hands over
// to matchItems, which walks the pattern in a loop and calls match again where a choice may have
// to be taken back. The capture helpers undo their changes to the shared state when the rest of
// the pattern fails. On success the captures left in the state become results or feed a
// replacement.
constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
// As Lua: at most this many captures, and this deep a recursion of the matcher.
constexpr int kMaxCaptures = 32;
constexpr int kMaxDepth = 200;
// Both marks are negative so that they cannot be confused with the length of a closed capture,
// which is zero or more.
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;
// Steps are charged in batches of this many.
constexpr std::uint64_t kBatch = 1024;

// The cctype functions accept only unsigned char values and EOF, while a plain char above 127 may
// be negative. Set ranges also need this unsigned order.
int uchar(char c) {
    return static_cast<unsigned char>(c);
}

// A piece of the subject, held as a pointer into it and not as a copy, so the subject string must
// stay alive as long as the capture is used. For a position capture only init matters and len
// holds kPosition.
struct Capture {
    const char* init;
    std::ptrdiff_t len;
};

// The ends are kept as pointers because subject and pattern may both contain zero bytes. srcInit
// stays at the start of the whole text even when a search begins later, since position captures
// and the frontier test are relative to it. Only the first `level` entries of capture are
// meaningful.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* patternEnd;
    lua_State* L;
    int depth;
    int level;
    std::uint64_t steps;
    Capture capture[kMaxCaptures];
};

void prepare(MatchState& ms, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    ms.L = L;
    ms.srcInit = s;
    ms.srcEnd = s + ls;
    ms.patternEnd = p + lp;
    ms.steps = 0;
}

// Before each attempt at a new place.
void reset(MatchState& ms) {
    ms.level = 0;
    ms.depth = kMaxDepth;
}

void step(MatchState& ms) {
    if (++ms.steps == kBatch) {
        // Cleared before the charge, because spendSteps can leave by a Lua error and the state of
        // a gmatch iterator outlives the call.
        ms.steps = 0;
        spendSteps(ms.L, kBatch);
    }
}

// The letter is looked up in lower case and the answer is turned round at the end for an
// upper-case one: for "%D" and '7', isdigit gives true and the result is false.
bool matchClass(int c, int cl) {
    bool result = false;
    switch (std::tolower(cl)) {
    case 'a':
        result = std::isalpha(c) != 0;
        break;
    case 'c':
        result = std::iscntrl(c) != 0;
        break;
    case 'd':
        result = std::isdigit(c) != 0;
        break;
    case 'g':
        result = std::isgraph(c) != 0;
        break;
    case 'l':
        result = std::islower(c) != 0;
        break;
    case 'p':
        result = std::ispunct(c) != 0;
        break;
    case 's':
        result = std::isspace(c) != 0;
        break;
    case 'u':
        result = std::isupper(c) != 0;
        break;
    case 'w':
        result = std::isalnum(c) != 0;
        break;
    case 'x':
        result = std::isxdigit(c) != 0;
        break;
    default:
        // Returns at once, so the complement below does not touch escaped characters that name no
        // class: "%." matches only a dot.
        return cl == c;
    }
    return std::isupper(cl) != 0 ? !result : result;
}

// The end of the single-character class that starts at p. Lua strings end with a zero byte, so
// reading *patternEnd is safe.
const char* classEnd(const MatchState& ms, const char* p) {
    switch (*p++) {
    case kEscape:
        if (p == ms.patternEnd) {
            luaL_error(ms.L, "malformed pattern (ends with '%%')");
        }
        return p + 1;
    case '[':
        if (*p == '^') {
            ++p;
        }
        do { // the first character of a set may be a ']'
            if (p == ms.patternEnd) {
                luaL_error(ms.L, "malformed pattern (missing ']')");
            }
            // An escaped character is skipped together with its "%", so in "[%]x]" the first ']'
            // belongs to the set and the second one closes it.
            if (*(p++) == kEscape && p < ms.patternEnd) {
                ++p;
            }
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// Whether c is in the set from p ('[') to ec (']').
bool matchSet(int c, const char* p, const char* ec) {
    bool inside = true;
    if (*(p + 1) == '^') {
        inside = false;
        ++p;
    }
    // Stops before the closing bracket at ec. An item that contains c decides the answer at once:
    // for "[^a-c]" and 'b', inside is false and 97 <= 98 <= 99 holds, so the result is false.
    while (++p < ec) {
        if (*p == kEscape) {
            ++p;
            if (matchClass(c, uchar(*p))) {
                return inside;
            }
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // A range needs an upper end before the closing bracket. In "[a-]" p + 2 equals ec, so
            // this branch is not taken and the '-' is later compared as itself.
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p)) {
                return inside;
            }
        } else if (uchar(*p) == c) {
            return inside;
        }
    }
    return !inside;
}

bool singleMatch(const MatchState& ms, const char* s, const char* p, const char* ep) {
    // The end of the subject matches no class, not even ".", which also stops the repetitions from
    // reading past it.
    if (s >= ms.srcEnd) {
        return false;
    }
    const int c = uchar(*s);
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return matchClass(c, uchar(*(p + 1)));
    case '[':
        return matchSet(c, p, ep - 1);
    default:
        return uchar(*p) == c;
    }
}

const char* match(MatchState& ms, const char* s, const char* p);

const char* matchBalance(MatchState& ms, const char* s, const char* p) {
    // Two delimiters must follow "%b". This test comes before the subject is looked at, so a
    // malformed pattern raises its error even where the text could not match.
    if (p >= ms.patternEnd - 1) {
        luaL_error(ms.L, "malformed pattern (missing arguments to '%%b')");
    }
    if (s >= ms.srcEnd || *s != *p) {
        return nullptr;
    }
    const char open = *p;
    const char close = *(p + 1);
    int depth = 1;
    while (++s < ms.srcEnd) {
        step(ms);
        // The closing delimiter is tested first, so with equal delimiters, as in "%b||", the next
        // one closes the stretch instead of nesting deeper. With "%b()" on "(a(b)c)" depth goes 1,
        // 2, 1, 0 and the whole text is taken.
        if (*s == close) {
            if (--depth == 0) {
                return s + 1;
            }
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// The longest repetition first, then shorter ones.
const char* maxExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t count = 0;
    while (singleMatch(ms, s + count, p, ep)) {
        step(ms);
        ++count;
    }
    // Gives back one character at a time until the rest of the pattern fits. For "a*ab" on "aaab"
    // count starts at 3, where the rest fails on 'b', and succeeds at 2. Zero is tried too, so the
    // item may match nothing.
    while (count >= 0) {
        if (const char* result = match(ms, s + count, ep + 1)) {
            return result;
        }
        --count;
    }
    return nullptr;
}

// The shortest repetition first, then longer ones.
const char* minExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* result = match(ms, s, ep + 1)) {
            return result;
        }
        // The rest has failed here, so the item must take one more character; when it cannot, no
        // longer repetition exists either.
        if (!singleMatch(ms, s, p, ep)) {
            return nullptr;
        }
        step(ms);
        ++s;
    }
}

const char* startCapture(MatchState& ms, const char* s, const char* p, std::ptrdiff_t what) {
    if (ms.level >= kMaxCaptures) {
        luaL_error(ms.L, "too many captures");
    }
    // The entry must be complete before match runs, because the rest of the pattern may close this
    // capture or refer back to it.
    ms.capture[ms.level].init = s;
    ms.capture[ms.level].len = what;
    ++ms.level;
    const char* result = match(ms, s, p);
    // Dropping the entry lets another branch of the backtracking reuse the slot and keeps level
    // equal to the captures opened on the current path.
    if (result == nullptr) {
        --ms.level;
    }
    return result;
}

int captureToClose(const MatchState& ms) {
    // Searching from the newest entry makes a ')' close the innermost open capture. Position
    // captures carry kPosition and are passed over.
    for (int level = ms.level - 1; level >= 0; --level) {
        if (ms.capture[level].len == kUnfinished) {
            return level;
        }
    }
    return luaL_error(ms.L, "invalid pattern capture");
}

const char* endCapture(MatchState& ms, const char* s, const char* p) {
    const int level = captureToClose(ms);
    ms.capture[level].len = s - ms.capture[level].init;
    const char* result = match(ms, s, p);
    if (result == nullptr) {
        // Reopened so that another try can close it elsewhere. For "(a*)ab" on "aab" the capture
        // is first closed with length 2, the rest fails, and it is closed again with length 1.
        ms.capture[level].len = kUnfinished;
    }
    return result;
}

int checkCapture(const MatchState& ms, int digit) {
    // '1' gives level 0, and '0' gives -1, which is refused. A capture that is still open is
    // refused as well, as in "(a%1)", because it has no length yet.
    const int level = digit - '1';
    if (level < 0 || level >= ms.level || ms.capture[level].len == kUnfinished) {
        return luaL_error(ms.L, "invalid capture index %%%d", level + 1);
    }
    return level;
}

const char* matchCapture(MatchState& ms, const char* s, int digit) {
    const int level = checkCapture(ms, digit);
    // For a position capture the cast turns kPosition into a huge value, so the length test below
    // fails and a back-reference to it does not match.
    const auto length = static_cast<std::size_t>(ms.capture[level].len);
    if (static_cast<std::size_t>(ms.srcEnd - s) >= length &&
        std::memcmp(ms.capture[level].init, s, length) == 0) {
        return s + length;
    }
    return nullptr;
}

// Where the pattern from p matches the subject from s to its end; null when it does not.
const char* matchItems(MatchState& ms, const char* s, const char* p) {
    // Items that need no second try advance s and p in this loop rather than by recursion, so a
    // long run of plain characters does not use up the depth limit.
    for (;;) {
        step(ms);
        if (p == ms.patternEnd) {
            return s;
        }
        switch (*p) {
        case '(':
            if (*(p + 1) == ')') {
                // Skips both brackets, so the ')' of a position capture does not reach endCapture.
                return startCapture(ms, s, p + 2, kPosition);
            }
            return startCapture(ms, s, p + 1, kUnfinished);
        case ')':
            return endCapture(ms, s, p + 1);
        case '$':
            // Only a final '$' is an anchor. Elsewhere it falls through to the single-character
            // code below and stands for itself.
            if (p + 1 == ms.patternEnd) {
                return s == ms.srcEnd ? s : nullptr;
            }
            break;
        case kEscape:
            switch (*(p + 1)) {
            case 'b':
                s = matchBalance(ms, s, p + 2);
                if (s == nullptr) {
                    return nullptr;
                }
                // Past "%b" and its two delimiters.
                p += 4;
                continue;
            case 'f': {
                p += 2;
                if (*p != '[') {
                    luaL_error(ms.L, "missing '[' after '%%f' in pattern");
                }
                const char* ep = classEnd(ms, p);
                // The places before the start and after the end count as a zero byte, so a
                // frontier can lie at either edge. At the end of "ab", "%f[%W]" matches: 'b' is
                // not in the set and the zero byte is.
                const int previous = s == ms.srcInit ? 0 : uchar(*(s - 1));
                const int current = s < ms.srcEnd ? uchar(*s) : 0;
                if (!matchSet(previous, p, ep - 1) && matchSet(current, p, ep - 1)) {
                    p = ep;
                    continue;
                }
                return nullptr;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                s = matchCapture(ms, s, uchar(*(p + 1)));
                if (s == nullptr) {
                    return nullptr;
                }
                p += 2;
                continue;
            default:
                break;
            }
            break;
        default:
            break;
        }
        // A single-character class, perhaps repeated.
        const char* ep = classEnd(ms, p);
        if (!singleMatch(ms, s, p, ep)) {
            // ep points at the character after the class, which is the zero terminator when the
            // pattern ends there. A '+' is missing from this test because it needs at least one
            // match.
            if (*ep == '*' || *ep == '?' || *ep == '-') {
                p = ep + 1; // may match nothing
                continue;
            }
            return nullptr;
        }
        switch (*ep) {
        case '?':
            // Taking the character is tried first, through match, so that a failure comes back
            // here and the item can be skipped instead.
            if (const char* result = match(ms, s + 1, ep + 1)) {
                return result;
            }
            p = ep + 1;
            continue;
        case '+':
            // The first match is already known, so the expansion starts one character later and
            // may then add nothing.
            return maxExpand(ms, s + 1, p, ep);
        case '*':
            return maxExpand(ms, s, p, ep);
        case '-':
            return minExpand(ms, s, p, ep);
        default:
            ++s;
            p = ep;
            continue;
        }
    }
}

const char* match(MatchState& ms, const char* s, const char* p) {
    // The outermost call counts too: 200 nested calls pass and the next one raises the error. This
    // bounds the use of the C stack.
    if (ms.depth-- == 0) {
        luaL_error(ms.L, "pattern too complex");
    }
    const char* result = matchItems(ms, s, p);
    // Given back on failure as well as success, so the limit is on nesting and not on the total
    // number of calls. An error skips this line, but reset restores the depth before the next
    // attempt.
    ++ms.depth;
    return result;
}

// Capture i, or the whole match from s to e when the pattern has no captures.
void pushCapture(const MatchState& ms, int i, const char* s, const char* e) {
    if (i >= ms.level) {
        if (i != 0) {
            luaL_error(ms.L, "invalid capture index %%%d", i + 1);
        }
        lua_pushlstring(ms.L, s, static_cast<std::size_t>(e - s));
        return;
    }
    const Capture& capture = ms.capture[i];
    // A pattern such as "(a" can match to its end with the capture still open; that shows only
    // here, when the value is asked for.
    if (capture.len == kUnfinished) {
        luaL_error(ms.L, "unfinished capture");
    }
    if (capture.len == kPosition) {
        lua_pushinteger(ms.L, static_cast<lua_Integer>(capture.init - ms.srcInit) + 1);
    } else {
        lua_pushlstring(ms.L, capture.init, static_cast<std::size_t>(capture.len));
    }
}

int pushCaptures(const MatchState& ms, const char* s, const char* e) {
    // A null s means that the caller does not want the whole match in place of missing captures,
    // as find does, having pushed its positions already.
    const int count = (ms.level == 0 && s != nullptr) ? 1 : ms.level;
    luaL_checkstack(ms.L, count, "too many captures");
    for (int i = 0; i < count; ++i) {
        pushCapture(ms, i, s, e);
    }
    return count;
}

// Lua's reading of a start position: negative counts from the end, 0 and anything before the
// start is 1.
std::size_t startPosition(lua_Integer position, std::size_t length) {
    if (position > 0) {
        return static_cast<std::size_t>(position);
    }
    if (position == 0 || position < -static_cast<lua_Integer>(length)) {
        return 1;
    }
    // The cast wraps and the addition wraps back: -2 with length 5 gives 4, the last character but
    // one. The result is 1-based and may lie beyond the text for positive positions, so callers
    // must check it.
    return length + static_cast<std::size_t>(position) + 1;
}

bool hasNoSpecials(const char* p, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        // strchr also finds the terminator of kSpecials, so without the first test a zero byte in
        // the pattern would count as special.
        if (p[i] != '\0' && std::strchr(kSpecials, p[i]) != nullptr) {
            return false;
        }
    }
    return true;
}

// The first place of `needle` in `text`, each candidate place charged as a step (and one more per
// 32 bytes compared).
const char* plainFind(lua_State* L, const char* text, std::size_t textLength, const char* needle,
                      std::size_t needleLength) {
    if (needleLength == 0) {
        return text;
    }
    if (needleLength > textLength) {
        return nullptr;
    }
    // A needle of 64 bytes costs 3 steps per failed candidate, so the budget is charged after 342
    // of them, at 1026 pending steps.
    const std::uint64_t perCandidate = 1 + needleLength / 32;
    std::uint64_t pending = 0;
    const char* const last = text + (textLength - needleLength);
    const char* at = text;
    while (at <= last) {
        // The search for the first byte ends at the last place where the whole needle still fits,
        // which keeps the memcmp below inside the text.
        const auto* first =
            static_cast<const char*>(std::memchr(at, *needle, static_cast<std::size_t>(last - at) + 1));
        if (first == nullptr) {
            return nullptr;
        }
        if (std::memcmp(first + 1, needle + 1, needleLength - 1) == 0) {
            return first;
        }
        pending += perCandidate;
        if (pending >= kBatch) {
            spendSteps(L, pending);
            pending = 0;
        }
        at = first + 1;
    }
    return nullptr;
}

int findOrMatch(lua_State* L, bool find) {
    std::size_t textLength = 0;
    std::size_t patternLength = 0;
    const char* text = luaL_checklstring(L, 1, &textLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const std::size_t init = startPosition(luaL_optinteger(L, 3, 1), textLength) - 1;
    // A start just after the last character is allowed, since an empty match is possible there;
    // anything further fails without matching.
    if (init > textLength) {
        luaL_pushfail(L);
        return 1;
    }
    // A pattern without special characters means the same as its plain text, so find can use the
    // faster search even when argument 4 does not ask for it.
    if (find && (lua_toboolean(L, 4) != 0 || hasNoSpecials(pattern, patternLength))) {
        const char* found = plainFind(L, text + init, textLength - init, pattern, patternLength);
        if (found != nullptr) {
            lua_pushinteger(L, static_cast<lua_Integer>(found - text) + 1);
            lua_pushinteger(L,
                            static_cast<lua_Integer>(found - text) + static_cast<lua_Integer>(patternLength));
            return 2;
        }
        luaL_pushfail(L);
        return 1;
    }
    const bool anchored = *pattern == '^';
    // The '^' is removed here because matchItems gives it no special meaning and would compare it
    // as an ordinary character.
    if (anchored) {
        ++pattern;
        --patternLength;
    }
    MatchState ms;
    prepare(ms, L, text, textLength, pattern, patternLength);
    const char* from = text + init;
    // The place at the end of the text is tried too. For "$" on "abc" the match is empty at offset
    // 3, and find returns 4 and 3.
    do {
        reset(ms);
        if (const char* end = match(ms, from, pattern)) {
            if (find) {
                lua_pushinteger(L, static_cast<lua_Integer>(from - text) + 1);
                lua_pushinteger(L, static_cast<lua_Integer>(end - text));
                // The 2 counts the start and end pushed above.
                return pushCaptures(ms, nullptr, nullptr) + 2;
            }
            return pushCaptures(ms, from, end);
        }
    } while (from++ < ms.srcEnd && !anchored);
    luaL_pushfail(L);
    return 1;
}

int confinedFind(lua_State* L) {
    return findOrMatch(L, true);
}

int confinedMatch(lua_State* L) {
    return findOrMatch(L, false);
}

// Lives in a Lua userdata that is released without a destructor call, so it must hold plain data
// only. lastMatch is the end of the previous match, or null before the first.
struct GmatchState {
    const char* from;
    const char* pattern;
    const char* lastMatch;
    MatchState ms;
};

// The iterator of gmatch; the text and the pattern are its upvalues 1 and 2, which keep the
// pointers of its state valid.
int gmatchNext(lua_State* L) {
    auto* state = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    // The iterator may be resumed in another coroutine than the one that created it; errors and
    // results must go to the running one.
    state->ms.L = L;
    for (const char* from = state->from; from <= state->ms.srcEnd; ++from) {
        reset(state->ms);
        step(state->ms);
        const char* end = match(state->ms, from, state->pattern);
        // An empty match right where the previous match ended is refused. With "%a*" on "ab", the
        // first match ends at 2 and the empty one found there is skipped, so the iteration ends
        // after one result.
        if (end != nullptr && end != state->lastMatch) {
            state->from = end;
            state->lastMatch = end;
            return pushCaptures(state->ms, from, end);
        }
    }
    return 0;
}

int confinedGmatch(lua_State* L) {
    std::size_t textLength = 0;
    std::size_t patternLength = 0;
    const char* text = luaL_checklstring(L, 1, &textLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    std::size_t init = startPosition(luaL_optinteger(L, 3, 1), textLength) - 1;
    if (init > textLength) {
        // Places from beyond srcEnd, so that the iterator's loop ends before its first attempt.
        init = textLength + 1; // no match at all
    }
    // Leaves exactly the text and the pattern, so the userdata becomes the third value and the
    // closure takes all three as upvalues in that order. Numbers have been converted in place by
    // then, so the pointers belong to these strings.
    lua_settop(L, 2);
    auto* state = static_cast<GmatchState*>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
    prepare(state->ms, L, text, textLength, pattern, patternLength);
    state->from = text + init;
    state->pattern = pattern;
    state->lastMatch = nullptr;
    lua_pushcclosure(L, &gmatchNext, 3);
    return 1;
}

// Appends the replacement text (argument 3) for the match from s to e: "%0" the match, "%1" to
// "%9" its captures, "%%" a percent sign.
void addText(const MatchState& ms, luaL_Buffer* buffer, const char* s, const char* e) {
    lua_State* L = ms.L;
    std::size_t length = 0;
    const char* replacement = lua_tolstring(L, 3, &length);
    const char* escape = nullptr;
    while ((escape = static_cast<const char*>(std::memchr(replacement, kEscape, length))) != nullptr) {
        luaL_addlstring(buffer, replacement, static_cast<std::size_t>(escape - replacement));
        const char* p = escape + 1;
        // After a "%" that ends the replacement, p is on the zero terminator, which takes the
        // error branch below.
        if (*p == kEscape) {
            luaL_addchar(buffer, *p);
        } else if (*p == '0') {
            luaL_addlstring(buffer, s, static_cast<std::size_t>(e - s));
        } else if (std::isdigit(uchar(*p)) != 0) {
            // "%1" in a pattern without captures yields the whole match, because pushCapture
            // treats index 0 so.
            pushCapture(ms, *p - '1', s, e);
            // A position capture is an integer and must become a string first. The original value
            // is then removed, leaving one value on top for luaL_addvalue.
            luaL_tolstring(L, -1, nullptr);
            lua_remove(L, -2);
            luaL_addvalue(buffer);
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", kEscape);
        }
        length -= static_cast<std::size_t>(p + 1 - replacement);
        replacement = p + 1;
    }
    luaL_addlstring(buffer, replacement, length);
}

// Appends the replacement of the match from s to e; false when it keeps the original text.
bool addReplacement(const MatchState& ms, luaL_Buffer* buffer, const char* s, const char* e, int kind) {
    lua_State* L = ms.L;
    switch (kind) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int count = pushCaptures(ms, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        // The table is indexed with the first capture, or with the whole match when there are
        // none.
        pushCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        addText(ms, buffer, s, e);
        return true;
    }
    if (lua_toboolean(L, -1) == 0) {
        // The false or nil must go before the buffer is used again, because the buffer may keep
        // its own value on the stack and expects it on top.
        lua_pop(L, 1);
        luaL_addlstring(buffer, s, static_cast<std::size_t>(e - s));
        return false;
    }
    if (lua_isstring(L, -1) == 0) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(buffer);
    return true;
}

int confinedGsub(lua_State* L) {
    std::size_t textLength = 0;
    std::size_t patternLength = 0;
    const char* from = luaL_checklstring(L, 1, &textLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const int kind = lua_type(L, 3);
    // The default cannot cut the work short: a text of n characters has n + 1 places where a match
    // can start, counting its end.
    const lua_Integer maxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(textLength) + 1);
    luaL_argexpected(
        L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
        "string/function/table");
    const bool anchored = *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternLength;
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    MatchState ms;
    prepare(ms, L, from, textLength, pattern, patternLength);
    const char* lastMatch = nullptr;
    lua_Integer count = 0;
    bool changed = false;
    while (count < maxReplacements) {
        reset(ms);
        step(ms);
        const char* end = match(ms, from, pattern);
        // As in gmatch, an empty match at the end of the previous one is refused. For "%w*" on
        // "abc" the second attempt ends at lastMatch with no text left, so the count is 1.
        if (end != nullptr && end != lastMatch) {
            ++count;
            // The call stands first so that it runs for each match; with changed on the left it
            // would be skipped after the first replacement.
            changed = addReplacement(ms, &buffer, from, end, kind) || changed;
            from = end;
            lastMatch = end;
        } else if (from < ms.srcEnd) {
            luaL_addchar(&buffer, *from++);
        } else {
            break;
        }
        if (anchored) {
            break;
        }
    }
    if (!changed) {
        // When every match kept its text, or none was found, the original string is returned and
        // the buffer is abandoned.
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&buffer, from, static_cast<std::size_t>(ms.srcEnd - from));
        luaL_pushresult(&buffer);
    }
    lua_pushinteger(L, count);
    return 2;
}

} // namespace

void installConfinedPatterns(lua_State* L) {
    // The string library must be open already, since only these four entries are replaced in its
    // existing table and the others stay as they are.
    lua_getglobal(L, "string");
    const luaL_Reg functions[] = {
        {"find", &confinedFind}, {"match", &confinedMatch}, {"gmatch", &confinedGmatch},
        {"gsub", &confinedGsub}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

} // namespace quorin::dawn
