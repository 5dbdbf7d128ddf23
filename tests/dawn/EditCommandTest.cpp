/*
 * Checks that changing a document property through its edit function leaves one undoable entry in
 * the command history, and that undo and redo bring the exact values back. A table of cases feeds
 * one parameterised test: a case creates its entity, the test clears the history, then calls the
 * case's edit and read functions around undo and redo. A second group of tests shares a fixture
 * with a hand-driven clock and pins down when edits merge, when they are refused and when they
 * bypass the history. The history has to be cleared after setup, because the tests count its
 * entries.
 */
#include "support/TestDocument.h"

#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/EditCommand.h"
#include "document/Edits.h"
#include "document/Group.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/SceneGraph.h"
#include "document/TextureSettings.h"
#include "document/VisibilityConfig.h"
#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::TestDocument;

// Clock values here count nanoseconds, so 200 * millisecond is 200,000,000 units, or 0.2 seconds.
constexpr std::int64_t millisecond = 1'000'000;

// Nine significant digits tell any two float values apart, so a float property that comes back
// slightly off gives different text. A double is compared to nine digits only. Booleans also
// arrive here, by implicit conversion, and print as 0 or 1.
std::string show(double value) {
    std::ostringstream out;
    out.precision(9);
    out << value;
    return out.str();
}
std::string show(const glm::vec2& v) {
    return show(v.x) + "," + show(v.y);
}
std::string show(const glm::vec3& v) {
    return show(v.x) + "," + show(v.y) + "," + show(v.z);
}
// Each flag becomes one digit, so x set and y clear reads "10".
std::string show(const glm::bvec2& v) {
    return std::to_string(v.x) + std::to_string(v.y);
}
// Prints the whole raw identifier, so a reference that moves to another entity changes the text.
std::string show(entt::entity e) {
    return std::to_string(static_cast<std::uint32_t>(e));
}
// Order and repeats are kept: entities 3, 5, 3 give "3;5;3;", and an empty list gives empty text.
std::string show(const std::vector<entt::entity>& list) {
    std::string text;
    for (const entt::entity e : list) {
        text += show(e) + ";";
    }
    return text;
}
std::string show(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& s : list) {
        text += s + ";";
    }
    return text;
}

// Undo and redo act on the next tick of the stack.
void undo(Document& document) {
    document.commandStack().undo();
    document.commandStack().processRequests();
}
void redo(Document& document) {
    document.commandStack().redo();
    document.commandStack().processRequests();
}

// One row of the property table. The functions are type-erased, so a single test body can drive
// properties of quite different types.
struct EditCase {
    const char* name;
    // Returns the entity to edit. It may create further entities for the edit to refer to, since
    // the history is cleared only after it has run.
    std::function<entt::entity(TestDocument&)> make;
    // Applies a value different from the current one.
    std::function<bool(TestDocument&, entt::entity)> edit;
    // Returns the property as text, along with any related state that an undo also has to bring
    // back.
    std::function<std::string(TestDocument&, entt::entity)> read;
};

// The factories down to group() match the signature of EditCase::make, so a case can name one
// directly. They create at Public level because edits of System-level entities leave no history
// entry, and the table test expects one.
entt::entity camera(TestDocument& d) {
    return createCamera(d, ArchetypeLevel::Public);
}
entt::entity baking(TestDocument& d) {
    return createBaking(d, ArchetypeLevel::Public);
}
entt::entity lightDefinition(TestDocument& d) {
    return createLightDefinition(d, ArchetypeLevel::Public);
}
entt::entity material(TestDocument& d) {
    return createMaterial(d, ArchetypeLevel::Public);
}
entt::entity objectDefinition(TestDocument& d) {
    return createObjectDefinition(d, ArchetypeLevel::Public);
}
entt::entity group(TestDocument& d) {
    return createGroup(d, ArchetypeLevel::Public);
}

// Builds a read function from a plain getter. The getter's return type selects the show overload
// at compile time, so a property type without a matching overload fails to build rather than being
// compared wrongly.
template <typename Getter> std::function<std::string(TestDocument&, entt::entity)> reader(Getter getter) {
    return [getter](TestDocument& d, entt::entity e) {
        return show(getter(d, e));
    };
}

// Shared shape of the numeric baking cases. The edit reads the current value and adds one, so it
// differs from the default whatever that default is; a default of 4 is edited to 5 and has to come
// back as 4.
template <typename Getter, typename Edit> EditCase bakingCase(const char* name, Getter getter, Edit edit) {
    return {name, baking,
            [getter, edit](TestDocument& d, entt::entity e) { return edit(d, e, getter(d, e) + 1); },
            reader(getter)};
}

