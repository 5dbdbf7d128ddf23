/*
 * Shows the project's assets as a grid of tiles under a search line and a kind filter. The page
 * holds a proxy over the shared asset model; the search line and the filter both act on that
 * proxy, and the view displays what is left. A left press on a tile starts a drag carrying the
 * entity's id, while a context menu is built from what the document permits for that entity. Menu
 * entries act on the document or the shared selection controller.
 */
#include "dusk/browsers/AssetManagerListWidget.h"

#include "dusk/browsers/BrowserPage.h"
#include "dusk/core/AssetHelper.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/DragSeam.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/CatalogItemDelegate.h"
#include "dusk/widgets/SearchLineWidget.h"

#include "api/Archetype.h"
#include "document/Document.h"

#include "noon/widgets/Label.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

} // namespace

AssetManagerListView::AssetManagerListView(BrowserServices services, QWidget* parent)
    : QListView(parent), m_services(std::move(services)) {}

AssetManagerListView::~AssetManagerListView() = default;

// Starts the drag on the press itself, without waiting for the pointer to move. The press still
// goes on to QListView afterwards, and with any button it makes the project assets the current
// selection context.
void AssetManagerListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    dawn::Document& document = *m_services.document;
    if (event->button() == Qt::LeftButton) {
        const std::optional<dawn::Id> id = index.isValid() ? entityOf(index) : std::nullopt;
        if (id && document.isOfType(Type::Asset, *id)) {
            const dawn::Archetype asset(*id, &document);
            auto* drag = new QDrag(this);
            drag->setMimeData(toMimeData(QString::fromLatin1(mime::kAssetManager), *id));
            drag->setObjectName(QString::fromStdString(asset.name()));
            drag->setPixmap(QIcon(AssetHelper::archetypeTypeIconPath(asset.type())).pixmap(16, 16));
            runDrag(drag, Qt::CopyAction);
        } else if (!index.isValid()) {
            selectionModel()->clearSelection();
            // clearSelection leaves the current index in place, so that is dropped separately;
            // NoUpdate keeps this second call from touching the selection.
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    m_services.selection->setCurrentContext(SelectionController::ProjectAssetsContext);
    QListView::mousePressEvent(event);
}

// The later members read m_services because the parameter has been moved from. m_proxy is built
// before the order hold and the model controller that receive it, and destroyed after them; this
// rests on the declaration order in the class.
AssetManagerListWidget::AssetManagerListWidget(BrowserServices services, MediaController* media, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_proxy(m_services.assets),
      m_orderHold(*m_services.document, m_proxy),
      m_modelController(m_services.document, &m_proxy),
      m_focusReset(std::make_unique<BrowserOperations::FocusCycleReset>(*m_services.document)) {
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 14);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(new SearchLineWidget(&m_proxy, header));
    m_filter = new QComboBox(header);
    const struct {
        const char* key;
        const char* english;
        const char* icon;
        QVariant kind;
    } entries[] = {
        {"TXT_All", "All", ":/dusk/resources/icons/16/Display/Filter.svg", QVariant()},
        {"TXT_Shader", "Shader", ":/dusk/resources/icons/16/Store/Shader.svg",
         QVariant::fromValue(static_cast<qulonglong>(Type::Material))},
        {"TXT_Object", "Object", ":/dusk/resources/icons/16/Store/Objects.svg",
         QVariant::fromValue(static_cast<qulonglong>(Type::ObjectDefinition))},
        {"TXT_Image", "Image", ":/dusk/resources/icons/16/Store/Image.svg",
         QVariant::fromValue(static_cast<qulonglong>(Type::Texture))},
    };
    for (const auto& entry : entries) {
        m_filter->addItem(QIcon(QString::fromLatin1(entry.icon)), translate("MediaStore", entry.key, entry.english),
                          entry.kind);
    }
    m_filter->setFixedWidth(3 * style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) +
                            2 * style()->pixelMetric(QStyle::PM_SmallIconSize));
    m_filter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_filter->view()->setMinimumWidth(m_filter->view()->sizeHintForColumn(0));
    m_filter->setCurrentIndex(0);
    headerLayout->addWidget(m_filter);
    // Called once by hand because the signals are connected only below. It reads m_filter and
    // m_proxy but not m_view, so it can run before the view exists.
    applyFilter();
    connect(m_filter, qOverload<int>(&QComboBox::currentIndexChanged), this, &AssetManagerListWidget::applyFilter);
    if (m_services.assets != nullptr) {
        connect(m_services.assets, &AssetManagerModel::levelChanged, this, &AssetManagerListWidget::applyFilter);
    }

    m_view = new AssetManagerListView(m_services, this);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setModel(&m_proxy);
    m_view->setMovement(QListView::Static);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setSpacing(0);
    m_view->setViewMode(QListView::IconMode);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setUniformItemSizes(true);
    m_view->setGridSize(CatalogItemDelegate::itemSize(m_view->style()));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setDragEnabled(true);
    m_view->setDragDropMode(QAbstractItemView::DragOnly);
    // setItemDelegate does not take ownership; the view deletes the delegate as its parent.
    auto* delegate = new CatalogItemDelegate(m_view);
    delegate->setMode(media, CatalogItemDelegate::AssetList);
    m_view->setItemDelegate(delegate);

    stackBrowserBands(this, {header, m_view});
    // Must follow setModel, which gives the view its selection model; earlier there would be none
    // to bind.
    m_services.selection->bindSelectionModel(SelectionController::ProjectAssetsContext, m_view->selectionModel(),
                                             &m_modelController);
    popUpContextMenus(m_view, [this](const QPoint& position) { return makeContextMenu(position); });
}

