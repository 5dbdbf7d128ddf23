// The "In this project" page over a real headless document: its filters by kind and interface
// level, its context menu by kind, level and use, the delete of a definition with all its
// instances as one undo step, the focus cycle, the drag on press, Export As to a non-ASCII file
// name, and its pictures at the three levels under both themes.
#include "browsers/support/BrowserScene.h"
#include "dusk/browsers/AssetManagerListWidget.h"
#include "dusk/browsers/BrowserOperations.h"
#include "dusk/core/DragSeam.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/SelectionController.h"
#include "dusk/widgets/CatalogItemDelegate.h"
#include "support/TestHome.h"

#include "api/Archetype.h"
#include "api/ArchetypeList.h"
#include "api/Camera.h"
#include "api/ObjectInstance.h"
#include "document/Edits.h"

#include "foundation/command/CommandBatch.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

using Type = dawn::Archetype::Type;
using test::BrowserScene;

// Reuses the application's NoonStyle if it has one, else installs one, which QApplication then
// owns. Animations are off and their duration is zero, so a grabbed or painted picture does not
// depend on when it is taken.
noon::NoonStyle* useTheme(const char* file) {
    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    if (style == nullptr) {
        style = new noon::NoonStyle();
        style->setAnimationsEnabled(false);
        QApplication::setStyle(style);
    }
    noon::Theme theme{QString::fromLatin1(file)};
    theme.animationDuration = 0;
    style->setTheme(theme);
    return style;
}

// Gives the texts in menu order. A null menu gives an empty list, and a separator would count as
// an entry with an empty text.
std::vector<QString> entriesOf(QMenu* menu) {
    std::vector<QString> texts;
    if (menu != nullptr) {
        for (const QAction* action : menu->actions()) {
            texts.push_back(action->text());
        }
    }
    return texts;
}

