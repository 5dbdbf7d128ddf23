/*
 * Reads and writes single channels of a material (textures, values, colours and visibility flags),
 * addressed by material model and channel number. Each slot template instance knows one component
 * field and offers a static get and set; constant tables per model map channel numbers to those
 * pairs. A call looks its entry up by model and number; then a read runs the getter, an edit hands
 * both functions to applyEdit, and a Direct or overlay colour setter runs the set function at
 * once. Setters write through the registry's guardedWrite and tell the observers; those for
 * textures, values and colours then also mark the model changed and invalidate the thumbnail.
 */
#include "document/MaterialChannelEdits.h"

#include "document/Document.h"
#include "document/EditCommand.h"
#include "document/Links.h"
#include "document/MaterialChannels.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

#include <array>
#include <cmath>
#include <span>
#include <type_traits>

namespace quorin::dawn {
namespace {

using namespace documentMaterials;

// Values and colours that differ by no more than this count as unchanged: the editors' spin
// boxes and the material scripts produce rounding noise below it.
constexpr double kChannelTolerance = 0.001;

// The comparison is against the stored value, so small steps add up instead of getting lost: with
// 0.5 stored, 0.5008 counts as unchanged, but a following 0.5016 is 0.0016 away and counts as a
// change. A NaN on either side compares false and so counts as a change too.
bool nearlyEqual(double stored, double value) {
    return std::abs(stored - value) <= kChannelTolerance;
}

// Each axis is compared on its own, not the distance between the colours: one axis that is off by
// more than the tolerance makes the whole colour a change.
bool nearlyEqual(const glm::vec3& stored, const glm::vec3& value) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!nearlyEqual(static_cast<double>(stored[axis]), static_cast<double>(value[axis]))) {
            return false;
        }
    }
    return true;
}

// The observer list and channel numbering of the model that a component belongs to.
template <typename Component> struct ModelOf;
// The primary template has no definition, so using a slot with a component that is not listed here
// fails to compile instead of telling the wrong observers.
template <> struct ModelOf<Realistic> {
    using Observer = RealisticMaterialObserver;
    using Channel = RealisticMaterialChannel;
};
// A visibility component inherits its model's entry, so its flags are announced to the same
// observers under the same channel numbers as the channel itself.
template <> struct ModelOf<RealisticMaterialVisibilityComponent> : ModelOf<Realistic> {};
template <> struct ModelOf<PbrMetallic> {
    using Observer = PbrMetallicMaterialObserver;
    using Channel = PbrMetallicMaterialChannel;
};
template <> struct ModelOf<PbrMetallicMaterialVisibilityComponent> : ModelOf<PbrMetallic> {};
template <> struct ModelOf<Emissive> {
    using Observer = EmissiveMaterialObserver;
    using Channel = EmissiveMaterialChannel;
};
template <> struct ModelOf<EmissiveMaterialVisibilityComponent> : ModelOf<Emissive> {};
template <> struct ModelOf<Water> {
    using Observer = WaterMaterialObserver;
    using Channel = WaterMaterialChannel;
};
template <> struct ModelOf<WaterMaterialVisibilityComponent> : ModelOf<Water> {};
template <> struct ModelOf<Overlay> {
    using Observer = OverlayMaterialObserver;
    using Channel = OverlayMaterialChannel;
};
template <> struct ModelOf<OverlayMaterialVisibilityComponent> : ModelOf<Overlay> {};

// A channel field is a bare value or texture, or a channel that holds a value and a texture.
template <typename Field> auto& textureOf(Field& field) {
    // Field is deduced as const when the component is const, as in the comparison callbacks;
    // without remove_const_t a bare const Reference would take the other branch and fail to
    // compile. The untaken branch is discarded, so a field needs only the members that its own
    // branch names.
    if constexpr (std::is_same_v<std::remove_const_t<Field>, Reference>) {
        return field;
    } else {
        return field.texture;
    }
}