AssetManagerListWidget::~AssetManagerListWidget() = default;

// A picked kind wins over the interface level: with "Shader" chosen the type filter is
// Type::Material at level 0 and level 2 alike. With "All", whose item data is an invalid QVariant,
// level 0 gives kStandardKinds, level 1 kAdministratorKinds, and any other level lifts the type
// filter. The proxy is told the level in every case.
void AssetManagerListWidget::applyFilter() {
    const int level = m_services.interfaceLevel();
    m_proxy.setInterfaceLevel(level);
    const QVariant kind = m_filter->currentData(Qt::UserRole);
    if (kind.isValid()) {
        m_proxy.setTypeFilter(kind.toULongLong());
    } else if (level == 0) {
        m_proxy.setTypeFilter(kStandardKinds);
    } else if (level == 1) {
        m_proxy.setTypeFilter(kAdministratorKinds);
    } else {
        m_proxy.clearTypeFilter();
    }
}

QMenu* AssetManagerListWidget::makeContextMenu(const QPoint& position) {
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid()) {
        // The function may be empty or may return null; either way a click on empty space offers
        // no menu.
        QAction* import = m_services.importAction ? m_services.importAction() : nullptr;
        if (import == nullptr) {
            return nullptr;
        }
        auto* menu = new QMenu(m_view);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu only borrows this action, so deleting the menu on close leaves the action
        // alive.
        menu->addAction(import);
        return menu;
    }
    dawn::Document& document = *m_services.document;
    const std::optional<dawn::Id> id = entityOf(index);
    if (!id || !document.isOfType(Type::Asset, *id)) {
        return nullptr;
    }
    const dawn::Id entity = *id;
    const std::optional<Type> kind = document.typeOf(entity);
    const bool admin = m_services.isAdministrator();
    auto* menu = new QMenu(m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The page is the context of each connection, so an entry does nothing once the page is gone.
    // The actions capture the entity's id and not the index, which model changes could make stale.
    const auto add = [this, menu](const char* key, const char* english, auto action) {
        connect(menu->addAction(translate("ContextualMenu", key, english)), &QAction::triggered, this, action);
    };
    if (document.canInstantiate(entity)) {
        add("TXT_Spawn", "Spawn", [&document, entity] { document.instantiate(entity, glm::vec3(0.0f), entt::null); });
    }
    if (document.canRestore(entity)) {
        add("TXT_Restore", "Restore", [&document, entity] { document.restore(entity); });
    }
    // A used object definition gets this entry too, because deleteEntity takes its instances
    // along; the action can still decline if one of them may not be destroyed.
    if (BrowserOperations::canOfferDelete(document, entity)) {
        add("TXT_Destroy", "Delete", [&document, entity] { BrowserOperations::deleteEntity(document, entity); });
    }
    if (kind && document.canDuplicate(*kind, entity)) {
        add("TXT_Duplicate", "Duplicate", [&document, kind, entity] { document.duplicate(*kind, entity); });
    }
    if (admin && dawn::Archetype(entity, &document).type() == Type::Material) {
        add("TXT_Edit", "Edit", [this, entity] {
            // The material is selected in the edit context before that context becomes current, so
            // the switch does not expose an older selection.
            m_services.selection->select(SelectionController::EditContext, std::vector<dawn::Id>{entity});
            m_services.selection->setCurrentContext(SelectionController::EditContext);
            m_view->clearFocus();
        });
    }
    if (admin && document.isExportable(entity)) {
        add("TXT_ExportAs", "Export As",
            [this, &document, entity] { BrowserOperations::exportPackageAs(document, entity, this); });
    }
    // An empty kind compares unequal here, so it needs no test of its own. A definition with no
    // use has no instance to frame.
    if (kind == Type::ObjectDefinition && document.useCount(Type::ObjectDefinition, entity) > 0) {
        add("TXT_Focus", "Focus", [&document, entity] { BrowserOperations::focusNextInstance(document, entity); });
    }
    // A menu that is never shown never closes, so WA_DeleteOnClose would not free it.
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

} // namespace quorin::dusk
