#include "document/DocumentImpl.h"

#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/MetadataImpl.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/SelectionManagerImpl.h"
#include "io/RegistrySnapshot.h"
#include "io/StorageManagerImpl.h"
#include "storage/support/DocumentSystem.h"
#include "storage/support/ProjectFiles.h"
#include "storage/support/SnapshotScene.h"
#include "system/SystemImpl.h"

#include "document/ImporterDescriptor.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using test::DocumentEvents;
using test::DocumentSystem;
using Strings = std::vector<std::string>;
using Type = Archetype::Type;

constexpr auto kCamera = static_cast<std::uint64_t>(SelectionContext::Camera);
constexpr auto kSceneGraph = static_cast<std::uint64_t>(SelectionContext::SceneGraph);

std::string nameOf(Document& document, entt::entity entity) {
    return archetypeName(document, entity);
}

// Every saved entity with all its saved components, as the project's snapshot holds them. A
// loaded registry lists its entities in the reverse order of the one saved, so a dump equals
// that of the original after two save and open cycles.
foundation::DataBuffer dump(const Registry& registry) {
    return writeRegistrySnapshot(registry);
}

std::vector<entt::entity> sortedSaved(const Registry& registry) {
    std::vector<entt::entity> saved = savedEntities(registry);
    std::sort(saved.begin(), saved.end());
    return saved;
}

// The same saved entities under the same ids, and snapshots of the same size.
void expectSameContent(const Registry& actual, const Registry& expected) {
    EXPECT_EQ(sortedSaved(actual), sortedSaved(expected));
    EXPECT_EQ(dump(actual).size(), dump(expected).size());
}

// Opens `file` in a fresh System and waits until the open has ended.
void openIn(DocumentSystem& system, const fs::path& file) {
    system.start();
    ASSERT_TRUE(system.document().open(file));
    ASSERT_TRUE(system.settle());
}

class DocumentLifecycle : public ::testing::Test {
protected:
    DocumentLifecycle() : m_events(m_project.document()) {}

    DocumentImpl& document() { return m_project.document(); }

    DocumentSystem m_project;
    DocumentEvents m_events;
};

TEST_F(DocumentLifecycle, TheEngineGivesANewDocumentItsDefaultContent) {
    EXPECT_FALSE(document().isReady());
    EXPECT_TRUE(document().registry().storage<ArchetypeComponent>().empty());
    m_project.start();

    EXPECT_TRUE(document().isReady());
    EXPECT_EQ(m_events.events(), (Strings{"nameChanged:My Project", "defaultsCreated"}));
    EXPECT_EQ(document().modifiedFlags() & DocumentImpl::entitiesModified, 0U);

    const std::vector<entt::entity> cameras = document().entitiesOfType(Type::Camera);
    ASSERT_EQ(cameras.size(), 2U);
    EXPECT_EQ(nameOf(document(), cameras[0]), "Default");
    const entt::entity freeCamera = dawn::freeCamera(document());
    EXPECT_EQ(cameras[1], freeCamera);

    struct Expected {
        Type type;
        std::string name;
    };
    for (const Expected& expected : {Expected{Type::Environment, "Default"}, Expected{Type::Baking, "Baking Demo"},
                                     Expected{Type::VisibilityConfig, "Default"}}) {
        const std::vector<entt::entity> found = document().entitiesOfType(expected.type);
        ASSERT_EQ(found.size(), 1U) << expected.name;
        EXPECT_EQ(nameOf(document(), found[0]), expected.name);
    }
    EXPECT_EQ(document().entitiesOfType(Type::ProjectSettings).size(), 1U);
    EXPECT_EQ(document().entitiesOfType(Type::Ground).size(), 1U);

    SelectionManager& selection = document().selectionManager();
    EXPECT_EQ(selection.selection(kCamera), std::vector<entt::entity>{freeCamera});
    EXPECT_EQ(selection.selection(static_cast<std::uint64_t>(SelectionContext::Environment)),
              document().entitiesOfType(Type::Environment));
    EXPECT_EQ(selection.selection(static_cast<std::uint64_t>(SelectionContext::VisibilityConfig)),
              document().entitiesOfType(Type::VisibilityConfig));
    EXPECT_EQ(document().currentCameraEntity(), freeCamera);
    EXPECT_FALSE(document().canUndo());
}