template <typename Field> auto& valueOf(Field& field) {
    // Same choice as in textureOf: a bare double is its own value, while a channel that pairs a
    // value with a texture gives its `value` member. The result is a reference, so the setter can
    // assign through it.
    if constexpr (std::is_same_v<std::remove_const_t<Field>, double>) {
        return field;
    } else {
        return field.value;
    }
}

template <typename Field> auto& colorOf(Field& field) {
    // Water's colour is a bare vector and takes this branch; diffuse, albedo and the emissive
    // colour are channels with a texture beside the colour and take the other.
    if constexpr (std::is_same_v<std::remove_const_t<Field>, glm::vec3>) {
        return field;
    } else {
        return field.color;
    }
}

// After a change of a model's channel: the render engine rebuilds the material and its picture.
template <typename Component> void markModelChanged(Registry& registry, entt::entity entity) {
    // The marker may still be there from an earlier change that has not been cleared yet; a plain
    // emplace requires that the entity does not have the component.
    registry.emplace_or_replace<Changed<Component>>(entity);
    static_cast<void>(registry.invalidateThumbnail(entity));
}

// Turns a table's plain number back into the model's own enum. The tables hold std::uint32_t so
// that one entry type serves every model, while the observers take the typed channel.
template <typename Component> auto channelOf(std::uint32_t channel) {
    return static_cast<typename ModelOf<Component>::Channel>(channel);
}

// The field and the channel are template arguments, so get and set need no captured state and
// their addresses fit the plain function pointers of a Slot.
template <typename Component, auto Member, std::uint32_t Channel> struct TextureSlot {
    using Observer = typename ModelOf<Component>::Observer;

    // Gives null when the material does not carry this model's component, which looks the same as
    // a channel without a texture. The entity's validity is not tested here; read() does that
    // before it calls a getter.
    static entt::entity get(const Document& document, entt::entity entity) {
        const auto* component = registryOf(document).try_get<Component>(entity);
        return component == nullptr ? entt::null : textureOf(component->*Member).entity;
    }

    static bool set(Document& document, entt::entity entity, entt::entity texture) {
        Registry& registry = registryOf(document);
        // Must come before the write: relink would store null for an id that names nothing, while
        // the observers would be told that id as the new texture. Null itself passes, since it is
        // the way to remove a texture.
        if (!isLinkTarget(registry, texture)) {
            return false;
        }
        // Lives outside the callbacks because the write callback fills it and the announcing
        // callback reads it; by then the link already holds the new texture.
        entt::entity previous = entt::null;
        const auto channel = channelOf<Component>(Channel);
        const bool written = registry.guardedWrite<Component>(
            entity, false, false,
            [&](const Component& component) { return textureOf(component.*Member).entity == texture; },
            [&](Component& component) {
                Reference& reference = textureOf(component.*Member);
                previous = reference.entity;
                // Has to be the last use of `reference`: relink moves the use counts and tells the
                // AssetObservers, whose own edits could move the component storage. The old id is
                // therefore saved before this call.
                relink(reference.entity, document, texture);
            },
            [&] {
                // Removal has an announcement of its own that carries only the previous texture,
                // so observers of channelTextureChanged are never handed null as the new one by
                // this setter.
                if (texture != entt::null) {
                    document.notify<Observer>(&Observer::channelTextureChanged, entity, channel, texture,
                                              previous);
                } else {
                    document.notify<Observer>(&Observer::channelTextureRemoved, entity, channel, previous);
                }
            });
        // A refused write leaves neither a marker nor an invalidated picture behind, so the
        // material is not rebuilt for nothing.
        if (written) {
            markModelChanged<Component>(registry, entity);
        }
        return written;
    }
};

