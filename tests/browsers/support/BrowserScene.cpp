/*
 * Builds a populated document for browser tests and offers helpers to drive it and read item
 * models. The constructor starts the system, creates the history, selection and asset models on
 * its document, then adds materials, nested groups, object and light instances, a camera,
 * environments and visibility configurations, whose ids it keeps in members for the tests. Work
 * that finishes later is awaited by running system ticks and Qt events in turn, which is also how
 * the OBJ import is brought to its end. The free functions at the end walk a model by row and
 * compare ids or collect texts.
 */
#include "BrowserScene.h"

#include "dusk/core/ImporterController.h"
#include "dusk/widgets/BrowserPainting.h"

#include "api/Archetype.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibrary.h"
#include "document/Archetypes.h"
#include "document/ImporterDescriptor.h"
#include "document/LightDefinition.h"
#include "document/ObjectDefinition.h"
#include "document/SelectionManager.h"
#include "io/Thumbnail.h"

#include "foundation/command/CommandStack.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace quorin::test {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

namespace {

// Two triangles share the corners 1 and 3 but use different materials, so the mesh needs both wood
// and stone. There are only three texture coordinates; the fourth corner, 4/3/1, reuses the third.
const char* const kCube = R"(mtllib cube.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vn 0 0 1
usemtl wood
f 1/1/1 2/2/1 3/3/1
usemtl stone
f 1/1/1 3/3/1 4/3/1
)";

// The stream is a temporary, so it is flushed and closed at the end of its statement and the text
// can be read back once this returns. Binary mode keeps the line ends as given.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

dawn::Id create(dawn::DocumentImpl& document, Type type, const std::string& name) {
    const dawn::Id id = document.createArchetype(type);
    dawn::Archetype(id, &document).setName(name);
    return id;
}

} // namespace

// Both sizes must be at least 1. For 4 by 4, index 0 is red, 3 green and 12 blue, while 15 stays
// white, so a flipped or rotated picture can be told from the right one.
std::vector<dawn::Rgba> cornerPixels(std::uint32_t width, std::uint32_t height) {
    // The cast comes before the multiplication, so the product is formed in size_t and not in 32
    // bits.
    std::vector<dawn::Rgba> pixels(static_cast<std::size_t>(width) * height, dawn::Rgba{255, 255, 255, 255});
    pixels[0] = {255, 0, 0, 255};
    pixels[width - 1] = {0, 255, 0, 255};
    pixels[static_cast<std::size_t>(height - 1) * width] = {0, 0, 255, 255};
    return pixels;
}

BrowserScene::BrowserScene() {
    m_system.start();
    EXPECT_TRUE(m_system.settle());
    dawn::DocumentImpl& doc = document();
    m_history = std::make_unique<History>(doc);
    m_selection = std::make_unique<dusk::SelectionController>(&doc);
    m_assets = std::make_unique<dusk::AssetManagerModel>(&doc);
    // The kind icons as the application draws them.
    m_assets->setKindIconPainter(&dusk::themedKindIcon);

    materialA = create(doc, Type::Material, "Oak");
    materialB = create(doc, Type::Material, "Brass");
    dawn::TimedThumbnailImpl thumbnail(dawn::ThumbnailImpl(4, 4, cornerPixels(4, 4)));
    EXPECT_TRUE(dawn::setThumbnail(doc, materialA, thumbnail));
    definition = create(doc, Type::ObjectDefinition, "Chair model");
    // The first material is listed twice, so three entries name only two distinct materials.
    EXPECT_TRUE(dawn::setObjectDefinitionMaterials(doc, definition, {materialA, materialB, materialA}));

    outer = create(doc, Type::GroupInstance, "Ground floor");
    inner = create(doc, Type::GroupInstance, "Kitchen");
    dawn::SceneGraphItem(inner, &doc).setParent(outer);
    // The chair sits two groups deep, outer then inner, while the table below gets a null parent.
    // Both share one definition. The result is dereferenced directly, so instantiation has to
    // succeed here.
    chair = *doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), inner);
    dawn::Archetype(chair, &doc).setName("Chair");
    table = *doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(1.0f), entt::null);
    dawn::Archetype(table, &doc).setName("Table");

    pointDefinition = create(doc, Type::LightDefinition, "Bulb");
    spotDefinition = create(doc, Type::LightDefinition, "Spot");
    dawn::setLightDefinitionType(doc, spotDefinition, dawn::LightType::Spot);
    pointLight = *doc.instantiate(pointDefinition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
    dawn::Archetype(pointLight, &doc).setName("Ceiling light");
    spotLight = *doc.instantiate(spotDefinition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
    dawn::Archetype(spotLight, &doc).setName("Desk spot");

    camera = create(doc, Type::Camera, "Entrance view");
    const std::vector<entt::entity> free = doc.entitiesOfType(Type::FreeCamera);
    EXPECT_FALSE(free.empty());
    // The free camera is looked up, not created. The null id keeps front() from being called on an
    // empty list, and the expectation above has then already recorded the failure.
    freeCamera = free.empty() ? dawn::Id{entt::null} : free.front();
    const std::vector<entt::entity> environments = doc.entitiesOfType(Type::Environment);
    // An environment already in the document is reused and one is created only if there is none.
    // Setting the name afterwards makes it the same in both cases; the visibility configuration
    // below follows the same pattern.
    environment = environments.empty() ? create(doc, Type::Environment, "Day") : environments.front();
    dawn::Archetype(environment, &doc).setName("Day");
    secondEnvironment = create(doc, Type::Environment, "Night");
    const std::vector<entt::entity> configs = doc.entitiesOfType(Type::VisibilityConfig);
    visibility = configs.empty() ? create(doc, Type::VisibilityConfig, "Everything") : configs.front();
    dawn::Archetype(visibility, &doc).setName("Everything");
    secondVisibility = create(doc, Type::VisibilityConfig, "Without furniture");
    EXPECT_TRUE(doc.selectionManager()
                    .select({visibility}, static_cast<std::uint64_t>(Type::VisibilityConfig),
                            dawn::SelectionManager::Replace)
                    .has_value());

    privateTexture = doc.createArchetype(Type::Texture, dawn::ArchetypeLevel::Private);
    dawn::Archetype(privateTexture, &doc).setName("Lightmap");
    // The tests count the steps their own actions make.
    doc.commandStack().clear();
    history().wait();
}

BrowserScene::~BrowserScene() = default;

// The pointers are borrowed from this scene, so whatever uses the result must not outlive it.
dusk::BrowserServices BrowserScene::services() {
    dusk::BrowserServices services;
    services.document = &document();
    services.selection = m_selection.get();
    services.assets = m_assets.get();
    return services;
}

// The condition is tested before the first tick, so one that already holds returns true without
// any work. The deadline is checked only between rounds: a tick or event handler that blocks can
// take the call past 60 seconds.
bool BrowserScene::runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        m_system.tick();
        QApplication::processEvents();
    }
    return true;
}

