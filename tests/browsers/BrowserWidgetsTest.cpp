// The browser pages as a user meets them, over a real headless document: presses, double clicks
// and typed names, the Delete key and other keys, right-clicks on rows and empty space, drops
// onto the scene graph tree and drags started through the drag seam. Pictures of every page, in
// the light and the dark theme, go to test-output/ui/browsers/.
#include "browsers/support/BrowserScene.h"

#include "dusk/browsers/ArchetypeItemDelegate.h"
#include "dusk/browsers/AssetLibraryTreeWidget.h"
#include "dusk/browsers/EntityListWidgets.h"
#include "dusk/browsers/ResourceManagerTreeWidget.h"
#include "dusk/browsers/SceneGraphTreeWidget.h"
#include "dusk/core/AssetHelper.h"
#include "dusk/core/AssetLibraryModel.h"
#include "dusk/core/DragSeam.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/SceneGraphModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/widgets/ArchetypePopoverWidget.h"
#include "dusk/widgets/ArchetypeSelectorWidget.h"
#include "dusk/widgets/SearchLineSortedWidget.h"
#include "dusk/widgets/SearchLineWidget.h"
#include "support/ObjFixtures.h"
#include "support/TestHome.h"

#include "api/Render.h"
#include "api/SceneGraphItem.h"
#include "api/VisibilityConfig.h"
#include "asset/AssetLibrary.h"
#include "asset/ObjTextReader.h"
#include "document/ImporterDescriptor.h"
#include "document/SelectionManager.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

void initDuskThemes() {
    Q_INIT_RESOURCE(themes);
}

namespace quorin::dusk {
namespace {

using Type = dawn::Archetype::Type;
using test::BrowserScene;
using test::findRow;

constexpr std::uint64_t typeBit(Type type) {
    return static_cast<std::uint64_t>(type);
}

// The application's style with the named theme ("light" or "dark").
noon::NoonStyle& useNamedTheme(const char* name) {
    static noon::NoonStyle* style = [] {
        initDuskThemes();
        auto* created = new noon::NoonStyle;
        created->setAnimationsEnabled(false);
        QApplication::setStyle(created);
        return created;
    }();
    style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/%1.json").arg(QLatin1String(name))));
    return *style;
}

// The actions of a menu by text, with its submenus' actions under "sub/entry".
QStringList entriesOf(const QMenu& menu, const QString& prefix = {}) {
    QStringList entries;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        entries << prefix + action->text();
        if (action->menu() != nullptr) {
            entries << entriesOf(*action->menu(), action->text() + QLatin1Char('/'));
        }
    }
    return entries;
}

QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Right-clicks `point` of the view's viewport as the platform does (press, then the context
// menu event) and hands back the popup it opened, or null.
QMenu* rightClick(QAbstractItemView& view, const QPoint& point) {
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, point);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Closes an open popup menu, as the Escape key would.
void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    QApplication::processEvents();
}

// A zero-delay timer that answers the popup menu once it is the active popup: it triggers the
// entry with the text (and its menu closes), or closes the menu when the text is empty.
class MenuAnswer {
public:
    explicit MenuAnswer(QString entry) : m_entry(std::move(entry)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            m_timer.stop();
            entries = entriesOf(*menu);
            QAction* action = m_entry.isEmpty() ? nullptr : actionNamed(*menu, m_entry);
            menu->close();
            if (action != nullptr) {
                action->trigger();
            }
            answered = true;
        });
        m_timer.start();
    }
    bool answered = false;
    QStringList entries;

private:
    QString m_entry;
    QTimer m_timer;
};

QPoint centre(const QRect& rect) {
    return rect.center();
}

void savePicture(QWidget& widget, const QString& name, const char* theme) {
    const auto folder = test::testOutputDir("ui/browsers");
    const QString path = QString::fromStdString(
        (folder / (name + QLatin1Char('-') + QLatin1String(theme) + ".png").toStdString()).string());
    const QPixmap picture = widget.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

// Records drags started in a press, answering each at once.
class DragRecorder {
public:
    DragRecorder() {
        m_previous = setDragRunner([this](QDrag& drag, Qt::DropActions actions) {
            formats << drag.mimeData()->formats();
            this->actions << actions;
            data.push_back(std::make_unique<QMimeData>());
            for (const QString& format : drag.mimeData()->formats()) {
                data.back()->setData(format, drag.mimeData()->data(format));
            }
            names << drag.objectName();
            return Qt::IgnoreAction;
        });
    }
    ~DragRecorder() { setDragRunner(std::move(m_previous)); }
    QStringList formats;
    QList<Qt::DropActions> actions;
    QStringList names;
    std::vector<std::unique_ptr<QMimeData>> data;

private:
    DragRunner m_previous;
};

// --- scene graph tree -------------------------------------------------------------------------

class SceneGraphTree : public ::testing::Test {
protected:
    void SetUp() override {
        useNamedTheme("light");
        page = std::make_unique<SceneGraphTreeWidget>(scene.services(), &model);
        page->resize(360, 560);
        page->show();
        // The rename editor keeps its focus only in the active window.
        QApplication::setActiveWindow(page.get());
        view = page->view();
        view->expandAll();
        QApplication::processEvents();
    }
    void TearDown() override {
        closePopups();
        page.reset();
    }
    QModelIndex rowOf(dawn::Id id) { return findRow(*view->model(), id); }
    QRect rectOf(dawn::Id id) { return view->visualRect(rowOf(id)); }
    std::vector<entt::entity> hidden() {
        return dawn::VisibilityConfig(scene.visibility, &scene.document()).hiddenEntities();
    }
    // A drag entering the tree and moving to the point, as the platform sends it.
    void dragTo(const QMimeData& data, const QPoint& point) {
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &move);
    }
    // The drag then released at the point.
    void release(const QMimeData& data, const QPoint& point) {
        QDropEvent event(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &event);
    }
    void drop(const QMimeData& data, const QPoint& point) {
        dragTo(data, point);
        release(data, point);
    }
    // Double-clicks the row's name, types the text over it and presses Return, as a user renames.
    void typeName(const QModelIndex& row, const QString& text) {
        const QRect rect = view->visualRect(row);
        const QPoint point = rect.topLeft() + QPoint(70, rect.height() / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << row.data().toString().toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes on a queued call; the closed editor is deleted later.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    BrowserScene scene;
    SceneGraphModel model{&scene.document()};
    std::unique_ptr<SceneGraphTreeWidget> page;
    SceneGraphTreeView* view = nullptr;
};

TEST_F(SceneGraphTree, TheEyeAndLockSquaresMakeOneEditEachAndSelectNothing) {
    const std::size_t before = scene.history().size();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      centre(ArchetypeItemDelegate::visibilityIconRect(rectOf(scene.table))));
    EXPECT_EQ(hidden(), std::vector<entt::entity>{scene.table});
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(scene.history().size(), before + 1);
    scene.history().wait();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      centre(ArchetypeItemDelegate::visibilityIconRect(rectOf(scene.table))));
    EXPECT_TRUE(hidden().empty()) << "pressed twice, the list is as it was";

    scene.history().wait();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      centre(ArchetypeItemDelegate::lockIconRect(rectOf(scene.outer))));
    EXPECT_TRUE(dawn::Archetype(scene.outer, &scene.document()).isLocked());
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(scene.history().size(), before + 3);
}

TEST_F(SceneGraphTree, APressSelectsARowAndBelowTheRowsClearsAndStillMakesTheTreeCurrent) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rectOf(scene.table).topLeft() + QPoint(60, 8));
    std::vector<dawn::Id> selected;
    ASSERT_TRUE(scene.selection().selectedIds(SelectionController::SceneGraphContext, selected));
    EXPECT_EQ(selected, std::vector<dawn::Id>{scene.table});
    scene.selection().setCurrentContext(SelectionController::CameraContext);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(60, view->viewport()->height() - 4));
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(scene.selection().currentContext(), SelectionController::SceneGraphContext);

    // A selection made elsewhere (the viewport) shows in the tree, and mirroring it edits nothing.
    const std::size_t steps = scene.history().size();
    scene.selection().select(SelectionController::SceneGraphContext,
                             std::vector<dawn::Id>{scene.chair, scene.spotLight});
    EXPECT_EQ(scene.history().size(), steps);
    // The tree shows every entity of the selection, its last one's row current.
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    std::vector<dawn::Id> shown;
    for (const QModelIndex& row : rows) {
        shown.push_back(*identifierOf<dawn::Id>(row.data(ArchetypeIdRole)));
    }
    std::sort(shown.begin(), shown.end());
    std::vector<dawn::Id> expected{scene.chair, scene.spotLight};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(identifierOf<dawn::Id>(view->currentIndex().data(ArchetypeIdRole)), scene.spotLight);
}

