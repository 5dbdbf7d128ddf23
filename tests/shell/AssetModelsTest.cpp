// The asset display functions, the asset manager model, the asset library model and the import
// relay, over the real headless System: real imports of an OBJ whose texture is missing, the
// folder question answered in Qt's own file dialog, and every model checked by Qt's model tester.
#include "dusk/browsers/AssetLibraryTreeWidget.h"
#include "dusk/core/AssetHelper.h"
#include "dusk/core/AssetLibraryModel.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ImporterController.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/StandardItems.h"
#include "dusk/widgets/SearchLineWidget.h"
#include "dusk/windows/ImporterOptionDialog.h"
#include "storage/support/DocumentSystem.h"
#include "support/CpuTime.h"
#include "support/TempDir.h"

#include "api/Archetype.h"
#include "asset/AssetLibraryImpl.h"
#include "asset/ObjTextReader.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "document/SelectionManager.h"
#include "document/observers/EntityObservers.h"
#include "io/Thumbnail.h"
#include "log/JournalEntry.h"
#include "log/LogLevel.h"

#include "foundation/command/CommandStack.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QStandardItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using dawn::Archetype;
using Type = dawn::Archetype::Type;

// --- asset display functions ----------------------------------------------------------------

// A thumbnail whose every pixel is opaque red, rows stored bottom first with the bottom row blue.
dawn::ThumbnailImpl redThumbnail(std::uint32_t width, std::uint32_t height) {
    std::vector<dawn::Rgba> pixels(static_cast<std::size_t>(width) * height, dawn::Rgba{255, 0, 0, 255});
    for (std::uint32_t x = 0; x < width; ++x) {
        pixels[x] = dawn::Rgba{0, 0, 255, 255};
    }
    return dawn::ThumbnailImpl(width, height, std::move(pixels));
}

TEST(AssetHelper, FramedThumbnailsAreCentredOnAFaintFrame) {
    struct Case {
        std::uint32_t width, height;
        double ratio;
        int canvasWidth, canvasHeight;
        // The first picture row and column on the canvas.
        int top, left;
    };
    const Case cases[] = {
        {100, 50, 1.0, 100, 100, 25, 0},
        {100, 50, 16.0 / 9.0, 100, 56, 3, 0},
        {50, 100, 1.0, 100, 100, 0, 25},
        {160, 90, 16.0 / 9.0, 160, 90, 0, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.width) + "x" + std::to_string(each.height) + "@" + std::to_string(each.ratio));
        const QImage image =
            AssetHelper::framedThumbnailPixmap(redThumbnail(each.width, each.height), each.ratio).toImage().convertToFormat(
                QImage::Format_RGBA8888);
        ASSERT_EQ(image.size(), QSize(each.canvasWidth, each.canvasHeight));
        const QColor frame = image.pixelColor(0, 0);
        if (each.top > 0 || each.left > 0) {
            EXPECT_EQ(frame.alpha(), 0x12);
            EXPECT_EQ(frame.red(), 0);
        }
        // The picture's top row is its red rows' first; the stored first (blue) row ends at the bottom.
        EXPECT_EQ(image.pixelColor(each.left, each.top), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(each.left, each.top + static_cast<int>(each.height) - 1), QColor(0, 0, 255));
        if (each.top > 0) {
            EXPECT_EQ(image.pixelColor(each.left, each.top - 1).alpha(), 0x12);
            EXPECT_EQ(image.pixelColor(each.left, each.top + static_cast<int>(each.height)).alpha(), 0x12);
        }
        if (each.left > 0) {
            EXPECT_EQ(image.pixelColor(each.left - 1, each.top).alpha(), 0x12);
        }
    }
    EXPECT_TRUE(AssetHelper::framedThumbnailPixmap(dawn::ThumbnailImpl(), 1.0).isNull());
    EXPECT_EQ(AssetHelper::thumbnailPixmap(redThumbnail(3, 2)).size(), QSize(3, 2));
}

