#include "script/LuaEngineImpl.h"

#include "api/Focus.h"
#include "document/ArchetypeNames.h"
#include "document/Document.h"
#include "script/ConfinedPatterns.h"
#include "script/LuaBinding.h"
#include "script/ScriptOutput.h"

#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"
#include "foundation/system/RegularFile.h"
#include "foundation/time/SteadyClock.h"

#include "sol/sol.hpp"

#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace quorin::dawn {
namespace {

// Lua names a chunk after its source; a long text is cut so that messages stay readable.
constexpr std::size_t kChunkNameLength = 508;

std::string chunkName(const std::string& code) {
    if (code.size() <= kChunkNameLength) {
        return "=" + code;
    }
    return "=" + code.substr(0, kChunkNameLength) + "...";
}

// Lua marks a chunk that ends too early with "<eof>"; the message reads better without it.
std::string withoutEof(std::string message) {
    constexpr std::string_view eof = "<eof>";
    for (std::size_t at = message.find(eof); at != std::string::npos; at = message.find(eof, at)) {
        message.erase(at, eof.size());
    }
    return message;
}

// The argument at `index` as text: a string as it is, a number as Lua writes it (converted on a
// copy left on the stack), anything else, a missing argument included, empty.
std::string_view argumentText(lua_State* L, int index) {
    const int kind = lua_type(L, index);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER) {
        return {};
    }
    if (kind == LUA_TNUMBER) {
        lua_pushvalue(L, index);
        index = lua_gettop(L);
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

// The same for a value taken by a bound function.
std::string objectText(const sol::object& value) {
    if (value.get_type() != sol::type::string && value.get_type() != sol::type::number) {
        return {};
    }
    lua_State* L = value.lua_state();
    value.push(L); // a copy: lua_tolstring may turn a number into a string in place
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

// The C functions below own nothing in their own frames: a Lua error raised inside them (by a
// __tostring meta-method, say) skips no destructor, and the output functions catch everything.

// print(...): each argument as tostring gives it, separated by tabs, with a line feed.
int luaPrint(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&buffer);
        if (i < count) {
            luaL_addchar(&buffer, '\t');
        }
    }
    luaL_addchar(&buffer, '\n');
    luaL_pushresult(&buffer);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    emitScriptPrint({text, length});
    return 0;
}

// error(message): the error printer; the script goes on.
int luaError(lua_State* L) {
    emitScriptError(argumentText(L, 1));
    return 0;
}

// info(message): "> " and the message.
int luaInfo(lua_State* L) {
    emitScriptInfo(argumentText(L, 1));
    return 0;
}

// For an error raised outside every protected call. Lua ends the program when this returns; the
// engine runs every chunk protected, so only a bug reaches it.
int atPanic(lua_State* L) {
    const std::string_view text = argumentText(L, -1);
    if (text.empty()) {
        emitScriptError("An unexpected error occured and panic has been invoked");
    } else {
        emitScriptError(text);
    }
    lua_settop(L, 0);
    return 0;
}

void setBaseGlobals(sol::state& lua) {
    lua.set("print", &luaPrint);
    lua.set("error", &luaError);
    lua.set("info", &luaInfo);
    lua.set("verbose", true);
    lua.set_function("generate_name",
                     [](sol::object prefix) { return makeArchetypeName(objectText(prefix)); });
    sol::table math = lua.create_named_table("Math");
    math.set_function("sigmoid", [](sol::object x) {
        return sigmoid(x.get_type() == sol::type::number ? x.as<double>() : 0.0);
    });
}

// --- Confinement of outside code ---------------------------------------------------------------

// How many instructions run between two looks of the hook at the budget and the memory.
constexpr int kHookInterval = 1000;
// A request at least this large that would pass the memory cap is refused at once. Smaller ones
// go through and the hook ends the run: a refused allocation raises Lua's memory error from
// wherever it happens, which may be a bound C++ function whose frame the error would skip.
constexpr std::size_t kLargeRequest = 1024;

// The reader function of a load, wrapped: each piece of text it gives is charged as below.
int chargedReader(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, 1);
    if (lua_type(L, -1) == LUA_TSTRING) {
        spendSteps(L, lua_rawlen(L, -1));
    }
    return 1;
}

