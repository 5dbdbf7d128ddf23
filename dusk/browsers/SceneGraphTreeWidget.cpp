/*
 * Shows the scene graph as a tree in which items can be selected, hidden, locked, moved between
 * groups and deleted. The caller's model feeds a proxy that puts groups first and materials last,
 * and the view displays that proxy. The view turns mouse, key and drop events into document edits,
 * while the page around it adds the search line, the context menus and the picker of the
 * visibility configuration. Picker and selection controller keep each other up to date through
 * signals in both directions. The view must have its model before its selection model is bound to
 * the controller.
 */
#include "dusk/browsers/SceneGraphTreeWidget.h"

#include "dusk/browsers/ArchetypeItemDelegate.h"
#include "dusk/browsers/BrowserOperations.h"
#include "dusk/browsers/BrowserPage.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MenuText.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/SceneGraphModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/ArchetypePopoverWidget.h"
#include "dusk/widgets/SearchLineSortedWidget.h"
#include "dusk/widgets/TreeExpansion.h"

#include "api/SceneGraphItem.h"
#include "api/VisibilityConfig.h"
#include "document/Document.h"
#include "foundation/command/CommandBatch.h"

#include "noon/style/NoonStyle.h"
#include "noon/widgets/Label.h"

#include <QAction>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;
constexpr SelectionController::Context kTreeContext = SelectionController::SceneGraphContext;

// Ranks a row among its siblings: groups 0, object instances 1, everything else 2, materials from
// 3 up by slot. A material in slot 0 gets 3 and one in slot 2 gets 5, so materials follow all
// other rows and stay in slot order. A row without a type gets 2.
std::uint64_t sortKey(const QModelIndex& index) {
    const std::optional<std::uint64_t> type = ArchetypeProxyModel::rowType(index);
    if (type == bit(Type::GroupInstance)) {
        return 0;
    }
    if (type == bit(Type::ObjectInstance)) {
        return 1;
    }
    if (type == bit(Type::Material)) {
        return 3 + index.data(SceneGraphModel::MaterialSlotRole).toULongLong();
    }
    return 2;
}