TEST(AssetHelper, IconTablesFallBackAsDescribedAndEveryIconIsCompiledIn) {
    using AssetType = dawn::AssetDescriptor::Type;
    EXPECT_EQ(AssetHelper::typeIconPath(static_cast<Type>(0x300000000)), ":/dusk/resources/icons/16/Status/Warning.svg");
    EXPECT_EQ(AssetHelper::typeIconPath(Type::Mesh), ":/dusk/resources/icons/16/Store/Objects.svg");
    EXPECT_EQ(AssetHelper::typeIconPath(NewAssetType), ":/dusk/resources/icons/16/Action/Plus.svg");
    EXPECT_EQ(AssetHelper::archetypeTypeIconPath(Type::Camera), ":/dusk/resources/icons/16/Type/photo-camera.svg");
    EXPECT_EQ(AssetHelper::archetypeTypeIconPath(Type::Material), ":/dusk/resources/assets/Icons/Item/Material.svg");
    EXPECT_EQ(AssetHelper::assetItemIconPath(AssetType::Mesh), ":/dusk/resources/icons/16/Store/Objects.svg");
    EXPECT_EQ(AssetHelper::assetItemIconPath(AssetType::SceneGraph), ":/dusk/resources/assets/Icons/Item/Bundle.svg");
    EXPECT_EQ(AssetHelper::assetTypeIconPath(AssetType::Texture), ":/dusk/resources/icons/16/Type/Image.svg");
    EXPECT_EQ(AssetHelper::assetTypeIconPath(AssetType::SpotLightGizmo), ":/dusk/resources/icons/16/Nav/Close.svg");
    EXPECT_EQ(AssetHelper::importerTypeIconPath(dawn::ImporterType::RawData), ":/dusk/resources/icons/16/Status/Warning.svg");
    EXPECT_EQ(AssetHelper::importerTypeIconPath(dawn::ImporterType::Medx), ":/dusk/resources/icons/16/Type/File.svg");
    EXPECT_EQ(AssetHelper::mediaTypeStoreIconPath(6), "");
    EXPECT_EQ(AssetHelper::mediaTypeIconPath(4), ":/dusk/resources/icons/16/Nav/Close.svg");
    EXPECT_EQ(AssetHelper::mediaTypeIconPath(-3), ":/dusk/resources/icons/16/Nav/Close.svg");

    // Every path any table can give names an SVG that is compiled in and draws.
    std::vector<QString> paths;
    for (int bit = 0; bit < 34; ++bit) {
        paths.push_back(AssetHelper::typeIconPath(static_cast<Type>(std::uint64_t{1} << bit)));
        paths.push_back(AssetHelper::archetypeTypeIconPath(static_cast<Type>(std::uint64_t{1} << bit)));
    }
    for (int bit = 0; bit < 21; ++bit) {
        paths.push_back(AssetHelper::assetItemIconPath(static_cast<AssetType>(std::uint64_t{1} << bit)));
    }
    paths.push_back(AssetHelper::assetItemIconPath(AssetType::None));
    for (int type = 0; type <= 8; ++type) {
        paths.push_back(AssetHelper::importerTypeIconPath(static_cast<dawn::ImporterType>(type)));
        paths.push_back(AssetHelper::mediaTypeIconPath(type));
        if (!AssetHelper::mediaTypeStoreIconPath(type).isEmpty()) {
            paths.push_back(AssetHelper::mediaTypeStoreIconPath(type));
        }
    }
    paths.push_back(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg"));
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFile::exists(path));
        const QImage drawn = QIcon(path).pixmap(16, 16).toImage();
        ASSERT_FALSE(drawn.isNull());
        bool inked = false;
        for (int y = 0; y < drawn.height() && !inked; ++y) {
            for (int x = 0; x < drawn.width() && !inked; ++x) {
                inked = qAlpha(drawn.pixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(inked);
    }
}

// --- the standard item functions ------------------------------------------------------------

TEST(StandardItems, DissolvingKeepsTheChildrenInOrderUnderTheParent) {
    QStandardItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStandardItem* root = model.invisibleRootItem();
    QStandardItem* group = makeItem("group", {});
    root->appendRow(makeItem("first", {}));
    root->appendRow(group);
    group->appendRow(makeItem("a", {}));
    group->appendRow(makeItem("b", {}));
    QStandardItem* checkable = makeItem("c", {}, true, true);
    EXPECT_EQ(checkable->checkState(), Qt::Checked);
    EXPECT_EQ(checkable->flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    group->appendRow(checkable);
    dissolveItem(group);
    std::vector<QString> texts;
    for (int row = 0; row < root->rowCount(); ++row) {
        texts.push_back(root->child(row)->text());
    }
    EXPECT_EQ(texts, (std::vector<QString>{"first", "a", "b", "c"}));
    moveItem(root->child(0), root->child(2));
    EXPECT_EQ(root->rowCount(), 3);
    EXPECT_EQ(root->child(1)->child(0)->text(), "first");
    removeChildRows(root);
    EXPECT_EQ(model.rowCount(), 0);
}

// --- the asset manager model ----------------------------------------------------------------

class AssetManager : public ::testing::Test {
protected:
    void SetUp() override {
        m_system.start();
        ASSERT_TRUE(m_system.settle());
    }

    [[nodiscard]] dawn::DocumentImpl& document() { return m_system.document(); }

    [[nodiscard]] QModelIndex rowOf(const QAbstractItemModel& model, dawn::Id id) const {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            if (identifierOf<dawn::Id>(index.data(ArchetypeIdRole)) == id) {
                return index;
            }
        }
        return {};
    }

    test::DocumentSystem m_system;
};

TEST_F(AssetManager, HoldsOneRowPerAssetEntityAndTheNewAssetRowLast) {
    AssetManagerModel model(&document());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::vector<dawn::Id> assets = document().entitiesOfType(Type::Asset);
    ASSERT_FALSE(assets.empty());
    ASSERT_EQ(model.rowCount(), static_cast<int>(assets.size()) + 1);
    const QModelIndex last = model.index(model.rowCount() - 1, 0);
    EXPECT_EQ(last.data().toString(), "New asset");
    EXPECT_EQ(identifierOf<Type>(last.data(TypeRole)), NewAssetType);
    EXPECT_FALSE(last.data(ArchetypeIdRole).isValid());
    EXPECT_EQ(model.flags(last) & (Qt::ItemIsSelectable | Qt::ItemIsEditable), Qt::ItemFlags());
    EXPECT_TRUE(model.flags(last) & Qt::ItemIsDragEnabled);

    for (const dawn::Id id : assets) {
        const QModelIndex index = rowOf(model, id);
        ASSERT_TRUE(index.isValid());
        const Archetype entity(id, &document());
        EXPECT_EQ(index.data().toString().toStdString(), entity.name());
        EXPECT_EQ(identifierOf<Type>(index.data(TypeRole)), entity.type());
        EXPECT_EQ(identifierOf<dawn::ArchetypeLevel>(index.data(ArchetypeLevelRole)), entity.level());
        EXPECT_EQ(index.data(AssetManagerModel::UseCountRole).toInt(), static_cast<int>(entity.useCount()));
        EXPECT_FALSE(index.data(Qt::DecorationRole).isNull());
        const bool renamable = entity.type() != Type::FreeCamera && entity.type() != Type::Auxiliary;
        EXPECT_EQ(bool(model.flags(index) & Qt::ItemIsEditable), renamable) << entity.name();
        EXPECT_TRUE(model.flags(index) & Qt::ItemIsSelectable);
    }
}

TEST_F(AssetManager, FollowsCreationRenameThumbnailAndDestruction) {
    AssetManagerModel model(&document());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int before = model.rowCount();
    const dawn::Id material = document().createArchetype(Type::Material);
    ASSERT_EQ(model.rowCount(), before + 1);
    // A second creation notice for the same entity adds nothing.
    document().notify<dawn::AssetObserver>(&dawn::AssetObserver::added, material, Type::Material);
    EXPECT_EQ(model.rowCount(), before + 1);
    const QModelIndex row = rowOf(model, material);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.row(), before) << "appended after every earlier row";

    // A new name typed into the row renames the entity as one undo step; the same name again
    // makes none.
    const std::size_t steps = document().commandStack().history().size();
    ASSERT_TRUE(model.setData(row, QStringLiteral("Walnut")));
    EXPECT_EQ(Archetype(material, &document()).name(), "Walnut");
    EXPECT_EQ(document().commandStack().history().size(), steps + 1);
    ASSERT_TRUE(model.setData(row, QStringLiteral("Walnut"), Qt::EditRole));
    EXPECT_EQ(document().commandStack().history().size(), steps + 1);
    ASSERT_TRUE(Archetype(material, &document()).setName("Oak"));
    EXPECT_EQ(row.data().toString(), "Oak");

    // A valid thumbnail becomes the pictures; an invalid one leaves them.
    ASSERT_TRUE(dawn::setThumbnail(document(), material, dawn::TimedThumbnailImpl(redThumbnail(32, 18))));
    const QPixmap wide = row.data(AssetManagerModel::ThumbnailRole).value<QPixmap>();
    EXPECT_EQ(wide.size(), QSize(32, 18));
    EXPECT_EQ(row.data(Qt::DecorationRole).value<QIcon>().availableSizes().value(0), QSize(32, 32));
    document().notify<dawn::AssetObserver>(&dawn::AssetObserver::thumbnailChanged, material,
                                           static_cast<const dawn::Thumbnail&>(dawn::ThumbnailImpl()));
    EXPECT_EQ(row.data(AssetManagerModel::ThumbnailRole).value<QPixmap>().size(), QSize(32, 18));

    // Theme and level changes are relayed; the thumbnail row keeps its picture.
    QSignalSpy themes(&model, &AssetManagerModel::themeChanged);
    QSignalSpy levels(&model, &AssetManagerModel::levelChanged);
    model.refreshTheme();
    model.setInterfaceLevel(1);
    model.setInterfaceLevel(1);
    EXPECT_EQ(themes.count(), 1);
    ASSERT_EQ(levels.count(), 1);
    EXPECT_EQ(levels.at(0).at(0).toInt(), 1);
    EXPECT_EQ(model.interfaceLevel(), 1);
    EXPECT_EQ(row.data(Qt::DecorationRole).value<QIcon>().availableSizes().value(0), QSize(32, 32));

    ASSERT_TRUE(document().destroy(Type::Material, material));
    EXPECT_EQ(model.rowCount(), before);
    EXPECT_FALSE(rowOf(model, material).isValid());
    // Notices about an entity without a row change nothing.
    document().notify<dawn::AssetObserver>(&dawn::AssetObserver::removed, material, Type::Material);
    document().notify<dawn::AssetObserver>(&dawn::AssetObserver::nameChanged, material, std::string("x"));
    EXPECT_EQ(model.rowCount(), before);
}

TEST_F(AssetManager, LockedOrBlankRenamesAreRefusedAndLocksRepaintTheRow) {
    AssetManagerModel model(&document());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const dawn::Id camera = document().createArchetype(Type::Camera);
    ASSERT_TRUE(Archetype(camera, &document()).setName("Street"));
    const QModelIndex row = rowOf(model, camera);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), QStringLiteral("Street"));

    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(Archetype(camera, &document()).setLocked(true));
    ASSERT_FALSE(changes.isEmpty()) << "the lock mark is repainted";
    EXPECT_EQ(changes.last().at(0).value<QModelIndex>(), row);
    EXPECT_FALSE(model.flags(row) & Qt::ItemIsEditable);

    for (const QString& text : {QStringLiteral("Garden"), QString(), QStringLiteral("  ")}) {
        model.setData(row, text);
        EXPECT_EQ(row.data().toString(), QStringLiteral("Street")) << text.toStdString();
        EXPECT_EQ(Archetype(camera, &document()).name(), "Street") << text.toStdString();
    }
    ASSERT_TRUE(Archetype(camera, &document()).setLocked(false));
    EXPECT_TRUE(model.flags(row) & Qt::ItemIsEditable);
    const std::size_t steps = document().commandStack().history().size();
    model.setData(row, QStringLiteral(" "));
    EXPECT_EQ(Archetype(camera, &document()).name(), "Street") << "blank, unlocked";
    EXPECT_EQ(row.data().toString(), QStringLiteral("Street"));
    EXPECT_EQ(document().commandStack().history().size(), steps) << "a refused name makes no step";
}