// load(chunk [, name [, mode [, env]]]) that loads text only, whatever mode it is given. Lua
// compiles the text inside one C call, where the hook never looks: every byte of it is charged to
// the run's budget as one step.
int textOnlyLoad(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        spendSteps(L, lua_rawlen(L, 1));
    } else if (lua_type(L, 1) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_pushcclosure(L, &chargedReader, 1);
        lua_replace(L, 1);
    }
    if (lua_gettop(L) < 3) {
        lua_settop(L, 3);
    }
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// collectgarbage("count"): the one question a confined script may ask of the collector.
int countOnlyCollect(lua_State* L) {
    const char* option = luaL_optstring(L, 1, "collect");
    if (std::string_view(option) != "count") {
        return luaL_error(L, "collectgarbage: only \"count\" is available to this script");
    }
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushliteral(L, "count");
    lua_call(L, 1, LUA_MULTRET);
    return lua_gettop(L);
}

// setmetatable(t, mt) that refuses a metatable carrying a finalizer: Lua runs `__gc` with the
// instruction hook off, so a finalizer of outside code would run beyond every budget (see the
// class comment). Lua itself looks for `__gc` raw, and only here, so a field added later to the
// metatable never makes a finalizer.
int noFinalizerSetMetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finalizer) {
            return luaL_error(L, "setmetatable: finalizers (__gc) are not available to this script");
        }
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// table.sort(t [, comp]). Without a comparison function the comparisons of numbers and strings run
// in C, where the hook never looks: n log2 n of them are charged to the run's budget first. (A
// comparison function, and any metamethod, is Lua code that the hook counts.)
int chargedSort(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTABLE && lua_isnoneornil(L, 2)) {
        const auto count = static_cast<std::uint64_t>(lua_rawlen(L, 1));
        std::uint64_t depth = 1;
        while (depth < 63 && (std::uint64_t{1} << depth) < count) {
            ++depth;
        }
        spendSteps(L, count * depth);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

void setGlobalNil(lua_State* L, const char* name) {
    lua_pushnil(L);
    lua_setglobal(L, name);
}

// Takes away what outside code must not reach: files, processes, the environment, modules,
// binary chunks, the debug library and control of the collector.
void confineLibraries(lua_State* L) {
    for (const char* name : {"io", "package", "require", "loadfile", "dofile", "debug"}) {
        setGlobalNil(L, name);
    }
    lua_getglobal(L, "os");
    lua_createtable(L, 0, 4);
    for (const char* name : {"time", "date", "clock", "difftime"}) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "os");
    lua_pop(L, 1);
    lua_getglobal(L, "load");
    lua_pushcclosure(L, &textOnlyLoad, 1);
    lua_setglobal(L, "load");
    lua_getglobal(L, "collectgarbage");
    lua_pushcclosure(L, &countOnlyCollect, 1);
    lua_setglobal(L, "collectgarbage");
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, &noFinalizerSetMetatable, 1);
    lua_setglobal(L, "setmetatable");
    lua_getglobal(L, "table");
    lua_getfield(L, -1, "sort");
    lua_pushcclosure(L, &chargedSort, 1);
    lua_setfield(L, -2, "sort");
    lua_pop(L, 1);
    installConfinedPatterns(L);
}

} // namespace

struct LuaEngineImpl::Limits {
    Confinement confinement;
    // Whether the engine runs outside code (see the class); the user's engine has no budget of
    // instructions or time, only the memory cap, and its runs are watched.
    bool confined = true;
    LuaEngine::RunWatch* watch = nullptr;
    // Bytes the state holds.
    std::size_t used = 0;
    // Instructions of the current run, counted by the hook and the pattern functions.
    std::uint64_t executed = 0;
    // When the current run must end, on the steady clock; 0 for never.
    std::int64_t deadline = 0;
    // The deadline the owner set for all runs until further notice; 0 for none.
    std::int64_t ownerDeadline = 0;
    // Whether a chunk runs. Only then is the cap enforced: outside a run the program itself
    // pushes values (an entity's inputs, say), unprotected, where a memory error would end the
    // program, and what it pushes is small.
    bool enforcing = false;
    // When the run began and when the watch next has the turn, on the steady clock.
    std::int64_t runStart = 0;
    std::int64_t nextTurn = 0;
    // Whether the watch had a turn in this run, and what it answered last.
    bool watched = false;
    LuaEngine::RunWatch::Answer stop = LuaEngine::RunWatch::Answer::GoOn;
    // The size of the last request the cap refused in this run, 0 for none. Lua collects garbage
    // and asks again once after a refusal; when that succeeds the refusal is forgotten.
    std::size_t refusedRequest = 0;
};

