/*
 * Checks the handles Archetype and Asset, which pair an entity with its document and read or edit
 * the entity through that pair. The fixture makes one material, empties the history and the
 * modified flag, and puts a hand-moved clock in place, because renames close in time are merged.
 * Most tests edit through the handle and then count undo steps. The parameterised suite at the end
 * takes handles that name nothing alive and expects defaults and refusals.
 */
#include "support/TestDocument.h"

#include "api/Archetype.h"
#include "api/Asset.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/Material.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"
#include "io/Thumbnail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace quorin::dawn {
namespace {

using test::TestDocument;

// The clock counts in nanoseconds, so one millisecond is a million of its units.
constexpr std::int64_t millisecond = 1'000'000;

// Undoing is followed by processRequests() so that the step has been taken back by the time the
// caller reads the value again.
void undo(Document& document) {
    document.commandStack().undo();
    document.commandStack().processRequests();
}

// A document, a material in it, and a clock the test moves by hand.
class ArchetypeHandle : public testing::Test {
protected:
    // The lambda reads the member on each call, so adding to `now` moves time at once for the code
    // under test.
    ArchetypeHandle() : clock([this] { return now; }) {
        material = Asset(createMaterial(document, ArchetypeLevel::Public), &document);
        // Making the material is not part of what the tests measure, so steps and the modified
        // flag start from zero after it.
        document.commandStack().clear();
        document.registry().clearModified();
    }

    [[nodiscard]] std::uint64_t steps() { return document.commandStack().index(); }

    // The order of these members matters: `now` has its value before the clock can read it, the
    // clock is in place before the document is built, and the document outlives the handle that
    // points to it.
    std::int64_t now = 1000 * millisecond;
    foundation::ScopedClockOverride clock;
    TestDocument document;
    Asset material;
};

TEST_F(ArchetypeHandle, HandlesCompareByEntityAndDocumentWhateverTheirClass) {
    TestDocument other;
    const Archetype asBase(material.entity(), &document);
    // The same entity number paired with a different document must not compare equal, since each
    // document numbers its entities by itself.
    const Archetype sameNumberElsewhere(material.entity(), &other);

    EXPECT_EQ(asBase, material);
    EXPECT_NE(sameNumberElsewhere, material);
    EXPECT_NE(Archetype(entt::null, &document), material);
}

TEST_F(ArchetypeHandle, RenamingIsOneUndoableEditThatMarksTheDocumentModified) {
    const std::string before = material.name();

    ASSERT_TRUE(material.setName("Oak"));

    EXPECT_EQ(material.name(), "Oak");
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(document.registry().isModified());
    undo(document);
    EXPECT_EQ(material.name(), before);
}

// An edit to the present value returns false, just as a refused one does, so false alone does not
// mean that the entity is locked or dead.
TEST_F(ArchetypeHandle, SettingTheCurrentValueChangesNothing) {
    EXPECT_FALSE(material.setName(material.name()));
    EXPECT_FALSE(material.setLocked(false));

    EXPECT_EQ(steps(), 0u);
    EXPECT_FALSE(document.registry().isModified());
}

// The window runs from the latest rename, not from the first. The renames fall at 0, 300 and 600
// ms: the last is more than 500 ms after the first, but each gap is 300 ms, so they are one step.
// The next comes after a gap of 600 ms and starts a second step, and undoing that leads back to
// "Oak".
TEST_F(ArchetypeHandle, RenamesWithinHalfASecondOfEachOtherAreOneUndoStep) {
    material.setName("O");
    now += 300 * millisecond;
    material.setName("Oa");
    now += 300 * millisecond;
    material.setName("Oak");
    EXPECT_EQ(steps(), 1u);

    now += 600 * millisecond;
    material.setName("Oak, oiled");
    EXPECT_EQ(steps(), 2u);

    undo(document);
    EXPECT_EQ(material.name(), "Oak");
}

TEST_F(ArchetypeHandle, ALockedEntityRefusesARenameButCanBeUnlocked) {
    ASSERT_TRUE(material.setLocked(true));
    ASSERT_TRUE(material.isLocked());
    const std::string before = material.name();

    EXPECT_FALSE(material.setName("Oak"));
    EXPECT_EQ(material.name(), before);
    // The one step is the locking itself; the refused rename added none.
    EXPECT_EQ(steps(), 1u);

    // Waiting longer than the merge window keeps the unlocking and the later rename as steps of
    // their own: lock, unlock and rename make three.
    now += 600 * millisecond;
    EXPECT_TRUE(material.setLocked(false));
    now += 600 * millisecond;
    EXPECT_TRUE(material.setName("Oak"));
    EXPECT_EQ(steps(), 3u);
}

TEST_F(ArchetypeHandle, ASoftDeletedEntityRefusesARename) {
    document.registry().emplace<UndeadComponent>(material.entity());

    EXPECT_FALSE(material.setName("Oak"));
    EXPECT_EQ(steps(), 0u);
}

TEST_F(ArchetypeHandle, ASystemEntityIsRenamedAtOnceWithoutAnUndoStep) {
    const Asset system(createMaterial(document, ArchetypeLevel::System), &document);
    document.commandStack().clear();
    ASSERT_EQ(system.level(), ArchetypeLevel::System);

    // The handle `system` is const and setName() is not, so the edit goes through a copy. Both
    // name the same entity, which is why the new name is read back through the original.
    Asset copy = system;
    EXPECT_TRUE(copy.setName("Sky"));

    EXPECT_EQ(system.name(), "Sky");
    EXPECT_EQ(steps(), 0u);
    EXPECT_FALSE(document.commandStack().canUndo());
}

TEST_F(ArchetypeHandle, LevelTypeAndUseCountComeFromTheEntity) {
    const Archetype privateCamera(createCamera(document, ArchetypeLevel::Private), &document);

    EXPECT_EQ(material.level(), ArchetypeLevel::Public);
    EXPECT_EQ(privateCamera.level(), ArchetypeLevel::Private);
    EXPECT_EQ(material.type(), Archetype::Type::Material);
    EXPECT_EQ(privateCamera.type(), Archetype::Type::Camera);
    EXPECT_EQ(material.useCount(), 0u);

    // The count is written straight into the component to show that the handle reads it from there
    // and keeps no number of its own.
    document.registry().get<Counter>(material.entity()).count = 3;
    EXPECT_EQ(material.useCount(), 3u);
}

TEST_F(ArchetypeHandle, AnAddressWithoutTextIsNoAddress) {
    EXPECT_EQ(material.uri(), std::nullopt);

    // replace() needs the component to be there already: a new material carries a Uri without
    // text, and the handle reports that as no address.
    document.registry().replace<Uri>(material.entity(), Uri("importer", "1234", "oak"));

    const std::optional<Uri> address = material.uri();
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->toString(), "importer://1234#oak");
}

