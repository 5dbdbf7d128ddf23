/*
 * Shows the asset library as a searchable tree from which assets can be dragged. The library model
 * passes through a proxy that drops excluded types and applies the search, and the delegate paints
 * what remains. The view owns this chain and handles presses, including the start of a drag. The
 * widget puts a search line above the view, binds the view's selection to the library context and
 * builds the context menus. The services must hold a document and a selection controller, while
 * the import action is optional.
 */
#include "dusk/browsers/AssetLibraryTreeWidget.h"

#include "dusk/browsers/BrowserPage.h"
#include "dusk/core/AssetHelper.h"
#include "dusk/core/DragSeam.h"
#include "dusk/core/EntityNames.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/widgets/SearchLineWidget.h"
#include "dusk/widgets/TreeExpansion.h"

#include "asset/AssetLibrary.h"
#include "document/Document.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

using AssetType = dawn::AssetDescriptor::Type;
constexpr std::uint64_t kExcludedTypes = 80; // Mesh 16 | FileConfig 64
// Rows of this type take their icon from assetTypeIconPath; other rows with a Uri take it from
// assetItemIconPath.
constexpr std::uint64_t kFileType = 0x80000;

} // namespace

AssetLibraryProxyModel::AssetLibraryProxyModel(QAbstractItemModel* source, std::uint64_t excludedTypes,
                                               QObject* parent)
    : SearchProxyModel(source, parent), m_excludedTypes(excludedTypes) {}

// The type test runs before the search, so a matching name cannot bring an excluded row back. With
// the mask 80, type 16 gives 16 & 80 = 16 and is dropped, while type 32 gives 0 and goes on to the
// search. A row without a type is judged by the search alone.
bool AssetLibraryProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (const auto type = identifierOf<AssetType>(index.data(TypeRole));
        type && (static_cast<std::uint64_t>(*type) & m_excludedTypes) != 0) {
        return false;
    }
    return SearchProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

QSize AssetLibraryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A fixed height, which paint relies on only for centring its 16 pixel icons and text line.
    size.setHeight(32);
    return size;
}

// Lays the row out from x, 16 pixels left of the item's rectangle: chevron at x, icon at x + 24,
// text at x + 48. A rectangle starting at 40 gives 24, 48 and 72.
void AssetLibraryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const noon::Theme& theme = currentTheme();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = noon::getItemMouseState(option.state) == noon::MouseState::Hovered;
    const QColor iconColor = selected ? theme.primaryColorForeground : theme.neutralColor;
    const QColor textColor = selected ? theme.primaryColorForeground : theme.neutralColor;
    // A row without state data reads as 0 and is painted as an ordinary one.
    const int state = index.data(AssetLibraryModel::StateRole).toInt();
    const int x = option.rect.left() - 16;
    const auto square = [&option](int left) {
        return QRect(left, option.rect.top() + (option.rect.height() - 16) / 2, 16, 16);
    };
    painter->save();
    // Set before the fills, so the highlight fades along with icons and text. It multiplies the
    // painter's present opacity instead of replacing it; a selected row fades less, to 0.8 against
    // 0.2.
    if (state == 2) {
        painter->setOpacity(painter->opacity() * (selected ? 0.8 : 0.2));
    }
    // Moves only the left edge, so the highlight also covers the tree's indentation while the
    // right edge stays put.
    QRect wide = option.rect;
    wide.setLeft(0);
    if (selected) {
        // Laid down first so that a highlight colour with some transparency blends with the
        // theme's background and not with whatever was painted there before.
        painter->fillRect(wide, theme.backgroundColorMain2);
        painter->fillRect(wide, theme.primaryColor);
    } else if (hovered) {
        painter->fillRect(wide, theme.backgroundColorMain2);
        painter->fillRect(wide, theme.adaptativeColor2);
    }
    const auto* view = qobject_cast<const QTreeView*>(option.widget);
    if (index.model()->hasChildren(index)) {
        const bool expanded = view != nullptr && view->isExpanded(index);
        drawColorizedIcon(*painter,
                          expanded
                              ? QStringLiteral(":/dusk/resources/icons/16/Nav/chevron-down-compact.svg")
                              : QStringLiteral(":/dusk/resources/icons/16/Nav/chevron-right-compact.svg"),
                          square(x), iconColor);
    }
    // The type held by the id picks the icon: a Uid gives the file icon, a Uri one chosen by asset
    // type, and anything else the image icon.
    const QVariant id = index.data(ArchetypeIdRole);
    if (identifierOf<foundation::Uid>(id)) {
        drawColorizedIcon(*painter, QStringLiteral(":/dusk/resources/icons/16/Type/File.svg"), square(x + 24),
                          iconColor);
    } else if (identifierOf<dawn::Uri>(id)) {
        const AssetType type = identifierOf<AssetType>(index.data(TypeRole)).value_or(AssetType::None);
        if (static_cast<std::uint64_t>(type) == kFileType) {
            drawColorizedIcon(*painter, AssetHelper::assetTypeIconPath(type), square(x + 24), iconColor);
        } else {
            drawColorizedIcon(*painter, AssetHelper::assetItemIconPath(type), square(x + 24), iconColor);
        }
    } else {
        drawColorizedIcon(*painter, QStringLiteral(":/dusk/resources/icons/16/Type/Image.svg"),
                          square(x + 24), iconColor);
    }
    const int textLeft = x + 48;
    // Ends the text 32 pixels before the right edge, leaving room for the mark at 24 pixels from
    // it. With a width of 300 and x = 24 this gives 196, so the text spans 72 to 268 and the mark
    // starts at 276. In a narrow view the result can be negative, hence the clamp to 0 below.
    const int textWidth = wide.width() - 32 - x - 48;
    const QRect textRect(textLeft, option.rect.top() + (option.rect.height() - 16) / 2,
                         std::max(textWidth, 0), 16);
    painter->setFont(theme.fontRegular);
    painter->setPen(textColor);
    painter->drawText(
        textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(theme.fontBold).elidedText(singleLineName(index.data().toString()), Qt::ElideRight, textRect.width()));
    if (state == 2) {
        drawColorizedIcon(*painter, QStringLiteral(":/dusk/resources/icons/16/Status/missing.svg"),
                          square(wide.width() - 24), iconColor);
    }
    // Undoes the opacity, font and pen, which would otherwise carry over to the next row painted.
    painter->restore();
}