// A document with an entity of every kind, a selection and a preview, saved to a project file,
// opens in a fresh System with the same entities under the same ids, the selection and the
// metadata.
TEST(DocumentRoundTrip, ASavedProjectOpensAgainInAFreshSystemWithEverything) {
    DocumentSystem writer;
    DocumentImpl& source = writer.document();
    const test::SnapshotScene scene = test::buildSnapshotScene(source.registry());
    ASSERT_TRUE(source.selectionManager()
                    .select({scene.objectInstance, scene.group}, kSceneGraph, SelectionManager::Replace)
                    .has_value());
    source.metadata().setThumbnail(ThumbnailImpl(2, 1, {Rgba{1, 2, 3, 4}, Rgba{5, 6, 7, 8}}));
    const fs::path file = writer.file("house.slnx");
    ASSERT_TRUE(source.saveAs(file));
    EXPECT_EQ(source.name(), "house");
    EXPECT_EQ(source.path(), file);

    const auto stored = MetadataImpl::fromFile(file);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->version(), 2);
    EXPECT_TRUE(stored->hasThumbnail());

    DocumentSystem reader;
    reader.start();
    DocumentEvents events(reader.document());
    ASSERT_TRUE(reader.document().open(file));
    ASSERT_TRUE(reader.settle());

    DocumentImpl& opened = reader.document();
    EXPECT_EQ(events.events(), (Strings{"aboutToReplace", "nameChanged:house", "clearing", "cleared", "loaded:house.slnx"}));
    expectSameContent(opened.registry(), source.registry());
    std::vector<entt::entity> expectedSelection{scene.objectInstance, scene.group};
    std::sort(expectedSelection.begin(), expectedSelection.end());
    EXPECT_EQ(opened.selectionManager().selection(kSceneGraph), expectedSelection);
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(opened.metadata().thumbnail()),
              ThumbnailImpl(2, 1, {Rgba{1, 2, 3, 4}, Rgba{5, 6, 7, 8}}));
    EXPECT_EQ(opened.metadata().version(), 2);
    EXPECT_EQ(opened.path(), file);
    EXPECT_EQ(opened.modifiedFlags() & DocumentImpl::entitiesModified, 0U);
    EXPECT_FALSE(opened.canUndo());

    // Saved and opened once more, every component of every entity is as it was written.
    const fs::path again = writer.file("house-again.slnx");
    ASSERT_TRUE(opened.saveAs(again));
    DocumentSystem third;
    openIn(third, again);
    EXPECT_EQ(dump(third.document().registry()), dump(source.registry()));
    EXPECT_EQ(third.document().selectionManager().selection(kSceneGraph), expectedSelection);
}

TEST_F(DocumentLifecycle, OpeningAMissingFileEndsInLoadFailedAndANewDocument) {
    m_project.start();
    m_events.forget();
    ASSERT_TRUE(document().open(m_project.file("gone.slnx")));
    ASSERT_TRUE(m_project.settle());

    EXPECT_EQ(m_events.events(), (Strings{"aboutToReplace", "nameChanged:gone", "clearing", "cleared",
                                          "loadFailed:gone.slnx", "clearing", "cleared", "nameChanged:My Project",
                                          "defaultsCreated"}));
    EXPECT_EQ(document().entitiesOfType(Type::Environment).size(), 1U);
    EXPECT_TRUE(document().path().empty());
    EXPECT_TRUE(document().arePartsInState(DocumentImpl::stateIdle, DocumentImpl::allParts));
}

TEST_F(DocumentLifecycle, AProjectWhoseContentCannotBeReadFailsWithoutHangingAndLeavesAUsableDocument) {
    m_project.start();
    const fs::path file = m_project.file("damaged.slnx");
    test::makeProject(file, {}, {{Storage::defaultTable, kRegistryChunk, std::string("\x01\x00\x00\x00\xff", 5), {}}});
    m_events.forget();

    ASSERT_TRUE(document().open(file));
    ASSERT_TRUE(m_project.settle()) << "the open must end";

    const Strings& seen = m_events.events();
    ASSERT_GE(seen.size(), 5U);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "loadFailed:damaged.slnx"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "loaded:damaged.slnx"), 0);
    EXPECT_EQ(seen.back(), "defaultsCreated");
    EXPECT_EQ(document().entitiesOfType(Type::Camera).size(), 2U);
    EXPECT_TRUE(document().arePartsInState(DocumentImpl::stateIdle, DocumentImpl::allParts));

    // The document goes on working: a new camera is one undo step.
    const entt::entity camera = document().createArchetype(Type::Camera);
    EXPECT_NE(camera, entt::entity{entt::null});
    EXPECT_TRUE(document().canUndo());
}