TEST_F(SceneGraphTree, KeysOtherThanDeleteDoNothingAndDeleteDestroysWhatMayGo) {
    view->setCurrentIndex(rowOf(scene.table));
    const struct {
        Qt::Key key;
        bool destroys;
    } keys[] = {{Qt::Key_Down, false}, {Qt::Key_Up, false}, {Qt::Key_Right, false},
                {Qt::Key_F2, false},   {Qt::Key_T, false},  {Qt::Key_Delete, true}};
    for (const auto& each : keys) {
        const QModelIndex current = view->currentIndex();
        QTest::keyClick(view, each.key);
        EXPECT_EQ(scene.document().isOfType(Type::ObjectInstance, scene.table), !each.destroys) << each.key;
        if (!each.destroys) {
            EXPECT_EQ(view->currentIndex(), current) << each.key;
        }
    }
    // Delete on a material row changes nothing.
    const QModelIndex material = view->model()->index(0, 0, rowOf(scene.chair));
    view->setCurrentIndex(material);
    const std::size_t steps = scene.history().size();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(scene.history().size(), steps);
}

// What the tree shows selected and what the document holds are one list, whatever the gesture
// (a click, Shift and Ctrl with a click, Ctrl+A), and Delete removes exactly that list.
TEST_F(SceneGraphTree, ClicksWithShiftCtrlAndCtrlAShowWhatTheDocumentHoldsAndDeleteRemovesIt) {
    dawn::DocumentImpl& doc = scene.document();
    std::vector<dawn::Id> items;
    for (int i = 1; i <= 6; ++i) {
        const dawn::Id item = *doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public,
                                               glm::vec3(0.25f * static_cast<float>(i)), entt::null);
        dawn::Archetype(item, &doc).setName("item 000" + std::to_string(i));
        items.push_back(item);
    }
    view->collapseAll();
    QApplication::processEvents();
    const auto sortedIds = [](std::vector<dawn::Id> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto shown = [&] {
        std::vector<dawn::Id> ids;
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
            ids.push_back(*identifierOf<dawn::Id>(index.data(ArchetypeIdRole)));
        }
        return sortedIds(ids);
    };
    const auto held = [&] {
        return sortedIds(doc.selectionManager().selection(typeBit(Type::GroupInstance) |
                                                          typeBit(Type::ObjectInstance) |
                                                          typeBit(Type::LightInstance) | typeBit(Type::Material)));
    };
    const auto click = [&](dawn::Id id, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rectOf(id).topLeft() + QPoint(60, 8));
    };
    struct Step {
        const char* gesture;
        std::function<void()> act;
        std::vector<dawn::Id> expected;
    };
    const std::vector<Step> steps = {
        {"click", [&] { click(items[0], {}); }, {items[0]}},
        {"Shift+click", [&] { click(items[2], Qt::ShiftModifier); }, {items[0], items[1], items[2]}},
        {"Ctrl+click on another row", [&] { click(items[4], Qt::ControlModifier); },
         {items[0], items[1], items[2], items[4]}},
        {"Ctrl+click on a selected row", [&] { click(items[1], Qt::ControlModifier); },
         {items[0], items[2], items[4]}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(held(), sortedIds(step.expected)) << step.gesture;
        EXPECT_EQ(shown(), sortedIds(step.expected)) << step.gesture;
    }

    // Delete removes the three rows shown, in one undo step, and nothing else.
    const std::size_t before = scene.history().size();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(scene.history().size(), before + 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(doc.isOfType(Type::ObjectInstance, items[i]), i == 1 || i == 3 || i == 5) << i;
    }
    EXPECT_TRUE(doc.isOfType(Type::ObjectInstance, scene.table));

    // Ctrl+A selects every row shown, and the document holds them all.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    const std::vector<dawn::Id> everything = shown();
    EXPECT_EQ(everything, sortedIds({scene.outer, items[1], items[3], items[5], scene.table, scene.pointLight,
                                     scene.spotLight}));
    EXPECT_EQ(held(), everything);

    // A selection of several made elsewhere (the viewport) shows whole, its last row current.
    scene.selection().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{items[5], scene.table});
    EXPECT_EQ(shown(), sortedIds({items[5], scene.table}));
    EXPECT_EQ(identifierOf<dawn::Id>(view->currentIndex().data(ArchetypeIdRole)), scene.table);
}

// A delete, its undo and its redo reach the tree as one block of rows per parent once the step is
// applied, and the selection the delete empties is announced and shown once, where it ends: row by
// row, each announcement made the tree, its proxy and its selection walk every index they keep.
TEST_F(SceneGraphTree, ADeleteItsUndoAndItsRedoReachTheTreeABlockPerParentAndTheSelectionOnce) {
    dawn::DocumentImpl& doc = scene.document();
    std::vector<dawn::Id> items;
    for (int i = 0; i < 9; ++i) {
        const dawn::Id item = *doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public,
                                               glm::vec3(0.5f * static_cast<float>(i)), entt::null);
        if (i >= 5) {
            ASSERT_TRUE(dawn::SceneGraphItem(item, &doc).setParent(scene.outer));
        }
        items.push_back(item);
    }
    scene.history().wait();
    view->expandAll();
    QApplication::processEvents();
    const auto selectItems = [&] {
        scene.selection().select(SelectionController::SceneGraphContext, items);
        ASSERT_EQ(view->selectionModel()->selectedIndexes().size(), static_cast<int>(items.size()));
    };
    const auto shownItems = [&] {
        int rows = 0;
        for (const dawn::Id item : items) {
            rows += rowOf(item).isValid() ? 1 : 0;
        }
        return rows;
    };
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    std::vector<std::vector<dawn::Id>> announced;
    using IdSignal = void (SelectionController::*)(SelectionController::Context, SelectionController::Change,
                                                   std::vector<dawn::Id>);
    QObject::connect(&scene.selection(), static_cast<IdSignal>(&SelectionController::selected), page.get(),
                     [&](SelectionController::Context context, SelectionController::Change,
                         const std::vector<dawn::Id>& ids) {
                         if (context == SelectionController::SceneGraphContext) {
                             announced.push_back(ids);
                         }
                     });
    const QPersistentModelIndex outer = findRow(model, scene.outer);
    // The announcements' parents, in order: each must be the root or the group, once each.
    const auto parentsOf = [&](const QSignalSpy& spy) {
        std::multiset<std::string> parents;
        for (const QList<QVariant>& signal : spy) {
            const auto parent = signal.at(0).value<QModelIndex>();
            parents.insert(!parent.isValid() ? "root" : parent == outer ? "group" : "another row");
        }
        return parents;
    };
    const std::multiset<std::string> rootAndGroup = {"root", "group"};
    // What a delete leaves: no row of the items, nothing selected, the rest in place.
    const auto expectDeleted = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(shownItems(), 0);
        EXPECT_EQ(parentsOf(removed), rootAndGroup);
        EXPECT_EQ(announced, (std::vector<std::vector<dawn::Id>>{{}}));
        EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_TRUE(doc.selectionManager().selection(typeBit(Type::ObjectInstance)).empty());
        EXPECT_TRUE(doc.isOfType(Type::ObjectInstance, scene.table)) << "what was not deleted stays";
        EXPECT_TRUE(rowOf(scene.table).isValid());
    };

    selectItems();
    announced.clear();
    QTest::keyClick(view, Qt::Key_Delete);
    expectDeleted("a new delete");
    EXPECT_TRUE(inserted.isEmpty());

    removed.clear();
    scene.history().undo();
    EXPECT_EQ(shownItems(), 9);
    EXPECT_EQ(model.rowCount(findRow(model, items[0])), 3) << "the material rows come with their instance";
    EXPECT_EQ(parentsOf(inserted), rootAndGroup);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(rowOf(items[6]).parent(), findRow(*view->model(), scene.outer));

    selectItems();
    announced.clear();
    scene.history().redo();
    expectDeleted("a redone delete");
}

TEST_F(SceneGraphTree, DropsReparentOnlyOntoSceneItemsOrTheRoot) {
    dawn::DocumentImpl& doc = scene.document();
    const auto payload = [](const char* format, dawn::Id id) {
        return std::unique_ptr<QMimeData>(toMimeData(QString::fromLatin1(format), id));
    };
    const QPoint empty(40, view->viewport()->height() - 4);
    const QModelIndex materialRow = view->model()->index(0, 0, rowOf(scene.chair));
    const struct {
        const char* name;
        const char* format;
        dawn::Id dragged;
        QPoint at;
        dawn::Id parentAfter;
    } cases[] = {
        {"a group onto its own child", mime::kSceneGraph, scene.outer, centre(rectOf(scene.inner)),
         entt::null},
        {"onto a material row", mime::kSceneGraph, scene.table, centre(view->visualRect(materialRow)),
         entt::null},
        {"a foreign format", mime::kAssetManager, scene.table, centre(rectOf(scene.inner)), entt::null},
        {"onto a group", mime::kSceneGraph, scene.table, centre(rectOf(scene.inner)), scene.inner},
        {"onto empty space", mime::kSceneGraph, scene.chair, empty, entt::null},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::unique_ptr<QMimeData> data = payload(each.format, each.dragged);
        drop(*data, each.at);
        EXPECT_EQ(dawn::SceneGraphItem(each.dragged, &doc).parent(), each.parentAfter);
        scene.history().wait();
    }
    EXPECT_EQ(dawn::SceneGraphItem(scene.inner, &doc).parent(), scene.outer) << "no cycle";
}