TEST_F(AssetManager, ANewDocumentLeavesOnlyItsOwnAssets) {
    AssetManagerModel model(&document());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const dawn::Id material = document().createArchetype(Type::Material);
    ASSERT_TRUE(rowOf(model, material).isValid());
    document().newDocument();
    ASSERT_TRUE(m_system.settle());
    // The clear leaves the "New asset" row first; the new document's assets follow as they come.
    EXPECT_EQ(model.rowCount(), static_cast<int>(document().entitiesOfType(Type::Asset).size()) + 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "New asset");
    EXPECT_FALSE(rowOf(model, material).isValid());
    for (int row = 1; row < model.rowCount(); ++row) {
        const auto id = identifierOf<dawn::Id>(model.index(row, 0).data(ArchetypeIdRole));
        ASSERT_TRUE(id);
        EXPECT_TRUE(document().isOfType(Type::Asset, *id));
    }
}

// The application builds the model before any project exists, and the first New may reach the
// document before or after the engine's start, which fills it. Either way the model ends with
// one row per asset of the document and no row of an entity that is gone.
TEST(AssetManagerFirstProject, EveryAssetOfTheFirstNewDocumentHasOneRow) {
    enum class Step { New, Start, Backup };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"new, then the engine", {Step::New, Step::Start}},
        {"new twice, then the engine", {Step::New, Step::New, Step::Start}},
        {"the engine, then new", {Step::Start, Step::New}},
        {"new, the engine, new", {Step::New, Step::Start, Step::New}},
        // The backup offered at start-up is taken back over the defaults the engine made.
        {"the engine, then a backup", {Step::Start, Step::Backup}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        test::DocumentSystem system;
        AssetManagerModel model(&system.document());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        for (const Step step : each.steps) {
            if (step == Step::New) {
                system.document().newDocument();
            } else if (step == Step::Start) {
                system.start();
            } else {
                ASSERT_TRUE(system.settle());
                dawn::DocumentImpl& document = system.document();
                document.setAutoSaveEnabled(true);
                document.requestAutoSave();
                document.autoSave(0.1);
                document.loadBackup();
            }
        }
        ASSERT_TRUE(system.settle());

        std::vector<dawn::Id> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (const auto id = identifierOf<dawn::Id>(model.index(row, 0).data(ArchetypeIdRole))) {
                rows.push_back(*id);
            }
        }
        std::vector<dawn::Id> assets = system.document().entitiesOfType(Type::Asset);
        ASSERT_FALSE(assets.empty());
        std::sort(rows.begin(), rows.end());
        std::sort(assets.begin(), assets.end());
        EXPECT_EQ(rows, assets);
        std::size_t cameraRows = 0;
        for (const dawn::Id id : rows) {
            cameraRows += system.document().isOfType(Type::Camera, id) ? 1 : 0;
        }
        EXPECT_EQ(cameraRows, system.document().entitiesOfType(Type::Camera).size());
    }
}

// --- the asset library model over a library the test scripts --------------------------------

