/*
 * Shows a document's resources as a searchable tree whose rows can be dragged, renamed, deleted
 * and otherwise acted on. Data runs from the model through a proxy, which filters by interface
 * level and serves the search line, to the view, where a delegate recolours kind icons. In the
 * other direction the view handles presses and the Delete key and the page builds the context
 * menu, both acting on the document by entity id. The selection controller comes from the services
 * and is bound only once the view has its model.
 */
#include "dusk/browsers/ResourceManagerTreeWidget.h"

#include "dusk/browsers/BrowserPage.h"
#include "dusk/core/AssetHelper.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/DragSeam.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/widgets/SearchLineWidget.h"
#include "dusk/widgets/TreeExpansion.h"

#include "document/Document.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/ItemViewText.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;
constexpr std::uint64_t kResourceKinds = 0x5000154;

// Rows keep their thumbnails' colours; a kind icon, drawn in black, takes the colour of the row's
// text instead, so that it reads in either theme. A rename opens its editor over the row's text,
// where the style draws it, and the editor hides the text it replaces.
class ResourceIconDelegate : public QStyledItemDelegate {
public:
    ResourceIconDelegate(dawn::Document* document, QObject* parent)
        : QStyledItemDelegate(parent), m_document(document) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& /*index*/) const override {
        auto* editor = new QLineEdit(parent);
        // Without a filled background the row's old text would show through the editor.
        editor->setAutoFillBackground(true);
        return editor;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        // The option arrives without the row's own data. initStyleOption fills in the text and
        // icon, on which the place of the text depends, and the editor then covers just that
        // rectangle.
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        editor->setGeometry(noon::itemViewItemTextRect(currentTheme(), item, item.widget));
    }

protected:
    // Alters the option after the base has filled it, so the result serves painting and the
    // editor's geometry alike. Rows without an icon and rows showing a thumbnail keep what the
    // base gave them.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->icon.isNull() || showsThumbnail(index)) {
            return;
        }
        const noon::Theme& theme = currentTheme();
        const bool selected = option->state.testFlag(QStyle::State_Selected);
        // A selected row counts as focused only while the view has the keyboard focus; an option
        // that carries no widget counts as unfocused.
        const bool focused = option->widget != nullptr && option->widget->hasFocus() && selected;
        const QColor colour = theme.itemViewItemForegroundColor(
            noon::getMouseState(option->state), selected, focused, option->state.testFlag(QStyle::State_Active));
        // The colour follows hover, selection, focus and window activity, so the icon is tinted
        // here for each option and the model's own icon stays as it was.
        const QPixmap pixmap = option->icon.pixmap(option->decorationSize);
        option->icon = QIcon(noon::getCachedColorizedPixmap(pixmap, colour));
    }

private:
    // Whether the row's icon is its entity's picture (an asset with a thumbnail; a definition's
    // is never shown).
    bool showsThumbnail(const QModelIndex& index) const {
        // Rows without an entity answer false, which sends their icons to be recoloured. The type
        // tests come before the thumbnail is asked for.
        const std::optional<dawn::Id> id = entityOf(index);
        if (!id || !m_document->isOfType(Type::Asset, *id) || m_document->isOfType(Type::ObjectDefinition, *id)) {
            return false;
        }
        return dawn::Archetype(*id, m_document).thumbnail().isValid();
    }

    // Not owned; the document must outlive the delegate.
    dawn::Document* m_document;
};

} // namespace

ResourceManagerTreeView::ResourceManagerTreeView(BrowserServices services, QWidget* parent)
    : QTreeView(parent), m_services(std::move(services)) {}

ResourceManagerTreeView::~ResourceManagerTreeView() = default;