// The table is built once, on the first call, and handed out by reference. To cover another
// property, add a row whose edit changes what its read returns, and whose name is still unique
// once spaces are dropped.
const std::vector<EditCase>& editCases() {
    static const std::vector<EditCase> cases = {
        {"name", camera, [](auto& d, auto e) { return editName(d, e, "Renamed"); },
         [](auto& d, auto e) {
             return archetypeName(d, e);
         }},
        {"locked", camera, [](auto& d, auto e) { return editLocked(d, e, !isLocked(d, e)); },
         [](auto& d, auto e) {
             return show(isLocked(d, e));
         }},
        {"uri", material,
         [](auto& d, auto e) { return editArchetypeUri(d, e, Uri("importer", "1234", "wood")); },
         [](auto& d, auto e) {
             return archetypeUri(d, e).toString();
         }},
        {"parent",
         [](auto& d) {
             // The child is created first and the future parent right after it. The edit finds the
             // parent as the child's identifier plus one, so nothing else may be created between
             // the two in the fresh document.
             const entt::entity child = group(d);
             group(d);
             return child;
         },
         [](auto& d, auto e) { return editParent(d, e, entt::entity{static_cast<std::uint32_t>(e) + 1}); },
         [](auto& d, auto e) {
             // The position is read next to the parent, so an undo that restores the parent but
             // leaves the child with a changed position fails the comparison.
             return show(parentOf(d, e)) + "|" + show(transformPosition(d, e));
         }},
        {"position", group,
         [](auto& d, auto e) {
             return editPosition(d, e, {3.0f, -4.0f, 5.5f});
         },
         reader(transformPosition)},
        {"rotation", group,
         [](auto& d, auto e) {
             return editRotation(d, e, {0.0f, 0.0f, 45.0f});
         },
         reader(transformRotation)},
        {"scale", group,
         [](auto& d, auto e) {
             return editScale(d, e, {2.0f, 2.0f, 0.5f});
         },
         reader(transformScale)},
        {"camera flag", camera, [](auto& d, auto e) { return editCameraFlag(d, e, !cameraFlag(d, e)); },
         reader(cameraFlag)},
        {"camera ratio", camera, [](auto& d, auto e) { return editCameraRatio(d, e, 1.5); },
         reader(cameraRatio)},
        {"exposure", camera, [](auto& d, auto e) { return editExposureCorrection(d, e, 1.25); },
         reader(exposureCorrection)},
        {"fov", camera, [](auto& d, auto e) { return editFov(d, e, 30.0); }, reader(fov)},
        {"camera position", camera,
         [](auto& d, auto e) {
             return editCameraPosition(d, e, {3.0f, 4.0f, 5.0f});
         },
         [](auto& d, auto e) {
             // Position and target are read together, so an edit of one that also disturbs the
             // other has to be undone in both. The camera target case below reads the same pair.
             return show(targetedTransformPosition(d, e)) + "|" + show(targetedTransformTarget(d, e));
         }},
        {"camera target", camera,
         [](auto& d, auto e) {
             return editCameraTarget(d, e, {1.0f, 2.0f, -7.0f});
         },
         [](auto& d, auto e) {
             return show(targetedTransformPosition(d, e)) + "|" + show(targetedTransformTarget(d, e));
         }},
        {"targeted transform", camera,
         [](auto& d, auto e) {
             // Works on a copy and hands it over in one edit. Two parts of the transform change,
             // yet the test still expects a single history entry.
             TargetedTransform moved = targetedTransformOf(d, e);
             moved.setPosition({9.0f, 8.0f, 7.0f});
             moved.setTargetDistance(12.0f);
             return editTargetedTransform(d, e, moved);
         },
         [](auto& d, auto e) {
             return show(targetedTransformPosition(d, e)) + "|" +
                    show(targetedTransformOf(d, e).targetDistance());
         }},
        {"ortho size", [](auto& d) { return createOrthoCamera(d, ArchetypeLevel::Public); },
         [](auto& d, auto e) {
             return editOrthoCameraSize(d, e, {12.0f, 8.0f});
         },
         reader(orthoCameraSize)},
        {"ortho clip range", [](auto& d) { return createOrthoCamera(d, ArchetypeLevel::Public); },
         [](auto& d, auto e) {
             return editOrthoCameraClipRange(d, e, {0.5f, 300.0f});
         },
         reader(orthoCameraClipRange)},
        bakingCase("cache hemi sampling", bakingCacheHemiSamplingRate, editBakingCacheHemiSamplingRate),
        bakingCase("cache interp samples", bakingCacheInterpSamplesCount, editBakingCacheInterpSamplesCount),
        bakingCase("cache lights sampling", bakingCacheLightsSamplingRate, editBakingCacheLightsSamplingRate),
        bakingCase("cache samples", bakingCacheSamplesCount, editBakingCacheSamplesCount),
        bakingCase("estimator interp samples", bakingEstimatorInterpSamplesCount,
                   editBakingEstimatorInterpSamplesCount),
        bakingCase("estimator sampling", bakingEstimatorSamplingRate, editBakingEstimatorSamplingRate),
        {"merge border shrink", baking,
         [](auto& d, auto e) {
             // Halving gives a different value as long as the current one is not zero. With a zero
             // the test would stop at its check that the edit changed something.
             return editBakingCacheMergeBorderShrink(d, e, bakingCacheMergeBorderShrink(d, e) / 2);
         },
         reader(bakingCacheMergeBorderShrink)},
        {"positions spacing", baking,
         [](auto& d, auto e) {
             // Like the border shrink above, this needs a current spacing other than zero.
             return editBakingFilteringPositionsSpacing(d, e, bakingFilteringPositionsSpacing(d, e) / 2);
         },
         reader(bakingFilteringPositionsSpacing)},
        {"light angle", lightDefinition,
         [](auto& d, auto e) { return editLightDefinitionAngle(d, e, 30.0f); }, reader(lightDefinitionAngle)},
        {"light falloff", lightDefinition,
         [](auto& d, auto e) { return editLightDefinitionFalloff(d, e, 0.5f); },
         reader(lightDefinitionFalloff)},
        {"light intensity", lightDefinition,
         [](auto& d, auto e) { return editLightDefinitionIntensity(d, e, 2.5f); },
         reader(lightDefinitionIntensity)},
        {"light colour", lightDefinition,
         [](auto& d, auto e) {
             return editLightDefinitionColor(d, e, {0.2f, 0.3f, 0.4f});
         },
         reader(lightDefinitionColor)},
        {"light enabled", lightDefinition,
         [](auto& d, auto e) { return editLightDefinitionEnabled(d, e, !lightDefinitionEnabled(d, e)); },
         reader(lightDefinitionEnabled)},
        {"light type", lightDefinition,
         [](auto& d, auto e) {
             // Switches to whichever type the new light does not have, so the edit stays a real
             // change if the default type is altered.
             const LightType other =
                 lightDefinitionType(d, e) == LightType::Point ? LightType::Spot : LightType::Point;
             return editLightDefinitionType(d, e, other);
         },
         [](auto& d, auto e) {
             // The cast to double selects the numeric show overload; the enumeration has none of
             // its own.
             return show(static_cast<double>(lightDefinitionType(d, e)));
         }},
        {"light instance definition",
         [](auto& d) {
             // The definition has to be created directly before the instance, because the edit
             // below looks it up as the instance's identifier minus one.
             lightDefinition(d);
             return createLightInstance(d, ArchetypeLevel::Public);
         },
         [](auto& d, auto e) {
             return editLightInstanceDefinition(d, e, entt::entity{static_cast<std::uint32_t>(e) - 1});
         },
         reader(lightInstanceDefinition)},
        {"light target distance", [](auto& d) { return createLightInstance(d, ArchetypeLevel::Public); },
         [](auto& d, auto e) { return editLightInstanceTargetDistance(d, e, 4.5f); },
         reader(lightInstanceTargetDistance)},
        {"object instance definition",
         [](auto& d) {
             // Same arrangement as for lights: definition first, instance next, and the edit
             // counts back by one.
             objectDefinition(d);
             return createObjectInstance(d, ArchetypeLevel::Public);
         },
         [](auto& d, auto e) {
             return editObjectInstanceDefinition(d, e, entt::entity{static_cast<std::uint32_t>(e) - 1});
         },
         reader(objectInstanceDefinition)},
        {"definition mesh",
         [](auto& d) {
             // The mesh asset takes the identifier just below the definition's, where the edit
             // expects it. The template keyword is required because the type of d depends on the
             // lambda's auto parameter.
             d.template makeAsset<MeshComponent>("mesh");
             return objectDefinition(d);
         },
         [](auto& d, auto e) {
             return editObjectDefinitionMesh(d, e, entt::entity{static_cast<std::uint32_t>(e) - 1});
         },
         reader(objectDefinitionMesh)},
        {"definition materials",
         [](auto& d) {
             // Created before the definition so that the edit can reach it one identifier down.
             material(d);
             return objectDefinition(d);
         },
         [](auto& d, auto e) {
             const entt::entity made{static_cast<std::uint32_t>(e) - 1};
             // The list holds the same material twice with an empty slot between. Undo and redo
             // therefore have to keep order, duplicates and null entries, not just a set of
             // materials.
             return editObjectDefinitionMaterials(d, e, {made, entt::null, made});
         },
         reader(objectDefinitionMaterials)},
        {"definition slots", objectDefinition,
         [](auto& d, auto e) {
             return editObjectDefinitionMaterialSlots(d, e, {"wood", "glass"});
         },
         [](auto& d, auto e) {
             return show(objectDefinitionMaterialSlots(d, e));
         }},
        {"material model", material,
         [](auto& d, auto e) { return editMaterialModel(d, e, MaterialModel::Water); },
         [](auto& d, auto e) {
             return show(static_cast<double>(materialModel(d, e)));
         }},
        {"texture offset", material,
         [](auto& d, auto e) {
             return editTextureOffset(d, e, {0.5f, 0.25f});
         },
         reader(textureOffset)},
        {"texture scale", material,
         [](auto& d, auto e) {
             return editTextureScale(d, e, {2.0f, 3.0f});
         },
         reader(textureScale)},
        {"texture rotation", material,
         [](auto& d, auto e) {
             return editTextureRotation(d, e, {0.0f, 0.0f, 45.0f});
         },
         reader(textureRotation)},
        {"texture wrap", material,
         [](auto& d, auto e) {
             // Only x is flipped and y keeps its value. Starting from both set, the text goes from
             // "11" to "01", and a mix-up of the two axes would show.
             const glm::bvec2 wrap = textureWrap(d, e);
             return editTextureWrap(d, e, {!wrap.x, wrap.y});
         },
         reader(textureWrap)},
        {"hidden entities",
         [](auto& d) {
             // The group exists only to be hidden. It is created first, so its identifier is one
             // below that of the visibility config.
             group(d);
             return createVisibilityConfig(d, ArchetypeLevel::Public);
         },
         [](auto& d, auto e) {
             return editVisibilityConfigHiddenEntities(d, e,
                                                       {entt::entity{static_cast<std::uint32_t>(e) - 1}});
         },
         [](auto& d, auto e) {
             return show(visibilityConfigHiddenList(d, e));
         }},
    };
    return cases;
}