TEST_F(ArchetypeHandle, TheThumbnailIsTheEntitysOwn) {
    TimedThumbnailImpl picture(ThumbnailImpl(1, 1, {Rgba{1, 2, 3, 4}}));
    document.registry().replace<TimedThumbnailImpl>(material.entity(), picture);

    // The addresses are compared, so a handle returning a copy of the picture would fail.
    EXPECT_EQ(&material.thumbnail(), &document.registry().get<TimedThumbnailImpl>(material.entity()));
    EXPECT_EQ(material.thumbnail().width(), 1u);
}

// Handles that name no live entity of their document: every read gives its default and every
// edit is refused without touching the history or the document.
struct DeadHandleCase {
    const char* name;
    // A plain function pointer is enough because the makers capture nothing; both documents are
    // passed in, and each maker uses what it needs.
    Archetype (*make)(TestDocument& document, TestDocument& other);
};

void PrintTo(const DeadHandleCase& value, std::ostream* out) {
    *out << value.name;
}


const DeadHandleCase kDeadHandles[] = {
    {"default", [](TestDocument&, TestDocument&) { return Archetype(); }},
    {"null entity", [](TestDocument& document, TestDocument&) { return Archetype(entt::null, &document); }},
    {"destroyed entity",
     [](TestDocument& document, TestDocument&) {
         const entt::entity entity = createMaterial(document, ArchetypeLevel::Public);
         // The handle keeps the number of an entity that has been destroyed, so having a number
         // and a document is not enough to be alive.
         document.registry().destroy(entity);
         return Archetype(entity, &document);
     }},
    {"entity of another document",
     [](TestDocument& document, TestDocument& other) {
         // Two materials are made and the second is used, so its number is one that `document`
         // itself has not handed out.
         createMaterial(other, ArchetypeLevel::Public);
         return Archetype(createMaterial(other, ArchetypeLevel::Public), &document);
     }},
};

class DeadHandle : public testing::TestWithParam<DeadHandleCase> {};

TEST_P(DeadHandle, ReadsDefaultsAndEditsNothing) {
    TestDocument document;
    TestDocument other;
    Archetype handle = GetParam().make(document, other);
    // A maker may have created entities in this document, so the history and the flag are reset
    // before the refused edits are judged.
    document.commandStack().clear();
    document.registry().clearModified();

    EXPECT_FALSE(handle.isAlive());
    EXPECT_EQ(handle.name(), "");
    EXPECT_EQ(handle.type(), Archetype::Type::None);
    EXPECT_EQ(handle.level(), ArchetypeLevel::Public);
    EXPECT_FALSE(handle.isLocked());
    EXPECT_EQ(handle.useCount(), 0u);
    EXPECT_EQ(handle.uri(), std::nullopt);
    // Even without an entity the call gives back a thumbnail that can be read, an empty one of
    // width 0.
    EXPECT_EQ(handle.thumbnail().width(), 0u);

    EXPECT_FALSE(handle.setName("Oak"));
    EXPECT_FALSE(handle.setLocked(true));
    EXPECT_EQ(document.commandStack().index(), 0u);
    EXPECT_FALSE(document.registry().isModified());
}

INSTANTIATE_TEST_SUITE_P(ArchetypeHandle, DeadHandle, testing::ValuesIn(kDeadHandles),
                         [](const testing::TestParamInfo<DeadHandleCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest does not accept spaces in test names, so "null entity"
                             // becomes "null_entity".
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

TEST(ArchetypeHandleTypes, KindNamesAreExactAndCaseSensitive) {
    EXPECT_EQ(Archetype::typeFromString("ObjectInstance"), Archetype::Type::ObjectInstance);
    EXPECT_EQ(Archetype::typeFromString("objectinstance"), Archetype::Type::None);
    // Two kinds joined with | match no single name, so the text is "Unknown".
    EXPECT_EQ(Archetype::typeToString(Archetype::Type::Material | Archetype::Type::Mesh), "Unknown");
}

} // namespace
} // namespace quorin::dawn