namespace {

using Limits = LuaEngineImpl::Limits;

void* confinedAllocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& limits = *static_cast<Limits*>(data);
    // Without a block, Lua passes the kind of the new object in oldSize.
    const std::size_t held = block == nullptr ? 0 : oldSize;
    if (newSize == 0) {
        std::free(block);
        limits.used -= held;
        if (limits.confinement.groupBytes != nullptr) {
            *limits.confinement.groupBytes -= held;
        }
        return nullptr;
    }
    const std::size_t cap = limits.confinement.memoryBytes;
    if (limits.enforcing && newSize > held) {
        const std::size_t after = limits.used + (newSize - held);
        if (after > cap && (newSize - held >= kLargeRequest || after > 2 * cap)) {
            limits.refusedRequest = newSize;
            return nullptr;
        }
    }
    void* moved = std::realloc(block, newSize);
    if (moved != nullptr) {
        if (newSize == limits.refusedRequest) {
            limits.refusedRequest = 0;
        }
        limits.used = limits.used - held + newSize;
        if (limits.confinement.groupBytes != nullptr) {
            *limits.confinement.groupBytes = *limits.confinement.groupBytes - held + newSize;
        }
    }
    return moved;
}

Limits& limitsOf(lua_State* L) {
    void* data = nullptr;
    lua_getallocf(L, &data);
    return *static_cast<Limits*>(data);
}

void runHook(lua_State* L, lua_Debug* debug);

// Ends the run when its budget, its time or the memory is spent, or when the watch stopped it.
// The error is raised from here, a frame that owns nothing. Once it has been raised the hook looks
// at every instruction, so that a script catching the error with pcall meets it again at once.
void stopWhenSpent(lua_State* L, Limits& limits) {
    if (limits.used > limits.confinement.memoryBytes) {
        lua_gc(L, LUA_GCCOLLECT);
    }
    using Answer = LuaEngine::RunWatch::Answer;
    const bool stopped = limits.stop != Answer::GoOn;
    const bool tooMany = limits.executed > limits.confinement.instructionsPerRun;
    const bool tooLate = limits.deadline != 0 && foundation::steadyNanoseconds() > limits.deadline;
    const bool tooLarge = limits.used > limits.confinement.memoryBytes || limits.refusedRequest != 0;
    if (!stopped && !tooMany && !tooLate && !tooLarge) {
        return;
    }
    lua_sethook(L, &runHook, LUA_MASKCOUNT, 1);
    if (limits.stop == Answer::Cancel) {
        luaL_error(L, "the script was stopped: it was cancelled");
    }
    if (limits.stop == Answer::Quit) {
        luaL_error(L, "the script was stopped: the program is quitting");
    }
    if (tooMany) {
        luaL_error(L, "the script was stopped: it ran more than %I instructions in one call",
                   static_cast<lua_Integer>(limits.confinement.instructionsPerRun));
    }
    if (tooLate) {
        luaL_error(L, "the script was stopped: it ran longer than %I ms in one call",
                   static_cast<lua_Integer>(limits.confinement.nanosecondsPerRun / 1'000'000));
    }
    luaL_error(L, "the script was stopped: it used more than %I bytes of memory",
               static_cast<lua_Integer>(limits.confinement.memoryBytes));
}

// Hands the watch of the user's engine the turn once a slice of the run has passed. Whatever
// the program does meanwhile, it runs inside this hook, where Lua calls no hook.
void handTurn(lua_State* L, Limits& limits) {
    if (limits.confined || limits.watch == nullptr) {
        return;
    }
    const std::int64_t now = foundation::steadyNanoseconds();
    if (now < limits.nextTurn) {
        return;
    }
    limits.watched = true;
    limits.stop = limits.watch->betweenSlices(now - limits.runStart);
    limits.nextTurn = foundation::steadyNanoseconds() + LuaEngine::kSliceNanoseconds;
    stopWhenSpent(L, limits);
}

// Looks at the limits every kHookInterval instructions.
void runHook(lua_State* L, lua_Debug* /*debug*/) {
    Limits& limits = limitsOf(L);
    limits.executed += static_cast<std::uint64_t>(lua_gethookcount(L));
    stopWhenSpent(L, limits);
    handTurn(L, limits);
}