// A library whose imports, assets and dependencies the test sets.
class ScriptedLibrary final : public dawn::AssetLibrary {
public:
    std::vector<foundation::Uid> importers() const override { return m_order; }
    std::vector<dawn::Uri> importerAssets(const foundation::Uid& id) const override {
        const auto found = m_assets.find(id.toString());
        return found != m_assets.end() ? found->second : std::vector<dawn::Uri>{};
    }
    std::optional<dawn::ImporterDescriptor> importerDescriptor(const foundation::Uid& id) const override {
        for (const auto& each : m_imports) {
            if (each.id == id) {
                return each;
            }
        }
        return std::nullopt;
    }
    std::optional<dawn::AssetDescriptor> assetDescriptor(const dawn::Uri& uri) const override {
        const auto found = m_descriptors.find(uri.toString());
        return found != m_descriptors.end() ? std::optional(found->second) : std::nullopt;
    }
    std::vector<dawn::Uri> assetDependencies(const dawn::Uri& uri) const override {
        const auto found = m_dependencies.find(uri.toString());
        return found != m_dependencies.end() ? found->second : std::vector<dawn::Uri>{};
    }
    void incrementAssetUse(const dawn::Uri&) override {}
    void decrementAssetUse(const dawn::Uri&) override {}

    foundation::Uid addImport(const std::string& name) {
        dawn::ImporterDescriptor descriptor;
        descriptor.name = name;
        descriptor.type = dawn::ImporterType::WavefrontObj;
        descriptor.id = foundation::Uid::generate();
        m_imports.push_back(descriptor);
        m_order.push_back(descriptor.id);
        return descriptor.id;
    }
    dawn::Uri addAsset(const foundation::Uid& import, const std::string& name, std::vector<std::string> dependsOn = {},
                       dawn::AssetState state = dawn::AssetState::None) {
        const dawn::Uri uri("importer", import.toString(), name);
        m_descriptors[uri.toString()] =
            dawn::AssetDescriptor(dawn::AssetType::Material, uri, name, import, false, state);
        m_assets[import.toString()].push_back(uri);
        for (const std::string& other : dependsOn) {
            m_dependencies[uri.toString()].push_back(dawn::Uri("importer", import.toString(), other));
        }
        return uri;
    }
    void tellAdded(const foundation::Uid& import, const dawn::Uri& uri) {
        notify(&dawn::ImporterObserver::assetAdded, std::ref(static_cast<AssetLibrary&>(*this)), import, uri);
    }
    void tellRemoved(const foundation::Uid& import, const dawn::Uri& uri) {
        notify(&dawn::ImporterObserver::assetRemoved, std::ref(static_cast<AssetLibrary&>(*this)), import, uri);
    }

private:
    std::vector<dawn::ImporterDescriptor> m_imports;
    std::vector<foundation::Uid> m_order;
    std::map<std::string, std::vector<dawn::Uri>> m_assets;
    std::map<std::string, dawn::AssetDescriptor> m_descriptors;
    std::map<std::string, std::vector<dawn::Uri>> m_dependencies;
};

// The real document in everything but its asset library.
class LibraryDocument final : public dawn::Document {
public:
    explicit LibraryDocument(dawn::DocumentImpl& real) : m_real(real) {}
    dawn::AssetLibrary& assetLibrary() override { return library; }
    void setPartState(std::uint32_t mask, std::uint32_t state) override { m_real.setPartState(mask, state); }
    dawn::Registry& registry() override { return m_real.registry(); }
    const dawn::Registry& registry() const override { return m_real.registry(); }
    foundation::CommandStack& commandStack() override { return m_real.commandStack(); }
    dawn::SelectionManager& selectionManager() override { return m_real.selectionManager(); }
    void clearContent() { notify<dawn::DocumentObserver>(&dawn::DocumentObserver::clearing); }

    ScriptedLibrary library;

private:
    dawn::DocumentImpl& m_real;
};

// The tree as text: "name(child,child)" rows in order.
std::string treeText(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    std::string text;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (!text.empty()) {
            text += ",";
        }
        text += index.data().toString().toStdString();
        if (model.rowCount(index) > 0) {
            text += "(" + treeText(model, index) + ")";
        }
    }
    return text;
}

class AssetLibraryTree : public AssetManager {
protected:
    LibraryDocument m_document{m_system.document()};
};