TEST_F(SceneGraphTree, ADoubleClickAndATypedNameRenameTheRowAndTheSameNameMakesNoStep) {
    const QRect rect = rectOf(scene.table);
    // A double click reaches the view as a click, then the second press as a double click.
    const auto doubleClick = [this](const QPoint& point) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    };
    doubleClick(rect.topLeft() + QPoint(70, rect.height() / 2));
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Table"));
    const std::size_t before = scene.history().size();
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes on a queued call; the closed editor is deleted later.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(scene.history().size(), before) << "the same name";
    doubleClick(rect.topLeft() + QPoint(70, rect.height() / 2));
    editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Dining table"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dawn::Archetype(scene.table, &scene.document()).name(), "Dining table");
    EXPECT_EQ(scene.history().size(), before + 1);
    // The second press of a double click on the lock square neither edits nor locks again.
    scene.history().wait();
    doubleClick(centre(ArchetypeItemDelegate::lockIconRect(rectOf(scene.table))));
    EXPECT_EQ(view->viewport()->findChildren<QLineEdit*>().size(), 0);
    EXPECT_TRUE(dawn::Archetype(scene.table, &scene.document()).isLocked())
        << "locked by the first press only";
}

// The rows that the undo of a Delete brings back take a typed name as any other row: the group
// inside the group brought back, the instance inside it and its material row. The names are the
// document's: the rows that the next delete and undo build show them.
TEST_F(SceneGraphTree, RowsBroughtBackByAnUndoPassATypedNameToTheDocument) {
    dawn::DocumentImpl& doc = scene.document();
    scene.selection().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{scene.outer});
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_FALSE(doc.isOfType(Type::GroupInstance, scene.outer));
    scene.history().undo();
    ASSERT_TRUE(rowOf(scene.outer).isValid());
    view->expandAll();
    QApplication::processEvents();
    const QModelIndex chair = rowOf(scene.chair);
    ASSERT_TRUE(chair.isValid());
    const QPersistentModelIndex material = view->model()->index(1, 0, chair);
    ASSERT_EQ(entityOf(material), scene.materialB);

    const struct {
        dawn::Id entity;
        QString typed;
    } renames[] = {
        {scene.inner, QStringLiteral("Pantry")},
        {scene.chair, QStringLiteral("Stool")},
        {scene.materialB, QStringLiteral("Bronze")},
    };
    for (const auto& each : renames) {
        SCOPED_TRACE(each.typed.toStdString());
        typeName(each.entity == scene.materialB ? QModelIndex(material) : rowOf(each.entity), each.typed);
        EXPECT_EQ(dawn::Archetype(each.entity, &doc).name(), each.typed.toStdString());
        scene.history().wait();
    }

    scene.selection().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{scene.outer});
    QTest::keyClick(view, Qt::Key_Delete);
    scene.history().undo();
    for (const auto& each : renames) {
        EXPECT_EQ(rowOf(each.entity).data().toString(), each.typed);
    }
}

// A drop ends the drag, taken or refused: the frame drawn round the row under the pointer while
// the drag lasts goes with it, and the tree looks as it did before the drag.
TEST_F(SceneGraphTree, ADropTakenOrRefusedLeavesNoDropFrame) {
    const QModelIndex materialRow = view->model()->index(0, 0, rowOf(scene.chair));
    const struct {
        const char* name;
        dawn::Id dragged;
        QPoint at;
        bool taken;
    } cases[] = {
        {"refused on a material row", scene.table, centre(view->visualRect(materialRow)), false},
        {"onto the group that holds it already", scene.chair, centre(rectOf(scene.inner)), false},
        {"a group onto its own child", scene.outer, centre(rectOf(scene.inner)), false},
        {"taken by a group", scene.table, centre(rectOf(scene.inner)), true},
    };
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        useNamedTheme(theme);
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            // The pointer over the row before the drag, as it stands there after the drop.
            QHoverEvent hover(QEvent::HoverMove, each.at, QPoint(-1, -1));
            QApplication::sendEvent(view->viewport(), &hover);
            view->viewport()->update();
            QApplication::processEvents();
            const QImage before = view->viewport()->grab().toImage();
            const std::unique_ptr<QMimeData> data(
                toMimeData(QString::fromLatin1(mime::kSceneGraph), each.dragged));
            dragTo(*data, each.at);
            QApplication::processEvents();
            const QImage dragging = view->viewport()->grab().toImage();
            EXPECT_TRUE(dragging != before) << "the row under the pointer is framed";
            if (!each.taken && each.dragged == scene.table) {
                savePicture(*page, QStringLiteral("scene-graph-drag-over-material"), theme);
            }
            release(*data, each.at);
            QApplication::processEvents();
            if (each.taken) {
                EXPECT_EQ(dawn::SceneGraphItem(each.dragged, &scene.document()).parent(), scene.inner);
                scene.history().undo();
                QApplication::processEvents();
            }
            EXPECT_TRUE(view->viewport()->grab().toImage() == before) << "no frame is left";
            if (!each.taken && each.dragged == scene.table) {
                savePicture(*page, QStringLiteral("scene-graph-after-refused-drop"), theme);
            }
            scene.history().wait();
        }
    }
    useNamedTheme("light");
}

// A menu entry's text as a user reads it: "&&" shows as "&", a lone "&" marks the letter after it
// and is not shown.
QString shownMenuText(const QString& text) {
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text.at(i);
    }
    return shown;
}