// Shows the page over the scene's document with two further assets, a named texture and a baking.
// The members are destroyed in reverse order: first the model tester, then the page whose proxy it
// watches, then the scene that both rest on.
class AssetList : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the page is built, so the page is laid out with this theme's sizes.
        useTheme(":/dusk/resources/themes/light.json");
        dawn::DocumentImpl& doc = scene.document();
        texture = doc.createArchetype(Type::Texture, dawn::ArchetypeLevel::Public);
        dawn::Archetype(texture, &doc).setName("Parquet");
        baking = doc.createArchetype(Type::Baking, dawn::ArchetypeLevel::Public);
        // Drops the set-up's own edits, so that a test counting undo steps does not find them.
        doc.commandStack().clear();
        scene.history().wait();
        page = std::make_unique<AssetManagerListWidget>(scene.services(), nullptr);
        // Checks the proxy's signals and indexes throughout each test and aborts on the first
        // inconsistency.
        tester = std::make_unique<QAbstractItemModelTester>(page->proxy(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        page->resize(420, 600);
        page->show();
        // Lets the shown page finish its layout; the tile positions used by centreOf depend on it.
        QApplication::processEvents();
    }

    // Collects the kind bits of the rows that pass the proxy's filters, each kind once.
    [[nodiscard]] std::set<std::uint64_t> shownKinds() {
        std::set<std::uint64_t> kinds;
        for (int row = 0; row < page->proxy()->rowCount(); ++row) {
            kinds.insert(page->proxy()->index(row, 0).data(TypeRole).toULongLong());
        }
        return kinds;
    }

    // Reports a missing row as a failure but still returns a point, since a fatal assertion cannot
    // be used in a function that returns a value.
    [[nodiscard]] QPoint centreOf(dawn::Id id) {
        const QModelIndex index = test::findRow(*page->proxy(), id);
        EXPECT_TRUE(index.isValid());
        return page->view()->visualRect(index).center();
    }

    // The caller owns the menu and has to delete it.
    [[nodiscard]] QMenu* menuOf(dawn::Id id) { return page->makeContextMenu(centreOf(id)); }

    // The tile of `id` as its delegate paints it, on white, at the delegate's tile size.
    [[nodiscard]] QImage paintedTile(dawn::Id id) const {
        auto* delegate = qobject_cast<CatalogItemDelegate*>(page->view()->itemDelegate());
        QImage image(CatalogItemDelegate::itemSize(page->view()->style()), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(page->view());
        option.rect = QRect(QPoint(0, 0), image.size());
        option.widget = page->view();
        // Replaces the state that initFrom took from the view, so no hover, focus or selection
        // colours the tile. It has to come after that call.
        option.state = QStyle::State_Enabled;
        delegate->paint(&painter, option, test::findRow(*page->proxy(), id));
        // Ends painting before the image is handed out, as a painter must not stay active on it.
        painter.end();
        return image;
    }

    BrowserScene scene;
    dawn::Id texture{};
    dawn::Id baking{};
    std::unique_ptr<AssetManagerListWidget> page;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(AssetList, FiltersByKindAndInterfaceLevel) {
    // The kinds are single bits, so several can be joined in one mask.
    const auto bit = [](Type type) { return static_cast<std::uint64_t>(type); };
    // Each row is an interface level and a filter choice with the kinds they may and must show. A
    // `required` kind has to be in `allowed` too, unless that is 0. The masks 340 and 852 differ
    // by 512, so the second level allows one bit more.
    const struct {
        int level;
        int comboIndex;
        std::uint64_t allowed;  // every kind shown must be in this mask (0: any)
        std::uint64_t required; // and every kind of this mask must be shown
    } cases[] = {
        {0, 0, 340, bit(Type::Material) | bit(Type::ObjectDefinition) | bit(Type::LightDefinition) | bit(Type::Texture)},
        {1, 0, 852, bit(Type::Material) | bit(Type::Baking)},
        {3, 0, 0, bit(Type::Baking) | bit(Type::Camera)},
        {0, 1, bit(Type::Material), bit(Type::Material)},
        {1, 2, bit(Type::ObjectDefinition), bit(Type::ObjectDefinition)},
        {3, 3, bit(Type::Texture), bit(Type::Texture)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.level) + "/" + std::to_string(entry.comboIndex));
        // The choice is made before the level changes, so that the check below can tell whether
        // the change kept it.
        page->filterCombo()->setCurrentIndex(entry.comboIndex);
        scene.assets().setInterfaceLevel(entry.level);
        EXPECT_EQ(page->filterCombo()->currentIndex(), entry.comboIndex) << "a level change keeps the choice";
        std::uint64_t shown = 0;
        for (const std::uint64_t kind : shownKinds()) {
            shown |= kind;
            if (entry.allowed != 0) {
                // What remains after masking is a kind that should be hidden: 512 against 340
                // leaves 512, while 64 leaves 0.
                EXPECT_EQ(kind & ~entry.allowed, 0U) << "kind " << kind;
            }
        }
        // Kinds outside `required` are masked away; they may show or not, as far as `allowed` lets
        // them.
        EXPECT_EQ(shown & entry.required, entry.required);
    }
    // At the standard level the private texture is hidden; at debug it shows.
    EXPECT_TRUE(test::findRow(*page->proxy(), scene.privateTexture).isValid());
    // The check above relies on the loop's last case, which left the page at level 3 with the
    // texture filter. Only the level changes here, so the level alone hides the row.
    scene.assets().setInterfaceLevel(0);
    EXPECT_FALSE(test::findRow(*page->proxy(), scene.privateTexture).isValid());
}

TEST_F(AssetList, MenuEntriesByKindLevelAndUse) {
    dawn::DocumentImpl& doc = scene.document();
    // A definition without instances: the counterpart of the scene's placed one, with no Focus
    // entry.
    const dawn::Id unused = doc.createArchetype(Type::ObjectDefinition, dawn::ArchetypeLevel::Public);
    doc.commandStack().clear();
    const auto has = [](const std::vector<QString>& entries, const char* text) {
        return std::find(entries.begin(), entries.end(), QString::fromLatin1(text)) != entries.end();
    };
    // In these cases Edit comes with level 1 and only for the material, Export As comes with level
    // 1 for the material and both definitions, and Focus depends on having instances, at level 0
    // as well.
    const struct {
        dawn::Id id;
        int level;
        bool edit;
        bool exportAs;
        bool focus;
    } cases[] = {
        {scene.materialA, 0, false, false, false}, {scene.materialA, 1, true, true, false},
        {scene.materialA, 3, true, true, false},   {scene.definition, 0, false, false, true},
        {scene.definition, 1, false, true, true},  {unused, 1, false, true, false},
        {texture, 0, false, false, false},
    };
    EXPECT_TRUE(BrowserOperations::canOfferDelete(doc, scene.definition)) << "a used definition goes with its instances";
    for (const auto& entry : cases) {
        SCOPED_TRACE(dawn::Archetype(entry.id, &doc).name() + " at " + std::to_string(entry.level));
        scene.assets().setInterfaceLevel(entry.level);
        QMenu* menu = menuOf(entry.id);
        ASSERT_NE(menu, nullptr);
        const std::vector<QString> entries = entriesOf(menu);
        // Delete and Spawn are held against the rules that the program itself asks, so the table
        // need not repeat them.
        EXPECT_EQ(has(entries, "Delete"), BrowserOperations::canOfferDelete(doc, entry.id));
        EXPECT_EQ(has(entries, "Edit"), entry.edit);
        EXPECT_EQ(has(entries, "Export As"), entry.exportAs);
        EXPECT_EQ(has(entries, "Focus"), entry.focus);
        EXPECT_EQ(has(entries, "Spawn"), doc.canInstantiate(entry.id));
        // The menu belongs to this pass of the loop; the next case makes its own at another level.
        delete menu;
    }
    // Outside the tiles: only the File menu's Import.
    QAction import(QStringLiteral("Import"));
    // A copy, so the import action set on it reaches only the second page and not the fixture's.
    BrowserServices services = scene.services();
    // Hands out the address of the local action, which is declared before the page and the menu
    // and so outlives both.
    services.importAction = [&import] { return &import; };
    AssetManagerListWidget withImport(services, nullptr);
    withImport.resize(420, 600);
    withImport.show();
    QApplication::processEvents();
    // A point near the bottom-right corner of the 420 by 600 page, beyond the few tiles of the
    // scene.
    std::unique_ptr<QMenu> outside(withImport.makeContextMenu(QPoint(400, 580)));
    ASSERT_NE(outside, nullptr);
    // Comparing the whole list also rules out separators and any entry that belongs to a tile.
    EXPECT_EQ(entriesOf(outside.get()), std::vector<QString>{QStringLiteral("Import")});
}

TEST_F(AssetList, DeletingADefinitionPlacedTwentyFiveTimesIsOneStepThatUndoBringsBack) {
    dawn::DocumentImpl& doc = scene.document();
    // Starts at 2 because the scene has placed the definition twice already: 2 + 23 = 25.
    for (int index = 2; index < 25; ++index) {
        ASSERT_TRUE(doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public, glm::vec3(static_cast<float>(index)),
                                    entt::null));
    }
    // Empties the history, so that its size after the delete is the number of steps the delete
    // took.
    doc.commandStack().clear();
    scene.history().wait();
    // Counts the instances that point to the scene's definition. An instance may have no
    // definition to give, so that is tested before its entity is read.
    const auto placed = [&] {
        int count = 0;
        for (const dawn::ObjectInstance& instance : dawn::getArchetypes<dawn::ObjectInstance>(doc)) {
            const auto definition = instance.definition();
            count += definition && definition->entity() == scene.definition ? 1 : 0;
        }
        return count;
    };
    ASSERT_EQ(placed(), 25);
    std::unique_ptr<QMenu> menu(menuOf(scene.definition));
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == "Delete") {
            action->trigger();
        }
    }
    // Definition, instances and list row have to go together; the same three are checked again
    // after the undo, under the same identifier.
    EXPECT_FALSE(doc.isOfType(Type::ObjectDefinition, scene.definition));
    EXPECT_EQ(placed(), 0);
    EXPECT_EQ(scene.history().size(), 1U) << "one step, whatever the history's length";
    EXPECT_FALSE(test::findRow(*page->proxy(), scene.definition).isValid());
    scene.history().undo();
    EXPECT_TRUE(doc.isOfType(Type::ObjectDefinition, scene.definition));
    EXPECT_EQ(placed(), 25);
    EXPECT_TRUE(test::findRow(*page->proxy(), scene.definition).isValid());
}