// Changes only the letters A to Z, so "Group B" becomes "group b" and the bytes of multi-byte
// characters pass through untouched. It does not depend on the locale.
std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Whether the item is `ancestor` itself or lies anywhere below it.
bool isWithin(const dawn::SceneGraphItem& item, dawn::Id ancestor) {
    // Climbs the parent links from the item itself until it meets the ancestor or the null parent
    // of a root item. The loop ends only because the graph has no cycles.
    for (dawn::Id id = item.entity(); id != entt::null;
         id = dawn::SceneGraphItem(id, item.document()).parent()) {
        if (id == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

// --- proxy ------------------------------------------------------------------------------------

SceneGraphProxyModel::SceneGraphProxyModel(QAbstractItemModel* source, QObject* parent)
    : ArchetypeProxyModel(source, parent) {
    // The base sorted while it was being built, before this order existed.
    invalidate();
}

// The rank decides first; only rows of equal rank, such as two groups, fall to the base's order.
bool SceneGraphProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const std::uint64_t leftKey = sortKey(left);
    const std::uint64_t rightKey = sortKey(right);
    if (leftKey != rightKey) {
        return leftKey < rightKey;
    }
    return ArchetypeProxyModel::lessThan(left, right);
}

// --- view -------------------------------------------------------------------------------------

SceneGraphTreeView::SceneGraphTreeView(BrowserServices services, SceneGraphProxyModel* proxy, QWidget* parent)
    : QTreeView(parent), m_services(std::move(services)) {
    // The item delegate set below is left to decide the icons' colours, without automatic
    // colouring by the style.
    noon::setAutoIconColorEnabled(this, false);
    setHeaderHidden(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Without tracking, the view would get mouse moves only while a button is held.
    setMouseTracking(true);
    // The viewport's selections of many items show here too; a drag carries the first.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setModel(proxy);
    setItemDelegate(new ArchetypeItemDelegate(m_services, kTreeContext, 0, 0, this));
    // Every row of the tree is 32 pixels high (its delegate pins no row), so the view need not
    // ask each of the tens of thousands of rows of a large scene for its height at every layout.
    setUniformRowHeights(true);
    new TreeExpansion(this, proxy);
    // Repaints on a selection change in any context, not just the tree's own; the signal's
    // arguments are ignored.
    connect(m_services.selection,
            qOverload<SelectionController::Context, SelectionController::Change, std::vector<dawn::Id>>(
                &SelectionController::selected),
            this, [this] { viewport()->update(); });
}

SceneGraphTreeView::~SceneGraphTreeView() = default;

// Tells whether the position lies on a row's visibility or lock square, and which. The output is
// written only when the answer is true, so callers must not read it after false. The position is
// in viewport coordinates, like the rectangle from visualRect, and squares count only on rows
// whose type has them.
bool SceneGraphTreeView::onStateSquare(const QModelIndex& index, const QPoint& position,
                                       bool* visibility) const {
    const std::optional<std::uint64_t> type = ArchetypeProxyModel::rowType(index);
    const QRect rect = visualRect(index);
    if (ArchetypeItemDelegate::isInstanceType(type) &&
        ArchetypeItemDelegate::visibilityIconRect(rect).contains(position)) {
        *visibility = true;
        return true;
    }
    if (ArchetypeItemDelegate::isLockableType(type) &&
        ArchetypeItemDelegate::lockIconRect(rect).contains(position)) {
        *visibility = false;
        return true;
    }
    return false;
}

// A press on a state square toggles that state and returns before the base handler, so it neither
// changes the selection nor begins a drag. Other presses go to the base first.
void SceneGraphTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    dawn::Document& document = *m_services.document;
    bool visibility = false;
    if (const std::optional<dawn::Id> id = entityOf(index);
        id && onStateSquare(index, event->pos(), &visibility)) {
        if (visibility) {
            // Without a current visibility configuration there is nothing to hide the item in.
            const dawn::Id config = ArchetypeItemDelegate::currentVisibilityConfig(document);
            if (config != entt::null) {
                dawn::VisibilityConfig handle(config, &document);
                // The list is read, changed and written back whole. With 4 and 7 hidden, a press
                // on 7 leaves 4, and another press appends 7 again.
                std::vector<entt::entity> hidden = handle.hiddenEntities();
                const auto found = std::find(hidden.begin(), hidden.end(), *id);
                if (found != hidden.end()) {
                    hidden.erase(found);
                } else {
                    hidden.push_back(*id);
                }
                handle.setHiddenEntities(hidden);
            }
        } else if (document.isOfType(Type::Archetype, *id)) {
            dawn::Archetype entity(*id, &document);
            entity.setLocked(!entity.isLocked());
        }
        // Asks for a repaint of this row, so that the square shows the new state.
        update(index);
        return;
    }
    QTreeView::mousePressEvent(event);
    if (!index.isValid()) {
        // Clearing drops the current index too, which a press on empty space would otherwise leave
        // in place.
        selectionModel()->clear();
    }
    m_services.selection->setCurrentContext(kTreeContext);
}

// The second press of a double click arrives here and not as a press. On a state square it is
// swallowed, so that it does not expand the row or open an editor.
void SceneGraphTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    bool visibility = false;
    if (index.isValid() && onStateSquare(index, event->pos(), &visibility)) {
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

// Accepts every key, so that none reaches the base view or a parent widget. Only the platform's
// select-all shortcut and Delete have an effect; arrow keys do nothing.
void SceneGraphTreeView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->key() != Qt::Key_Delete) {
        return;
    }
    deleteSelectedRows();
}

// Removes what the tree shows selected, as one undo step: the rows that may go, each entity
// once (a group's children go with it).
void SceneGraphTreeView::deleteSelectedRows() {
    // Ids are collected before anything is destroyed, since destroying entities removes rows and
    // would invalidate the indexes being walked.
    std::vector<dawn::Id> ids;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        const std::optional<dawn::Id> id = entityOf(index);
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) {
            ids.push_back(*id);
        }
    }
    dawn::Document& document = *m_services.document;
    // The batch gathers the commands issued during its lifetime, so it must stay alive until the
    // loop is done.
    const foundation::CommandBatch batch(document.commandStack(), true);
    for (const dawn::Id id : ids) {
        // The type is read again at each turn because an earlier step may have removed this
        // entity: with a group and its child both selected, destroying the group takes the child
        // along.
        const std::optional<Type> kind = document.typeOf(id);
        if (kind && document.isOfType(*kind, id) && document.canDestroy(*kind, id)) {
            document.destroy(*kind, id);
        }
    }
}

