// The globals through which each kind of entity script reaches its entity. Every global has one
// Lua type; a value of a script type is pushed as a copy, so the script changes only its own copy
// until the value is read back. A global that is missing or holds another type, or a date or a
// time whose fields the script set to no day or time of the calendar, is skipped without a
// message, and the entity keeps its value. The writes go through the document's direct setters:
// no undo command, unchanged values (within the setter's tolerance) are not written.

#include "script/ScriptTask.h"

#include "document/Document.h"
#include "document/Heliodon.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/SceneGraph.h"
#include "document/TextureSettings.h"

#include "foundation/task/TaskList.h"

#include "sol/sol.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace quorin::dawn {
namespace {

// The Lua type of the global follows from the static type T of what the caller passes. The later
// readBack of the same name must ask for a matching type, or the script's value is skipped.
template <typename T> void setGlobal(lua_State* L, const char* name, const T& value) {
    sol::state_view(L).set(name, value);
}

// The global as T; empty when it is nil or of another type (a number global takes any number,
// integer or float, and no string).
template <typename T> std::optional<T> global(lua_State* L, const char* name) {
    // Taken as a generic object first, so that a nil or a foreign type can be tested for instead
    // of converted.
    const auto value = sol::state_view(L).get<sol::object>(name);
    if (!value.is<T>()) {
        return std::nullopt;
    }
    // Reached only after the type test, because the conversion itself has no empty result for a
    // mismatch.
    return value.as<T>();
}

// Writes the global through `write` when it holds a T.
template <typename T, typename Write> void readBack(lua_State* L, const char* name, Write&& write) {
    // The value is copied out of the Lua state before `write` runs, so the setter works on a C++
    // object and not on the script's own.
    if (const std::optional<T> value = global<T>(L, name)) {
        // The result is dropped on purpose: a setter that wrote nothing neither stops the task nor
        // keeps the globals after it from being read.
        static_cast<void>(write(*value));
    }
}

// Ties a global's name to a channel number. The number has a meaning only together with the model
// of the MaterialGlobals that holds it.
struct NumberGlobal {
    const char* name;
    std::uint32_t channel;
};

// The channels of one material model that scripts see: one colour, then numbers.
struct MaterialGlobals {
    // Both transfers compare this with the material's present model before they use a channel
    // number.
    MaterialModel model;
    const char* colorName;
    std::uint32_t colorChannel;
    // The list does not own its elements. They live as long as the namespace-scope constant that
    // is initialised with them in braces; a copy of the struct would still refer to that
    // constant's array.
    std::initializer_list<NumberGlobal> numbers;
};

// Drops the enum type, so that one table type serves the channel enums of the four models. The
// compiler then no longer notices a channel paired with the wrong model.
template <typename Channel> constexpr std::uint32_t channel(Channel value) {
    return static_cast<std::uint32_t>(value);
}

const MaterialGlobals kRealistic{MaterialModel::Realistic,
                                 "nox_diffuse",
                                 channel(RealisticMaterialChannel::Diffuse),
                                 {{"nox_transmission", channel(RealisticMaterialChannel::Transmission)},
                                  {"nox_reflectance", channel(RealisticMaterialChannel::Reflectance)},
                                  {"nox_ior", channel(RealisticMaterialChannel::Ior)},
                                  {"nox_glossiness", channel(RealisticMaterialChannel::Glossiness)}}};
// The script name and the channel name differ here: the Diffuse channel appears to scripts as
// "nox_albedo".
const MaterialGlobals kPbrMetallic{MaterialModel::PbrMetallic,
                                   "nox_albedo",
                                   channel(PbrMetallicMaterialChannel::Diffuse),
                                   {{"nox_metalness", channel(PbrMetallicMaterialChannel::Metalness)},
                                    {"nox_roughness", channel(PbrMetallicMaterialChannel::Roughness)},
                                    {"nox_ao", channel(PbrMetallicMaterialChannel::AmbientOcclusion)}}};
// "nox_color" also names the water colour. The two cannot meet, since each task has a Lua state of
// its own.
const MaterialGlobals kEmissive{MaterialModel::Emissive,
                                "nox_color",
                                channel(EmissiveMaterialChannel::Color),
                                {{"nox_intensity", channel(EmissiveMaterialChannel::Intensity)}}};
// "nox_ior" is shared with the realistic model by name only; its channel number comes from the
// water enum.
const MaterialGlobals kWater{MaterialModel::Water,
                             "nox_color",
                             channel(WaterMaterialChannel::Color),
                             {{"nox_transmittance", channel(WaterMaterialChannel::Transmittance)},
                              {"nox_ior", channel(WaterMaterialChannel::Ior)}}};

// The channels, then the texture placement; false, touching nothing, when the material's model
// is no longer the task's.
bool pushMaterial(const MaterialGlobals& globals, Document& document, entt::entity material, lua_State* L) {
    // Tested before the first push, because the channel numbers below would address other channels
    // under another model.
    if (materialModel(document, material) != globals.model) {
        return false;
    }
    setGlobal(L, globals.colorName,
              materialChannelColor(document, material, globals.model, globals.colorChannel));
    for (const NumberGlobal& number : globals.numbers) {
        setGlobal(L, number.name, materialChannelValue(document, material, globals.model, number.channel));
    }
    // The texture placement has the same four names for each model, so it stands outside the
    // tables.
    setGlobal(L, "nox_offset", textureOffset(document, material));
    setGlobal(L, "nox_rotation", textureRotation(document, material));
    setGlobal(L, "nox_scale", textureScale(document, material));
    setGlobal(L, "nox_wrap", textureWrap(document, material));
    return true;
}

// The counterpart of pushMaterial, driven by the same table. The model is tested again because
// this runs after every call of `main`, and the material may have changed its model since the
// inputs were pushed.
bool readMaterial(const MaterialGlobals& globals, Document& document, entt::entity material, lua_State* L) {
    if (materialModel(document, material) != globals.model) {
        return false;
    }
    // The lambdas capture by reference, which holds because readBack calls them before it returns
    // and keeps none of them.
    readBack<glm::vec3>(L, globals.colorName, [&](const glm::vec3& color) {
        return setMaterialChannelColorDirect(document, material, globals.model, globals.colorChannel, color);
    });
    for (const NumberGlobal& number : globals.numbers) {
        // Read as double whatever the number's Lua subtype: after `nox_ior = 2` the setter gets
        // 2.0, while after `nox_ior = "2"` it is not called and the channel stays.
        readBack<double>(L, number.name, [&](double value) {
            return setMaterialChannelValueDirect(document, material, globals.model, number.channel, value);
        });
    }
    readBack<glm::vec2>(L, "nox_offset",
                        [&](const glm::vec2& v) { return setTextureOffsetDirect(document, material, v); });
    readBack<glm::vec3>(L, "nox_rotation",
                        [&](const glm::vec3& v) { return setTextureRotationDirect(document, material, v); });
    readBack<glm::vec2>(L, "nox_scale",
                        [&](const glm::vec2& v) { return setTextureScaleDirect(document, material, v); });
    // Needs a pair of flags: a script that sets `nox_wrap = true` has replaced the pair by a plain
    // boolean, and the wrap stays as it was.
    readBack<glm::bvec2>(L, "nox_wrap",
                         [&](const glm::bvec2& v) { return setTextureWrapDirect(document, material, v); });
    // Skipped globals do not count as a failure; only the changed model above gives false.
    return true;
}

template <typename T>
std::weak_ptr<foundation::Task> append(foundation::TaskList& tasks, Document* document, entt::entity entity,
                                       std::shared_ptr<ScriptTickBudget> budget) {
    auto task = std::make_shared<T>(document, entity, std::move(budget));
    // Taken before the move below, which leaves `task` empty. The handle does not keep the task
    // alive and expires once the list lets go of it.
    std::weak_ptr<foundation::Task> handle = task;
    tasks.append(std::move(task));
    return handle;
}

} // namespace