// Serves bare doubles and value-with-texture channels alike through valueOf. No range is enforced
// on the value here.
template <typename Component, auto Member, std::uint32_t Channel> struct ValueSlot {
    using Observer = typename ModelOf<Component>::Observer;

    static double get(const Document& document, entt::entity entity) {
        const auto* component = registryOf(document).try_get<Component>(entity);
        return component == nullptr ? 0.0 : valueOf(component->*Member);
    }

    // The tolerance only decides whether to write; what is stored and announced is the exact value
    // passed in. It is taken by const reference to match the function pointer type of ValueEntry.
    static bool set(Document& document, entt::entity entity, const double& value) {
        Registry& registry = registryOf(document);
        const bool written = registry.guardedWrite<Component>(
            entity, false, false,
            [&](const Component& component) { return nearlyEqual(valueOf(component.*Member), value); },
            [&](Component& component) { valueOf(component.*Member) = value; },
            [&] {
                document.notify<Observer>(&Observer::channelValueChanged, entity,
                                          channelOf<Component>(Channel), value);
            });
        if (written) {
            markModelChanged<Component>(registry, entity);
        }
        return written;
    }
};

// The colour counterpart of ValueSlot: one axis beyond the tolerance is enough to write, and then
// all three axes are replaced, including those that differed by less. A missing component reads as
// black.
template <typename Component, auto Member, std::uint32_t Channel> struct ColorSlot {
    using Observer = typename ModelOf<Component>::Observer;

    static glm::vec3 get(const Document& document, entt::entity entity) {
        const auto* component = registryOf(document).try_get<Component>(entity);
        return component == nullptr ? glm::vec3(0.0f) : colorOf(component->*Member);
    }

    static bool set(Document& document, entt::entity entity, const glm::vec3& color) {
        Registry& registry = registryOf(document);
        const bool written = registry.guardedWrite<Component>(
            entity, false, false,
            [&](const Component& component) { return nearlyEqual(colorOf(component.*Member), color); },
            [&](Component& component) { colorOf(component.*Member) = color; },
            [&] {
                document.notify<Observer>(&Observer::channelColorChanged, entity,
                                          channelOf<Component>(Channel), color);
            });
        if (written) {
            markModelChanged<Component>(registry, entity);
        }
        return written;
    }
};

// Which flags a visibility field takes besides Public: a flag set must share a bit with the mask
// of what the field has (a value, a texture, or neither), or the editor would offer a choice
// that means nothing for it.
bool acceptsVisibility(std::uint32_t mask, MaterialVisibility visibility) {
    // One shared bit is enough, the flags need not all lie within the mask. With mask 5 (bits 1
    // and 4), flags 2 are refused since 2 & 5 is 0, while flags 4 pass. Zero passes with every
    // mask.
    const auto bits = static_cast<std::uint32_t>(visibility);
    return bits == 0 || (bits & mask) != 0;
}

// Bit sets for acceptsVisibility: bit 4 is in all four masks, bit 1 only in the two for channels
// with a value, and bit 2 only in the two for channels with a texture. So 7 is 1 + 2 + 4, 6 is 2 +
// 4 and 5 is 1 + 4.
constexpr std::uint32_t kValueAndTexture = 7;
constexpr std::uint32_t kColorAndTexture = 6;
constexpr std::uint32_t kValueOnly = 5;
constexpr std::uint32_t kPrivateOnly = 4;

// Unlike the other channel slots, its setter adds no change marker and leaves the thumbnail alone,
// since it writes the visibility component and not the model. Member points straight at a
// MaterialVisibility, so no accessor is needed.
template <typename Component, auto Member, std::uint32_t Channel, std::uint32_t Mask> struct VisibilitySlot {
    using Observer = typename ModelOf<Component>::Observer;

    static MaterialVisibility get(const Document& document, entt::entity entity) {
        const auto* component = registryOf(document).try_get<Component>(entity);
        return component == nullptr ? MaterialVisibility::Public : component->*Member;
    }

    static bool set(Document& document, entt::entity entity, MaterialVisibility visibility) {
        // The mask is tested before the registry is touched, so flags that do not fit the channel
        // are refused whatever state the material is in.
        if (!acceptsVisibility(Mask, visibility)) {
            return false;
        }
        return registryOf(document).guardedWrite<Component>(
            entity, false, false, [&](const Component& component) { return component.*Member == visibility; },
            [&](Component& component) { component.*Member = visibility; },
            [&] {
                document.notify<Observer>(&Observer::channelVisibilityChanged, entity,
                                          channelOf<Component>(Channel), visibility);
            });
    }
};