// Group names show in "Move in" as they are: an "&" in a name is one of its characters.
TEST_F(SceneGraphTree, MoveInShowsGroupNamesWithTheirAmpersands) {
    dawn::DocumentImpl& doc = scene.document();
    std::map<QString, dawn::Id> groups;
    for (const char* name : {"R&D top", "Tom & Jerry", "&Lobby", "Q&&A"}) {
        const dawn::Id group = doc.createArchetype(Type::GroupInstance);
        ASSERT_TRUE(dawn::Archetype(group, &doc).setName(name));
        groups.emplace(QString::fromUtf8(name), group);
    }
    QApplication::processEvents();
    QMenu* menu = rightClick(*view, centre(rectOf(scene.table)) - QPoint(60, 0));
    ASSERT_NE(menu, nullptr);
    QAction* moveIn = actionNamed(*menu, QStringLiteral("Move in"));
    ASSERT_NE(moveIn, nullptr);
    std::map<QString, QAction*> shown;
    for (QAction* action : moveIn->menu()->actions()) {
        shown.emplace(shownMenuText(action->text()), action);
    }
    for (const auto& [name, group] : groups) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(shown.count(name), 1U);
    }
    shown.at(QStringLiteral("R&D top"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(dawn::SceneGraphItem(scene.table, &doc).parent(), groups.at(QStringLiteral("R&D top")));
}

TEST_F(SceneGraphTree, ContextMenusOfRowsAndEmptySpace) {
    // The texts a user reads: no translator's note in brackets, words apart.
    const QString moveIn = QStringLiteral("Move in");
    const QString root = moveIn + QStringLiteral("/Root");
    const struct {
        const char* name;
        dawn::Id row;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"an instance at the root",
         scene.table,
         {"Delete", "Duplicate", "Make unique", moveIn + "/Kitchen", moveIn + "/Ground floor", "Focus",
          "Expand", "Collapse All"},
         {root}},
        {"a group",
         scene.outer,
         {"Delete", root.isEmpty() ? "" : "Focus", "Collapse All"},
         {"Make unique", moveIn + "/Ground floor", moveIn + "/Kitchen", root}},
        {"a nested instance", scene.chair, {root, moveIn + "/Ground floor"}, {moveIn + "/Kitchen"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QMenu* menu = rightClick(*view, centre(rectOf(each.row)) - QPoint(60, 0));
        ASSERT_NE(menu, nullptr);
        const QStringList entries = entriesOf(*menu);
        for (const QString& entry : each.present) {
            EXPECT_TRUE(entries.contains(entry))
                << entry.toStdString() << " in " << entries.join('|').toStdString();
        }
        for (const QString& entry : each.absent) {
            EXPECT_FALSE(entries.contains(entry)) << entry.toStdString();
        }
        closePopups();
    }
    // A material row has no menu; empty space offers the tree's own entries.
    const QModelIndex material = view->model()->index(0, 0, rowOf(scene.chair));
    EXPECT_EQ(rightClick(*view, centre(view->visualRect(material)) - QPoint(60, 0)), nullptr);
    QMenu* space = rightClick(*view, QPoint(40, view->viewport()->height() - 4));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(entriesOf(*space), (QStringList{"Expand All", "Collapse All"}));
    closePopups();

    // Chosen from the menu, "Move in" re-parents the table: one step.
    const std::size_t before = scene.history().size();
    MenuAnswer answer(QString{});
    QMenu* menu = rightClick(*view, centre(rectOf(scene.table)) - QPoint(60, 0));
    ASSERT_NE(menu, nullptr);
    QMenu* submenu = actionNamed(*menu, moveIn)->menu();
    actionNamed(*submenu, QStringLiteral("Kitchen"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(dawn::SceneGraphItem(scene.table, &scene.document()).parent(), scene.inner);
    EXPECT_EQ(scene.history().size(), before + 1);
}

// "Move in" offers only groups that can take the item: none of the groups anywhere below it.
TEST_F(SceneGraphTree, MoveInLeavesOutEveryGroupBelowTheItem) {
    dawn::DocumentImpl& doc = scene.document();
    const auto makeGroup = [&doc](const std::string& name, dawn::Id parent) {
        const dawn::Id group = doc.createArchetype(Type::GroupInstance);
        dawn::Archetype(group, &doc).setName(name);
        dawn::SceneGraphItem(group, &doc).setParent(parent);
        return group;
    };
    const dawn::Id pantry = makeGroup("Pantry", scene.inner);
    makeGroup("Cellar", pantry);
    view->expandAll();
    QApplication::processEvents();
    const struct {
        const char* name;
        dawn::Id row;
        QStringList offered;
    } cases[] = {
        {"the outer group", scene.outer, {}},
        {"the group in it", scene.inner, {}},
        {"a group two levels down", pantry, {"Ground floor"}},
        {"an instance at the root", scene.table, {"Cellar", "Ground floor", "Kitchen", "Pantry"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QMenu* menu = rightClick(*view, centre(rectOf(each.row)) - QPoint(60, 0));
        ASSERT_NE(menu, nullptr);
        QAction* moveIn = actionNamed(*menu, QStringLiteral("Move in"));
        ASSERT_NE(moveIn, nullptr);
        QStringList offered = entriesOf(*moveIn->menu());
        // "Root" follows its own rule (the item has a parent); only the groups matter here.
        offered.removeAll(QStringLiteral("Root"));
        EXPECT_EQ(offered, each.offered) << offered.join('|').toStdString();
        EXPECT_EQ(moveIn->isEnabled(), !moveIn->menu()->isEmpty());
        closePopups();
    }
}

// A name given with line breaks (by a script, by a file) shows on one line, just as the same
// name with spaces; a long name without a space shows whole in a tool tip that stays on screen.
TEST_F(SceneGraphTree, NamesShowOnOneLineAndALongNamesToolTipWrapsOnScreen) {
    dawn::Archetype table(scene.table, &scene.document());
    const auto rowPicture = [&] {
        QApplication::processEvents();
        return view->viewport()->grab(rectOf(scene.table)).toImage();
    };
    ASSERT_TRUE(table.setName("North wing table"));
    const QImage spaced = rowPicture();
    for (const char* broken : {"North\nwing\ntable", "North\r\nwing\ttable"}) {
        SCOPED_TRACE(broken);
        ASSERT_TRUE(table.setName(broken));
        EXPECT_EQ(rowPicture(), spaced) << "one line, as with spaces";
    }

    const std::string longName = std::string(500, 'w') + "\u00e9";
    ASSERT_TRUE(table.setName(longName));
    QApplication::processEvents();
    const QPoint point = rectOf(scene.table).center();
    QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    QApplication::sendEvent(view->viewport(), &help);
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) {
            tip = widget;
        }
    }
    ASSERT_NE(tip, nullptr);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText().remove(QChar(0x200b)).toStdString(), longName) << "the whole name";
    const QRect screen = tip->screen()->geometry();
    EXPECT_TRUE(screen.contains(tip->geometry()))
        << tip->geometry().width() << " px wide on a screen of " << screen.width();
    QToolTip::hideText();
}

TEST_F(SceneGraphTree, ThePickerFollowsTheCurrentConfigurationWithoutPickingAnything) {
    ArchetypePopoverWidget* picker = page->visibilityPicker();
    EXPECT_EQ(picker->text(), QStringLiteral("Everything"));
    QSignalSpy picks(picker, &ArchetypePopoverWidget::selectionChanged);
    scene.selection().select(SelectionController::VisibilityConfigContext,
                             std::vector<dawn::Id>{scene.secondVisibility});
    EXPECT_EQ(picker->text(), QStringLiteral("Without furniture"));
    EXPECT_EQ(picks.count(), 0) << "showing a value is no pick";
    // An id the list does not show (another kind) shows no pick and announces nothing.
    EXPECT_FALSE(picker->setCurrentId(scene.materialA));
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(picker->content()->currentId(), dawn::Id{entt::null});
}

TEST(MenuActions, EmptySpaceOffersTheMenusCreateAndImportActions) {
    useNamedTheme("light");
    BrowserScene scene;
    QAction createGroup(QStringLiteral("Create group"));
    QAction createLight(QStringLiteral("Create light"));
    QAction import(QStringLiteral("Import"));
    BrowserServices services = scene.services();
    std::vector<std::uint64_t> asked;
    services.createAction = [&](Type kind) -> QAction* {
        asked.push_back(typeBit(kind));
        return kind == Type::GroupInstance     ? &createGroup
               : kind == Type::LightDefinition ? &createLight
                                               : nullptr;
    };
    services.importAction = [&]() -> QAction* {
        return &import;
    };
    SceneGraphModel model(&scene.document());
    SceneGraphTreeWidget sceneGraph(services, &model);
    sceneGraph.resize(340, 500);
    sceneGraph.show();
    QMenu* space = rightClick(*sceneGraph.view(), QPoint(40, sceneGraph.view()->viewport()->height() - 4));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(entriesOf(*space), (QStringList{"Create group", "Create light", "Expand All", "Collapse All"}));
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{0x2000000, 16}));
    closePopups();
    AssetLibraryTreeWidget library(services);
    library.resize(340, 400);
    library.show();
    QMenu* librarySpace = rightClick(*library.view(), QPoint(40, library.view()->viewport()->height() - 4));
    ASSERT_NE(librarySpace, nullptr);
    EXPECT_EQ(entriesOf(*librarySpace), (QStringList{"Import", "Expand All", "Collapse All"}));
    closePopups();
}

// --- popover ----------------------------------------------------------------------------------

TEST(ArchetypePopover, PicksCopiesAndDeletesFromTheList) {
    useNamedTheme("light");
    BrowserScene scene;
    dawn::DocumentImpl& doc = scene.document();
    ArchetypePopoverWidget popover(&doc, &scene.assets(), typeBit(Type::Environment), 2);
    popover.resize(200, 30);
    popover.show();
    popover.setPopoverOpened(true);
    QApplication::processEvents();
    QListView* list = popover.content()->listView();
    list->resize(260, 200);
    QSignalSpy picks(&popover, &ArchetypePopoverWidget::selectionChanged);
    ASSERT_TRUE(popover.setCurrentId(scene.environment));
    EXPECT_EQ(picks.count(), 0);
    const QModelIndex night = findRow(*list->model(), scene.secondEnvironment);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(night).topLeft() + QPoint(40, 10));
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.takeFirst().at(0).value<dawn::Id>(), scene.secondEnvironment);
    EXPECT_EQ(popover.text(), QStringLiteral("Night"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(night).topLeft() + QPoint(40, 10));
    EXPECT_EQ(picks.count(), 0) << "the picked row again";

    // The copy square picks the copy; the delete square on the picked row moves the pick first.
    const int rows = list->model()->rowCount();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      centre(ArchetypePopoverDelegate::duplicateIconRect(list->visualRect(night))));
    EXPECT_EQ(list->model()->rowCount(), rows + 1);
    ASSERT_EQ(picks.count(), 1);
    const dawn::Id copy = picks.takeFirst().at(0).value<dawn::Id>();
    EXPECT_NE(copy, scene.secondEnvironment);
    EXPECT_TRUE(doc.isOfType(Type::Environment, copy));
    EXPECT_EQ(identifierOf<dawn::Id>(list->currentIndex().data(ArchetypeIdRole)), copy)
        << "the list shows the copy as picked";
    const QModelIndex copied = findRow(*list->model(), scene.secondEnvironment);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(copied).topLeft() + QPoint(40, 10));
    ASSERT_EQ(picks.count(), 1) << "a press on the copied row picks it";
    EXPECT_EQ(picks.takeFirst().at(0).value<dawn::Id>(), scene.secondEnvironment);

    ASSERT_TRUE(popover.setCurrentId(copy));
    picks.clear();
    const QModelIndex copyRow = findRow(*list->model(), copy);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      centre(ArchetypePopoverDelegate::deleteIconRect(list->visualRect(copyRow))));
    EXPECT_FALSE(doc.isOfType(Type::Environment, copy));
    ASSERT_EQ(picks.count(), 1);
    EXPECT_NE(picks.takeFirst().at(0).value<dawn::Id>(), copy);
}

// --- lists and selectors ----------------------------------------------------------------------