// Defines the three members of a material task, which differ between the models only in the table.
// Passing one table to both directions keeps the names and channels pushed equal to those read
// back. The members use luaState() and leave the LuaEngine parameter unnamed, as sol works on the
// raw state.
#define QUORIN_MATERIAL_SCRIPT_TASK(Name, globals)                                                           \
    std::weak_ptr<foundation::Task> Name::create(foundation::TaskList& tasks, Document* document,            \
                                                 entt::entity entity,                                        \
                                                 std::shared_ptr<ScriptTickBudget> budget) {                 \
        return append<Name>(tasks, document, entity, std::move(budget));                                     \
    }                                                                                                        \
    bool Name::pushInputs(LuaEngine& /*lua*/) {                                                              \
        return pushMaterial(globals, document(), entity(), luaState());                                      \
    }                                                                                                        \
    bool Name::readOutputs(LuaEngine& /*lua*/) {                                                             \
        return readMaterial(globals, document(), entity(), luaState());                                      \
    }

// A further material model needs its table above, its class declared in the header and a line
// here.
QUORIN_MATERIAL_SCRIPT_TASK(RealisticMaterialScriptTask, kRealistic)
QUORIN_MATERIAL_SCRIPT_TASK(PbrMetallicMaterialScriptTask, kPbrMetallic)
QUORIN_MATERIAL_SCRIPT_TASK(EmissiveMaterialScriptTask, kEmissive)
QUORIN_MATERIAL_SCRIPT_TASK(WaterMaterialScriptTask, kWater)