// The user's engine: no budget of instructions or time, the memory cap of the user's engine.
LuaEngineImpl::Confinement userLimits() {
    LuaEngineImpl::Confinement limits;
    limits.instructionsPerRun = std::numeric_limits<std::uint64_t>::max();
    limits.memoryBytes = LuaEngineImpl::kUserMemoryBytes;
    return limits;
}

} // namespace

LuaEngineImpl::LuaEngineImpl()
    : m_limits(std::make_unique<Limits>(Limits{userLimits(), false})),
      m_state(std::make_unique<sol::state>(&atPanic, &confinedAllocate, m_limits.get())) {
    m_state->open_libraries();
    setBaseGlobals(*m_state);
    LuaBinding::sunPosition(*m_state);
    LuaBinding::glm(*m_state);
}

LuaEngineImpl::LuaEngineImpl(const Confinement& confinement)
    : m_limits(std::make_unique<Limits>(Limits{confinement})),
      m_state(std::make_unique<sol::state>(&atPanic, &confinedAllocate, m_limits.get())) {
    m_state->open_libraries();
    confineLibraries(m_state->lua_state());
    setBaseGlobals(*m_state);
    LuaBinding::sunPosition(*m_state);
    LuaBinding::glm(*m_state);
    lua_sethook(m_state->lua_state(), &runHook, LUA_MASKCOUNT, kHookInterval);
}

void spendSteps(lua_State* L, std::uint64_t steps) {
    Limits& limits = limitsOf(L);
    limits.executed += steps;
    stopWhenSpent(L, limits);
}

void LuaEngineImpl::setDeadline(std::int64_t deadline) {
    if (m_limits->confined) {
        m_limits->ownerDeadline = deadline;
    }
}

void LuaEngineImpl::setRunWatch(RunWatch* watch) {
    if (!m_limits->confined) {
        m_limits->watch = watch;
    }
}

bool LuaEngineImpl::isConfined() const {
    return m_limits->confined;
}

std::size_t LuaEngineImpl::memoryInUse() const {
    return m_limits->confined ? m_limits->used : 0;
}

LuaRun::LuaRun(lua_State* L) : m_limits(&limitsOf(L)) {
    if (m_limits->enforcing) {
        m_limits = nullptr;
        return;
    }
    Limits& limits = *m_limits;
    limits.executed = 0;
    const std::int64_t now = foundation::steadyNanoseconds();
    const std::int64_t time = limits.confinement.nanosecondsPerRun;
    if (limits.ownerDeadline != 0) {
        limits.deadline = limits.ownerDeadline;
    } else {
        limits.deadline = time > 0 ? now + time : 0;
    }
    limits.runStart = now;
    limits.nextTurn = now + LuaEngine::kSliceNanoseconds;
    limits.watched = false;
    limits.stop = LuaEngine::RunWatch::Answer::GoOn;
    limits.refusedRequest = 0;
    limits.enforcing = true;
    lua_sethook(L, &runHook, LUA_MASKCOUNT, kHookInterval);
}

LuaRun::~LuaRun() {
    if (m_limits == nullptr) {
        return;
    }
    Limits& limits = *m_limits;
    limits.enforcing = false;
    limits.deadline = 0;
    limits.stop = LuaEngine::RunWatch::Answer::GoOn;
    limits.refusedRequest = 0;
    if (limits.watched && limits.watch != nullptr) {
        limits.watched = false;
        limits.watch->runEnded();
    }
}

std::string LuaRun::errorText(const std::string& error) const {
    // A refused request raises Lua's own memory error, which says nothing of the bound.
    if (m_limits != nullptr && m_limits->refusedRequest != 0 && error == "not enough memory") {
        return "the script was stopped: it used more than " + std::to_string(m_limits->confinement.memoryBytes) +
               " bytes of memory";
    }
    return error;
}

LuaEngineImpl::~LuaEngineImpl() = default;

lua_State* LuaEngineImpl::luaState() const {
    return m_state->lua_state();
}

void LuaEngineImpl::setOutputListener(OutputListener* listener) {
    setScriptOutputListener(listener);
}

LuaEngine::OutputListener* LuaEngineImpl::outputListener() const {
    return scriptOutputListener();
}