// Members are built in the order of their declaration, so m_services has to be declared before
// m_model, whose initializer reads the document from it.
AssetLibraryTreeView::AssetLibraryTreeView(BrowserServices services, QWidget* parent)
    : QTreeView(parent), m_services(std::move(services)), m_model(m_services.document),
      m_proxy(&m_model, kExcludedTypes), m_modelController(m_services.document, &m_proxy) {
    noon::setAutoIconColorEnabled(this, false);
    setHeaderHidden(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setDragEnabled(true);
    setMouseTracking(true);
    setModel(&m_proxy);
    setItemDelegate(new AssetLibraryDelegate(this));
    new TreeExpansion(this, &m_proxy);
}

AssetLibraryTreeView::~AssetLibraryTreeView() = default;

// A left press on a draggable asset starts the drag at once, without waiting for the mouse to
// move. The context change and QTreeView's own handling come after runDrag returns.
void AssetLibraryTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (event->button() == Qt::LeftButton) {
        if (index.isValid()) {
            const std::optional<dawn::Uri> uri = identifierOf<dawn::Uri>(index.data(ArchetypeIdRole));
            const std::optional<dawn::AssetDescriptor> descriptor =
                uri ? m_services.document->assetLibrary().assetDescriptor(*uri) : std::nullopt;
            // An asset that has no descriptor or is Unfound starts no drag, but the press still
            // goes on to the normal handling below.
            if (descriptor && descriptor->state != dawn::AssetDescriptor::State::Unfound) {
                auto* drag = new QDrag(this);
                drag->setMimeData(toMimeData(QString::fromLatin1(mime::kAssetLibrary), *uri));
                drag->setObjectName(QString::fromStdString(descriptor->name));
                drag->setPixmap(QIcon(AssetHelper::assetItemIconPath(descriptor->type)).pixmap(16, 16));
                runDrag(drag, Qt::CopyAction);
            }
        } else {
            // A left press beside the rows drops the selection; other buttons leave it alone here.
            selectionModel()->clear();
        }
    }
    // Reached for every button and position, and ahead of the base handler, so that a selection it
    // makes falls in the library context.
    m_services.selection->setCurrentContext(SelectionController::LibraryContext);
    QTreeView::mousePressEvent(event);
}

AssetLibraryTreeWidget::AssetLibraryTreeWidget(BrowserServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    // Created before the header, because the search line needs the view's proxy. The view's
    // constructor has already set its model, so the selection model bound below is the final one.
    m_view = new AssetLibraryTreeView(m_services, this);
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 14);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(new SearchLineWidget(m_view->proxy(), header));
    stackBrowserBands(this, {header, m_view});
    m_services.selection->bindSelectionModel(SelectionController::LibraryContext, m_view->selectionModel(),
                                             m_view->modelController());
    popUpContextMenus(m_view, [this](const QPoint& position) { return makeContextMenu(position); });
}

AssetLibraryTreeWidget::~AssetLibraryTreeWidget() = default;

// Offers "Expand" on a row with children, and the import and expand-all entries outside the rows;
// a row without children gets the collapse-all entry alone. The result is never null, and the menu
// deletes itself when closed.
QMenu* AssetLibraryTreeWidget::makeContextMenu(const QPoint& position) {
    auto* menu = new QMenu(m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QModelIndex index = m_view->indexAt(position);
    if (index.isValid()) {
        if (m_view->model()->hasChildren(index)) {
            // The tree can change while the menu is open. A persistent index follows its row, and
            // turns invalid if the row is removed, where a plain one would go stale.
            const QPersistentModelIndex persistent(index);
            QAction* expand = menu->addAction(translate("ContextualMenu", "TXT_Expand", "Expand"));
            connect(expand, &QAction::triggered, m_view,
                    [this, persistent] { m_view->expandRecursively(persistent); });
        }
    } else {
        // Both the function and the action it returns may be absent; the separator is added only
        // along with the action. The menu does not take ownership of an action added this way, so
        // it outlives the menu.
        if (m_services.importAction) {
            if (QAction* import = m_services.importAction()) {
                menu->addAction(import);
                menu->addSeparator();
            }
        }
        addExpandAllEntry(menu, m_view);
    }
    addCollapseAllEntry(menu, m_view);
    return menu;
}

} // namespace quorin::dusk