// Visibility that belongs to the material as a whole, not to one model's channel: it lives in
// MaterialVisibilityComponent, so these fields can be read and set whichever model is current.
template <int Field> struct MaterialVisibilitySlot {
    // Any Field other than 0 or 1 falls through to `third`, so an instance with a number above 2
    // would silently share that field. kMaterialVisibilities uses 0, 1 and 2 only.
    static MaterialVisibility& fieldOf(MaterialVisibilityComponent& component) {
        return Field == 0 ? component.model : Field == 1 ? component.textureSettings : component.third;
    }
    static MaterialVisibility fieldOf(const MaterialVisibilityComponent& component) {
        return Field == 0 ? component.model : Field == 1 ? component.textureSettings : component.third;
    }

    static MaterialVisibility get(const Document& document, entt::entity entity) {
        const auto* component = registryOf(document).try_get<MaterialVisibilityComponent>(entity);
        return component == nullptr ? MaterialVisibility::Public : fieldOf(*component);
    }

    static bool set(Document& document, entt::entity entity, MaterialVisibility visibility) {
        if (!acceptsVisibility(kPrivateOnly, visibility)) {
            return false;
        }
        return registryOf(document).guardedWrite<MaterialVisibilityComponent>(
            entity, false, false,
            [&](const MaterialVisibilityComponent& component) { return fieldOf(component) == visibility; },
            [&](MaterialVisibilityComponent& component) { fieldOf(component) = visibility; },
            [&] {
                // The general MaterialObservers are told, with the field's number in place of a
                // channel, because no model's channel enum covers these fields.
                document.notify<MaterialObserver>(&MaterialObserver::visibilityChanged, entity, Field,
                                                  visibility);
            });
    }
};

// One table row. Argument is separate from Value because the setters differ in how they take it:
// values and colours by const reference, entities and visibilities by value. Both pointers must be
// set, as the callers do not test them for null.
template <typename Value, typename Argument> struct Slot {
    std::uint32_t channel;
    Value (*get)(const Document&, entt::entity);
    bool (*set)(Document&, entt::entity, Argument);
};

using TextureEntry = Slot<entt::entity, entt::entity>;
using ValueEntry = Slot<double, const double&>;
using ColorEntry = Slot<glm::vec3, const glm::vec3&>;
using VisibilityEntry = Slot<MaterialVisibility, MaterialVisibility>;

// Names the channel once and uses it both as the row's lookup number and as the template argument
// that the observers are told, so the two cannot drift apart.
#define QUORIN_SLOT(Kind, Component, member, channel)                                                        \
    {                                                                                                        \
        static_cast<std::uint32_t>(channel),                                                                 \
            &Kind<Component, &Component::member, static_cast<std::uint32_t>(channel)>::get,                  \
            &Kind<Component, &Component::member, static_cast<std::uint32_t>(channel)>::set                   \
    }

using RC = RealisticMaterialChannel;
using PC = PbrMetallicMaterialChannel;
using EC = EmissiveMaterialChannel;
using WC = WaterMaterialChannel;
using RV = RealisticMaterialVisibilityComponent;
using PV = PbrMetallicMaterialVisibilityComponent;
using EV = EmissiveMaterialVisibilityComponent;
using WV = WaterMaterialVisibilityComponent;