TEST(EntityLists, ALongNameStaysWithinTheRowAndIsWholeInTheToolTip) {
    useNamedTheme("light");
    BrowserScene scene;
    dawn::DocumentImpl& doc = scene.document();
    CameraListWidget list(scene.services(), &scene.assets());
    list.resize(300, 400);
    list.show();
    const std::string longName =
        "Street view from the north-east corner of the garden, looking at the terrace in the evening";
    ASSERT_TRUE(dawn::Archetype(scene.camera, &doc).setName(longName));
    QApplication::processEvents();
    QAbstractItemModel* proxy = list.view()->model();
    const QModelIndex camera = findRow(*proxy, scene.camera);
    ASSERT_TRUE(camera.isValid());
    const QRect row = list.view()->visualRect(camera);
    const QRect visible = list.view()->viewport()->rect();
    EXPECT_LE(row.right(), visible.right()) << "the row is no wider than the list";
    EXPECT_TRUE(visible.contains(ArchetypeItemDelegate::lockIconRect(row))) << "the lock square stays in sight";
    EXPECT_EQ(camera.data(Qt::ToolTipRole).toString().toStdString(), longName);
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, centre(ArchetypeItemDelegate::lockIconRect(row)));
    EXPECT_TRUE(dawn::Archetype(scene.camera, &doc).isLocked());
}

TEST(EntityLists, TheCameraListPinsTheFreeCameraAndCopiesFromTheNewAssetRow) {
    useNamedTheme("light");
    BrowserScene scene;
    dawn::DocumentImpl& doc = scene.document();
    CameraListWidget list(scene.services(), &scene.assets());
    list.resize(300, 400);
    list.show();
    QApplication::processEvents();
    QAbstractItemModel* proxy = list.view()->model();
    const int last = proxy->rowCount() - 1;
    EXPECT_EQ(identifierOf<dawn::Id>(proxy->index(0, 0).data(ArchetypeIdRole)), scene.freeCamera);
    EXPECT_EQ(identifierOf<Type>(proxy->index(last, 0).data(TypeRole)), NewAssetType);
    list.searchLine()->orderBox()->setCurrentIndex(1);
    EXPECT_EQ(identifierOf<dawn::Id>(proxy->index(0, 0).data(ArchetypeIdRole)), scene.freeCamera)
        << "descending";
    EXPECT_EQ(identifierOf<Type>(proxy->index(last, 0).data(TypeRole)), NewAssetType);

    // The "New asset" row with nothing selected does nothing; with a camera selected, copies it.
    const QRect newAsset = list.view()->visualRect(proxy->index(last, 0));
    scene.selection().clearSelection(SelectionController::CameraContext);
    const std::size_t cameras = doc.entitiesOfType(Type::Camera).size();
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, centre(newAsset));
    EXPECT_EQ(doc.entitiesOfType(Type::Camera).size(), cameras);
    scene.selection().select(SelectionController::CameraContext, std::vector<dawn::Id>{scene.camera});
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {},
                      centre(list.view()->visualRect(proxy->index(proxy->rowCount() - 1, 0))));
    EXPECT_EQ(doc.entitiesOfType(Type::Camera).size(), cameras + 1);
    std::vector<dawn::Id> selected;
    ASSERT_TRUE(scene.selection().selectedIds(SelectionController::CameraContext, selected));
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_NE(selected.front(), scene.camera) << "the copy is selected";

    // A copy the document refuses (of a system camera) selects nothing: the selection stays.
    const dawn::Id system = doc.createArchetype(Type::Camera, dawn::ArchetypeLevel::System);
    scene.selection().select(SelectionController::CameraContext, std::vector<dawn::Id>{system});
    const std::size_t withCopy = doc.entitiesOfType(Type::Camera).size();
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {},
                      centre(list.view()->visualRect(proxy->index(proxy->rowCount() - 1, 0))));
    EXPECT_EQ(doc.entitiesOfType(Type::Camera).size(), withCopy);
    ASSERT_TRUE(scene.selection().selectedIds(SelectionController::CameraContext, selected));
    EXPECT_EQ(selected, std::vector<dawn::Id>{system}) << "not the null id";

    // The lock square locks without selecting.
    const QModelIndex camera = findRow(*proxy, scene.camera);
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {},
                      centre(ArchetypeItemDelegate::lockIconRect(list.view()->visualRect(camera))));
    EXPECT_TRUE(dawn::Archetype(scene.camera, &doc).isLocked());

    // Row 1 follows the pinned row: its lock is painted, and hit, in a band 8 pixels lower.
    const QModelIndex second = proxy->index(1, 0);
    const QRect row = list.view()->visualRect(second);
    const QRect band(row.x(), row.y() + 8, row.width(), 40);
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {},
                      centre(ArchetypeItemDelegate::lockIconRect(band)));
    EXPECT_TRUE(dawn::Archetype(*identifierOf<dawn::Id>(second.data(ArchetypeIdRole)), &doc).isLocked());

    // "Position to free camera": two steps once, none the second time.
    scene.history().wait();
    const std::size_t before = scene.history().size();
    QMenu* menu = rightClick(*list.view(), centre(list.view()->visualRect(findRow(*proxy, scene.camera))));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entriesOf(*menu), (QStringList{"Position to free camera", "Delete"}));
    actionNamed(*menu, QStringLiteral("Position to free camera"))->trigger();
    closePopups();
    scene.history().wait();
    const std::size_t after = scene.history().size();
    EXPECT_LE(after - before, 2U);
    EXPECT_TRUE(CameraListWidget::positionFreeCamera(doc, scene.camera));
    EXPECT_EQ(scene.history().size(), after);
    QMenu* freeMenu = rightClick(*list.view(), centre(list.view()->visualRect(proxy->index(0, 0))));
    ASSERT_NE(freeMenu, nullptr);
    EXPECT_EQ(entriesOf(*freeMenu), QStringList{"Delete"});
    EXPECT_FALSE(actionNamed(*freeMenu, QStringLiteral("Delete"))->isEnabled());
    closePopups();
}

TEST(EntityLists, DeleteIsOfferedAsTheDocumentAllowsAndSelectsTheNextEntity) {
    useNamedTheme("light");
    BrowserScene scene;
    dawn::DocumentImpl& doc = scene.document();
    EnvironmentListWidget list(scene.services(), &scene.assets());
    list.resize(300, 300);
    list.show();
    QApplication::processEvents();
    QAbstractItemModel* proxy = list.view()->model();
    QMenu* menu =
        rightClick(*list.view(), centre(list.view()->visualRect(findRow(*proxy, scene.secondEnvironment))));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entriesOf(*menu), QStringList{"Delete"}) << "no extra entry";
    QAction* remove = actionNamed(*menu, QStringLiteral("Delete"));
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isEnabled());
    remove->trigger();
    closePopups();
    EXPECT_FALSE(doc.isOfType(Type::Environment, scene.secondEnvironment));
    std::vector<dawn::Id> selected;
    ASSERT_TRUE(scene.selection().selectedIds(SelectionController::EnvironmentContext, selected));
    EXPECT_EQ(selected, std::vector<dawn::Id>{scene.environment});
    QMenu* lastOne =
        rightClick(*list.view(), centre(list.view()->visualRect(findRow(*proxy, scene.environment))));
    ASSERT_NE(lastOne, nullptr);
    EXPECT_FALSE(actionNamed(*lastOne, lastOne->actions().first()->text())->isEnabled())
        << "the last environment";
    closePopups();
}

// A Delete the document refuses says why in words: the renders that use the camera or the
// environment, counted, or that the project keeps its last environment and visibility configuration.
TEST(EntityLists, ARefusedDeleteSaysWhyInWords) {
    useNamedTheme("light");
    BrowserScene scene;
    dawn::DocumentImpl& doc = scene.document();
    const dawn::Id otherCamera = doc.createArchetype(Type::Camera);
    std::vector<dawn::Render> renders;
    for (int i = 0; i < 2; ++i) {
        // A new render may link these already: the links are read back, not the setters' answers.
        renders.emplace_back(doc.createArchetype(Type::Render), &doc);
        static_cast<void>(renders.back().setEnvironment(scene.secondEnvironment));
        ASSERT_EQ(renders.back().environment(), entt::entity(scene.secondEnvironment));
    }
    static_cast<void>(renders[0].setCamera(scene.camera));
    static_cast<void>(renders[1].setCamera(otherCamera));
    ASSERT_EQ(renders[1].camera(), entt::entity(otherCamera));
    ASSERT_EQ(doc.useCount(Type::Environment, scene.secondEnvironment), 2U);
    ASSERT_EQ(doc.useCount(Type::Camera, scene.camera), 1U);

    EnvironmentListWidget environments(scene.services(), &scene.assets());
    CameraListWidget cameras(scene.services(), &scene.assets());
    VisibilityConfigListWidget visibilities(scene.services(), &scene.assets());
    const std::array<ArchetypeListWidget*, 3> lists = {&environments, &cameras, &visibilities};
    for (ArchetypeListWidget* list : lists) {
        list->resize(300, 300);
        list->show();
    }
    QApplication::processEvents();
    // The text of the menu's last entry (Delete) on the list's row of the entity.
    const auto deleteText = [](ArchetypeListWidget& list, dawn::Id id) {
        std::unique_ptr<QMenu> menu(
            list.makeContextMenu(list.view()->visualRect(findRow(*list.view()->model(), id)).center()));
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr || menu->actions().isEmpty()) {
            return QString();
        }
        EXPECT_FALSE(menu->actions().last()->isEnabled());
        return menu->actions().last()->text();
    };
    EXPECT_EQ(deleteText(environments, scene.secondEnvironment), "Delete (Used by 2 renders)");
    EXPECT_EQ(deleteText(cameras, scene.camera), "Delete (Used by 1 render)");
    EXPECT_EQ(deleteText(cameras, scene.freeCamera), "Delete") << "the free camera is no one's to delete";

    // Once the second environment and visibility configuration are gone, the first ones are the last.
    for (dawn::Render& render : renders) {
        static_cast<void>(render.setEnvironment(scene.environment));
        static_cast<void>(render.setVisibilityConfig(scene.visibility));
        ASSERT_EQ(render.environment(), entt::entity(scene.environment));
        ASSERT_EQ(render.visibilityConfig(), entt::entity(scene.visibility));
    }
    ASSERT_TRUE(doc.destroy(Type::Environment, scene.secondEnvironment));
    ASSERT_TRUE(doc.destroy(Type::VisibilityConfig, scene.secondVisibility));
    QApplication::processEvents();
    EXPECT_EQ(deleteText(environments, scene.environment), "Delete (The last environment cannot be deleted)");
    EXPECT_EQ(deleteText(visibilities, scene.visibility),
              "Delete (The last visibility configuration cannot be deleted)");
}

