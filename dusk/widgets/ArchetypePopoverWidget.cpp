/*
 * Shows one picked entity on a button and lists the others in its popover, where rows can be
 * picked, copied or deleted. A filtering proxy feeds the list; when its current row changes, the
 * content widget turns the row into an id and emits it if it differs, and the button then updates
 * its text, tool tip and icon and announces the pick. A pick set by code takes the same path with
 * m_silent raised, so that the button changes but nothing is announced. The list's press handling
 * and the delegate's painting share the same icon rectangles and document checks.
 */
#include "dusk/widgets/ArchetypePopoverWidget.h"

#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/EntityNames.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/widgets/SearchLineWidget.h"

#include "document/Document.h"
#include "io/Thumbnail.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Popover.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

// A 16 by 16 square at `x`, centred in the row's height: a row with its top at 100 and a height of
// 24 gives a top of 104.
QRect squareAt(int x, const QRect& rect) {
    return {x, rect.top() + (rect.height() - 16) / 2, 16, 16};
}

const QString kCopyIcon = QStringLiteral(":/dusk/resources/icons/16/Action/Copy.svg");
const QString kDeleteIcon = QStringLiteral(":/dusk/resources/icons/16/Action/Delete.svg");

} // namespace

// --- list view --------------------------------------------------------------------------------

ArchetypePopoverListView::ArchetypePopoverListView(ModelController* controller, QWidget* parent)
    : QListView(parent), m_controller(controller) {}

ArchetypePopoverListView::~ArchetypePopoverListView() = default;

// The copy and delete squares are tested before the press reaches the base class, and a press they
// take does not pick its row. If the document does not allow the action, the press counts as one
// on the row itself. Presses beside the rows, or on a row without an entity of known type, get the
// default handling.
void ArchetypePopoverListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        QListView::mousePressEvent(event);
        return;
    }
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    dawn::Document& document = *m_controller->document();
    const std::optional<Type> kind = id ? document.typeOf(*id) : std::nullopt;
    if (!kind) {
        QListView::mousePressEvent(event);
        return;
    }
    const QRect rect = visualRect(index);
    if (ArchetypePopoverDelegate::duplicateIconRect(rect).contains(event->pos()) &&
        document.canDuplicate(*kind, *id)) {
        // A null result means that no copy was made; the current row then stays.
        const dawn::Id copy = document.duplicate(*kind, *id);
        if (copy != entt::null) {
            // The copy becomes the current row: the list shows it as picked, and a later press on
            // the copied row is a change of row that picks it again.
            selectionModel()->setCurrentIndex(m_controller->indexOf(copy), QItemSelectionModel::ClearAndSelect);
        }
        return;
    }
    if (ArchetypePopoverDelegate::deleteIconRect(rect).contains(event->pos()) &&
        document.canDestroy(*kind, *id)) {
        // Only the deletion of the current row needs care: the current row has to move elsewhere
        // first. For other rows the pick is left alone.
        const std::optional<dawn::Id> currentId =
            identifierOf<dawn::Id>(currentIndex().data(ArchetypeIdRole));
        if (currentId == id) {
            // The current row is not deleted when it is the only one listed, as no other could
            // take its place. The count is the proxy's, so a filter that leaves just this row has
            // the same effect.
            if (model()->rowCount() < 2) {
                return;
            }
            // Takes the first row with another id: of A, B and C, deleting A makes B current, and
            // deleting C makes A current.
            for (int row = 0; row < model()->rowCount(); ++row) {
                const QModelIndex other = model()->index(row, 0);
                if (identifierOf<dawn::Id>(other.data(ArchetypeIdRole)) != id) {
                    // The other row becomes current, so that the pressed row's removal moves
                    // nothing afterwards.
                    selectionModel()->setCurrentIndex(other, QItemSelectionModel::ClearAndSelect);
                    break;
                }
            }
        }
        // Comes after the change of row, whose signals run at once: listeners have heard of the
        // new pick while the old entity still exists. `kind` and `id` are copies, so they do not
        // depend on the row any more.
        document.destroy(*kind, *id);
        return;
    }
    QListView::mousePressEvent(event);
}

// --- delegate ---------------------------------------------------------------------------------

ArchetypePopoverDelegate::ArchetypePopoverDelegate(dawn::Document* document, QObject* parent)
    : QStyledItemDelegate(parent), m_document(document) {}

ArchetypePopoverDelegate::~ArchetypePopoverDelegate() = default;

// In a row 200 wide at x 0 the copy square covers 152 to 168 and the delete square 176 to 192,
// with 8 pixels after each. The list view tests presses against these same rectangles, so a change
// here moves the picture and the press area together.
QRect ArchetypePopoverDelegate::duplicateIconRect(const QRect& rect) {
    return squareAt(rect.x() + rect.width() - 48, rect);
}