// The order of the rows is the order in which materialTextureChannels lists them. The array size
// must equal the number of rows: a size too large still compiles and leaves rows with channel 0
// and null functions.
const std::array<TextureEntry, 6> kRealisticTextures{{
    QUORIN_SLOT(TextureSlot, Realistic, diffuse, RC::Diffuse),
    QUORIN_SLOT(TextureSlot, Realistic, transmission, RC::Transmission),
    QUORIN_SLOT(TextureSlot, Realistic, reflectance, RC::Reflectance),
    QUORIN_SLOT(TextureSlot, Realistic, ior, RC::Ior),
    QUORIN_SLOT(TextureSlot, Realistic, glossiness, RC::Glossiness),
    QUORIN_SLOT(TextureSlot, Realistic, bump, RC::Bump),
}};
// The albedo field is addressed as PC::Diffuse, here and in the colour and visibility tables; the
// three must agree for a caller to reach the same channel.
const std::array<TextureEntry, 5> kPbrTextures{{
    QUORIN_SLOT(TextureSlot, PbrMetallic, albedo, PC::Diffuse),
    QUORIN_SLOT(TextureSlot, PbrMetallic, roughness, PC::Roughness),
    QUORIN_SLOT(TextureSlot, PbrMetallic, metalness, PC::Metalness),
    QUORIN_SLOT(TextureSlot, PbrMetallic, ao, PC::AmbientOcclusion),
    QUORIN_SLOT(TextureSlot, PbrMetallic, bump, PC::Bump),
}};
const std::array<TextureEntry, 1> kEmissiveTextures{{QUORIN_SLOT(TextureSlot, Emissive, color, EC::Color)}};
const std::array<TextureEntry, 1> kWaterTextures{{QUORIN_SLOT(TextureSlot, Water, bump, WC::Bump)}};

// Transmission, reflectance, ior and glossiness also have rows in the texture table under the same
// numbers: one channel then has both a value and a texture, each with its own setter, and setting
// one leaves the other as it is.
const std::array<ValueEntry, 4> kRealisticValues{{
    QUORIN_SLOT(ValueSlot, Realistic, transmission, RC::Transmission),
    QUORIN_SLOT(ValueSlot, Realistic, reflectance, RC::Reflectance),
    QUORIN_SLOT(ValueSlot, Realistic, ior, RC::Ior),
    QUORIN_SLOT(ValueSlot, Realistic, glossiness, RC::Glossiness),
}};
const std::array<ValueEntry, 3> kPbrValues{{
    QUORIN_SLOT(ValueSlot, PbrMetallic, roughness, PC::Roughness),
    QUORIN_SLOT(ValueSlot, PbrMetallic, metalness, PC::Metalness),
    QUORIN_SLOT(ValueSlot, PbrMetallic, ao, PC::AmbientOcclusion),
}};
const std::array<ValueEntry, 1> kEmissiveValues{{QUORIN_SLOT(ValueSlot, Emissive, intensity, EC::Intensity)}};
const std::array<ValueEntry, 2> kWaterValues{{
    QUORIN_SLOT(ValueSlot, Water, transmittance, WC::Transmittance),
    QUORIN_SLOT(ValueSlot, Water, ior, WC::Ior),
}};

// Each of these four models has exactly one colour channel. The overlay's two colours are kept in
// kOverlayColors instead.
const std::array<ColorEntry, 1> kRealisticColors{{QUORIN_SLOT(ColorSlot, Realistic, diffuse, RC::Diffuse)}};
const std::array<ColorEntry, 1> kPbrColors{{QUORIN_SLOT(ColorSlot, PbrMetallic, albedo, PC::Diffuse)}};
const std::array<ColorEntry, 1> kEmissiveColors{{QUORIN_SLOT(ColorSlot, Emissive, color, EC::Color)}};
const std::array<ColorEntry, 1> kWaterColors{{QUORIN_SLOT(ColorSlot, Water, color, WC::Color)}};

#define QUORIN_VISIBILITY(Component, member, channel, mask)                                                  \
    {                                                                                                        \
        static_cast<std::uint32_t>(channel),                                                                 \
            &VisibilitySlot<Component, &Component::member, static_cast<std::uint32_t>(channel), mask>::get,  \
            &VisibilitySlot<Component, &Component::member, static_cast<std::uint32_t>(channel), mask>::set   \
    }

using OC = OverlayMaterialChannel;
using OV = OverlayMaterialVisibilityComponent;

