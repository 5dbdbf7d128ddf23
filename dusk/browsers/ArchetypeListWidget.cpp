/*
 * Lists the entities of one kind and turns presses and menu choices into changes of the document.
 * Rows run from the source model through the proxy, which filters and pins them, to the view and
 * its delegate. The view handles presses on the lock and on the "New asset" row itself and leaves
 * other presses to QListView, while the widget builds the menu and deletes. Both work on the same
 * SelectionController under the same context, so a copy or a deletion ends by selecting an entity
 * there. The services must hold a document and a selection controller; the asset manager may be
 * null.
 */
#include "dusk/browsers/ArchetypeListWidget.h"

#include "dusk/browsers/ArchetypeItemDelegate.h"
#include "dusk/browsers/BrowserPage.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/SearchLineSortedWidget.h"

#include "document/Document.h"

#include "noon/widgets/Label.h"

#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

// Why the document refuses to delete the entity, in words: it is the last of a kind the project
// keeps one of, or renders use it. Empty when neither applies (the free camera, an entity of
// another kind).
QString deleteRefusal(const dawn::Document& document, Type kind, dawn::Id id) {
    // The count includes the entity itself, so 1 means it is the last. This is tested ahead of the
    // use count: a last environment that renders also use is reported as the last one.
    const bool last = document.entitiesOfType(kind).size() <= 1;
    if (kind == Type::Environment && last) {
        return translate("ContextualMenu", "TXT_LastEnvironmentKept",
                         "The last environment cannot be deleted");
    }
    if (kind == Type::VisibilityConfig && last) {
        return translate("ContextualMenu", "TXT_LastVisibilityConfigKept",
                         "The last visibility configuration cannot be deleted");
    }
    // A visibility configuration that is not the last ends here too; use by renders is looked up
    // for environments and cameras alone.
    if (kind != Type::Environment && kind != Type::Camera) {
        return {};
    }
    const std::uint32_t renders = document.useCount(kind, id);
    if (renders == 0) {
        return {};
    }
    if (renders == 1) {
        return translate("ContextualMenu", "TXT_UsedByOneRender", "Used by 1 render");
    }
    // The number goes in after translation, so a translated text has to keep its %1; 3 renders
    // give "Used by 3 renders".
    return translate("ContextualMenu", "TXT_UsedByRenders-%1", "Used by %1 renders").arg(renders);
}

} // namespace

ArchetypeListView::ArchetypeListView(BrowserServices services, std::int64_t context, QWidget* parent)
    : QListView(parent), m_services(std::move(services)), m_context(context) {}

ArchetypeListView::~ArchetypeListView() = default;

// Tries the special targets first, the "New asset" row and then the lock square, and returns from
// them without calling QListView, so such a press does not move the selection to the pressed row.
// Any mouse button takes this path.
void ArchetypeListView::mousePressEvent(QMouseEvent* event) {
    // Done before the row is looked up, so a press on the empty area also makes this list's
    // context current.
    m_services.selection->setCurrentContext(m_context);
    const QModelIndex index = indexAt(event->pos());
    const std::optional<std::uint64_t> type = ArchetypeProxyModel::rowType(index);
    if (!index.isValid() || !type) {
        QListView::mousePressEvent(event);
        return;
    }
    dawn::Document& document = *m_services.document;
    if (*type == kNewAssetTypeValue) {
        std::vector<dawn::Id> selected;
        // Only the first selected entity is copied. With nothing selected the press falls through
        // to the code below.
        if (m_services.selection->selectedIds(m_context, selected) && !selected.empty()) {
            const std::optional<Type> kind = document.typeOf(selected.front());
            const dawn::Id copy = kind ? document.duplicate(*kind, selected.front()) : dawn::Id{entt::null};
            // A copy the document refuses selects nothing: the null id would be taken for the
            // current camera.
            if (copy != entt::null) {
                m_services.selection->select(m_context, std::vector<dawn::Id>{copy});
            }
            return;
        }
    }
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    // The lock is hit where the delegate paints it: in the row's content band, which for the
    // row after a pinned one sits lower than the row's own rectangle.
    QRect content = visualRect(index);
    if (const auto* delegate = qobject_cast<const ArchetypeItemDelegate*>(itemDelegate())) {
        QStyleOptionViewItem option;
        option.rect = content;
        content = delegate->contentRect(option, index);
    }
    // The id must still name an entity in the document, because an Archetype is built on it next.
    // The square tested is the one the delegate paints, 56 pixels in from the right edge.
    if (ArchetypeItemDelegate::isLockableType(type) && id && document.isOfType(Type::Archetype, *id) &&
        ArchetypeItemDelegate::lockIconRect(content).contains(event->pos())) {
        dawn::Archetype entity(*id, &document);
        entity.setLocked(!entity.isLocked());
        update(index);
        return;
    }
    QListView::mousePressEvent(event);
}