bool BrowserScene::importObjWithMissingTexture() {
    writeText(m_system.file("scene/cube.mtl"),
              "newmtl wood\nmap_Kd wood.png\nnewmtl stone\nmap_Kd stone.png\n");
    // The material file names two textures, but only wood.png is written beside it, which leaves
    // stone.png to be missed by the import.
    writeText(m_system.file("scene/cube.obj"), kCube);
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    if (!image.save(QString::fromStdString(m_system.file("scene/wood.png").string()), "PNG")) {
        return false;
    }
    // The relay is connected before the import starts, so the finishing signal cannot be missed.
    dusk::ImporterController relay(&m_system.system());
    bool finished = false;
    QObject::connect(&relay, &dusk::ImporterController::importFinished, [&finished] { finished = true; });
    // The folder question for stone.png is closed unanswered: the texture stays missing.
    QTimer answer;
    // A zero interval fires on each pass of the event loop, including the nested loop of a modal
    // dialog. That lets the dialog be rejected even while the code that opened it is waiting.
    // Other modal widgets fail the cast and are left alone.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    answer.start();
    document().assetLibrary().import(m_system.file("scene/cube.obj"),
                                     dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    // Settling is attempted only after the import has reported its end; a timeout returns false at
    // once.
    return runUntil([&finished] { return finished; }) && m_system.settle();
}

// Returns the first match in the order of findRows, or an invalid index if the id does not occur.
QModelIndex findRow(const QAbstractItemModel& model, dawn::Id id, const QModelIndex& parent) {
    const std::vector<QModelIndex> rows = findRows(model, id, parent);
    return rows.empty() ? QModelIndex() : rows.front();
}

// Walks depth first, adding a row before its descendants, and searches below matches too, so an id
// shown in several places yields one index for each. Only column 0 is examined, and only rows the
// model already reports through rowCount.
std::vector<QModelIndex> findRows(const QAbstractItemModel& model, dawn::Id id, const QModelIndex& parent) {
    std::vector<QModelIndex> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (dusk::identifierOf<dawn::Id>(index.data(dusk::ArchetypeIdRole)) == id) {
            rows.push_back(index);
        }
        const std::vector<QModelIndex> below = findRows(model, id, index);
        rows.insert(rows.end(), below.begin(), below.end());
    }
    return rows;
}

// Reads the direct children only, in row order. A row without display text gives an empty string,
// so positions in the result still match row numbers.
std::vector<std::string> childTexts(const QAbstractItemModel& model, const QModelIndex& parent) {
    std::vector<std::string> texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        texts.push_back(model.index(row, 0, parent).data().toString().toStdString());
    }
    return texts;
}

} // namespace quorin::test