// Does not call the base handler, which would pass the drop on to the model. The clean-up the base
// would have done is therefore done here.
void SceneGraphTreeView::dropEvent(QDropEvent* event) {
    event->accept();
    reparentOnDrop(*event);
    // Whatever the drop did, taken or refused, the drag is over: its frame leaves the row and
    // scrolling stops, as the base view does after a drop it handles.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

// The dragged item goes into the group dropped onto, or to the root on empty space; a drop
// of another kind, or onto a row that cannot hold items (a material), changes nothing.
void SceneGraphTreeView::reparentOnDrop(const QDropEvent& event) {
    dawn::Document& document = *m_services.document;
    const std::optional<dawn::Id> dragged =
        fromMimeData<entt::entity>(QString::fromLatin1(mime::kSceneGraph), event.mimeData());
    if (!dragged || !document.isOfType(Type::SceneGraphItem, *dragged)) {
        return;
    }
    // Null stands for the root, and stays in place when the drop lands on empty space.
    dawn::Id newParent = entt::null;
    const QModelIndex target = indexAt(event.pos());
    if (const std::optional<dawn::Id> targetId = entityOf(target); target.isValid() && targetId) {
        if (!document.isOfType(Type::SceneGraphItem, *targetId)) {
            return;
        }
        newParent = *targetId;
    }
    dawn::SceneGraphItem item(*dragged, &document);
    // Dropping an item where it already belongs, say a root item on empty space, ends here, with
    // the selection kept and no edit made.
    if (newParent == item.parent()) {
        return;
    }
    // The selection is emptied before the item's row moves, and only after all the early returns,
    // so those drops leave it alone.
    selectionModel()->clear();
    item.setParent(newParent);
}

// --- page -------------------------------------------------------------------------------------

SceneGraphTreeWidget::SceneGraphTreeWidget(BrowserServices services, SceneGraphModel* model, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_proxy(model),
      m_orderHold(*m_services.document, m_proxy),
      m_modelController(m_services.document, &m_proxy) {
    // The view takes the proxy in its constructor, so its selection model is already the final one
    // when it is bound below.
    m_view = new SceneGraphTreeView(m_services, &m_proxy, this);
    m_searchLine = new SearchLineSortedWidget(&m_proxy, this);
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setSpacing(8);
    headerLayout->setContentsMargins(16, 14, 16, 14);
    m_picker = new ArchetypePopoverWidget(m_services.document, m_services.assets, bit(Type::VisibilityConfig),
                                          2, header);
    headerLayout->addWidget(m_picker);

    stackBrowserBands(this, {m_searchLine, header, m_view});

    m_services.selection->bindSelectionModel(kTreeContext, m_view->selectionModel(), &m_modelController,
                                             SelectionController::Shown::EveryRow);
    popUpContextMenus(m_view, [this](const QPoint& position) { return makeContextMenu(position); });
    SelectionController* selection = m_services.selection;
    // From picker to controller: a null id, meaning no configuration, becomes an empty selection,
    // not a list holding null. The lambda captures the controller alone, which is also the
    // receiver, so it does not rely on this page.
    connect(m_picker, &ArchetypePopoverWidget::selectionChanged, selection, [selection](dawn::Id id) {
        selection->select(SelectionController::VisibilityConfigContext,
                          id == entt::null ? std::vector<dawn::Id>{} : std::vector<dawn::Id>{id});
    });
    connect(selection,
            qOverload<SelectionController::Context, SelectionController::Change, std::vector<dawn::Id>>(
                &SelectionController::selected),
            this,
            [this](SelectionController::Context context, SelectionController::Change,
                   const std::vector<dawn::Id>& ids) {
                // From controller to picker: selections in other contexts are ignored, and an
                // empty one leaves the picker as it is. Only the first id is shown.
                if (context == SelectionController::VisibilityConfigContext && !ids.empty()) {
                    m_picker->setCurrentId(ids.front());
                }
            });
    // No signal has told the picker of a configuration that was current before the page was built,
    // so it is set once here.
    const dawn::Id current = ArchetypeItemDelegate::currentVisibilityConfig(*m_services.document);
    if (current != entt::null) {
        m_picker->setCurrentId(current);
    }
}

SceneGraphTreeWidget::~SceneGraphTreeWidget() = default;

// Empty space gets the creation menu, a scene graph item gets its own menu, and other rows, such
// as materials, get none.
QMenu* SceneGraphTreeWidget::makeContextMenu(const QPoint& position) {
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid()) {
        return makeSpaceMenu();
    }
    const std::optional<dawn::Id> id = entityOf(index);
    if (!id || !m_services.document->isOfType(Type::SceneGraphItem, *id)) {
        return nullptr;
    }
    return makeRowMenu(*id, index);
}

// Expects the id of a scene graph item and the proxy index of its row. Entries that do not apply
// are partly shown disabled, as with delete and duplicate, and partly left out. Handlers hold the
// id by value and build a new handle when triggered.
QMenu* SceneGraphTreeWidget::makeRowMenu(dawn::Id id, const QModelIndex& index) {
    dawn::Document& document = *m_services.document;
    const auto kind = dawn::Archetype(id, &document).type();
    auto* menu = new QMenu(m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(translate("ContextualMenu", "TXT_Destroy", "Delete"));
    remove->setEnabled(document.canDestroy(kind, id));
    connect(remove, &QAction::triggered, this, [&document, kind, id] { document.destroy(kind, id); });
    QAction* duplicate = menu->addAction(translate("ContextualMenu", "TXT_Duplicate", "Duplicate"));
    duplicate->setEnabled(document.canDuplicate(kind, id));
    connect(duplicate, &QAction::triggered, this, [&document, kind, id] { document.duplicate(kind, id); });
    if (document.isOfType(Type::Instance, id)) {
        QAction* unique = menu->addAction(translate("ContextualMenu", "TXT_MakeUnique", "Make unique"));
        connect(unique, &QAction::triggered, this, [&document, id] { document.makeUnique(id); });
    }

    QMenu* moveIn = menu->addMenu(translate("ContextualMenu", "TXT_MoveIn", "Move in"));
    const dawn::SceneGraphItem item(id, &document);
    std::vector<dawn::SceneGraphItem> groups;
    for (const dawn::Id group : document.entitiesOfType(Type::GroupInstance)) {
        groups.emplace_back(group, &document);
    }
    // Sorting by lowered names puts "Alpha" before "beta" and "Zoo" after it; a plain comparison
    // would put "Zoo" before "beta". Groups whose lowered names are equal come in no fixed order.
    std::sort(groups.begin(), groups.end(), [](const dawn::SceneGraphItem& a, const dawn::SceneGraphItem& b) {
        return lowerAscii(a.name()) < lowerAscii(b.name());
    });
    for (const dawn::SceneGraphItem& group : groups) {
        // A group inside the item's own subtree cannot take it: the document refuses a cycle.
        if (group.entity() == item.parent() || isWithin(group, id)) {
            continue;
        }
        const dawn::Id target = group.entity();
        QAction* action = moveIn->addAction(menuEntryText(QString::fromStdString(group.name())));
        connect(action, &QAction::triggered, this,
                [&document, id, target] { dawn::SceneGraphItem(id, &document).setParent(target); });
    }
    // An item already at the root has a null parent and gets no root entry.
    if (item.parent() != entt::null) {
        moveIn->addSeparator();
        QAction* root = moveIn->addAction(
            translate("ContextualMenu", "TXT_SceneGraphRoot", "Root"));
        connect(root, &QAction::triggered, this,
                [&document, id] { dawn::SceneGraphItem(id, &document).setParent(entt::null); });
    }
    // With no group to move to and no root entry the submenu is empty, and is shown disabled.
    moveIn->setEnabled(!moveIn->isEmpty());
    menu->addSeparator();
    QAction* focus = menu->addAction(translate("ContextualMenu", "TXT_Focus", "Focus"));
    connect(focus, &QAction::triggered, this,
            [&document, id] { BrowserOperations::focusItem(document, id); });
    menu->addSeparator();
    if (m_proxy.hasChildren(index)) {
        // Rows may move or vanish while the menu is open. A persistent index follows its row and
        // turns invalid if the row goes, where a plain index would go stale.
        const QPersistentModelIndex persistent(index);
        QAction* expand = menu->addAction(translate("ContextualMenu", "TXT_Expand", "Expand"));
        connect(expand, &QAction::triggered, this,
                [this, persistent] { m_view->expandRecursively(persistent); });
    }
    addCollapseAllEntry(menu, m_view);
    return menu;
}

// The menu has no parent, so closing it is what deletes it. The creation actions are only borrowed
// from the services: adding an action to a menu does not pass on its ownership, and they outlive
// this menu.
QMenu* SceneGraphTreeWidget::makeSpaceMenu() {
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Calling an empty std::function throws, so it is tested first. The function may also return
    // null for a kind, which then gets no entry.
    if (m_services.createAction) {
        for (const Type kind : {Type::GroupInstance, Type::LightDefinition}) {
            if (QAction* action = m_services.createAction(kind)) {
                menu->addAction(action);
            }
        }
        // The separator appears only when at least one creation action was added above it.
        if (!menu->isEmpty()) {
            menu->addSeparator();
        }
    }
    addExpandAllEntry(menu, m_view);
    addCollapseAllEntry(menu, m_view);
    return menu;
}

} // namespace quorin::dusk