// Placing a model adds and names thousands of definitions and materials in one step. The list
// takes a step in at once: its new rows reach the proxy as one block and are sorted once, not a
// row and a new order each (each costs every proxy a pass over all its rows); its undo and redo
// likewise. 300 materials are made and named in one step, in an order that puts each new row
// elsewhere, among 20 of the list whose names sort between theirs; afterwards the rows stand
// sorted by name.
TEST_F(AssetList, AStepThatAddsAndNamesManyAssetsReachesTheListAsOneBlockSortedOnce) {
    dawn::DocumentImpl& doc = scene.document();
    constexpr int kMade = 300;
    constexpr int kAmong = 20;
    for (int i = 0; i < kAmong; ++i) {
        const dawn::Id material = doc.createArchetype(Type::Material, dawn::ArchetypeLevel::Public);
        // Names run from "finish 1000 old" to "finish 1285 old" in steps of 15, so each sorts
        // right after the new material with the same number.
        ASSERT_TRUE(dawn::editName(doc, material, "finish " + std::to_string(1000 + 15 * i) + " old"));
    }
    // Sets the prepared materials apart in time from the step under test.
    scene.history().wait();
    QAbstractItemModel* proxy = page->proxy();
    const int before = proxy->rowCount();
    std::set<dawn::Id> made;
    // The spies start only now, so the 20 rows made above are not counted.
    QSignalSpy inserted(proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(proxy, &QAbstractItemModel::rowsRemoved);
    // Counts layoutChanged, which the proxy sends when it puts its rows into a new order.
    int sorts = 0;
    const QMetaObject::Connection sorting =
        QObject::connect(proxy, &QAbstractItemModel::layoutChanged, [&sorts] { ++sorts; });
    {
        // Holds all creations and renamings together; the surrounding braces end it before
        // anything is counted.
        const foundation::CommandBatch batch(doc.commandStack(), true);
        for (int i = 0; i < kMade; ++i) {
            const dawn::Id material = doc.createArchetype(Type::Material, dawn::ArchetypeLevel::Public);
            // 7919 and 300 share no factor, so i * 7919 % 300 takes each value from 0 to 299 once,
            // in scattered order: 0, 119, 238, 57 and so on. The names are therefore distinct, and
            // a new row seldom belongs at the end.
            ASSERT_TRUE(dawn::editName(doc, material, "finish " + std::to_string(1000 + (i * 7919) % kMade)));
            made.insert(material);
        }
    }
    scene.history().wait();
    QApplication::processEvents();
    // Reads the names in shown order but only for the new materials, so the other rows of the list
    // do not disturb the comparison.
    const auto namesShown = [&] {
        std::vector<std::string> names;
        for (int row = 0; row < proxy->rowCount(); ++row) {
            const std::optional<dawn::Id> id = identifierOf<dawn::Id>(proxy->index(row, 0).data(ArchetypeIdRole));
            if (id && made.contains(*id)) {
                names.push_back(proxy->index(row, 0).data().toString().toStdString());
            }
        }
        return names;
    };
    ASSERT_EQ(proxy->rowCount(), before + kMade);
    EXPECT_EQ(inserted.count(), 1) << "the new rows came one at a time";
    EXPECT_LE(sorts, 1) << "the rows were sorted again as each was named";
    const std::vector<std::string> names = namesShown();
    ASSERT_EQ(names.size(), std::size_t(kMade));
    // All numbers have four digits, so the order as text is also the order by number.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.front() << " ... " << names.back();

    // Cleared before the undo, so the single insertion expected after the redo also means that the
    // undo inserted nothing.
    inserted.clear();
    scene.history().undo();
    QApplication::processEvents();
    EXPECT_EQ(proxy->rowCount(), before);
    // The block leaves in runs between the rows that sort among the new ones.
    EXPECT_LE(removed.count(), kAmong + 1) << "the undone rows left one at a time";
    // Forgets any sorting that the undo caused, so that only the redo is measured.
    sorts = 0;
    scene.history().redo();
    QApplication::processEvents();
    EXPECT_EQ(proxy->rowCount(), before + kMade);
    EXPECT_EQ(inserted.count(), 1) << "the redone rows came one at a time";
    EXPECT_LE(sorts, 1);
    EXPECT_EQ(namesShown(), names);
    // The lambda refers to the local counter, while the proxy lives on until the fixture is torn
    // down.
    QObject::disconnect(sorting);
}

TEST_F(AssetList, FocusVisitsInstancesInTurnAcrossDefinitions) {
    dawn::DocumentImpl& doc = scene.document();
    // The place in the cycle is kept outside the fixture, so an earlier test could otherwise
    // decide where this one begins.
    BrowserOperations::forgetFocusCycle();
    const dawn::Id other = doc.createArchetype(Type::ObjectDefinition, dawn::ArchetypeLevel::Public);
    const dawn::Id otherInstance = *doc.instantiate(other, dawn::ArchetypeLevel::Public, glm::vec3(3.0f), entt::null);
    // The scene's two instances in the order the document lists them, which is the order the cycle
    // is expected to follow.
    std::vector<dawn::Id> order;
    for (const dawn::Id id : doc.entitiesOfType(Type::ObjectInstance)) {
        if (id == scene.chair || id == scene.table) {
            order.push_back(id);
        }
    }
    ASSERT_EQ(order.size(), 2U);
    // Goes through the context menu, as a user would, and fails if the entry is missing.
    const auto focus = [&](dawn::Id definition) {
        // Apart in time, so that the camera's edits do not merge into one step.
        scene.history().wait();
        std::unique_ptr<QMenu> menu(menuOf(definition));
        ASSERT_NE(menu, nullptr);
        bool found = false;
        for (QAction* action : menu->actions()) {
            if (action->text() == "Focus") {
                action->trigger();
                found = true;
            }
        }
        EXPECT_TRUE(found);
    };
    // Focus edits the current camera, so without one there is nothing to count.
    if (!doc.currentCamera()) {
        GTEST_SKIP() << "the headless document has no current camera to focus with";
    }
    // A, A, A, B, A: the first, the second, the first again, B's own, then A's cycle from the start.
    const std::size_t before = scene.history().size();
    focus(scene.definition);
    focus(scene.definition);
    focus(scene.definition);
    focus(other);
    focus(scene.definition);
    EXPECT_EQ(scene.history().size(), before + 5) << "each focus is one edit of the camera";
    // This tells a restarted cycle from a continued one. Had A's place been kept while B was
    // focused, the fifth focus would have framed order[1] and the next would be order[0].
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), order[1])
        << "the last focus framed A's first instance again";
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, other), otherInstance);
}