TEST(EntityLists, TheSelectorFollowsItsContextAndSelectsWhatIsChosen) {
    useNamedTheme("light");
    BrowserScene scene;
    CameraSelectorWidget selector(&scene.selection(), &scene.assets());
    selector.show();
    EXPECT_EQ(identifierOf<dawn::Id>(selector.itemData(0, ArchetypeIdRole)), scene.freeCamera);
    int selects = 0;
    QObject::connect(
        &scene.selection(),
        qOverload<SelectionController::Context, SelectionController::Change, std::vector<dawn::Id>>(
            &SelectionController::selected),
        [&selects](SelectionController::Context context, SelectionController::Change change,
                   const std::vector<dawn::Id>&) {
            selects +=
                context == SelectionController::CameraContext && change == SelectionController::Selection;
        });
    scene.selection().select(SelectionController::CameraContext, std::vector<dawn::Id>{scene.camera});
    EXPECT_EQ(identifierOf<dawn::Id>(selector.currentData(ArchetypeIdRole)), scene.camera);
    EXPECT_EQ(selects, 1) << "the selector does not select again";
    selector.setCurrentIndex(0);
    std::vector<dawn::Id> selected;
    ASSERT_TRUE(scene.selection().selectedIds(SelectionController::CameraContext, selected));
    EXPECT_EQ(selected, std::vector<dawn::Id>{scene.freeCamera});
}

// --- resource tree ----------------------------------------------------------------------------

TEST(ResourceTree, DragsAssetsAsLinksDeletesInstancesAndOffersMenusByRow) {
    useNamedTheme("light");
    BrowserScene scene;
    dawn::DocumentImpl& doc = scene.document();
    ResourceManagerTreeWidget page(scene.services());
    page.resize(360, 600);
    page.show();
    ResourceManagerTreeView* view = page.view();
    const dawn::Id extra =
        *doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
    view->expandAll();
    QApplication::processEvents();
    QAbstractItemModel* proxy = view->model();
    DragRecorder drags;
    const QModelIndex material = findRow(*proxy, scene.materialB);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(view->visualRect(material)));
    ASSERT_EQ(drags.data.size(), 1U);
    EXPECT_EQ(drags.actions.front(), Qt::DropActions(Qt::LinkAction));
    EXPECT_EQ(fromMimeData<entt::entity>(QString::fromLatin1(mime::kAssetManager), drags.data.front().get()),
              scene.materialB);
    const QModelIndex instance = findRow(*proxy, extra);
    ASSERT_TRUE(instance.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(view->visualRect(instance)));
    EXPECT_EQ(drags.data.size(), 1U) << "an instance is not dragged";
    EXPECT_EQ(scene.selection().currentContext(), SelectionController::ResourceContext);

    // Keys: Delete destroys a selected instance; on a material nothing; arrows do not move.
    view->setCurrentIndex(findRow(*proxy, scene.materialB));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), findRow(*proxy, scene.materialB));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(doc.isOfType(Type::Material, scene.materialB));
    view->setCurrentIndex(findRow(*proxy, extra));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_FALSE(doc.isOfType(Type::ObjectInstance, extra));

    // Menus: none on empty space, the tree's own on a group row, the entity's on a definition.
    EXPECT_EQ(rightClick(*view, QPoint(40, view->viewport()->height() - 4)), nullptr);
    QMenu* group = rightClick(*view, centre(view->visualRect(proxy->index(0, 0))));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(entriesOf(*group), (QStringList{"Expand All", "Collapse All"}));
    closePopups();
    QMenu* definition = rightClick(*view, centre(view->visualRect(findRow(*proxy, scene.definition))));
    ASSERT_NE(definition, nullptr);
    const QStringList entries = entriesOf(*definition);
    EXPECT_TRUE(entries.contains("Spawn")) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains("Delete"));
    EXPECT_FALSE(entries.contains("Edit")) << "standard level";
    closePopups();

    // Standard level hides cameras; debug shows every kind.
    EXPECT_FALSE(findRow(*proxy, scene.camera).isValid());
    scene.assets().setInterfaceLevel(3);
    EXPECT_TRUE(findRow(*proxy, scene.camera).isValid());
}

// The rename editor of the resource tree stands where the row's name is drawn and hides it: every
// column in which the name shows lies under the editor, so none of it is seen beside the editor.
// Pictures of the open editor in both themes.
TEST(ResourceTree, TheRenameEditorCoversTheNameItReplaces) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        useNamedTheme(theme);
        BrowserScene scene;
        dawn::DocumentImpl& doc = scene.document();
        ResourceManagerTreeWidget page(scene.services());
        page.resize(360, 600);
        page.show();
        QApplication::setActiveWindow(&page);
        ResourceManagerTreeView* view = page.view();
        view->expandAll();
        QApplication::processEvents();
        const QPersistentModelIndex row = findRow(*view->model(), scene.materialB);
        ASSERT_TRUE(row.isValid());
        ASSERT_TRUE(view->model()->flags(row).testFlag(Qt::ItemIsEditable));
        const auto rowPicture = [&] {
            QApplication::processEvents();
            return view->viewport()->grab(view->visualRect(row)).toImage();
        };
        // The columns in which the name shows: those that change with the name alone.
        const QImage named = rowPicture();
        ASSERT_TRUE(dawn::Archetype(scene.materialB, &doc).setName("Wolfram"));
        const QImage renamed = rowPicture();
        ASSERT_EQ(named.size(), renamed.size());
        int first = named.width();
        int last = -1;
        for (int x = 0; x < named.width(); ++x) {
            for (int y = 0; y < named.height(); ++y) {
                if (named.pixel(x, y) != renamed.pixel(x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        ASSERT_LE(first, last) << "the name shows";

        view->edit(row);
        QApplication::processEvents();
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("Wolfram"));
        const QRect rect = view->visualRect(row);
        const QRect box = editor->geometry();
        EXPECT_LE(box.left(), rect.left() + first) << "the name's first column is under the editor";
        EXPECT_GE(box.right(), rect.left() + last);
        EXPECT_TRUE(box.top() >= rect.top() && box.bottom() <= rect.bottom()) << "within the row";
        savePicture(page, QStringLiteral("resources-rename-editor"), theme);

        // The typed name reaches the material.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Bronze"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dawn::Archetype(scene.materialB, &doc).name(), "Bronze");
    }
}

// --- library tree -----------------------------------------------------------------------------

// The Library page shown over a scene that has imported a model whose texture is missing.
class LibraryTree : public ::testing::Test {
protected:
    void SetUp() override {
        useNamedTheme("light");
        page.resize(360, 500);
        page.show();
        ASSERT_TRUE(scene.importObjWithMissingTexture());
    }

    BrowserScene scene;
    AssetLibraryTreeWidget page{scene.services()};
};

TEST_F(LibraryTree, DragsFoundAssetsOnlyAndHidesMeshes) {
    AssetLibraryTreeView* view = page.view();
    view->expandAll();
    QApplication::processEvents();
    QAbstractItemModel* proxy = view->model();
    // Every asset row by its descriptor.
    std::vector<QModelIndex> unfound, found, meshes;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < proxy->rowCount(parent); ++row) {
            const QModelIndex index = proxy->index(row, 0, parent);
            if (const auto uri = identifierOf<dawn::Uri>(index.data(ArchetypeIdRole))) {
                const auto descriptor = scene.document().assetLibrary().assetDescriptor(*uri);
                ASSERT_TRUE(descriptor);
                if (descriptor->type == dawn::AssetDescriptor::Type::Mesh) {
                    meshes.push_back(index);
                } else if (descriptor->state == dawn::AssetDescriptor::State::Unfound) {
                    unfound.push_back(index);
                } else {
                    found.push_back(index);
                }
            }
            walk(index);
        }
    };
    walk({});
    EXPECT_TRUE(meshes.empty());
    ASSERT_FALSE(unfound.empty()) << "stone.png is missing";
    ASSERT_FALSE(found.empty());
    DragRecorder drags;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(view->visualRect(unfound.front())));
    EXPECT_TRUE(drags.data.empty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(view->visualRect(found.front())));
    ASSERT_EQ(drags.data.size(), 1U);
    EXPECT_EQ(drags.actions.front(), Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(fromMimeData<dawn::Uri>(QString::fromLatin1(mime::kAssetLibrary), drags.data.front().get()),
              identifierOf<dawn::Uri>(found.front().data(ArchetypeIdRole)));
    // Empty space clears the selection and makes the library current.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(40, view->viewport()->height() - 4));
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(scene.selection().currentContext(), SelectionController::LibraryContext);
    QMenu* space = rightClick(*view, QPoint(40, view->viewport()->height() - 4));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(entriesOf(*space), (QStringList{"Expand All", "Collapse All"}));
    closePopups();
}