// The drag starts on the press itself, without waiting for the mouse to move. On an asset row the
// selection context and the base handler therefore get their turn only after runDrag has returned.
void ResourceManagerTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    dawn::Document& document = *m_services.document;
    if (event->button() == Qt::LeftButton) {
        const std::optional<dawn::Id> id = entityOf(index);
        if (index.isValid() && id && document.isOfType(Type::Asset, *id)) {
            const dawn::Archetype asset(*id, &document);
            // The view is the drag's parent, so a drag that a replaced runner never executes still
            // goes away with the view.
            auto* drag = new QDrag(this);
            drag->setMimeData(toMimeData(QString::fromLatin1(mime::kAssetManager), *id));
            drag->setObjectName(QString::fromStdString(asset.name()));
            drag->setPixmap(QIcon(AssetHelper::archetypeTypeIconPath(asset.type())).pixmap(16, 16));
            runDrag(drag, Qt::LinkAction);
        } else if (!index.isValid()) {
            // Clearing drops the current index as well as the selection. keyPressEvent reads that
            // index, so Delete after a press on empty space finds no entity.
            selectionModel()->clear();
        }
    }
    m_services.selection->setCurrentContext(SelectionController::ResourceContext);
    QTreeView::mousePressEvent(event);
}

// Accepts every key before looking at it, so none reaches the base view or a parent widget; arrow
// keys, for one, do not move the current row. Delete works on the current row, not on the whole
// selection.
void ResourceManagerTreeView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() != Qt::Key_Delete) {
        return;
    }
    const std::optional<dawn::Id> id = entityOf(currentIndex());
    dawn::Document& document = *m_services.document;
    // The type is tested first, so assets are never destroyed by the key; their deletion goes
    // through the context menu.
    if (id && document.typeOf(*id) == Type::ObjectInstance &&
        document.canDestroy(Type::ObjectInstance, *id)) {
        document.destroy(Type::ObjectInstance, *id);
    }
}

// Members are built in the order the class declares them: the proxy needs the model, and the order
// hold and model controller need the proxy. Reordering the declarations would hand them objects
// not yet built.
ResourceManagerTreeWidget::ResourceManagerTreeWidget(BrowserServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_model(m_services.document), m_proxy(&m_model),
      m_orderHold(*m_services.document, m_proxy),
      m_modelController(m_services.document, &m_proxy),
      m_focusReset(std::make_unique<BrowserOperations::FocusCycleReset>(*m_services.document)) {
    // The signal below tells only of later changes, so the starting level is applied by hand.
    // applyLevel touches nothing but the proxy and may therefore run before the view exists.
    applyLevel(m_services.interfaceLevel());
    if (m_services.assets != nullptr) {
        connect(m_services.assets, &AssetManagerModel::levelChanged, this,
                &ResourceManagerTreeWidget::applyLevel);
    }
    m_view = new ResourceManagerTreeView(m_services, this);
    // Switched off so that the delegate alone decides which icons are recoloured; thumbnails must
    // keep their colours.
    noon::setAutoIconColorEnabled(m_view, false);
    m_view->setItemDelegate(new ResourceIconDelegate(m_services.document, m_view));
    m_view->setHeaderHidden(true);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setDragEnabled(true);
    m_view->setModel(&m_proxy);
    // The kinds' rows come expanded.
    new TreeExpansion(m_view, &m_proxy, 0);
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 14);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(new SearchLineWidget(&m_proxy, header));
    stackBrowserBands(this, {header, m_view});
    // Must follow setModel: a view gets a new selection model with each model it is given, so an
    // earlier binding would hold one the view no longer uses.
    m_services.selection->bindSelectionModel(SelectionController::ResourceContext, m_view->selectionModel(),
                                             &m_modelController);
    popUpContextMenus(m_view, [this](const QPoint& position) { return makeContextMenu(position); });
}

ResourceManagerTreeWidget::~ResourceManagerTreeWidget() = default;

// Levels 0 and 1 share one filter, so switching between them changes no rows by type. Other
// levels, such as debug at 3, lift it.
void ResourceManagerTreeWidget::applyLevel(int level) {
    m_proxy.setInterfaceLevel(level);
    if (level == 0 || level == 1) {
        m_proxy.setTypeFilter(kResourceKinds);
    } else {
        m_proxy.clearTypeFilter();
    }
}