TEST_F(AssetList, APressOnAnAssetDragsAtOnce) {
    std::vector<dawn::Id> dragged;
    // Stands in for running the real drag, which would wait for a drop. It notes what would be
    // dragged and reports that nothing took it.
    const DragRunner previous = setDragRunner([&](QDrag& drag, Qt::DropActions actions) {
        EXPECT_EQ(actions, Qt::CopyAction);
        EXPECT_EQ(drag.objectName(), "Oak");
        // The identifier is copied out during the call. A payload that cannot be read becomes null
        // and fails the comparison below.
        dragged.push_back(
            fromMimeData<entt::entity>(QString::fromLatin1(mime::kAssetManager), drag.mimeData()).value_or(entt::null));
        return Qt::IgnoreAction;
    });
    const std::size_t rows = static_cast<std::size_t>(page->proxy()->rowCount());
    QTest::mousePress(page->view()->viewport(), Qt::LeftButton, {}, centreOf(scene.materialA));
    QTest::mouseRelease(page->view()->viewport(), Qt::LeftButton, {}, centreOf(scene.materialA));
    setDragRunner(previous);
    // Exactly one entry: the press started the drag without any mouse movement, and the release
    // did not start another.
    EXPECT_EQ(dragged, std::vector<dawn::Id>{scene.materialA});
    EXPECT_EQ(static_cast<std::size_t>(page->proxy()->rowCount()), rows) << "the list is unchanged";
    EXPECT_EQ(scene.selection().currentContext(), SelectionController::ProjectAssetsContext);
    // A press outside the tiles clears the selection.
    QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, QPoint(410, 560));
    EXPECT_FALSE(page->view()->selectionModel()->hasSelection());
}