// The mask follows what a channel holds: diffuse has a colour and a texture and takes 6, the four
// channels with a value and a texture take 7. Bump takes 4 in every model that has it.
const std::array<VisibilityEntry, 6> kRealisticVisibilities{{
    QUORIN_VISIBILITY(RV, diffuse, RC::Diffuse, kColorAndTexture),
    QUORIN_VISIBILITY(RV, transmission, RC::Transmission, kValueAndTexture),
    QUORIN_VISIBILITY(RV, reflectance, RC::Reflectance, kValueAndTexture),
    QUORIN_VISIBILITY(RV, ior, RC::Ior, kValueAndTexture),
    QUORIN_VISIBILITY(RV, glossiness, RC::Glossiness, kValueAndTexture),
    QUORIN_VISIBILITY(RV, bump, RC::Bump, kPrivateOnly),
}};
const std::array<VisibilityEntry, 5> kPbrVisibilities{{
    QUORIN_VISIBILITY(PV, albedo, PC::Diffuse, kColorAndTexture),
    QUORIN_VISIBILITY(PV, roughness, PC::Roughness, kValueAndTexture),
    QUORIN_VISIBILITY(PV, metalness, PC::Metalness, kValueAndTexture),
    QUORIN_VISIBILITY(PV, ao, PC::AmbientOcclusion, kValueAndTexture),
    QUORIN_VISIBILITY(PV, bump, PC::Bump, kPrivateOnly),
}};
const std::array<VisibilityEntry, 2> kEmissiveVisibilities{{
    QUORIN_VISIBILITY(EV, color, EC::Color, kColorAndTexture),
    QUORIN_VISIBILITY(EV, intensity, EC::Intensity, kValueOnly),
}};
const std::array<VisibilityEntry, 4> kWaterVisibilities{{
    QUORIN_VISIBILITY(WV, color, WC::Color, kPrivateOnly),
    QUORIN_VISIBILITY(WV, transmittance, WC::Transmittance, kValueOnly),
    QUORIN_VISIBILITY(WV, ior, WC::Ior, kValueOnly),
    QUORIN_VISIBILITY(WV, bump, WC::Bump, kPrivateOnly),
}};
// These rows are part of kVisibilities, so overlay visibilities go through the same lookup and
// edit path as those of the other models, although the overlay's colours do not.
const std::array<VisibilityEntry, 2> kOverlayVisibilities{{
    QUORIN_VISIBILITY(OV, color, OC::Color, kPrivateOnly),
    QUORIN_VISIBILITY(OV, transparency, OC::Transparency, kPrivateOnly),
}};

// The overlay's colours are the only channels of that model; they are written directly.
const std::array<ColorEntry, 2> kOverlayColors{{
    QUORIN_SLOT(ColorSlot, Overlay, color, OC::Color),
    QUORIN_SLOT(ColorSlot, Overlay, transparency, OC::Transparency),
}};

#undef QUORIN_VISIBILITY
#undef QUORIN_SLOT

// Indexed directly by field number, not searched, so row n must stay at position n. If
// kMaterialVisibilityFields grows, a row must be added as well, or the new index reaches null
// functions.
const std::array<VisibilityEntry, kMaterialVisibilityFields> kMaterialVisibilities{{
    {0, &MaterialVisibilitySlot<0>::get, &MaterialVisibilitySlot<0>::set},
    {1, &MaterialVisibilitySlot<1>::get, &MaterialVisibilitySlot<1>::set},
    {2, &MaterialVisibilitySlot<2>::get, &MaterialVisibilitySlot<2>::set},
}};

// The five row lists of one kind of channel, one per model. The spans only point at the arrays
// above and own nothing; this holds because those arrays live as long as the program.
template <typename Entry> struct Tables {
    std::span<const Entry> realistic;
    std::span<const Entry> pbr;
    std::span<const Entry> emissive;
    std::span<const Entry> water;
    // Empty unless given, so the texture, value and colour tables have no overlay rows: find then
    // returns null, reads give their fallback and edits return false.
    std::span<const Entry> overlay{};

    [[nodiscard]] std::span<const Entry> of(MaterialModel model) const {
        switch (model) {
        case MaterialModel::Realistic:
            return realistic;
        case MaterialModel::PbrMetallic:
            return pbr;
        case MaterialModel::Emissive:
            return emissive;
        case MaterialModel::Water:
            return water;
        case MaterialModel::Overlay:
            return overlay;
        default:
            return {};
        }
    }

    // Null when the model has no such channel of this kind; for example, the realistic bump is
    // found in kTextures but not in kValues. A linear search is enough for at most six rows, and
    // the pointer stays valid because the arrays never change.
    [[nodiscard]] const Entry* find(MaterialModel model, std::uint32_t channel) const {
        for (const Entry& entry : of(model)) {
            if (entry.channel == channel) {
                return &entry;
            }
        }
        return nullptr;
    }

    [[nodiscard]] std::vector<std::uint32_t> channels(MaterialModel model) const {
        std::vector<std::uint32_t> result;
        for (const Entry& entry : of(model)) {
            result.push_back(entry.channel);
        }
        return result;
    }
};