// The order hold and the model controller are given m_proxy, so the header has to declare the
// proxy ahead of both. The initializers read m_services and not the parameter, which has been
// moved from by then.
ArchetypeListWidget::ArchetypeListWidget(BrowserServices services, QAbstractItemModel* source,
                                         std::int64_t context, std::uint64_t pinnedType, std::uint64_t type,
                                         QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_proxy(source),
      m_orderHold(*m_services.document, m_proxy),
      m_modelController(m_services.document, &m_proxy), m_context(context), m_type(type) {
    // The kinds are bits of one mask: a pinnedType of 0 adds nothing, and the "New asset" bit
    // keeps that row from being filtered out.
    m_proxy.setTypeFilter(pinnedType | type | kNewAssetTypeValue);
    m_proxy.setPinnedTypes(ArchetypeProxyModel::PinFirst, pinnedType);
    m_proxy.setPinnedTypes(ArchetypeProxyModel::PinLast, kNewAssetTypeValue);
    // Sets the level once now; the connection below follows later changes and exists only when
    // there is an asset manager.
    m_proxy.setInterfaceLevel(m_services.interfaceLevel());
    if (m_services.assets != nullptr) {
        connect(m_services.assets, &AssetManagerModel::levelChanged, this,
                [this](int level) { m_proxy.setInterfaceLevel(level); });
    }

    m_searchLine = new SearchLineSortedWidget(&m_proxy, this);
    m_view = new ArchetypeListView(m_services, context, this);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setModel(&m_proxy);
    // The delegate gets the same pinned kind as the proxy, since it shifts and enlarges the first
    // two rows by it. The view is its parent because setItemDelegate takes no ownership.
    m_view->setItemDelegate(new ArchetypeItemDelegate(m_services, context, pinnedType, type, m_view));
    m_view->setMouseTracking(true);

    stackBrowserBands(this, {m_searchLine, m_view});

    // Must come after setModel, which gives the view a new selection model; one bound earlier
    // would no longer be the view's.
    m_services.selection->bindSelectionModel(context, m_view->selectionModel(), &m_modelController);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ArchetypeListWidget::showContextMenu);
}

ArchetypeListWidget::~ArchetypeListWidget() = default;

void ArchetypeListWidget::addContextMenuActions(QMenu* /*menu*/, SelectionController* /*selection*/,
                                                dawn::Id /*id*/) {}

QMenu* ArchetypeListWidget::makeContextMenu(const QPoint& position) {
    const QModelIndex index = m_view->indexAt(position);
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    if (!index.isValid() || !id) {
        return nullptr;
    }
    auto* menu = new QMenu(m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addContextMenuActions(menu, m_services.selection, *id);
    dawn::Document& document = *m_services.document;
    QAction* remove = menu->addAction(translate("ContextualMenu", "TXT_Destroy", "Delete"));
    const std::optional<Type> kind = document.typeOf(*id);
    // The document alone decides whether deletion is allowed; deleteRefusal only words the reason.
    // When it finds none, the entry is disabled without an explanation.
    const bool enabled = kind && document.canDestroy(*kind, *id);
    remove->setEnabled(enabled);
    const QString why = !enabled && kind ? deleteRefusal(document, *kind, *id) : QString();
    if (!why.isEmpty()) {
        remove->setText(remove->text() + QStringLiteral(" (%1)").arg(why));
    }
    // The id is captured instead of the index, since rows can move while the menu is open.
    const dawn::Id target = *id;
    connect(remove, &QAction::triggered, this, [this, target] { deleteEntity(target); });
    return menu;
}

void ArchetypeListWidget::showContextMenu(const QPoint& position) {
    if (QMenu* menu = makeContextMenu(position)) {
        menu->popup(m_view->viewport()->mapToGlobal(position));
    }
}

// Does nothing when the id has no kind or the document refuses, so the selection changes only
// after a real deletion.
void ArchetypeListWidget::deleteEntity(dawn::Id id) {
    dawn::Document& document = *m_services.document;
    const std::optional<Type> kind = document.typeOf(id);
    if (!kind || !document.destroy(*kind, id)) {
        return;
    }
    // The next entity of the list's kind becomes the selection; with none left it stays as is.
    for (const dawn::Id remaining : document.entitiesOfType(static_cast<Type>(m_type))) {
        // Skips the deleted id in case the document still lists it.
        if (remaining != id) {
            m_services.selection->select(m_context, std::vector<dawn::Id>{remaining});
            return;
        }
    }
}

} // namespace quorin::dusk