TEST_F(AssetList, ExportAsWritesToANonAsciiFileName) {
    // At level 0 a definition's menu has no Export As.
    scene.assets().setInterfaceLevel(1);
    const std::filesystem::path folder = scene.system().file("exports");
    std::filesystem::create_directories(folder);
    // The name mixes a curly apostrophe, accented letters, a space and two CJK characters; the
    // escapes keep the source itself in ASCII.
    const QString chosen = QString::fromStdString(folder.string()) + QStringLiteral("/Chaise d\u2019\u00e9t\u00e9 \u6905\u5b50.medx");
    // Triggering the entry blocks in the modal file dialog's own event loop. This timer fires
    // inside that loop, finds the dialog and answers it, so it has to be running before the
    // trigger.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&chosen] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(chosen);
            // Called by name because accept is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    answer.start();
    std::unique_ptr<QMenu> menu(menuOf(scene.definition));
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == "Export As") {
            action->trigger();
        }
    }
    answer.stop();
    // Built from UTF-16, so the conversion does not pass through a narrow encoding that could lose
    // characters.
    const std::filesystem::path written(chosen.toStdU16String());
    EXPECT_TRUE(std::filesystem::exists(written)) << written.string();
    EXPECT_GT(std::filesystem::file_size(written), 0U);
}

