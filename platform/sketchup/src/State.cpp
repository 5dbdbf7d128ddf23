// Process-wide state of the stand-in: injected failures, the initialisation count and the count
// of caller-owned objects, and the constructors that keep that count.
#include "Model.h"
#include "SketchUpAPI/standin.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace sustandin {
namespace {

// Guards g_failures only: injectedFailure reads the map under it, and the two functions that
// change the map take it too. The counters below are atomics and are used without it.
std::mutex g_failuresMutex;
std::map<std::string, SUResult> g_failures;
std::atomic<int> g_initializeCount{0};
// Unsigned, so each countReleased must follow a matching countCreated; one release too many at
// zero would wrap to a huge number.
std::atomic<std::size_t> g_liveObjects{0};

// Read in both directions: resultNamed goes from text to code, SUStandInResultName from code to
// text. The size is written out, so an extra row does not compile until 14 is raised, and raising
// it without a row would leave a null text for resultNamed to compare with.
constexpr std::array<std::pair<SUResult, const char*>, 14> kResultNames{{
    {SU_ERROR_NONE, "SU_ERROR_NONE"},
    {SU_ERROR_NULL_POINTER_INPUT, "SU_ERROR_NULL_POINTER_INPUT"},
    {SU_ERROR_INVALID_INPUT, "SU_ERROR_INVALID_INPUT"},
    {SU_ERROR_NULL_POINTER_OUTPUT, "SU_ERROR_NULL_POINTER_OUTPUT"},
    {SU_ERROR_INVALID_OUTPUT, "SU_ERROR_INVALID_OUTPUT"},
    {SU_ERROR_OVERWRITE_VALID, "SU_ERROR_OVERWRITE_VALID"},
    {SU_ERROR_GENERIC, "SU_ERROR_GENERIC"},
    {SU_ERROR_SERIALIZATION, "SU_ERROR_SERIALIZATION"},
    {SU_ERROR_OUT_OF_RANGE, "SU_ERROR_OUT_OF_RANGE"},
    {SU_ERROR_NO_DATA, "SU_ERROR_NO_DATA"},
    {SU_ERROR_INSUFFICIENT_SIZE, "SU_ERROR_INSUFFICIENT_SIZE"},
    {SU_ERROR_UNKNOWN_EXCEPTION, "SU_ERROR_UNKNOWN_EXCEPTION"},
    {SU_ERROR_MODEL_INVALID, "SU_ERROR_MODEL_INVALID"},
    {SU_ERROR_MODEL_VERSION, "SU_ERROR_MODEL_VERSION"},
}};

} // namespace

Object::Object() = default;
Object::~Object() = default;
// Creates the Entities at once, so a new Definition starts with a non-null entities pointer.
Definition::Definition() : entities(std::make_unique<Entities>()) {}
Definition::~Definition() = default;

// Counting in the body comes after the members are built. If one of them throws, nothing is
// counted, which matches the destructor not running. The types below follow the same pattern.
Model::Model() {
    countCreated();
}
Model::~Model() {
    countReleased();
}
String::String() {
    countCreated();
}
String::~String() {
    countReleased();
}
TypedValue::TypedValue() {
    countCreated();
}
TypedValue::~TypedValue() {
    countReleased();
}
TextureWriter::TextureWriter() {
    countCreated();
}
TextureWriter::~TextureWriter() {
    countReleased();
}
UVHelper::UVHelper() {
    countCreated();
}
UVHelper::~UVHelper() {
    countReleased();
}
Opening::Opening() {
    countCreated();
}
Opening::~Opening() {
    countReleased();
}

void countCreated() {
    ++g_liveObjects;
}
void countReleased() {
    --g_liveObjects;
}

// A failure set on the object wins over the process-wide one for the same function name. An object
// entry of SU_ERROR_NONE therefore hides a process-wide failure. With a null object only the
// process-wide map is consulted.
SUResult injectedFailure(const Object* object, const char* function) {
    if (object != nullptr) {
        const auto found = object->failures.find(function);
        if (found != object->failures.end()) {
            return found->second;
        }
    }
    const std::lock_guard lock(g_failuresMutex);
    const auto found = g_failures.find(function);
    return found == g_failures.end() ? SU_ERROR_NONE : found->second;
}

// The match is exact and case-sensitive. An unknown name gives nullopt rather than SU_ERROR_NONE,
// because that is itself a name in the table.
std::optional<SUResult> resultNamed(const std::string& name) {
    for (const auto& [result, text] : kResultNames) {
        if (name == text) {
            return result;
        }
    }
    return std::nullopt;
}

} // namespace sustandin

using namespace sustandin;

extern "C" {

void SUInitialize(void) {
    ++g_initializeCount;
}

void SUTerminate(void) {
    // Keeps surplus calls from taking the count below zero: one SUInitialize followed by two
    // SUTerminate calls leaves 0.
    if (g_initializeCount > 0) {
        --g_initializeCount;
    }
}

void SUStandInFailCall(const char* function_name, SUResult result) {
    if (function_name == nullptr) {
        return;
    }
    const std::lock_guard lock(g_failuresMutex);
    // The name is copied into the map's key, and a second call for the same function replaces the
    // earlier result.
    g_failures[function_name] = result;
}

// Clears the process-wide failures only; those held in an object's own map stay in force.
void SUStandInClearFailures(void) {
    const std::lock_guard lock(g_failuresMutex);
    g_failures.clear();
}

int SUStandInInitializeCount(void) {
    return g_initializeCount;
}

size_t SUStandInLiveObjectCount(void) {
    return g_liveObjects;
}

// Returns a string literal in either case, so the caller must not free it.
const char* SUStandInResultName(SUResult result) {
    for (const auto& [known, text] : kResultNames) {
        if (known == result) {
            return text;
        }
    }
    return "unknown";
}

} // extern "C"