TEST_F(AssetLibraryTree, BuildsImportsAssetsAndSharedDependencies) {
    ScriptedLibrary& library = m_document.library;
    const foundation::Uid house = library.addImport("house.obj");
    library.addAsset(house, "brick");
    library.addAsset(house, "wall", {"brick", "mortar"});
    library.addAsset(house, "mortar");
    library.addAsset(house, "roof", {"mortar"}, dawn::AssetState::Unfound);
    AssetLibraryModel model(&m_document);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The wall takes the brick's top-level row; the mortar, not yet shown when the wall came,
    // gets a row of its own under the wall, and another under the roof.
    EXPECT_EQ(treeText(model), "house.obj(wall(brick,mortar),roof(mortar))");
    const QModelIndex import = model.index(0, 0);
    EXPECT_EQ(identifierOf<foundation::Uid>(import.data(ArchetypeIdRole)), house);
    EXPECT_EQ(identifierOf<dawn::ImporterType>(import.data(AssetLibraryModel::ImporterTypeRole)),
              dawn::ImporterType::WavefrontObj);
    const QModelIndex roof = model.index(1, 0, import);
    EXPECT_EQ(roof.data(AssetLibraryModel::StateRole).value<AssetLibraryModel::State>(),
              AssetLibraryModel::State::Unfound);
    EXPECT_EQ(identifierOf<dawn::AssetDescriptor::Type>(roof.data(TypeRole)), dawn::AssetType::Material);
    EXPECT_EQ(model.flags(roof), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // An asset that already has a row, top-level or nested, is not added again.
    library.tellAdded(house, dawn::Uri("importer", house.toString(), "mortar"));
    library.tellAdded(house, dawn::Uri("importer", house.toString(), "wall"));
    EXPECT_EQ(treeText(model), "house.obj(wall(brick,mortar),roof(mortar))");

    // Removing the wall promotes its rows to top-level rows of its parent: the brick, and the
    // mortar, which had no top-level row (the roof keeps its own).
    library.tellRemoved(house, dawn::Uri("importer", house.toString(), "wall"));
    EXPECT_EQ(treeText(model), "house.obj(roof(mortar),brick,mortar)");
    // Removing the mortar dissolves every row of it.
    library.tellRemoved(house, dawn::Uri("importer", house.toString(), "mortar"));
    EXPECT_EQ(treeText(model), "house.obj(roof,brick)");
    // Removing the import keeps its assets, now at the top.
    library.notify(&dawn::ImporterObserver::importerRemoved, std::ref(static_cast<dawn::AssetLibrary&>(library)), house);
    EXPECT_EQ(treeText(model), "roof,brick");

    m_document.clearContent();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(AssetLibraryTree, ADependencyCycleEndsInsteadOfRecursing) {
    ScriptedLibrary& library = m_document.library;
    const foundation::Uid loop = library.addImport("loop.obj");
    library.addAsset(loop, "a", {"b"});
    library.addAsset(loop, "b", {"c"});
    library.addAsset(loop, "c", {"a"});
    AssetLibraryModel model(&m_document);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(treeText(model), "loop.obj(a(b(c)))");
}

TEST_F(AssetLibraryTree, AnIncompleteImportGetsARowMarkedWithItsState) {
    AssetLibraryModel model(&m_document);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    dawn::ImporterDescriptor lost;
    lost.name = "lost.obj";
    lost.id = foundation::Uid::generate();
    m_document.library.notify(&dawn::ImporterObserver::importFailed, lost);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "lost.obj");
    EXPECT_EQ(model.index(0, 0).data(AssetLibraryModel::StateRole).toInt(), 2);
}

// Typing a word into the Library's search line over an import of many definitions, every row
// expanded. Each row the search hid was one removal, and Qt moves every persistent index (each
// expanded row) at each: the cost grew with rows x expanded rows. The search is one layout
// change now, so four times the rows take about four times as long. The rows left keep their
// expansion and selection, a row the user collapsed stays so, and clearing the line brings every
// row back expanded.
class LibrarySearch : public AssetLibraryTree {
protected:
    // An import of `definitions` rows named "chair <i> oak" or "... pine" in turn, each with one
    // material row of the same wood.
    static void fill(ScriptedLibrary& library, int definitions) {
        const foundation::Uid import = library.addImport("furniture.obj");
        for (int index = 0; index < definitions; ++index) {
            const std::string wood = index % 2 == 0 ? " oak" : " pine";
            const std::string material = "fabric " + std::to_string(index) + wood;
            library.addAsset(import, material);
            library.addAsset(import, "chair " + std::to_string(index) + wood, {material});
        }
    }

    // The rows shown under the import, with " +" after a row shown expanded with a child shown.
    [[nodiscard]] static std::vector<std::string> shownRows(const QTreeView& view) {
        const QAbstractItemModel& shown = *view.model();
        const QModelIndex import = shown.index(0, 0);
        std::vector<std::string> rows;
        for (int row = 0; row < shown.rowCount(import); ++row) {
            const QModelIndex index = shown.index(row, 0, import);
            const bool open = view.isExpanded(index) && shown.rowCount(index) == 1;
            rows.push_back(index.data().toString().toStdString() + (open ? " +" : ""));
        }
        return rows;
    }

    // Seconds of processor time to type the word into the page's search line, one key at a time:
    // what the typing costs, which a loaded machine does not stretch as it does wall time.
    static double typeSeconds(AssetLibraryTreeWidget& page, const QString& word) {
        auto* line = page.findChild<SearchLineWidget*>();
        const double begin = test::processCpuSeconds();
        QTest::keyClicks(line, word);
        QApplication::processEvents();
        return test::processCpuSeconds() - begin;
    }

    // The page over a library of `definitions` rows, expanded: the seconds to type "oak".
    double searchSeconds(int definitions) {
        LibraryDocument document(m_system.document());
        fill(document.library, definitions);
        SelectionController selection(&document);
        BrowserServices services;
        services.document = &document;
        services.selection = &selection;
        AssetLibraryTreeWidget page(services);
        page.resize(340, 800);
        page.show();
        page.view()->expandAll();
        QApplication::processEvents();
        // Each row hidden alone would be a removal that moves every expanded row's index.
        QSignalSpy removed(page.view()->proxy(), &QAbstractItemModel::rowsRemoved);
        const double seconds = typeSeconds(page, QStringLiteral("oak"));
        EXPECT_EQ(page.view()->proxy()->rowCount(page.view()->proxy()->index(0, 0)), definitions / 2);
        EXPECT_EQ(removed.count(), 0) << "the rows the search hides leave one by one";
        return seconds;
    }
};

TEST_F(LibrarySearch, TypingKeepsExpansionAndSelectionAndShowsEveryRowAgainOnceCleared) {
    fill(m_document.library, 4);
    SelectionController selection(&m_document);
    BrowserServices services;
    services.document = &m_document;
    services.selection = &selection;
    AssetLibraryTreeWidget page(services);
    page.resize(340, 600);
    page.show();
    AssetLibraryTreeView& view = *page.view();
    view.expandAll();
    const QAbstractItemModel& shown = *view.model();
    const QModelIndex import = shown.index(0, 0);
    // The user collapses chair 2 and selects chair 0.
    view.collapse(shown.index(2, 0, import));
    view.selectionModel()->select(shown.index(0, 0, import), QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(shownRows(view), (std::vector<std::string>{"chair 0 oak +", "chair 1 pine +", "chair 2 oak",
                                                         "chair 3 pine +"}));

    EXPECT_LT(typeSeconds(page, QStringLiteral("oak")), 5.0);
    EXPECT_EQ(page.findChild<SearchLineWidget*>()->text(), "oak");
    EXPECT_EQ(shownRows(view), (std::vector<std::string>{"chair 0 oak +", "chair 2 oak"}));
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), "chair 0 oak");

    // "pine" hides the collapsed row; once the line is cleared it comes back still collapsed.
    page.findChild<SearchLineWidget*>()->clear();
    typeSeconds(page, QStringLiteral("pine"));
    EXPECT_EQ(shownRows(view), (std::vector<std::string>{"chair 1 pine +", "chair 3 pine +"}));
    page.findChild<SearchLineWidget*>()->clear();
    QApplication::processEvents();
    EXPECT_EQ(shownRows(view), (std::vector<std::string>{"chair 0 oak +", "chair 1 pine +", "chair 2 oak",
                                                         "chair 3 pine +"}));
}

TEST_F(LibrarySearch, FourTimesTheExpandedRowsTakeAboutFourTimesAsLong) {
    constexpr int kDefinitions = 1'500;
    const double small = searchSeconds(kDefinitions);
    const double large = searchSeconds(4 * kDefinitions);
    std::printf("typing over %d definitions: %.3f processor s, over %d: %.3f s\n", kDefinitions, small, 4 * kDefinitions,
                large);
    // Rows x expanded rows would take sixteen times as long.
    EXPECT_LT(large, 8.0 * small + 0.2);
}