// Saves six pictures, one for each theme and level, under names such as
// "asset-grid-standard-light.png". They are for looking at: the test checks that they can be
// written, not what they show.
TEST_F(AssetList, TheGridAtTheThreeLevelsUnderBothThemes) {
    for (const char* theme : {"light", "dark"}) {
        useTheme(theme == std::string("light") ? ":/dusk/resources/themes/light.json"
                                               : ":/dusk/resources/themes/dark.json");
        for (const auto& [level, name] : {std::pair{0, "standard"}, std::pair{1, "administrator"}, std::pair{3, "debug"}}) {
            scene.assets().setInterfaceLevel(level);
            // Makes the page paint its own background, which a grab without a parent window would
            // otherwise lack.
            page->setAutoFillBackground(true);
            QApplication::processEvents();
            const QImage picture = page->grab().toImage();
            const auto path = test::testOutputDir("ui/store") / (std::string("asset-grid-") + name + "-" + theme + ".png");
            ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
        }
    }
    // The chair model is placed twice: its tile wears the "x2" pill, an unused one none.
    const QModelIndex used = test::findRow(*page->proxy(), scene.definition);
    EXPECT_EQ(used.data(AssetManagerModel::UseCountRole).toInt(), 2);
}

// The asset tiles painted into images: the use-count pill only on a used asset, the thumbnail
// upright in the image area, the placeholder without one.
TEST_F(AssetList, TilesShowTheUseCountPillAndTheThumbnail) {
    dawn::DocumentImpl& doc = scene.document();
    const dawn::Id unused = doc.createArchetype(Type::ObjectDefinition, dawn::ArchetypeLevel::Public);
    // Lets the list take in the new definition before its tile is looked up.
    QApplication::processEvents();
    QStyle* style = page->view()->style();
    const noon::Theme& theme = qobject_cast<noon::NoonStyle*>(QApplication::style())->theme();
    auto* delegate = qobject_cast<CatalogItemDelegate*>(page->view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    ASSERT_EQ(delegate->mode(), CatalogItemDelegate::AssetList);
    const QSize size = CatalogItemDelegate::itemSize(style);
    const auto paint = [&](dawn::Id id) { return paintedTile(id); };
    const int bw = theme.borderWidth;
    const int s = theme.spacing;
    // The pill's height is the larger of two needs, a medium control or a small icon with its
    // margins. With a control height of 30, a spacing of 8 and an icon of 16 that is max(38, 32) =
    // 38.
    const int h = std::max(theme.controlHeightMedium + s, style->pixelMetric(QStyle::PM_SmallIconSize) + 2 * s);
    // Searches the right half of the tile's top band, inside a margin of four border widths.
    const QRect pillArea(size.width() / 2, 4 * bw, size.width() / 2 - 4 * bw, h);
    // Counts pixels close to the theme's neutral alternative colour. Each channel may be off by up
    // to 23, which allows for smoothed edges.
    const auto pillPixels = [&](const QImage& image) {
        int count = 0;
        for (int y = pillArea.top(); y <= pillArea.bottom(); ++y) {
            for (int x = pillArea.left(); x <= pillArea.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const QColor want = theme.neutralAlternativeColor;
                count += std::abs(pixel.red() - want.red()) < 24 && std::abs(pixel.green() - want.green()) < 24 &&
                                 std::abs(pixel.blue() - want.blue()) < 24
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    EXPECT_GT(pillPixels(paint(scene.definition)), 3) << "x2";
    EXPECT_EQ(pillPixels(paint(unused)), 0) << "no users, no pill";

    // Material A's thumbnail has a red bottom-left corner: the image area shows it there.
    const QImage withThumbnail = paint(scene.materialA);
    // Three pixels inside the margin at the bottom left. Image rows count downwards, so a
    // thumbnail painted upside down would show another corner here.
    const QPoint bottomLeft(4 * bw + 3, size.height() - 4 * bw - 3);
    const QColor corner = withThumbnail.pixelColor(bottomLeft);
    EXPECT_GT(corner.red(), 150) << corner.name().toStdString();
    EXPECT_LT(corner.blue(), 120) << corner.name().toStdString();
    // Sampled just below the height of the pill band. Near-equal red and blue mark the colour as
    // grey, whatever its brightness in the theme.
    const QColor placeholder = paint(unused).pixelColor(bottomLeft.x(), 4 * bw + h + 3);
    EXPECT_LT(std::abs(placeholder.red() - placeholder.blue()), 8) << "a grey placeholder";
}

// A tile shows its asset's name as it is: "R&D chair" keeps its "&", drawn one "&" wider than
// "RD chair" beside it.
TEST_F(AssetList, ATilesNameKeepsItsAmpersand) {
    dawn::DocumentImpl& doc = scene.document();
    const QString named = QStringLiteral("R&D chair");
    const QString bare = QStringLiteral("RD chair");
    std::vector<dawn::Id> chairs;
    // The order matters below: chairs[0] has the "&" and chairs[1] does not.
    for (const QString& name : {named, bare}) {
        chairs.push_back(doc.createArchetype(Type::ObjectDefinition, dawn::ArchetypeLevel::Public));
        dawn::Archetype(chairs.back(), &doc).setName(name.toStdString());
    }
    QApplication::processEvents();
    const noon::Theme& theme = qobject_cast<noon::NoonStyle*>(QApplication::style())->theme();
    auto* delegate = qobject_cast<CatalogItemDelegate*>(page->view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QSize size = CatalogItemDelegate::itemSize(page->view()->style());
    const QFontMetrics metrics(theme.fontS1);
    // The width of the ink in the tile's bottom strip, where the name is written.
    const auto nameWidth = [&](dawn::Id id) {
        const QImage image = paintedTile(id);
        const int top = size.height() - metrics.height() - theme.spacing / 2;
        // The background is read at the strip's left edge, halfway up, where the name must leave
        // the tile free.
        const QColor ground = image.pixelColor(theme.spacing / 2 + 1, top + metrics.height() / 2);
        int first = -1;
        int last = -1;
        for (int x = theme.spacing / 2; x < size.width() - theme.spacing / 2; ++x) {
            for (int y = top; y < top + metrics.height(); ++y) {
                // Contrast with the background finds the text in any colour; one such pixel is
                // enough for a column, hence the break. Ink from column 30 to column 89 gives a
                // width of 60.
                if (noon::contrastRatio(image.pixelColor(x, y), ground) > 1.5) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return first < 0 ? 0 : last - first + 1;
    };
    // Comparing differences cancels the blank margins beside the letters, which the ink width
    // leaves out but the advance includes.
    const int ampersand = metrics.horizontalAdvance(named) - metrics.horizontalAdvance(bare);
    // Has to exceed the tolerance of 2 used below; otherwise a name drawn without its "&", with a
    // difference of 0, could still pass.
    ASSERT_GE(ampersand, 3);
    const int bareWidth = nameWidth(chairs[1]);
    // Shows that a name was drawn and found at all, so the difference below is not taken between
    // two empty strips.
    EXPECT_GT(bareWidth, 20);
    EXPECT_NEAR(nameWidth(chairs[0]) - bareWidth, ampersand, 2) << "the \"&\" of the name is drawn";
}

} // namespace
} // namespace quorin::dusk