QRect ArchetypePopoverDelegate::deleteIconRect(const QRect& rect) {
    return squareAt(rect.x() + rect.width() - 24, rect);
}

QWidget* ArchetypePopoverDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                                const QModelIndex& /*index*/) const {
    auto* editor = new QLineEdit(parent);
    // Without a filled background the painted row would show through behind the text being edited.
    editor->setAutoFillBackground(true);
    return editor;
}

void ArchetypePopoverDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex& /*index*/) const {
    editor->setGeometry(option.rect);
}

// The default tool tip handling is used only when the row's own reports that it did nothing.
bool ArchetypePopoverDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                         const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (showRowToolTip(event, view, index)) {
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ArchetypePopoverDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const noon::Theme& theme = currentTheme();
    const noon::MouseState mouseState = noon::getItemMouseState(option.state);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QRect& rect = option.rect;
    painter->save();
    if (qobject_cast<const QListView*>(option.widget) != nullptr) {
        painter->setRenderHint(QPainter::Antialiasing);
        QRect background = rect;
        // The last row's background is stretched to the bottom of the view, so that the space
        // below the rows has their colour too. This is done only in a list view.
        if (index.row() == index.model()->rowCount() - 1) {
            background.setBottom(option.widget->height());
        }
        painter->fillRect(background, theme.backgroundColorMain2);
    }
    // Selection wins over hover. The base colour is laid down first in both cases, so a
    // translucent highlight blends with the same colour whatever was there before.
    if (selected) {
        painter->fillRect(rect, theme.backgroundColorMain2);
        painter->fillRect(rect, theme.primaryColor);
    } else if (mouseState == noon::MouseState::Hovered) {
        painter->fillRect(rect, theme.backgroundColorMain2);
        painter->fillRect(rect, theme.adaptativeColor2);
    }
    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16);
    // Only an asset with a valid thumbnail keeps its picture's colours; other icons are tinted to
    // match the row's text. The order of the tests matters: the id is used only once it is known
    // to exist.
    const bool thumbnail = id && m_document->isOfType(Type::Asset, *id) &&
                           dawn::Archetype(*id, m_document).thumbnail().isValid();
    const QRect iconRect = squareAt(rect.x() + 8, rect);
    if (thumbnail) {
        painter->drawPixmap(iconRect, pixmap);
    } else {
        painter->drawPixmap(iconRect,
                            noon::getColorizedPixmap(pixmap, selected ? theme.primaryColorForeground
                                                                      : theme.neutralColor));
    }
    // 32 is the left margin of 8, the icon's 16 and a gap of 8. In a row 200 wide at x 0 the text
    // gets 160 pixels, or 112 while hovered: it then ends at 144, before the copy square at 152.
    const int left = rect.x() + 32;
    const QRect textRect(left, rect.top() + (rect.height() - 16) / 2,
                         rect.width() - 8 - left - (hovered ? 48 : 0), 16);
    painter->setFont(theme.fontRegular);
    painter->setPen(selected ? theme.primaryColorForeground : theme.neutralColor);
    painter->drawText(
        textRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(theme.fontBold).elidedText(singleLineName(index.data().toString()), Qt::ElideRight, textRect.width()));
    // The same checks as in the list view's press handling: a square is drawn only where a press
    // on it would act.
    if (hovered && id) {
        const std::optional<Type> kind = m_document->typeOf(*id);
        const QColor color = selected ? theme.primaryColorForeground : theme.neutralColor;
        if (kind && m_document->canDuplicate(*kind, *id)) {
            drawColorizedIcon(*painter, kCopyIcon, duplicateIconRect(rect), color);
        }
        if (kind && m_document->canDestroy(*kind, *id)) {
            drawColorizedIcon(*painter, kDeleteIcon, deleteIconRect(rect), color);
        }
    }
    painter->restore();
}

// --- content ----------------------------------------------------------------------------------

ArchetypePopoverContentWidget::ArchetypePopoverContentWidget(ArchetypeProxyModel* proxy,
                                                             ModelController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(new SearchLineWidget(proxy, header));
    m_list = new ArchetypePopoverListView(controller, this);
    // The delegate and the connection below rely on this model. Setting it also gives the view a
    // new selection model.
    m_list->setModel(proxy);
    m_list->setItemDelegate(new ArchetypePopoverDelegate(controller->document(), m_list));
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    noon::setAutoIconColorEnabled(m_list, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_list);
    // Must come after setModel: a later call of that would replace the selection model and leave
    // this connection on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
}

ArchetypePopoverContentWidget::~ArchetypePopoverContentWidget() = default;