// An import of as many materials as an import reads joins the page a block of rows per pass of
// the event loop: a pass that made and inserted the rows of every material held the window for
// as long as they took. The rows shown before keep the user's collapsed row and selection, and
// the import's rows come expanded. An undo, or a new document, while blocks still wait leaves no
// row of the import behind, none of them at the top of the tree.
TEST_F(LibraryTree, ManyMaterialsJoinABlockOfRowsAPassKeepingExpansionAndSelection) {
    AssetLibraryTreeView& view = *page.view();
    auto& model = dynamic_cast<AssetLibraryModel&>(*view.proxy()->sourceModel());
    const QAbstractItemModel& shown = *view.model();
    ASSERT_EQ(shown.rowCount(), 1);
    const QPersistentModelIndex cube = shown.index(0, 0);
    // The user collapses a row with rows below it and selects another.
    QPersistentModelIndex collapsed;
    QPersistentModelIndex selected;
    for (int row = 0; row < shown.rowCount(cube); ++row) {
        const QModelIndex index = shown.index(row, 0, cube);
        if (!collapsed.isValid() && shown.rowCount(index) > 0 && view.isExpanded(index)) {
            collapsed = index;
        } else if (!selected.isValid()) {
            selected = index;
        }
    }
    ASSERT_TRUE(collapsed.isValid() && selected.isValid()) << "the cube's rows have no row with rows below it";
    view.collapse(collapsed);
    view.selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);

    const std::filesystem::path obj = scene.system().file("many/many.obj");
    std::filesystem::create_directories(obj.parent_path());
    {
        std::ofstream materials(obj.parent_path() / "many.mtl");
        for (std::size_t i = 1; i <= dawn::kMaxImportedMaterials; ++i) {
            materials << "newmtl m" << i << "\nKd 0.5 0.5 0.5\n";
        }
        std::ofstream(obj) << "mtllib many.mtl\nusemtl m1\n" << test::kBoxObj;
    }
    // The rows put under an import's row by each step: a tick of the System or one pass of the
    // event loop, taken one at a time until `done` holds.
    int stepRows = 0;
    std::vector<int> steps;
    QObject listener;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &listener,
                     [&](const QModelIndex& parent, int first, int last) {
                         if (parent.isValid() && !parent.parent().isValid()) {
                             stepRows += last - first + 1;
                         }
                     });
    const auto stepUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto step = [&](const std::function<void()>& run) {
            stepRows = 0;
            run();
            if (stepRows > 0) {
                steps.push_back(stepRows);
            }
        };
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            step([&] { scene.system().tick(); });
            step([] { QApplication::processEvents(); });
        }
        return true;
    };
    dawn::AssetLibrary& library = scene.document().assetLibrary();
    library.import(obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    const auto importRow = [&]() -> QModelIndex {
        for (int row = 0; row < shown.rowCount(); ++row) {
            if (shown.index(row, 0).data().toString() == "many.obj") {
                return shown.index(row, 0);
            }
        }
        return {};
    };
    // The materials' rows, and the file's row, which holds the material the box uses.
    const auto materialRows = [&] {
        const QModelIndex import = importRow();
        return import.isValid() ? shown.rowCount(import) : 0;
    };
    const int materials = static_cast<int>(dawn::kMaxImportedMaterials);
    ASSERT_TRUE(stepUntil([&] { return !library.isImporting() && !model.isFilling() && materialRows() > 0; }));
    // The step that closes the import's batch in the history.
    ASSERT_TRUE(scene.system().settle());
    EXPECT_GE(materialRows(), materials - 1);
    ASSERT_FALSE(steps.empty());
    EXPECT_LE(*std::max_element(steps.begin(), steps.end()), AssetLibraryModel::kRowBlock)
        << "one step put the rows of " << *std::max_element(steps.begin(), steps.end()) << " assets in the tree";
    EXPECT_GE(static_cast<int>(steps.size()), materials / AssetLibraryModel::kRowBlock);
    EXPECT_TRUE(view.isExpanded(importRow())) << "the import's row does not come expanded";
    EXPECT_FALSE(view.isExpanded(collapsed)) << "the row the user collapsed opened again";
    EXPECT_TRUE(view.isExpanded(cube));
    const QModelIndexList selection = view.selectionModel()->selectedIndexes();
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.front(), QModelIndex(selected)) << "the selection moved";

    // The import comes back by a redo and goes again by an undo or a new document before its
    // blocks have all joined.
    struct Case {
        const char* what;
        std::function<void()> end;
        int rowsLeft;
    };
    const Case cases[] = {
        {"undo", [&] { scene.document().undo(); }, 1},
        {"new document", [&] { scene.document().newDocument(); }, 0},
    };
    // Undo and redo are applied at a tick; the ticks alone run no block.
    const auto tickUntil = [&](const std::function<bool()>& done) {
        for (int tick = 0; tick < 100 && !done(); ++tick) {
            scene.system().tick();
        }
        return done();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.document().undo();
        ASSERT_TRUE(scene.runUntil([&] { return !importRow().isValid() && !model.isFilling(); }));
        scene.document().redo();
        ASSERT_TRUE(tickUntil([&] { return importRow().isValid(); }));
        ASSERT_TRUE(model.isFilling()) << "every row joined at once";
        c.end();
        ASSERT_TRUE(scene.runUntil([&] { return !model.isFilling(); }));
        EXPECT_TRUE(scene.system().settle());
        QApplication::processEvents();
        EXPECT_EQ(model.rowCount(), c.rowsLeft) << "rows of the import were left at the top of the tree";
        EXPECT_FALSE(importRow().isValid());
        if (c.rowsLeft > 0) {
            EXPECT_EQ(model.index(0, 0).data().toString(), "cube.obj");
            scene.document().redo();
            ASSERT_TRUE(scene.runUntil([&] { return importRow().isValid() && !model.isFilling(); }));
            EXPECT_GE(materialRows(), materials - 1) << "a redo after the undo does not bring every row back";
        }
    }
}

// --- search lines -----------------------------------------------------------------------------

TEST(SearchLines, TwoLinesOverOneProxyShowTheSameTextAndClearingShowsEveryRow) {
    useNamedTheme("light");
    BrowserScene scene;
    ArchetypeProxyModel proxy(&scene.assets());
    SearchLineWidget first(&proxy);
    SearchLineWidget second(&proxy);
    first.show();
    const int all = proxy.rowCount();
    QTest::keyClicks(&first, QStringLiteral("oak"));
    EXPECT_EQ(second.text(), QStringLiteral("oak"));
    EXPECT_LT(proxy.rowCount(), all);
    first.clear();
    EXPECT_EQ(proxy.rowCount(), all);
    EXPECT_EQ(first.placeholderText(), QStringLiteral("Search\u2026"));
}

// --- icons ------------------------------------------------------------------------------------

// The strongest contrast in a row's icon band (the left end of its rectangle, where the kind icon
// sits, before the name) between a pixel and the band's commonest colour, its ground.
double iconBandContrast(const QImage& picture, const QRect& row) {
    const QRect band = QRect(row.x(), row.y(), 26, row.height()).intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    QRgb ground = 0;
    int most = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > most) {
            most = count.value();
            ground = count.key();
        }
    }
    double best = 1.0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        best = std::max(best, noon::contrastRatio(QColor::fromRgb(count.key()), QColor::fromRgb(ground)));
    }
    return best;
}

// Every row below `parent` that the view shows, depth first.
void collectShownRows(const QTreeView& view, const QModelIndex& parent, std::vector<QModelIndex>& rows) {
    for (int row = 0; row < view.model()->rowCount(parent); ++row) {
        const QModelIndex index = view.model()->index(row, 0, parent);
        rows.push_back(index);
        if (view.isExpanded(index)) {
            collectShownRows(view, index, rows);
        }
    }
}