#undef QUORIN_MATERIAL_SCRIPT_TASK

std::weak_ptr<foundation::Task> EnvironmentScriptTask::create(foundation::TaskList& tasks, Document* document,
                                                              entt::entity entity,
                                                              std::shared_ptr<ScriptTickBudget> budget) {
    return append<EnvironmentScriptTask>(tasks, document, entity, std::move(budget));
}

// Unlike a material, an environment has no model to compare, so neither transfer of this kind
// returns false.
bool EnvironmentScriptTask::pushInputs(LuaEngine& /*lua*/) {
    setGlobal(luaState(), "nox_date", heliodonDate(document(), entity()));
    setGlobal(luaState(), "nox_time", heliodonTime(document(), entity()));
    return true;
}

bool EnvironmentScriptTask::readOutputs(LuaEngine& /*lua*/) {
    // The calendar test comes first, and `&&` keeps the setter from being called when it fails: a
    // date such as 30 February never reaches the document.
    readBack<Date>(luaState(), "nox_date", [this](const Date& date) {
        return date.isCalendarDay() && setHeliodonDateDirect(document(), entity(), date);
    });
    // Judged apart from the date, so an impossible date does not hold back a valid time set in the
    // same run.
    readBack<Time>(luaState(), "nox_time", [this](const Time& time) {
        return time.isTimeOfDay() && setHeliodonTimeDirect(document(), entity(), time);
    });
    return true;
}

std::weak_ptr<foundation::Task> InstanceScriptTask::create(foundation::TaskList& tasks, Document* document,
                                                           entt::entity entity,
                                                           std::shared_ptr<ScriptTickBudget> budget) {
    return append<InstanceScriptTask>(tasks, document, entity, std::move(budget));
}

// "nox_rotation" and "nox_scale" are also names of the material kinds, but here they carry the
// instance's transform. The scale has three components, where a material's texture scale has two.
bool InstanceScriptTask::pushInputs(LuaEngine& /*lua*/) {
    setGlobal(luaState(), "nox_position", transformPosition(document(), entity()));
    setGlobal(luaState(), "nox_rotation", transformRotation(document(), entity()));
    setGlobal(luaState(), "nox_scale", transformScale(document(), entity()));
    return true;
}

// The three parts are written independently: a script that sets only "nox_position" to nil still
// has its rotation and scale taken over.
bool InstanceScriptTask::readOutputs(LuaEngine& /*lua*/) {
    readBack<glm::vec3>(luaState(), "nox_position", [this](const glm::vec3& v) {
        return setInstancePositionDirect(document(), entity(), v);
    });
    readBack<glm::vec3>(luaState(), "nox_rotation", [this](const glm::vec3& v) {
        return setInstanceRotationDirect(document(), entity(), v);
    });
    // Must be a vec3, as it was pushed; a script that assigns a plain number for a uniform scale
    // leaves the entity's scale unchanged.
    readBack<glm::vec3>(luaState(), "nox_scale", [this](const glm::vec3& v) {
        return setInstanceScaleDirect(document(), entity(), v);
    });
    return true;
}

} // namespace quorin::dawn