class EveryProperty : public testing::TestWithParam<EditCase> {};

// Walks a property through edit, undo, redo and a second undo on a document of its own, so no case
// can affect another.
TEST_P(EveryProperty, AnEditIsOneHistoryEntryAndUndoRedoRestoreExactly) {
    const EditCase& edit = GetParam();
    TestDocument document;
    const entt::entity entity = edit.make(document);
    // Drops whatever the setup may have recorded, so the count of one below belongs to the edit
    // alone.
    document.commandStack().clear();
    const std::string before = edit.read(document, entity);

    // A refused edit ends the test here, because the steps below would have nothing to undo.
    ASSERT_TRUE(edit.edit(document, entity));
    const std::string after = edit.read(document, entity);
    // Without this check, an edit that changes nothing visible would pass all the comparisons
    // below.
    ASSERT_NE(after, before);
    EXPECT_EQ(document.commandStack().history().size(), 1u);
    // The index stands after the one entry, meaning that it is applied and next in line for undo.
    EXPECT_EQ(document.commandStack().index(), 1u);

    undo(document);
    EXPECT_EQ(edit.read(document, entity), before);
    redo(document);
    EXPECT_EQ(edit.read(document, entity), after);
    // The second undo shows that a redo leaves the entry able to restore the old value again.
    undo(document);
    EXPECT_EQ(edit.read(document, entity), before);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's test name and requires
// the names to be unique, so "camera ratio" becomes "cameraratio".
INSTANTIATE_TEST_SUITE_P(EditCommand, EveryProperty, testing::ValuesIn(editCases()),
                         [](const testing::TestParamInfo<EditCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 // The cast matters because std::isalnum is undefined for negative
                                 // char values.
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

// Base for the tests that depend on time or on several edits. Time moves only when a test adds to
// now, so edits made without such a step share one timestamp.
class EditCommandTest : public testing::Test {
protected:
    // The override captures this and reads now at each call, so assigning to the member is enough
    // to move the clock.
    EditCommandTest() : clock([this] { return now; }) {}

    foundation::CommandStack& stack() { return document.commandStack(); }

    // The member order matters: now is initialised before the clock that reads it, and the
    // document comes last, so it is created after the override and destroyed before it.
    std::int64_t now = 1000 * millisecond;
    foundation::ScopedClockOverride clock;
    TestDocument document;
};

TEST_F(EditCommandTest, ContinuousEditsOfOnePropertyWithinTheWindowMergeIntoOneEntry) {
    const entt::entity entity = createCamera(document, ArchetypeLevel::Public);
    stack().clear();
    const double original = fov(document, entity);

    // The edits happen at 1000, 1200 and 1400 ms. The gaps of 200 ms are short enough for all
    // three to share an entry.
    for (const double degrees : {30.0, 35.0, 40.0}) {
        ASSERT_TRUE(editFov(document, entity, degrees));
        now += 200 * millisecond;
    }
    EXPECT_EQ(stack().history().size(), 1u);

    undo(document);
    // One undo goes back past 35 and 30 to the value before the first edit, and one redo goes
    // straight to the last value, 40. The merged entry therefore keeps its first old value and its
    // latest new value.
    EXPECT_EQ(fov(document, entity), original);
    redo(document);
    EXPECT_EQ(fov(document, entity), 40.0);

    // The loop left the time at 1600 ms, so this edit happens at 2200 ms. That is 800 ms after the
    // previous edit, not 600, and too late to merge.
    now += 600 * millisecond;
    ASSERT_TRUE(editFov(document, entity, 45.0));
    EXPECT_EQ(stack().history().size(), 2u);
}

// The clock is never advanced here, so elapsed time cannot be what keeps the three entries apart;
// only the entity and the property can.
TEST_F(EditCommandTest, EditsOfAnotherEntityOrAnotherPropertyOfTheSameTypeDoNotMerge) {
    const entt::entity first = createCamera(document, ArchetypeLevel::Public);
    const entt::entity second = createCamera(document, ArchetypeLevel::Public);
    stack().clear();
    const double secondRatio = cameraRatio(document, second);
    const double exposure = exposureCorrection(document, first);

    ASSERT_TRUE(editCameraRatio(document, first, 1.5));
    ASSERT_TRUE(editCameraRatio(document, second, 2.0));
    // Same value type and same setter type, but another setter: a separate entry.
    ASSERT_TRUE(editExposureCorrection(document, first, 0.75));
    EXPECT_EQ(stack().history().size(), 3u);

    // Undo runs in reverse order of the edits. The first step touches only the exposure and leaves
    // both ratios alone, the second restores the second camera, and the first camera keeps 1.5.
    undo(document);
    EXPECT_EQ(exposureCorrection(document, first), exposure);
    EXPECT_EQ(cameraRatio(document, second), 2.0);
    undo(document);
    EXPECT_EQ(cameraRatio(document, second), secondRatio);
    EXPECT_EQ(cameraRatio(document, first), 1.5);
}

// The return value still reports success and the new value is in place, but there is nothing to
// undo. Callers cannot take a true result as proof that a history entry exists.
TEST_F(EditCommandTest, SystemLevelEntitiesAreEditedWithoutACommand) {
    const entt::entity entity = createCamera(document, ArchetypeLevel::System);
    const entt::entity item = createMaterial(document, ArchetypeLevel::System);
    stack().clear();

    EXPECT_TRUE(editFov(document, entity, 30.0));
    EXPECT_TRUE(editName(document, item, "System material"));
    EXPECT_EQ(fov(document, entity), 30.0);
    EXPECT_EQ(archetypeName(document, item), "System material");
    EXPECT_TRUE(stack().history().empty());
    EXPECT_FALSE(stack().canUndo());
}

TEST_F(EditCommandTest, AnUnchangedValueRecordsNothing) {
    const entt::entity entity = createCamera(document, ArchetypeLevel::Public);
    stack().clear();

    // A result of false also covers the case where the value was already the requested one, so it
    // does not have to mean an error.
    EXPECT_FALSE(editFov(document, entity, fov(document, entity)));
    EXPECT_TRUE(stack().history().empty());
}

TEST_F(EditCommandTest, ALockedCameraRefusesTheEditButCanStillBeUnlocked) {
    const entt::entity entity = createCamera(document, ArchetypeLevel::Public);
    // Locks through the plain setter before the history is cleared, so the entry count starts from
    // zero.
    ASSERT_TRUE(setLocked(document, entity, true));
    stack().clear();
    const double original = fov(document, entity);

    // Asks for a value ten degrees away from the current one, so the refusal comes from the lock
    // and not from the unchanged-value rule.
    EXPECT_FALSE(editFov(document, entity, original + 10.0));
    EXPECT_TRUE(stack().history().empty());
    EXPECT_TRUE(editLocked(document, entity, false));
    EXPECT_TRUE(editFov(document, entity, original + 10.0));
    // One entry for the unlock and one for the field of view. They share a timestamp but stay
    // separate because they change different properties.
    EXPECT_EQ(stack().history().size(), 2u);
}

// The clock stands still, so all three edits would be close enough in time to merge. The batch
// boundary is what splits them into 30 on its own and 35 with 40.
TEST_F(EditCommandTest, AnEditInsideABatchMergesOnlyWithinThatBatch) {
    const entt::entity entity = createCamera(document, ArchetypeLevel::Public);
    stack().clear();
    const double original = fov(document, entity);

    ASSERT_TRUE(editFov(document, entity, 30.0));
    stack().beginBatch();
    ASSERT_TRUE(editFov(document, entity, 35.0));
    ASSERT_TRUE(editFov(document, entity, 40.0));
    stack().endBatch();
    EXPECT_EQ(stack().history().size(), 2u);

    // The first undo removes the whole batch and lands on 30, without stopping at 35.
    undo(document);
    EXPECT_EQ(fov(document, entity), 30.0);
    undo(document);
    EXPECT_EQ(fov(document, entity), original);
}

TEST_F(EditCommandTest, AnIdThatIsNoLongerValidIsRefused) {
    const entt::entity entity = createCamera(document, ArchetypeLevel::Public);
    // Destroying the entity through the registry leaves the test holding a stale identifier. The
    // edit functions have to notice this before they touch a component.
    document.registry().destroy(entity);
    stack().clear();

    EXPECT_FALSE(editFov(document, entity, 30.0));
    EXPECT_FALSE(editName(document, entity, "gone"));
    EXPECT_TRUE(stack().history().empty());
}

TEST_F(EditCommandTest, AMaterialSlotEditIsUndoneAloneAndMergesOnlyWithinItsSlot) {
    const entt::entity wood = createMaterial(document, ArchetypeLevel::Public);
    const entt::entity glass = createMaterial(document, ArchetypeLevel::Public);
    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
    // Both slots start with the same material, so the lists checked below show exactly which slot
    // each step changed.
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {wood, wood}));
    stack().clear();

    // Slot 0 already holds wood, so the unchanged-value rule applies to a single slot as well.
    EXPECT_FALSE(editObjectDefinitionMaterial(document, definition, wood, 0));
    EXPECT_TRUE(stack().history().empty());

    ASSERT_TRUE(editObjectDefinitionMaterial(document, definition, glass, 0));
    ASSERT_TRUE(editObjectDefinitionMaterial(document, definition, glass, 1));
    // The same material is set at the same moment on the same definition, yet two entries result,
    // because the slot index is part of what decides a merge.
    EXPECT_EQ(stack().history().size(), 2u);

    undo(document);
    EXPECT_EQ(objectDefinitionMaterials(document, definition), (std::vector<entt::entity>{glass, wood}));
    undo(document);
    EXPECT_EQ(objectDefinitionMaterials(document, definition), (std::vector<entt::entity>{wood, wood}));

    redo(document);
    // After the redo only the slot 0 entry is applied and the slot 1 entry is waiting to be
    // redone. This edit drops the waiting entry and merges into the applied one, which is why the
    // count is one and not two or three.
    ASSERT_TRUE(editObjectDefinitionMaterial(document, definition, wood, 0));
    EXPECT_EQ(stack().history().size(), 1u);
    // The merged entry now leads from wood back to wood, so undoing it leaves the list as it was.
    undo(document);
    EXPECT_EQ(objectDefinitionMaterials(document, definition), (std::vector<entt::entity>{wood, wood}));
}

} // namespace
} // namespace quorin::dawn