// The kind icons of the trees take the theme's colours: each reads against its row at 3:1 or
// more in the light and the dark theme. Pictures keep their own colours and are left out, as are
// the faded rows of missing sources.
TEST(TreeIcons, EveryKindIconReadsAgainstItsRowInBothThemes) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        useNamedTheme(theme);
        BrowserScene scene;
        dawn::DocumentImpl& doc = scene.document();
        ASSERT_TRUE(scene.importObjWithMissingTexture());
        SceneGraphModel model(&doc);
        SceneGraphTreeWidget sceneGraph(scene.services(), &model);
        AssetLibraryTreeWidget library(scene.services());
        ResourceManagerTreeWidget resources(scene.services());
        const std::pair<QWidget*, QTreeView*> pages[] = {
            {&sceneGraph, sceneGraph.view()}, {&library, library.view()}, {&resources, resources.view()}};
        for (const auto& [page, view] : pages) {
            SCOPED_TRACE(page->metaObject()->className());
            page->resize(340, 900);
            page->show();
            view->expandAll();
            QApplication::processEvents();
            const QImage picture = view->viewport()->grab().toImage();
            std::vector<QModelIndex> rows;
            collectShownRows(*view, {}, rows);
            ASSERT_FALSE(rows.empty());
            int checked = 0;
            for (const QModelIndex& index : rows) {
                const QRect rect = view->visualRect(index);
                const bool missing =
                    view == library.view() && index.data(AssetLibraryModel::StateRole).toInt() == 2;
                const std::optional<dawn::Id> id = entityOf(index);
                const bool thumbnail = view == resources.view() && id && doc.isOfType(Type::Asset, *id) &&
                                       !doc.isOfType(Type::ObjectDefinition, *id) &&
                                       dawn::Archetype(*id, &doc).thumbnail().isValid();
                if (!picture.rect().contains(rect) || missing || thumbnail) {
                    continue;
                }
                ++checked;
                EXPECT_GE(iconBandContrast(picture, rect), 3.0) << index.data().toString().toStdString();
            }
            EXPECT_GT(checked, 3);
        }
    }
}

// The row's ground beside a square (left of it, right of the name's box).
QColor groundBeside(const QImage& picture, const QRect& square) {
    return picture.pixelColor(square.left() - 6, square.center().y());
}

// The pixel of the square that stands out most from its row's ground: the square's ink.
QColor inkOf(const QImage& picture, const QRect& square) {
    const QColor ground = groundBeside(picture, square);
    QColor ink = ground;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            if (noon::contrastRatio(picture.pixelColor(x, y), ground) > noon::contrastRatio(ink, ground)) {
                ink = picture.pixelColor(x, y);
            }
        }
    }
    return ink;
}

// The lock and eye squares read against their row at 3:1 or more in the light and the dark
// theme, on or off, on a row selected in the current context (the primary colour), selected in
// another context and hovered (the faint highlight); on an idle row only the marks that are on
// show. An off mark stays apart from an on one.
TEST(TreeIcons, TheLockAndEyeSquaresReadOnEveryRowStateInBothThemes) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        useNamedTheme(theme);
        BrowserScene scene;
        dawn::DocumentImpl& doc = scene.document();
        dawn::Archetype(scene.table, &doc).setLocked(true);
        dawn::VisibilityConfig(scene.visibility, &doc).setHiddenEntities({scene.table});
        SceneGraphModel model(&doc);
        SceneGraphTreeWidget page(scene.services(), &model);
        page.resize(340, 520);
        page.show();
        QTreeView& view = *page.view();
        view.expandAll();
        // The table's marks are on, the chair's and the spot light's off.
        const auto rowRect = [&](dawn::Id id) {
            return view.visualRect(findRow(*view.model(), id));
        };
        const auto squaresOf = [&](dawn::Id id) {
            const QRect row = rowRect(id);
            return std::vector<QRect>{ArchetypeItemDelegate::lockIconRect(row),
                                      ArchetypeItemDelegate::visibilityIconRect(row)};
        };
        const auto check = [&](const char* state, dawn::Id id, bool shown) {
            SCOPED_TRACE(state);
            QApplication::processEvents();
            const QImage picture = view.viewport()->grab().toImage();
            for (const QRect& square : squaresOf(id)) {
                const double contrast =
                    noon::contrastRatio(inkOf(picture, square), groundBeside(picture, square));
                if (shown) {
                    EXPECT_GE(contrast, 3.0) << "square at " << square.x();
                } else {
                    EXPECT_LT(contrast, 1.1) << "square at " << square.x();
                }
            }
            return picture;
        };
        // Rows selected where the user works: on the primary colour.
        scene.selection().setCurrentContext(SelectionController::SceneGraphContext);
        scene.selection().select(SelectionController::SceneGraphContext,
                                 std::vector<dawn::Id>{scene.chair, scene.table});
        check("active, off", scene.chair, true);
        const QImage active = check("active, on", scene.table, true);
        const QRect offLock = squaresOf(scene.chair).front();
        const QRect onLock = squaresOf(scene.table).front();
        EXPECT_GE(noon::contrastRatio(inkOf(active, offLock), inkOf(active, onLock)), 1.5)
            << "an unlocked square looks unlike a locked one";
        savePicture(page, QStringLiteral("scene-graph-marks-active"), theme);

        // The same rows while another context is current: on the faint highlight.
        scene.selection().setCurrentContext(SelectionController::CameraContext);
        view.viewport()->update();
        check("selected elsewhere, off", scene.chair, true);
        check("selected elsewhere, on", scene.table, true);

        // Nothing selected: the spot light's row hovered shows its off marks; an idle row only its
        // on marks.
        scene.selection().setCurrentContext(SelectionController::SceneGraphContext);
        scene.selection().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{});
        // From another row first: the pointer may stand where it stood over the last theme's page.
        QTest::mouseMove(view.viewport(), centre(rowRect(scene.pointLight)));
        QTest::mouseMove(view.viewport(), centre(rowRect(scene.spotLight)));
        check("hovered, off", scene.spotLight, true);
        check("idle, on", scene.table, true);
        check("idle, off", scene.chair, false);
        savePicture(page, QStringLiteral("scene-graph-marks-hovered"), theme);
    }
}

// --- pictures ---------------------------------------------------------------------------------

TEST(Pictures, EveryPageInBothThemes) {
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        useNamedTheme(theme);
        BrowserScene scene;
        dawn::DocumentImpl& doc = scene.document();
        ASSERT_TRUE(scene.importObjWithMissingTexture());
        dawn::Archetype(scene.table, &doc).setLocked(true);
        dawn::VisibilityConfig(scene.visibility, &doc).setHiddenEntities({scene.spotLight});

        SceneGraphModel model(&doc);
        SceneGraphTreeWidget sceneGraph(scene.services(), &model);
        sceneGraph.resize(340, 520);
        sceneGraph.show();
        sceneGraph.view()->expandAll();
        scene.selection().setCurrentContext(SelectionController::SceneGraphContext);
        scene.selection().select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{scene.chair});
        QTest::mouseMove(
            sceneGraph.view()->viewport(),
            centre(sceneGraph.view()->visualRect(findRow(*sceneGraph.view()->model(), scene.pointLight))));
        QApplication::processEvents();
        savePicture(sceneGraph, QStringLiteral("scene-graph"), theme);

        AssetLibraryTreeWidget library(scene.services());
        library.resize(340, 420);
        library.show();
        library.view()->expandAll();
        QApplication::processEvents();
        savePicture(library, QStringLiteral("library"), theme);

        ResourceManagerTreeWidget resources(scene.services());
        resources.resize(340, 520);
        resources.show();
        resources.view()->expandAll();
        QApplication::processEvents();
        savePicture(resources, QStringLiteral("resources"), theme);

        CameraListWidget cameras(scene.services(), &scene.assets());
        EnvironmentListWidget environments(scene.services(), &scene.assets());
        VisibilityConfigListWidget visibilities(scene.services(), &scene.assets());
        scene.selection().setCurrentContext(SelectionController::CameraContext);
        scene.selection().select(SelectionController::CameraContext, std::vector<dawn::Id>{scene.camera});
        dawn::Archetype(scene.camera, &doc).setLocked(true);
        const std::pair<ArchetypeListWidget*, QString> lists[] = {
            {&cameras, QStringLiteral("cameras")},
            {&environments, QStringLiteral("environments")},
            {&visibilities, QStringLiteral("visibility-configurations")}};
        for (const auto& [list, name] : lists) {
            list->resize(300, 320);
            list->show();
            QApplication::processEvents();
            savePicture(*list, name, theme);
        }

        CameraSelectorWidget selector(&scene.selection(), &scene.assets());
        selector.show();
        selector.showPopup();
        QApplication::processEvents();
        QWidget* popup = selector.view()->window();
        ASSERT_NE(popup, nullptr);
        savePicture(*popup, QStringLiteral("camera-selector-open"), theme);
        selector.hidePopup();

        ArchetypePopoverWidget popover(&doc, &scene.assets(), typeBit(Type::Material), 2);
        popover.resize(220, 32);
        popover.show();
        ASSERT_TRUE(popover.setCurrentId(scene.materialA));
        popover.setPopoverOpened(true);
        QApplication::processEvents();
        QWidget* content = popover.content();
        content->resize(260, 220);
        QTest::mouseMove(popover.content()->listView()->viewport(),
                         centre(popover.content()->listView()->visualRect(
                             findRow(*popover.content()->listView()->model(), scene.materialB))));
        QApplication::processEvents();
        savePicture(*content, QStringLiteral("material-popover-open"), theme);
        popover.setPopoverOpened(false);
        closePopups();
    }
}

} // namespace
} // namespace quorin::dusk