// The arguments are matched to the models by position (realistic, PBR, emissive, water, overlay).
// All spans in a table have the same type, so two swapped arrays would still compile and address
// the wrong components.
const Tables<TextureEntry> kTextures{kRealisticTextures, kPbrTextures, kEmissiveTextures, kWaterTextures};
const Tables<ValueEntry> kValues{kRealisticValues, kPbrValues, kEmissiveValues, kWaterValues};
const Tables<ColorEntry> kColors{kRealisticColors, kPbrColors, kEmissiveColors, kWaterColors};
const Tables<VisibilityEntry> kVisibilities{kRealisticVisibilities, kPbrVisibilities, kEmissiveVisibilities,
                                            kWaterVisibilities, kOverlayVisibilities};
// Kept apart from kColors so that materialColorChannels stays empty for the overlay and the
// general colour functions do not reach it; only overlayMaterialColor and setOverlayMaterialColor
// use this table.
const Tables<ColorEntry> kOverlayColorTable{{}, {}, {}, {}, kOverlayColors};

// The model is taken from the caller and not compared with the material's current one. Asking a
// realistic material for a PBR roughness finds a row, but the getter finds no PbrMetallic
// component and returns 0.0, the same as the fallback.
template <typename Entry, typename Value>
Value read(const Tables<Entry>& tables, const Document& document, entt::entity material, MaterialModel model,
           std::uint32_t channel, Value fallback) {
    const Entry* entry = tables.find(model, channel);
    // The getters look components up without checking the entity, so an invalid id has to stop
    // here.
    if (entry == nullptr || !registryOf(document).valid(material)) {
        return fallback;
    }
    return entry->get(document, material);
}

// Value is named by each caller and passed on to applyEdit, so the types of the row's getter and
// setter must fit it. Only an unknown channel is refused here; the material itself is judged
// further down the call.
template <typename Value, typename Entry>
bool edit(const Tables<Entry>& tables, Document& document, entt::entity material, MaterialModel model,
          std::uint32_t channel, const Value& value) {
    const Entry* entry = tables.find(model, channel);
    if (entry == nullptr) {
        return false;
    }
    return applyEdit<Value>(document, material, value, entry->get, entry->set);
}

} // namespace

// Depends on the model alone, so it can be asked without a material. The list is empty for the
// overlay and for a value that names no model.
std::vector<std::uint32_t> materialTextureChannels(MaterialModel model) {
    return kTextures.channels(model);
}

std::vector<std::uint32_t> materialValueChannels(MaterialModel model) {
    return kValues.channels(model);
}

std::vector<std::uint32_t> materialColorChannels(MaterialModel model) {
    return kColors.channels(model);
}

// The only one of these four lists that is not empty for the overlay. It also covers each channel
// of the other lists, since visibility applies to textures, values and colours alike.
std::vector<std::uint32_t> materialVisibilityChannels(MaterialModel model) {
    return kVisibilities.channels(model);
}

// Null has several meanings that the caller cannot tell apart: an empty channel, a channel the
// model lacks, an invalid material, or a material that currently has another model.
entt::entity materialChannelTexture(const Document& document, entt::entity material, MaterialModel model,
                                    std::uint32_t channel) {
    return read(kTextures, document, material, model, channel, entt::entity{entt::null});
}

// Passing null takes the channel's texture away. An id that is neither null nor valid is refused
// by the slot's setter.
bool editMaterialChannelTexture(Document& document, entt::entity material, MaterialModel model,
                                std::uint32_t channel, entt::entity texture) {
    return edit<entt::entity>(kTextures, document, material, model, channel, texture);
}