TEST_F(DocumentLifecycle, AFileOfANewerFormatIsRefusedBeforeAnythingHappens) {
    m_project.start();
    const fs::path file = m_project.file("future.slnx");
    std::string chunk(28, '\0');
    chunk[0] = 1;
    chunk[4] = 1;
    chunk[24] = 3;
    test::makeProject(file, {}, {{Storage::defaultTable, MetadataImpl::chunkName, chunk, {}}});
    m_events.forget();
    const std::string name = document().name();

    EXPECT_FALSE(document().open(file));
    EXPECT_TRUE(m_events.events().empty());
    EXPECT_EQ(document().name(), name);
    EXPECT_TRUE(document().tasks().empty());
}

TEST_F(DocumentLifecycle, SaveWithoutAProjectFileDoesNothing) {
    m_project.start();
    m_events.forget();
    EXPECT_FALSE(document().save());
    EXPECT_TRUE(m_events.events().empty());
}

// Tells which errors the System heard.
class ErrorCodes final : public SystemObserver {
public:
    explicit ErrorCodes(System& system) : SystemObserver(system) {}
    ~ErrorCodes() = default;
    void errorRecorded(std::uint32_t code, const ImporterDescriptor& source) override {
        heard.push_back(std::to_string(code) + ":" + source.path.filename().string());
    }
    Strings heard;
};

TEST_F(DocumentLifecycle, AFailedSaveAsIsReportedAndReturnsFalse) {
    m_project.start();
    const ErrorCodes errors(m_project.system());
    m_events.forget();
    const fs::path unreachable = m_project.file("no-such-folder") / "plan.slnx";

    EXPECT_FALSE(document().saveAs(unreachable));
    EXPECT_EQ(m_events.events(), Strings{"aboutToSave"});
    EXPECT_EQ(errors.heard, Strings{"15:plan.slnx"});
    EXPECT_NE(document().name(), "plan");
}

TEST_F(DocumentLifecycle, SaveWritesIntoTheOpenProjectFile) {
    m_project.start();
    const fs::path file = m_project.file("site.slnx");
    ASSERT_TRUE(document().saveAs(file));
    const entt::entity camera = document().createArchetype(Type::Camera);
    ASSERT_TRUE(setArchetypeName(document(), camera, "Street view"));
    EXPECT_NE(document().modifiedFlags() & DocumentImpl::entitiesModified, 0U);

    m_events.forget();
    ASSERT_TRUE(document().save());
    EXPECT_EQ(m_events.events(), Strings{"aboutToSave"});
    EXPECT_EQ(document().modifiedFlags(), 0U);

    DocumentSystem other;
    openIn(other, file);
    expectSameContent(other.document().registry(), document().registry());
    EXPECT_EQ(archetypeName(other.document(), camera), "Street view");
}

TEST_F(DocumentLifecycle, UndoAndRedoAreAppliedAtTheNextTick) {
    m_project.start();
    const entt::entity camera = document().createArchetype(Type::Camera);
    ASSERT_TRUE(document().isOfType(Type::Camera, camera));
    EXPECT_GT(m_events.historyChanges, 0);

    document().undo();
    EXPECT_TRUE(document().isOfType(Type::Camera, camera)) << "queued, not applied";
    m_project.system().update(0.0);
    EXPECT_FALSE(document().isOfType(Type::Camera, camera));
    EXPECT_TRUE(document().canRedo());

    document().redo();
    m_project.system().update(0.0);
    EXPECT_TRUE(document().isOfType(Type::Camera, camera));
}