void LuaEngineImpl::bindDocument(Document& document, foundation::TaskList& tasks) {
    const bool typesRegistered = m_document != nullptr;
    m_document = &document;
    m_tasks = &tasks;
    // The entity types do not depend on the document (each value carries its own), and
    // registering them again would leave the values already made with a metatable no longer
    // recognised. `Document` and `task` hold the document and the list, so they are made anew.
    if (!typesRegistered) {
        InstanceLuaBinding::instance(*m_state);
        LuaBinding::projectSettings(*m_state);
        LuaBinding::heliodon(*m_state);
        LuaBinding::environment(*m_state);
    }
    LuaBinding::document(*m_state, m_document);
    LuaBinding::task(*m_state, m_tasks);
}

bool LuaEngineImpl::runString(const std::string& code) {
    m_history.push_back(code);
    m_historyIndex = static_cast<std::int32_t>(m_history.size());
    return runChunk(code);
}

bool LuaEngineImpl::runChunk(const std::string& code) {
    std::string error;
    {
        const LuaRun run(m_state->lua_state());
        if (run.refused()) {
            return report(false, LuaRun::kBusyMessage);
        }
        const sol::protected_function_result result = m_state->safe_script(code, chunkName(code));
        if (result.valid()) {
            return true;
        }
        error = run.errorText(result.error_text());
    }
    return report(false, error);
}

namespace {

// lua_getglobal of the name given as the one argument; run protected.
int readGlobal(lua_State* L) {
    lua_getglobal(L, lua_tostring(L, 1));
    return 1;
}

} // namespace

std::optional<bool> LuaEngineImpl::readBoolean(const std::string& name) {
    lua_State* L = m_state->lua_state();
    lua_pushcfunction(L, &readGlobal);
    lua_pushlstring(L, name.data(), name.size());
    sol::protected_function_result result;
    std::string error;
    {
        const LuaRun run(L);
        if (run.refused()) {
            lua_pop(L, 2);
            static_cast<void>(report(false, LuaRun::kBusyMessage));
            return std::nullopt;
        }
        result = sol::detail::protected_call(L, 1);
        if (!result.valid()) {
            error = run.errorText(result.error_text());
        }
    }
    if (!report(result.valid(), error)) {
        return std::nullopt;
    }
    const sol::object value = result.return_count() > 0 ? result.get<sol::object>(0) : sol::object();
    if (value.get_type() != sol::type::boolean) {
        return std::nullopt;
    }
    return value.as<bool>();
}

bool LuaEngineImpl::runFile(const std::string& path) {
    m_historyIndex = static_cast<std::int32_t>(m_history.size());
    // A FIFO would hold the read for good and a device would never end: only a regular file of
    // bounded size is read, and Lua is handed its text.
    const foundation::FileContents file = foundation::readRegularFile(path, kMaxScriptFileBytes);
    if (file.fault != foundation::FileFault::None) {
        return report(false, "cannot open " + path + ": " + foundation::faultText(file.fault, kMaxScriptFileBytes));
    }
    std::string error;
    {
        const LuaRun run(m_state->lua_state());
        if (run.refused()) {
            return report(false, LuaRun::kBusyMessage);
        }
        // Every undoable edit of the run goes into one batch, closed when the run ends.
        std::optional<foundation::CommandBatch> batch;
        if (m_document != nullptr) {
            batch.emplace(m_document->commandStack(), true);
        }
        const sol::protected_function_result result = m_state->safe_script(file.bytes, "@" + path);
        if (result.valid()) {
            return true;
        }
        error = run.errorText(result.error_text());
    }
    return report(false, error);
}

bool LuaEngineImpl::report(bool ok, const std::string& error) {
    if (!ok) {
        m_lastError = withoutEof(error);
        emitScriptError(m_lastError);
    }
    return ok;
}

std::string LuaEngineImpl::historyPrevious() {
    if (m_history.empty()) {
        return {};
    }
    if (m_historyIndex > 0) {
        --m_historyIndex;
    }
    return m_history[static_cast<std::size_t>(m_historyIndex)];
}

std::string LuaEngineImpl::historyNext() {
    if (m_history.empty()) {
        return {};
    }
    const auto count = static_cast<std::int32_t>(m_history.size());
    if (m_historyIndex < count) {
        ++m_historyIndex;
    }
    return m_historyIndex < count ? m_history[static_cast<std::size_t>(m_historyIndex)] : std::string();
}

} // namespace quorin::dawn