// 0.0 is also a legal channel value, so it does not prove that the channel is missing;
// materialValueChannels tells which channels a model has.
double materialChannelValue(const Document& document, entt::entity material, MaterialModel model,
                            std::uint32_t channel) {
    return read(kValues, document, material, model, channel, 0.0);
}

bool editMaterialChannelValue(Document& document, entt::entity material, MaterialModel model,
                              std::uint32_t channel, double value) {
    return edit<double>(kValues, document, material, model, channel, value);
}

glm::vec3 materialChannelColor(const Document& document, entt::entity material, MaterialModel model,
                               std::uint32_t channel) {
    return read(kColors, document, material, model, channel, glm::vec3(0.0f));
}

bool editMaterialChannelColor(Document& document, entt::entity material, MaterialModel model,
                              std::uint32_t channel, const glm::vec3& color) {
    return edit<glm::vec3>(kColors, document, material, model, channel, color);
}

// Public stands in for a missing channel or material, so a caller that only reads flags treats it
// as unrestricted.
MaterialVisibility materialChannelVisibility(const Document& document, entt::entity material,
                                             MaterialModel model, std::uint32_t channel) {
    return read(kVisibilities, document, material, model, channel, MaterialVisibility::Public);
}

bool editMaterialChannelVisibility(Document& document, entt::entity material, MaterialModel model,
                                   std::uint32_t channel, MaterialVisibility visibility) {
    return edit<MaterialVisibility>(kVisibilities, document, material, model, channel, visibility);
}

MaterialVisibility materialVisibility(const Document& document, entt::entity material, int field) {
    // The range is tested before the cast below: a negative field would turn into a huge
    // std::size_t and index far outside the array.
    if (field < 0 || field >= kMaterialVisibilityFields || !registryOf(document).valid(material)) {
        return MaterialVisibility::Public;
    }
    return kMaterialVisibilities[static_cast<std::size_t>(field)].get(document, material);
}

// Unlike materialVisibility, only the field is checked here; the material is left to applyEdit and
// the setter, which the row supplies together with its getter.
bool editMaterialVisibility(Document& document, entt::entity material, int field,
                            MaterialVisibility visibility) {
    if (field < 0 || field >= kMaterialVisibilityFields) {
        return false;
    }
    const VisibilityEntry& entry = kMaterialVisibilities[static_cast<std::size_t>(field)];
    return applyEdit<MaterialVisibility>(document, material, visibility, entry.get, entry.set);
}

// Skips applyEdit but not the rest: the slot's setter still compares with the tolerance, tells the
// observers, marks the model changed and invalidates the thumbnail.
bool setMaterialChannelValueDirect(Document& document, entt::entity material, MaterialModel model,
                                   std::uint32_t channel, double value) {
    const ValueEntry* entry = kValues.find(model, channel);
    return entry != nullptr && entry->set(document, material, value);
}

bool setMaterialChannelColorDirect(Document& document, entt::entity material, MaterialModel model,
                                   std::uint32_t channel, const glm::vec3& color) {
    const ColorEntry* entry = kColors.find(model, channel);
    return entry != nullptr && entry->set(document, material, color);
}

// The model is fixed to Overlay, so a material with any other model gives black, just as an
// unknown channel does.
glm::vec3 overlayMaterialColor(const Document& document, entt::entity material, std::uint32_t channel) {
    return read(kOverlayColorTable, document, material, MaterialModel::Overlay, channel, glm::vec3(0.0f));
}

// Overlay colours have no counterpart that goes through applyEdit; this direct write is the only
// way to them here. It returns false for a channel other than the two in kOverlayColors.
bool setOverlayMaterialColor(Document& document, entt::entity material, std::uint32_t channel,
                             const glm::vec3& color) {
    const ColorEntry* entry = kOverlayColorTable.find(MaterialModel::Overlay, channel);
    return entry != nullptr && entry->set(document, material, color);
}

} // namespace quorin::dawn