// Builds a new menu on each call and returns it unshown; it deletes itself when closed. The
// handlers keep entity ids, not the index, because rows may change while the menu is open.
QMenu* ResourceManagerTreeWidget::makeContextMenu(const QPoint& position) {
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid()) {
        return nullptr;
    }
    auto* menu = new QMenu(m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    dawn::Document& document = *m_services.document;
    const std::optional<dawn::Id> id = entityOf(index);
    // On rows that are neither assets nor scene graph items the entity entries are passed over,
    // and the menu holds just the two expansion entries.
    if (id && (document.isOfType(Type::Asset, *id) || document.isOfType(Type::SceneGraphItem, *id))) {
        const dawn::Id entity = *id;
        const std::optional<Type> kind = document.typeOf(entity);
        const bool admin = m_services.isAdministrator();
        QList<QAction*> entries;
        if (document.canInstantiate(entity)) {
            entries << menu->addAction(translate("ContextualMenu", "TXT_Spawn", "Spawn"));
            connect(entries.last(), &QAction::triggered, this,
                    [&document, entity] { document.instantiate(entity, glm::vec3(0.0f), entt::null); });
        }
        if (document.canRestore(entity)) {
            entries << menu->addAction(translate("ContextualMenu", "TXT_Restore", "Restore"));
            connect(entries.last(), &QAction::triggered, this,
                    [&document, entity] { document.restore(entity); });
        }
        if (BrowserOperations::canOfferDelete(document, entity)) {
            entries << menu->addAction(translate("ContextualMenu", "TXT_Destroy", "Delete"));
            connect(entries.last(), &QAction::triggered, this,
                    [&document, entity] { BrowserOperations::deleteEntity(document, entity); });
        }
        // The kind may be empty, so it is tested before it is dereferenced. The handler keeps its
        // own copy, which is thus known to hold a value.
        if (kind && document.canDuplicate(*kind, entity)) {
            entries << menu->addAction(translate("ContextualMenu", "TXT_Duplicate", "Duplicate"));
            connect(entries.last(), &QAction::triggered, this,
                    [&document, kind, entity] { document.duplicate(*kind, entity); });
        }
        if (admin && document.isOfType(Type::Asset, entity) &&
            dawn::Archetype(entity, &document).type() == Type::Material) {
            entries << menu->addAction(translate("ContextualMenu", "TXT_Edit", "Edit"));
            connect(entries.last(), &QAction::triggered, this, [this, entity] {
                // The entity is selected in the edit context before that context becomes current,
                // so code reacting to the switch already finds it selected.
                m_services.selection->select(SelectionController::EditContext, std::vector<dawn::Id>{entity});
                m_services.selection->setCurrentContext(SelectionController::EditContext);
                m_view->clearFocus();
            });
        }
        if (admin && document.isExportable(entity)) {
            entries << menu->addAction(translate("ContextualMenu", "TXT_ExportAs", "Export As"));
            connect(entries.last(), &QAction::triggered, this, [this, &document, entity] {
                BrowserOperations::exportPackageAs(document, entity, this);
            });
        }
        // Comparing an empty kind gives false, so such an entity gets no focus entry. A definition
        // needs at least one use: a count of 0 offers nothing, a count of 1 does.
        const bool instance = kind == Type::ObjectInstance;
        const bool usedDefinition =
            kind == Type::ObjectDefinition && document.useCount(Type::ObjectDefinition, entity) >= 1;
        if (instance || usedDefinition) {
            entries << menu->addAction(translate("ContextualMenu", "TXT_Focus", "Focus"));
            connect(entries.last(), &QAction::triggered, this, [&document, entity, instance] {
                if (instance) {
                    BrowserOperations::focusItem(document, entity);
                } else {
                    BrowserOperations::focusNextInstance(document, entity);
                }
            });
        }
        // Separates the entity entries from the expansion entries, and is left out when there is
        // nothing above it to separate.
        if (!entries.isEmpty()) {
            menu->addSeparator();
        }
    }
    addExpandAllEntry(menu, m_view);
    addCollapseAllEntry(menu, m_view);
    return menu;
}

} // namespace quorin::dusk