TEST_F(DocumentLifecycle, AutoSaveWritesTheWorkingCopyWhenDueAndModified) {
    m_project.start();
    StorageManagerImpl& storage = m_project.system().storageManagerImpl();
    DocumentImpl& doc = document();

    doc.requestAutoSave();
    doc.autoSave(1.0);
    EXPECT_FALSE(storage.isModified()) << "disabled: nothing is due";

    doc.setAutoSaveEnabled(true);
    doc.setAutoSaveInterval(0);
    doc.autoSave(0.5);
    EXPECT_FALSE(storage.isModified()) << "due, but nothing changed";

    ASSERT_TRUE(setArchetypeName(doc, doc.createArchetype(Type::Material), "Marble"));
    doc.autoSave(0.0);
    EXPECT_FALSE(storage.isModified()) << "no time passed";
    doc.autoSave(0.5);
    EXPECT_TRUE(storage.isModified());
    EXPECT_EQ(doc.modifiedFlags(), DocumentImpl::workingCopyModified);
    EXPECT_TRUE(storage.projectPath().empty());
}

TEST_F(DocumentLifecycle, AutoSaveCountRestartsOnlyWhenASettingChanges) {
    DocumentImpl& doc = document();
    m_project.start();
    doc.setAutoSaveEnabled(true);
    doc.setAutoSaveInterval(1);
    const entt::entity material = doc.createArchetype(Type::Material);
    ASSERT_TRUE(setArchetypeName(doc, material, "Oak"));
    StorageManagerImpl& storage = m_project.system().storageManagerImpl();

    doc.autoSave(50.0);
    doc.setAutoSaveInterval(1);
    doc.setAutoSaveEnabled(true);
    doc.autoSave(11.0);
    EXPECT_TRUE(storage.isModified()) << "the same values keep the count: 61 s";

    doc.discardChanges();
    ASSERT_TRUE(setArchetypeName(doc, material, "Ash"));
    doc.autoSave(50.0);
    doc.setAutoSaveInterval(2);
    doc.setAutoSaveInterval(1);
    doc.autoSave(11.0);
    EXPECT_FALSE(storage.isModified()) << "a new value restarts the count";

    doc.requestAutoSave();
    doc.autoSave(0.001);
    EXPECT_TRUE(storage.isModified());
}

TEST_F(DocumentLifecycle, ABackupReloadsFromTheWorkingCopyKeepingNameAndPath) {
    m_project.start();
    DocumentImpl& doc = document();
    const entt::entity material = doc.createArchetype(Type::Material);
    ASSERT_TRUE(setArchetypeName(doc, material, "Kept"));
    doc.setAutoSaveEnabled(true);
    doc.requestAutoSave();
    doc.autoSave(0.1);
    const std::vector<entt::entity> saved = sortedSaved(doc.registry());
    ASSERT_TRUE(setArchetypeName(doc, material, "Changed after the auto-save"));
    const std::string name = doc.name();
    m_events.forget();

    doc.loadBackup();
    ASSERT_TRUE(m_project.settle());

    EXPECT_EQ(m_events.events(), (Strings{"aboutToReplace", "cleared", "loaded:"}));
    EXPECT_EQ(sortedSaved(doc.registry()), saved);
    EXPECT_EQ(archetypeName(doc, material), "Kept");
    EXPECT_EQ(doc.name(), name);
    EXPECT_TRUE(doc.path().empty());
}

TEST_F(DocumentLifecycle, NameChangesAreToldOnlyWhenTheNameDiffers) {
    document().setName("Villa");
    document().setName("Villa");
    EXPECT_EQ(m_events.events(), Strings{"nameChanged:Villa"});
}

TEST_F(DocumentLifecycle, TheReadinessTableAnswersByMask) {
    DocumentImpl& doc = document();
    EXPECT_TRUE(doc.arePartsInState(7, 0x10)) << "a mask that covers no part";
    doc.setPartState(0x10, 2);
    EXPECT_TRUE(doc.arePartsInState(0, DocumentImpl::allParts));
    doc.setPartState(2 | 4, 1);
    EXPECT_TRUE(doc.arePartsInState(1, 2 | 4));
    EXPECT_FALSE(doc.arePartsInState(1, 1 | 2));
    EXPECT_TRUE(doc.arePartsInState(0, 1 | 8));
}

TEST_F(DocumentLifecycle, HasBackupNeedsAutoSave) {
    EXPECT_FALSE(document().hasBackup());
    document().setAutoSaveEnabled(true);
    EXPECT_EQ(document().hasBackup(), m_project.system().storageManagerImpl().hasWorkingContent());
}

} // namespace
} // namespace quorin::dawn