// --- real imports through the relay ---------------------------------------------------------

const char* const kCube = R"(mtllib cube.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
vt 0 0
vt 1 0
vt 1 1
vn 0 0 1
usemtl wood
f 1/1/1 2/2/1 3/3/1
f 1/1/1 3/3/1 4/3/1
f 1/1/1 2/2/1 5/3/1
)";

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void writePng(const fs::path& path) {
    fs::create_directories(path.parent_path());
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// The user at the import's question about missing files, from a zero-delay timer: answers the
// question's box when one is up, with "Search a Folder..." when `folder` is given, else with
// "Leave Out Missing Files"; then Qt's own folder dialog, when one is up, with `folder`.
class MissingFilesAnswer {
public:
    explicit MissingFilesAnswer(fs::path folder) : m_folder(std::move(folder)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }

    int asked = 0;
    QString title;
    QString folderTitle;
    QString acceptLabel;

private:
    void answer() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog != nullptr && dialog->isVisible()) {
                answerFolderDialog(dialog);
                return;
            }
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            ++asked;
            title = box->windowTitle();
            const QString wanted = m_folder.empty() ? "Leave Out Missing Files" : "Search a Folder...";
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == wanted) {
                    button->click();
                    return;
                }
            }
            ADD_FAILURE() << "the question has no button " << wanted.toStdString();
            box->reject();
        }
    }

    void answerFolderDialog(QFileDialog* dialog) {
        folderTitle = dialog->windowTitle();
        acceptLabel = dialog->labelText(QFileDialog::Accept);
        dialog->setDirectory(QString::fromStdString(m_folder.string()));
        // The user's click on the accept button.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == acceptLabel) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "the dialog has no accept button";
        dialog->reject();
    }

    fs::path m_folder;
    QTimer m_timer;
};

class ImportRelay : public AssetManager {
protected:
    void SetUp() override {
        AssetManager::SetUp();
        writeText(m_system.file("scene/cube.mtl"), "newmtl wood\nmap_Kd wood.png\n");
        writeText(m_system.file("scene/cube.obj"), kCube);
        m_obj = m_system.file("scene/cube.obj");
        writePng(m_system.file("maps/wood.png"));
    }

    // Ticks the System and runs the event loop until `done` holds; false after the deadline.
    bool runUntil(const std::function<bool()>& done) {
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

    // The state of the one texture asset of the import.
    std::optional<dawn::AssetState> textureState(const foundation::Uid& import) {
        dawn::AssetLibrary& library = document().assetLibrary();
        std::vector<dawn::Uri> pending = library.importerAssets(import);
        while (!pending.empty()) {
            const dawn::Uri uri = pending.back();
            pending.pop_back();
            const auto descriptor = library.assetDescriptor(uri);
            if (descriptor && descriptor->type == dawn::AssetType::Texture) {
                return descriptor->state;
            }
            for (const dawn::Uri& dependency : library.assetDependencies(uri)) {
                pending.push_back(dependency);
            }
        }
        return std::nullopt;
    }

    fs::path m_obj;
};

using FinishedSpy = QSignalSpy;

TEST_F(ImportRelay, AMissingTextureIsAskedForOnceAndFoundInTheChosenFolderOrLeftOut) {
    struct Case {
        const char* name;
        // The folder chosen, holding the texture; none when the files are left out.
        const char* folder;
        dawn::AssetState texture;
    };
    // Folder names with letters outside ASCII cross from the dialog to the import unchanged.
    const Case cases[] = {{"folder chosen", "maps", dawn::AssetState::None},
                          {"accented folder", "Téléchargements", dawn::AssetState::None},
                          {"folder in Han characters", "椅子", dawn::AssetState::None},
                          {"left out", nullptr, dawn::AssetState::Unfound}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const bool answered = each.folder != nullptr;
        if (answered) {
            writePng(m_system.file(std::string(each.folder) + "/wood.png"));
        }
        ImporterController relay(&m_system.system());
        relay.setMissingFilesQuestion(&askAboutMissingFiles);
        AssetLibraryModel tree(&document());
        QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy started(&relay, qOverload<foundation::Uid, QString, std::function<void()>>(&ImporterController::importStarted));
        QSignalSpy finished(&relay, &ImporterController::importFinished);
        QSignalSpy steps(&relay, &ImporterController::taskProgressed);
        QSignalSpy progress(&relay, qOverload<foundation::Uid, double>(&ImporterController::importProgressed));
        MissingFilesAnswer answer(answered ? m_system.file(each.folder) : fs::path());

        document().assetLibrary().import(m_obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
        ASSERT_TRUE(runUntil([&] { return finished.count() > 0; }));
        ASSERT_TRUE(m_system.settle());

        ASSERT_EQ(started.count(), 1);
        const auto id = started.at(0).at(0).value<foundation::Uid>();
        EXPECT_EQ(started.at(0).at(1).toString(), "cube.obj");
        EXPECT_EQ(answer.asked, 1);
        EXPECT_EQ(answer.title, "'wood.png' not found");
        if (answered) {
            EXPECT_EQ(answer.folderTitle, "'wood.png' not found");
            EXPECT_EQ(answer.acceptLabel, "Add to search");
        }
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).value<foundation::Uid>(), id);
        const auto status = finished.at(0).at(1).value<MessageStatus>();
        // A texture left out is named on the import's row.
        EXPECT_EQ(status, answered
                              ? (MessageStatus{MessageStatus::Success, "Import finished", "cube.obj", {}})
                              : (MessageStatus{MessageStatus::Warning, "Import finished", "cube.obj",
                                               "Texture wood.png not found"}));
        EXPECT_EQ(textureState(id), each.texture);
        ASSERT_GT(steps.count(), 0);
        EXPECT_EQ(steps.at(0).at(0).value<foundation::Uid>(), id);
        ASSERT_GT(progress.count(), 0);
        EXPECT_DOUBLE_EQ(progress.last().at(1).toDouble(), 1.0);
        // The library's tree shows the import with its assets.
        ASSERT_EQ(tree.rowCount(), 1);
        EXPECT_EQ(tree.index(0, 0).data().toString(), "cube.obj");
        EXPECT_GT(tree.rowCount(tree.index(0, 0)), 0);

        // Undone, the import leaves the tree; the next case imports the file again.
        document().undo();
        m_system.tick();
        ASSERT_TRUE(m_system.settle());
        EXPECT_EQ(tree.rowCount(), 0) << treeText(tree);
    }
}