// An invalid row is always announced, even when the id is already null, so that the button is
// cleared in any case. A valid row is announced only if its id differs from the last one.
// m_currentId is set before the signal, so a slot that asks currentId() gets the new value.
void ArchetypePopoverContentWidget::onCurrentChanged(const QModelIndex& current) {
    if (!current.isValid()) {
        m_currentId = entt::null;
        emit selectionChanged(m_currentId);
        return;
    }
    const dawn::Id id = identifierOf<dawn::Id>(current.data(ArchetypeIdRole)).value_or(dawn::Id{entt::null});
    if (id != m_currentId) {
        m_currentId = id;
        emit selectionChanged(id);
    }
}

// --- button -----------------------------------------------------------------------------------

ArchetypePopoverWidget::ArchetypePopoverWidget(dawn::Document* document, AssetManagerModel* source,
                                               std::uint64_t type, int displayMode, QWidget* parent)
    : noon::PopoverButton(parent), m_proxy(nullptr), m_modelController(document, &m_proxy),
      m_displayMode(displayMode) {
    // The filter is set before the rows arrive, so that ten thousand rows are sorted once.
    m_proxy.setTypeFilter(type);
    m_proxy.setInterfaceLevel(source->interfaceLevel());
    m_proxy.setSourceModel(source);
    m_content = new ArchetypePopoverContentWidget(&m_proxy, &m_modelController);
    popover()->setContentWidget(m_content);
    popover()->setPreferredPosition(noon::Popover::Position::Bottom);
    popover()->setPreferredAlignment(noon::Popover::Alignment::Center);
    popover()->setVerticalSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    noon::setAutoIconColorEnabled(this, false);
    connect(m_content, &ArchetypePopoverContentWidget::selectionChanged, this,
            &ArchetypePopoverWidget::onPicked);
    connect(source, &AssetManagerModel::themeChanged, this, &ArchetypePopoverWidget::refreshIcon);
    connect(
        source, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& /*bottomRight*/, const QVector<int>& roles) {
            // Taken as a rename only if the display role comes first in the list of roles, and
            // only the top left row is looked at. The source has to report a rename row by row in
            // this form for the button to follow it.
            if (roles.isEmpty() || roles.first() != Qt::DisplayRole || !topLeft.isValid()) {
                return;
            }
            // A row without an id never matches, as an empty optional is unequal to any id.
            if (identifierOf<dawn::Id>(topLeft.data(ArchetypeIdRole)) == m_content->currentId()) {
                setText(topLeft.data(Qt::DisplayRole).toString());
                setToolTip(topLeft.data(Qt::DisplayRole).toString());
            }
        });
    connect(source, &AssetManagerModel::levelChanged, this,
            [this](int level) { m_proxy.setInterfaceLevel(level); });
}

ArchetypePopoverWidget::~ArchetypePopoverWidget() = default;

// The selection model's signals arrive during the calls below, so m_silent has to stay raised
// until they are done. The order matters as well: the proxy must know the entity in use before its
// row is looked up.
bool ArchetypePopoverWidget::setCurrentId(dawn::Id id) {
    m_silent = true;
    // What the button shows is listed, whatever the level hides.
    m_proxy.setEntityInUse(id);
    const QModelIndex index = m_modelController.indexOf(id);
    QListView* list = m_content->listView();
    bool shown = true;
    if (!index.isValid()) {
        list->selectionModel()->clear();
        // Called directly because clear() signals no change when there was no current row, and the
        // button could then keep an outdated text or icon.
        m_content->onCurrentChanged({});
        shown = false;
    } else {
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    m_silent = false;
    return shown;
}

// A null icon when no row is current, since an invalid index has no data.
QIcon ArchetypePopoverWidget::currentIcon() const {
    return m_content->listView()->currentIndex().data(Qt::DecorationRole).value<QIcon>();
}

// Runs for picks by the user and by setCurrentId alike; only the former are passed on. A null id
// gives an invalid index, whose empty data clears the text, tool tip and icon. Mode 0 skips the
// icon, mode 1 the text, and mode 2 sets both.
void ArchetypePopoverWidget::onPicked(dawn::Id id) {
    // The picked row: the list's current one.
    const QModelIndex picked = id == entt::null ? QModelIndex() : m_modelController.indexOf(id);
    if (m_displayMode != 1) {
        setText(picked.data(Qt::DisplayRole).toString());
    }
    // The button may show the name cut short, or not at all: the tool tip has it whole.
    setToolTip(picked.data(Qt::DisplayRole).toString());
    if (m_displayMode != 0) {
        setIcon(picked.data(Qt::DecorationRole).value<QIcon>());
    }
    if (!m_silent) {
        emit selectionChanged(id);
    }
}

// Reads the icon again from the current row after a theme change; a button that shows only the
// name has none to renew.
void ArchetypePopoverWidget::refreshIcon() {
    if (m_displayMode != 0) {
        setIcon(currentIcon());
    }
}

} // namespace quorin::dusk