// An OBJ whose materials name 50 textures that are nowhere asks one question for the whole
// import. The question leaves the program answering: the import can be cancelled while it is up,
// which takes it away. Answered with "Leave Out Missing Files", the import finishes without the
// textures and its row names them.
TEST_F(ImportRelay, ManyMissingTexturesMakeOneQuestionThatCanLeaveThemAllOut) {
    // The cube's own material stays defined, so that only the textures are missing.
    std::string materials = "newmtl wood\n";
    for (int i = 1; i <= 50; ++i) {
        materials += "newmtl m" + std::to_string(i) + "\nmap_Kd t" + std::to_string(i) + ".png\n";
    }
    writeText(m_system.file("scene/cube.mtl"), materials);
    ImporterController relay(&m_system.system());
    int questions = 0;
    QPointer<QMessageBox> shown;
    relay.setMissingFilesQuestion([&](const QString& name, std::function<void(const QString&)> answer) {
        ++questions;
        QObject* question = askAboutMissingFiles(name, std::move(answer));
        shown = qobject_cast<QMessageBox*>(question);
        return question;
    });
    QSignalSpy started(&relay, qOverload<foundation::Uid, QString, std::function<void()>>(
                                   &ImporterController::importStarted));
    QSignalSpy finished(&relay, &ImporterController::importFinished);
    QSignalSpy cancelled(&relay, qOverload<foundation::Uid>(&ImporterController::importCancelled));
    const auto questionUp = [&] {
        return shown && shown->isVisible();
    };

    // Cancelled while its question is up.
    document().assetLibrary().import(m_obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    ASSERT_TRUE(runUntil(questionUp));
    EXPECT_EQ(shown->windowTitle(), "'t1.png' not found");
    EXPECT_FALSE(shown->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    started.at(0).at(2).value<std::function<void()>>()();
    ASSERT_TRUE(runUntil([&] { return cancelled.count() == 1; }));
    ASSERT_TRUE(m_system.settle());
    EXPECT_FALSE(questionUp()) << "the question of a cancelled import stays up";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(finished.count(), 0);

    // Answered with "Leave Out Missing Files": no other question for the other 49.
    document().assetLibrary().import(m_obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    ASSERT_TRUE(runUntil(questionUp));
    QAbstractButton* leaveOut = nullptr;
    for (QAbstractButton* button : shown->buttons()) {
        leaveOut = button->text() == "Leave Out Missing Files" ? button : leaveOut;
    }
    ASSERT_NE(leaveOut, nullptr);
    leaveOut->click();
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
    ASSERT_TRUE(m_system.settle());
    EXPECT_EQ(questions, 2) << "one question for each of the two imports";
    EXPECT_EQ(finished.at(0).at(1).value<MessageStatus>(),
              (MessageStatus{MessageStatus::Warning, "Import finished", "cube.obj",
                             "Texture t1.png not found\nTexture t2.png not found\nTexture t3.png not found\n"
                             "and 47 more"}));
}

TEST_F(ImportRelay, EveryStartedImportEndsFinishedOrCancelled) {
    ImporterController relay(&m_system.system());
    relay.setMissingFilesQuestion(&askAboutMissingFiles);
    QSignalSpy started(&relay, qOverload<foundation::Uid, QString, std::function<void()>>(&ImporterController::importStarted));
    QSignalSpy finished(&relay, &ImporterController::importFinished);
    QSignalSpy cancelling(&relay, qOverload<foundation::Uid>(&ImporterController::importCancelling));
    QSignalSpy cancelled(&relay, qOverload<foundation::Uid>(&ImporterController::importCancelled));
    MissingFilesAnswer answer(m_system.file("maps"));

    // Cancelled through the function the start announced, while it waits for the folder.
    document().assetLibrary().import(m_obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    ASSERT_TRUE(runUntil([&] { return started.count() == 1; }));
    const auto cancel = started.at(0).at(2).value<std::function<void()>>();
    const auto id = started.at(0).at(0).value<foundation::Uid>();
    cancel();
    ASSERT_EQ(cancelling.count(), 1);
    EXPECT_EQ(cancelling.at(0).at(0).value<foundation::Uid>(), id);
    ASSERT_TRUE(runUntil([&] { return cancelled.count() == 1; }));
    ASSERT_TRUE(m_system.settle());
    EXPECT_EQ(cancelled.at(0).at(0).value<foundation::Uid>(), id);
    EXPECT_EQ(finished.count(), 0);
    // After the end, the function asks nothing more.
    cancel();
    EXPECT_EQ(cancelling.count(), 1);

    // A file no importer can read ends as a failure of the import that started, with the
    // importer's reason, which names the file by its name as the row does.
    const fs::path broken = m_system.file("broken.obj");
    writeText(broken, "v not a number\nf 1 2 3\n");
    document().assetLibrary().import(broken, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    ASSERT_TRUE(runUntil([&] { return finished.count() > 0; }));
    ASSERT_TRUE(m_system.settle());
    ASSERT_EQ(started.count(), 2);
    const auto brokenId = started.at(1).at(0).value<foundation::Uid>();
    bool ended = false;
    for (const QList<QVariant>& each : finished) {
        const auto status = each.at(1).value<MessageStatus>();
        EXPECT_EQ(status.kind, MessageStatus::Error);
        EXPECT_EQ(status.title, "Import failed");
        EXPECT_FALSE(status.message.isEmpty());
        // The first end of the import is the one its row shows.
        if (!ended && each.at(0).value<foundation::Uid>() == brokenId) {
            ended = true;
            EXPECT_EQ(status, (MessageStatus{MessageStatus::Error, "Import failed", "broken.obj",
                                             "Malformed number on line 1 of the OBJ file : broken.obj"}));
        }
    }
    EXPECT_TRUE(ended) << "the broken import's own id ends its row";

    // An import read back from the project that cannot run again ends as an error too.
    finished.clear();
    dawn::ImporterDescriptor lost;
    lost.name = "lost.obj";
    lost.id = foundation::Uid::generate();
    document().assetLibrary().notify(&dawn::ImporterObserver::importFailed, lost);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<foundation::Uid>(), lost.id);
    EXPECT_EQ(finished.at(0).at(1).value<MessageStatus>(),
              (MessageStatus{MessageStatus::Error, "Import failed", "lost.obj",
                             "An error occurred during the loading progress"}));
}

TEST_F(ImportRelay, AFileRecordedAlreadyIsReportedNotImportedTwice) {
    ImporterController relay(&m_system.system());
    QSignalSpy finished(&relay, &ImporterController::importFinished);
    const fs::path png = m_system.file("maps/wood.png");
    document().assetLibrary().importList(png, {});
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
    ASSERT_TRUE(m_system.settle());
    EXPECT_EQ(finished.at(0).at(1).value<MessageStatus>().kind, MessageStatus::Success);
    EXPECT_EQ(document().assetLibrary().importerCount(), 1U);

    document().assetLibrary().importList(png, {});
    ASSERT_EQ(finished.count(), 2);
    const auto status = finished.at(1).at(1).value<MessageStatus>();
    EXPECT_EQ(status.kind, MessageStatus::Error);
    EXPECT_EQ(status.subject, "wood.png");
    EXPECT_EQ(status.message, "Already imported into the application");
    ASSERT_TRUE(m_system.settle());
    EXPECT_EQ(document().assetLibrary().importerCount(), 1U);
}

TEST_F(ImportRelay, StepLabelsAndDetachingOnDestruction) {
    EXPECT_EQ(stepLabel(0), "Processing file");
    EXPECT_EQ(stepLabel(13), "Reading textures");
    EXPECT_EQ(stepLabel(15), "Finalization");
    for (const unsigned kind : {1U, 7U, 16U, 99U}) {
        EXPECT_EQ(stepLabel(kind), "") << kind;
    }
    dawn::AssetLibrary& library = document().assetLibrary();
    const std::size_t before = library.observers().size();
    {
        ImporterController relay(&m_system.system());
        EXPECT_EQ(library.observers().size(), before + 1);
    }
    EXPECT_EQ(library.observers().size(), before);
    // Detached from the System too: an error recorded now reaches no destroyed relay (the
    // address sanitizer would stop on it).
    m_system.system().record(dawn::ImporterDescriptor{},
                             dawn::JournalEntry(5, dawn::LogLevel::Error, "test", "test", "after the relay"));
}

// An MTL of as many materials as an import reads: every asset's row finds the asset by its
// address, and the rows join the library tree, as the Library page shows it, a block of rows at
// a time, not a row at a time. Either done one by one over all the assets took minutes at tens of
// thousands of materials. Four times the materials take about four times as long. The cost is the processor time the program spends,
// which a loaded machine does not stretch as it does wall time.
TEST_F(ImportRelay, AnImportOfManyMaterialsJoinsTheLibraryTreeInTimeProportionalToIt) {
    ImporterController relay(&m_system.system());
    relay.setMissingFilesQuestion(&askAboutMissingFiles);
    BrowserServices services;
    services.document = &document();
    AssetLibraryTreeView view(services);
    view.resize(340, 400);
    view.show();
    const auto& tree = dynamic_cast<const AssetLibraryModel&>(*view.proxy()->sourceModel());
    const AssetLibraryProxyModel& shown = *view.proxy();
    struct Cost {
        double imported = 0.0;
        double undone = 0.0;
    };
    // Imports a file of `materials` materials, checks its rows, and undoes it.
    const auto importAndUndo = [&](int materials) {
        Cost cost;
        std::string text;
        for (int index = 0; index < materials; ++index) {
            text += "newmtl m" + std::to_string(index) + "\nKd 0.5 0.5 0.5\n";
        }
        const std::string folder = "site" + std::to_string(materials) + "/";
        writeText(m_system.file(folder + "site.mtl"), text);
        const fs::path obj = m_system.file(folder + "site.obj");
        writeText(obj, "mtllib site.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m0\nf 1 2 3\n");
        QSignalSpy finished(&relay, &ImporterController::importFinished);
        QSignalSpy inserted(&tree, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&tree, &QAbstractItemModel::rowsRemoved);

        const auto wallBegin = std::chrono::steady_clock::now();
        const double begin = test::processCpuSeconds();
        document().assetLibrary().import(obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
        EXPECT_TRUE(runUntil([&] { return finished.count() > 0 && !tree.isFilling(); }));
        cost.imported = test::processCpuSeconds() - begin;
        std::printf("%d materials were imported and shown in %.2f processor s (%.2f s), in %lld blocks\n",
                    materials, cost.imported,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBegin).count(),
                    static_cast<long long>(inserted.count()));
        EXPECT_TRUE(m_system.settle());
        EXPECT_EQ(tree.rowCount(), 1);
        // The file's row, which holds the used material, and a row of each unused one.
        const QModelIndex import = tree.index(0, 0);
        EXPECT_EQ(tree.index(0, 0, import).data().toString(), "site.obj");
        int unused = 0;
        for (int row = 0; row < tree.rowCount(import); ++row) {
            unused += tree.index(row, 0, import).data().toString().startsWith('m') ? 1 : 0;
        }
        EXPECT_EQ(unused, materials - 1);
        EXPECT_EQ(shown.rowCount(shown.index(0, 0)), tree.rowCount(import) - 1) << "the file's row is hidden";
        // The import's row, the rows below the file's row, then the assets' rows a block at a time,
        // not a row at a time.
        int largest = 0;
        for (const QList<QVariant>& insertion : inserted) {
            largest = std::max(largest, insertion.at(2).toInt() - insertion.at(1).toInt() + 1);
        }
        EXPECT_LE(largest, AssetLibraryModel::kRowBlock) << "an insertion brought more than a block of rows";
        EXPECT_LT(inserted.count(), materials / AssetLibraryModel::kRowBlock + 6)
            << "the import's rows join the tree one by one";

        // Undone, the import leaves the tree as quickly.
        const double undone = test::processCpuSeconds();
        document().undo();
        m_system.tick();
        EXPECT_TRUE(m_system.settle());
        cost.undone = test::processCpuSeconds() - undone;
        std::printf("the import of %d materials was undone in %.2f processor s, in %lld blocks\n", materials,
                    cost.undone, static_cast<long long>(removed.count()));
        EXPECT_LT(removed.count(), 5) << "the import's rows leave the tree one by one";
        EXPECT_EQ(tree.rowCount(), 0);
        return cost;
    };
    constexpr int kMaterials = static_cast<int>(dawn::kMaxImportedMaterials / 4);
    const Cost small = importAndUndo(kMaterials);
    const Cost large = importAndUndo(4 * kMaterials);
    // Done one by one over all the assets, the cost would grow sixteen times.
    EXPECT_LT(large.imported, 8.0 * small.imported + 0.5);
    EXPECT_LT(large.undone, 8.0 * small.undone + 0.5);
}

} // namespace
} // namespace quorin::dusk
