/*
 * Lists the command manager's actions as a searchable table and runs the chosen one from a popup.
 * The list model keeps no copy: its rows are the manager's action list read live, so row numbers
 * hold only as long as the manager reports additions and removals. A sorting and filtering proxy
 * sits on top, and the popup works in proxy rows throughout, fetching the action itself through a
 * data role instead of mapping back to the source. Text typed in the search field goes to the
 * controller, the proxy's rows change, and that shows or hides the placeholder. Painting and
 * sizing share one set of measures.
 */
#include "dusk/shell/CommandPalette.h"

#include "dusk/core/CommandManager.h"
#include "dusk/core/Translate.h"
#include "dusk/shell/AppController.h"
#include "dusk/widgets/EventFilter.h"

#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/IconWidget.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace quorin::dusk {

namespace {

const char* const descriptionText =
    "Temporary description that can be on multiple lines and should be elided at the end.";

// Once the user has edited the shortcut, their sequence counts even when it is empty; the action's
// own shortcut does not come back in its place.
QKeySequence shortcutOf(const noon::Action* action) {
    return action->shortcutEditedByUser() ? action->userShortcut() : action->shortcut();
}

// An action's text as the user reads it: "&&" is a literal "&", a single "&" only marks the
// mnemonic's letter. The palette lists, searches and draws this text, so "R&D" finds "R&&D".
QString readableText(const QString& text) {
    QString readable;
    readable.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character whatever it is: "&Save" gives "Save" and
        // "R&&D" gives "R&D". A lone "&" at the very end has nothing to mark and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        readable.append(text.at(i));
    }
    return readable;
}

} // namespace

CommandListModel::CommandListModel(CommandManager* manager, QObject* parent)
    : QAbstractTableModel(parent), m_manager(manager) {
    // Actions that exist already send no actionAdded, so they are connected here; later ones are
    // connected as they arrive. The lambdas hold the action and not its row, because rows shift as
    // actions come and go.
    for (noon::Action* action : manager->actions()) {
        connect(action, &QAction::changed, this, [this, action] { refresh(action); });
    }
    connect(manager, &CommandManager::actionAdded, this, [this](noon::Action* action, int index) {
        beginInsertRows({}, index, index);
        connect(action, &QAction::changed, this, [this, action] { refresh(action); });
        endInsertRows();
    });
    connect(manager, &CommandManager::actionRemoved, this, [this](noon::Action* action, int index) {
        beginRemoveRows({}, index, index);
        // A removed action may live on, and its changes no longer concern this model. If the
        // connection stayed, adding the same action again would leave it with two and report each
        // change twice.
        disconnect(action, nullptr, this, nullptr);
        endRemoveRows();
    });
}

// Looks the action up by pointer at the time of the change and reports both columns of its row for
// all roles. An action that is not in the list matches nothing and reports nothing.
void CommandListModel::refresh(const noon::Action* action) {
    const std::vector<noon::Action*>& actions = m_manager->actions();
    for (std::size_t row = 0; row < actions.size(); ++row) {
        if (actions[row] == action) {
            emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), 1));
        }
    }
}

// Rows hang only under the invalid root index; a cell has no children, as Qt expects of a table.
int CommandListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_manager->actions().size());
}

// data() looks at the row and the role but not at the column, so both columns give the same
// answers.
int CommandListModel::columnCount(const QModelIndex& /*parent*/) const {
    return 2;
}

QVariant CommandListModel::data(const QModelIndex& index, int role) const {
    // Rows are read from the live list, so an index kept from before a removal can point past its
    // end; it gets an empty value instead of an out-of-range read.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    noon::Action* action = m_manager->actions()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Label:
        return readableText(action->text());
    case Qt::DecorationRole:
    case Shortcut:
        return shortcutOf(action);
    case Description:
        return QString::fromLatin1(descriptionText);
    case EditableByUser:
        return action->shortcutEditable();
    case EditedByUser:
        return action->shortcutEditedByUser();
    case Action:
        return QVariant::fromValue(action);
    default:
        return {};
    }
}

Qt::ItemFlags CommandListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The row of a disabled action stays in the list and can be selected, but loses the enabled
    // flag. The popup's step() reads this flag to pass over such rows.
    if (!m_manager->actions()[static_cast<std::size_t>(index.row())]->isEnabled()) {
        flags &= ~Qt::ItemIsEnabled;
    }
    return flags;
}

// Writes a new shortcut through to the action, for the Shortcut role alone. An invalid variant, an
// action whose shortcut is not editable or a value that is no key sequence returns false and
// leaves the action as it was. A valid variant holding an empty sequence is accepted.
bool CommandListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Shortcut || !index.isValid() || index.row() >= rowCount() || !value.isValid()) {
        return false;
    }
    noon::Action* action = m_manager->actions()[static_cast<std::size_t>(index.row())];
    if (!action->shortcutEditable() || !value.canConvert<QKeySequence>()) {
        return false;
    }
    action->setShortcut(value.value<QKeySequence>());
    emit dataChanged(index, index, {Shortcut});
    return true;
}

// A blank search accepts no row at all, so the palette opens on its placeholder and not on the
// full list of commands. Any other text is left to the base class.
bool CommandProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return !searchText().trimmed().isEmpty() && SearchProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

// The initializer of m_proxy reads m_model, so the class has to declare m_model before m_proxy:
// members are initialized in declaration order, not in the order written here.
CommandPaletteController::CommandPaletteController(AppController* app, QObject* parent)
    : QObject(parent), m_model(new CommandListModel(&app->commandManager(), this)),
      m_proxy(new CommandProxyModel(m_model, m_model)) {
    // With dynamic sorting, a dataChanged from refresh() filters and places the row anew, so a
    // renamed action moves by itself. The sort uses the readable label without regard to case:
    // "E&xit" is placed as "Exit".
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSortRole(CommandListModel::Label);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->sort(0, Qt::AscendingOrder);
    connect(m_proxy, &SearchProxyModel::searchTextChanged, this, &CommandPaletteController::searchTextChanged);
}

namespace {

// The theme of the widget's style when it is the toolkit's style, else a default theme.
const noon::Theme& themeOf(const QWidget* widget) {
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    if (const auto* noonStyle = qobject_cast<const noon::NoonStyle*>(style)) {
        return noonStyle->theme();
    }
    // The function returns a reference, so the default theme has to outlive the call; it is built
    // once, on first use.
    static const noon::Theme fallback;
    return fallback;
}

// The measures shared by painting and sizing a row.
struct RowMetrics {
    QMargins margins;
    int lineSpacing = 0;
    int gap = 0;
    QFont title;
    QFont description;
};

// Both paint() and sizeHint() take their measures from here, so a row is painted with the fonts
// and margins it was sized for.
RowMetrics rowMetrics(const QStyleOptionViewItem& option, bool showDescription) {
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const int h = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, widget);
    const int v = style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, widget);
    RowMetrics metrics;
    // With h = 10 and v = 6, a row with a description gets 20 at the sides and 10 above and below,
    // a plain row 10 and 5; the gap before the key caps is 12 in both.
    metrics.margins = showDescription ? QMargins(2 * h, h, 2 * h, h) : QMargins(h, h / 2, h, h / 2);
    metrics.lineSpacing = h / 2;
    metrics.gap = 2 * v;
    QFont font = option.font;
    if (const auto* noonStyle = qobject_cast<const noon::NoonStyle*>(style)) {
        // The theme gives the body size in pixels.
        const int points = static_cast<int>(noonStyle->theme().fontSizeBody * 72.0 / noon::getDpi(widget));
        // The cast cuts off the fraction: 13 pixels at 96 dpi are 9.75 points and become 9. A
        // result of 0 keeps the option's font, because setPointSize() needs a size above zero.
        if (points > 0) {
            font.setPointSize(points);
        }
    }
    metrics.description = font;
    metrics.description.setWeight(QFont::Normal);
    metrics.title = font;
    metrics.title.setWeight(showDescription ? QFont::Bold : QFont::Normal);
    return metrics;
}

// Reads the shortcut from any model's index: a key sequence directly, another type by conversion
// where Qt has one, and otherwise as an empty sequence, which the callers treat as no shortcut.
QKeySequence shortcutData(const QModelIndex& index) {
    const QVariant value = index.data(CommandListModel::Shortcut);
    if (value.userType() == qMetaTypeId<QKeySequence>()) {
        return value.value<QKeySequence>();
    }
    return value.canConvert<QKeySequence>() ? value.value<QKeySequence>() : QKeySequence();
}

} // namespace

// Measures the shortcut column once, so that paint() starts the key caps of every row at the same
// distance from the right edge, however long the row's own sequence is.
CommandDelegate::CommandDelegate(QWidget* parent) : QStyledItemDelegate(parent) {
    // Room for the widest usual sequence.
    m_shortcutColumnWidth =
        noon::shortcutSizeHint(QKeySequence(static_cast<int>(Qt::CTRL) | static_cast<int>(Qt::ALT) |
                                             static_cast<int>(Qt::SHIFT) | static_cast<int>(Qt::Key_Stop)),
                               themeOf(parent))
            .width();
}

// The flag changes the row height that sizeHint() gives, so a view that has already laid out its
// rows has to do so again. Setting the same value sends no signal.
void CommandDelegate::setShowDescription(bool show) {
    if (show == m_showDescription) {
        return;
    }
    m_showDescription = show;
    emit showDescriptionChanged();
}

void CommandDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString title = index.data(CommandListModel::Label).toString();
    const QString description = m_showDescription ? index.data(CommandListModel::Description).toString() : QString();
    const QKeySequence shortcut = shortcutData(index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The style paints only the row's background and selection here; the title, the description
    // and the key caps are drawn by hand further down, so the option carries no text or icon.
    item.text.clear();
    item.icon = QIcon();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    const RowMetrics metrics = rowMetrics(option, m_showDescription);
    const QRect content = option.rect.marginsRemoved(metrics.margins);
    // A row no wider than its margins has no room for text: with 8 on each side, a width of 16
    // leaves 0. The early return still has to undo the save() above.
    if (content.width() <= 0) {
        painter->restore();
        return;
    }
    // Under a foreign style themeOf() gives a default theme whose colours need not suit the
    // palette in use, so the text then takes the palette's colour.
    const bool toolkit = qobject_cast<const noon::NoonStyle*>(style) != nullptr;
    const noon::Theme& theme = themeOf(widget);
    const noon::MouseState mouse = noon::getMouseState(option.state);
    const bool selected = noon::isSelected(option.state);
    const bool focused = noon::hasFocus(option.state);
    const bool active = noon::isActive(option.state);
    const QColor titleColor = toolkit ? theme.itemViewItemForegroundColor(mouse, selected, focused, active)
                                      : option.palette.color(QPalette::Text);
    const QColor descriptionColor = toolkit
                                        ? theme.itemViewItemSecondaryForegroundColor(mouse, selected, focused, active)
                                        : option.palette.color(QPalette::Text);

    // Only a row with a shortcut gives up the key caps' column; the others use the whole width.
    const int shortcutRoom = shortcut.isEmpty() ? 0 : m_shortcutColumnWidth + metrics.gap;
    // With a content width of 380, a key column of 90 and a gap of 12, the text gets 278; without
    // a shortcut it gets all 380.
    const QRect textColumn = content.adjusted(0, 0, -shortcutRoom, 0);
    const QFontMetrics titleMetrics(metrics.title);
    const QFontMetrics descriptionMetrics(metrics.description);
    const int titleHeight = titleMetrics.height();
    int descriptionHeight = 0;
    if (m_showDescription) {
        // A description that fits on one line takes the title's height, a longer one two lines of
        // its own font. sizeHint() reserves two lines in either case, so a short description
        // leaves space that the centring below shares out.
        descriptionHeight = descriptionMetrics.horizontalAdvance(description) <= textColumn.width()
                                ? titleHeight
                                : 2 * descriptionMetrics.height();
    }
    const int blockHeight = titleHeight + (m_showDescription ? metrics.lineSpacing + descriptionHeight : 0);
    // Centres title and description as one block: in a content height of 60, a title of 16, a
    // spacing of 4 and a description of 16 make 36, so the title starts 12 below the top.
    const int top = textColumn.top() + (textColumn.height() - blockHeight) / 2;
    painter->setFont(metrics.title);
    painter->setPen(titleColor);
    painter->drawText(QRect(textColumn.left(), top, textColumn.width(), titleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      titleMetrics.elidedText(title, Qt::ElideRight, textColumn.width()));
    if (m_showDescription) {
        painter->setFont(metrics.description);
        painter->setPen(descriptionColor);
        noon::drawElidedMultilineText(
            painter, QRect(textColumn.left(), top + titleHeight + metrics.lineSpacing, textColumn.width(), descriptionHeight),
            description, painter->device());
    }
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. Content from 10 with a
    // width of 380 has right() 389, so a column of 90 starts at 300 and ends at 389.
    const QRect shortcutColumn(content.right() + 1 - m_shortcutColumnWidth, content.top(), m_shortcutColumnWidth,
                               content.height());
    noon::drawShortcut(painter, shortcut, shortcutColumn, theme, mouse != noon::MouseState::Disabled,
                       Qt::AlignLeft | Qt::AlignVCenter);
    painter->restore();
}

QSize CommandDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const RowMetrics metrics = rowMetrics(option, m_showDescription);
    const QKeySequence shortcut = shortcutData(index);
    // Rows without a shortcut are as tall as the others but need no room for key caps.
    const QSize keys = noon::shortcutSizeHint(shortcut.isEmpty() ? QKeySequence(Qt::CTRL) : shortcut,
                                              themeOf(option.widget));
    // The width is the title, the keys with their gap, and the margins: a title of 100, keys of
    // 40, a gap of 12 and side margins of 8 ask for 168.
    const int keysWidth = shortcut.isEmpty() ? 0 : keys.width() + metrics.gap;
    const QFontMetrics titleMetrics(metrics.title);
    const QFontMetrics descriptionMetrics(metrics.description);
    const int width =
        std::max(0, titleMetrics.horizontalAdvance(index.data(CommandListModel::Label).toString())) + keysWidth;
    const int textHeight = titleMetrics.height() +
                           (m_showDescription ? 2 * descriptionMetrics.height() + metrics.lineSpacing : 0);
    return QSize(width, std::max(textHeight, keys.height())).grownBy(metrics.margins);
}

namespace {

// The hint over an empty list: the search icon over a line of text, kept centred in the list.
class PlaceholderWidget final : public QWidget {
public:
    explicit PlaceholderWidget(QAbstractItemView* list) : QWidget(list) {
        setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignHCenter);
        auto* icon = new noon::IconWidget(this);
        icon->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg")));
        const int side = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
        icon->setIconSize(QSize(side, side));
        icon->setFixedSize(side, side);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        auto* label = new noon::Label(translate("CommandPalette", "TXT_Placeholder",
                                                "Type an action and press <b>Enter</b> to execute it."),
                                      this);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        layout->addWidget(label, 1, Qt::AlignHCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The size is fixed only now that the icon and the label are in the layout, since the hint
        // comes from them; center() then works with the final width and height.
        setFixedSize(sizeHint());
        list->installEventFilter(this);
        center();
    }

    // The list has its new geometry by the time the resize event is delivered, so centring here
    // uses the current size. The event is only observed and still reaches the list.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                          event->type() == QEvent::LayoutRequest)) {
            center();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void center() {
        const QRect area = parentWidget()->rect();
        // A list of 380 by 200 puts a hint of 180 by 60 at (100, 70). A hint larger than the list
        // gets a negative offset and sticks out evenly on both sides.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
};

// While the palette is open, tells it when another window of the program is shown or raised
// (a command's window, a dialog, the main window brought forward): the palette, a popup that
// takes every key while it is open, would otherwise go on taking them from under that window.
class ForegroundWatch : public QObject {
public:
    ForegroundWatch(QWidget* palette, std::function<void()> covered)
        : QObject(palette), m_palette(palette), m_covered(std::move(covered)) {}

    // A filter on the application sees the events of every object, so it is installed only while
    // it is needed. Installing it twice does no harm, as Qt keeps a filter once per object.
    void setWatching(bool watching) {
        if (watching) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event type is tested first because every event passes through here. The
        // isWidgetType() test makes the cast below valid: a QWindow gets show events too and is no
        // QWidget.
        if ((event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) &&
            watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            // Menus, tool tips and the palette's own popups open above it and leave it be.
            if (widget->isWindow() && widget != m_palette && type != Qt::Popup && type != Qt::ToolTip) {
                // Filters run before the receiver, so the palette is already told when the window
                // handles its own show or raise; the event then goes on to that window.
                m_covered();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_palette;
    std::function<void()> m_covered;
};

} // namespace

struct CommandPalettePopup::Impl {
    explicit Impl(AppController* app) : controller(app) {}

    // Runs the command of the row when it is enabled; the popup stays open.
    void trigger(const QModelIndex& index) const {
        const QAbstractItemModel* proxy = controller.proxyModel();
        // The current index is invalid when the search finds nothing, so Enter on an empty list
        // ends here.
        if (!index.isValid() || index.row() < 0 || index.row() >= proxy->rowCount()) {
            return;
        }
        const QVariant value = index.data(CommandListModel::Action);
        // The role carries a noon::Action pointer, which QVariant can hand out as a QObject
        // pointer because the class derives from QObject. The direct read as a QAction pointer is
        // the second try.
        auto* action = qobject_cast<QAction*>(value.value<QObject*>());
        if (action == nullptr) {
            action = value.value<QAction*>();
        }
        // The command may show a window; ForegroundWatch, not this method, then closes the
        // palette.
        if (action != nullptr && action->isEnabled()) {
            action->trigger();
        }
    }

    // Up and Down from the search field: the next enabled row that way, or the end row.
    void step(bool down) const {
        const QAbstractItemModel* proxy = controller.proxyModel();
        const int rows = proxy->rowCount();
        if (rows == 0) {
            return;
        }
        const int stop = down ? rows - 1 : 0;
        int row = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
        // Moves at least once, then on past disabled rows. With five rows, row 1 current and rows
        // 2 and 3 disabled, Down goes 2, 3, 4 and stops at 4 even if that is disabled too. Without
        // a current row the count starts from -1, so Down tries row 0 first. At the end row, the
        // clamp keeps it in place.
        do {
            row = down ? std::min(row + 1, rows - 1) : std::max(row - 1, 0);
        } while (row != stop && !(proxy->flags(proxy->index(row, 0)) & Qt::ItemIsEnabled));
        setCurrentRow(row);
    }

    // The view refuses a disabled row as current; the palette may stop on one at an end of the
    // list, where Enter then runs nothing.
    void setCurrentRow(int row) const {
        // When the proxy has no rows, index(0, 0) is invalid, and so is the current index that
        // trigger() later receives and ignores.
        list->selectionModel()->setCurrentIndex(controller.proxyModel()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect);
    }

    CommandPaletteController controller;
    // These widgets belong to the popup's widget tree, which deletes them; the pointers here own
    // nothing and are null until the popup's constructor has set them.
    noon::LineEdit* search = nullptr;
    QListView* list = nullptr;
    QWidget* placeholder = nullptr;
    bool enterTriggers = true;
};

CommandPalettePopup::CommandPalettePopup(AppController* app, QWidget* parent)
    : noon::Popover(parent), m_impl(std::make_unique<Impl>(app)) {
    setPadding(noon::getLayoutMargins(style()));
    setHorizontalSpacing(0);
    setVerticalSpacing(0);
    setFixedSize(400, 280);
    Impl& d = *m_impl;
    QAbstractItemModel* proxy = d.controller.proxyModel();

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    d.search = new noon::LineEdit(content);
    d.search->setObjectName(QStringLiteral("paletteSearch"));
    d.search->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    d.search->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg")));
    d.search->setClearButtonEnabled(true);
    d.search->setPlaceholderText(translate("Shortcuts", "TXT_Search", "Search"));
    // The text is set before textChanged is connected further down: that handler also uses the
    // list, which does not exist yet.
    d.search->setText(d.controller.searchText());
    layout->addWidget(d.search);

    d.list = new QListView(content);
    d.list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    d.list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    d.list->setModel(proxy);
    d.list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Needs the model to be set first, because the view gets its selection model together with the
    // model.
    d.setCurrentRow(0);
    auto* delegate = new CommandDelegate(d.list);
    // Set before the view gets the delegate, so its rows are laid out with the one-line height
    // from the start.
    delegate->setShowDescription(false);
    d.list->setItemDelegate(delegate);
    layout->addWidget(d.list, 1);

    d.placeholder = new PlaceholderWidget(d.list);
    const auto showPlaceholder = [this, proxy] { m_impl->placeholder->setVisible(proxy->rowCount() == 0); };
    // A search can insert or remove proxy rows, while a reset or a new layout may change the count
    // without either signal, so all four lead to the same check.
    connect(proxy, &QAbstractItemModel::rowsInserted, this, showPlaceholder);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, showPlaceholder);
    connect(proxy, &QAbstractItemModel::modelReset, this, showPlaceholder);
    connect(proxy, &QAbstractItemModel::layoutChanged, this, showPlaceholder);
    // No signal has announced the starting state, so the first check is made by hand.
    showPlaceholder();
    setContentWidget(content);
    setWindowTitle(translate("CommandPalette", "TXT_WindowTitle", "Command palette"));

    // The window-wide context lets Escape close the palette from the search field as well as from
    // the list.
    auto* escape = new noon::Action(QKeySequence(Qt::Key_Escape), Qt::WindowShortcut, this);
    escape->setOnTriggered([this] { closePopover(); });
    QWidget::addAction(escape);

    // The field and the search text follow each other; a new search starts at the first row.
    connect(d.search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The filter has to run before the first row is chosen, so that row 0 is the first hit of
        // the new text and not of the old one.
        m_impl->controller.setSearchText(text);
        m_impl->setCurrentRow(0);
    });
    // Together with the handler above this forms a circle; it ends because QLineEdit sends
    // textChanged only when the text really differs.
    connect(&d.controller, &CommandPaletteController::searchTextChanged, this,
            [this] { m_impl->search->setText(m_impl->controller.searchText()); });
    connect(d.search, &QLineEdit::returnPressed, this, [this] {
        if (m_impl->enterTriggers) {
            m_impl->trigger(m_impl->list->currentIndex());
        }
    });
    const auto focusSearch = [this] { m_impl->search->setFocus(Qt::ActiveWindowFocusReason); };
    connect(this, &noon::Popover::aboutToOpen, this, focusSearch);
    // Another window coming forward closes the palette at once, without its fade: no key typed
    // for that window reaches the palette under it.
    auto* foreground = new ForegroundWatch(this, [this] {
        closePopover();
        hide();
    });
    connect(this, &noon::Popover::openedChanged, this, [this, focusSearch, foreground] {
        // openedChanged comes on opening and on closing, so this both starts and stops the watch.
        foreground->setWatching(isOpened());
        if (isOpened()) {
            focusSearch();
        }
    });
    // A click only makes the row current; it takes Enter to run the command.
    connect(d.list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        m_impl->list->setCurrentIndex(index);
    });

    // Up and Down move the list's current row while the focus stays in the field, so the user can
    // go on typing between steps. Other keys are left to the field.
    new vintra::EventFilter<QEvent::KeyPress>(d.search, [this](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up) {
            return false;
        }
        m_impl->step(key == Qt::Key_Down);
        return true;
    });
    new vintra::EventFilter<QEvent::KeyPress>(d.list, [this](QEvent* event) {
        const auto* press = static_cast<QKeyEvent*>(event);
        switch (press->key()) {
        case Qt::Key_Escape:
            return true; // the Escape action closes the popup
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_impl->trigger(m_impl->list->currentIndex());
            return true;
        case Qt::Key_Up:
            // Up on the first row leads back to the search field. Without a current row, row() is
            // -1 and the key goes to the view as usual.
            if (m_impl->list->currentIndex().row() == 0) {
                m_impl->search->setFocus(Qt::TabFocusReason);
                return true;
            }
            return false;
        default:
            break;
        }
        // Function keys carry no text and Ctrl combinations usually a control character, so
        // neither counts as typing and both stay with the view.
        if (press->text().isEmpty() || !press->text().at(0).isPrint()) {
            return false;
        }
        // Typing goes on in the search field.
        m_impl->search->setFocus(Qt::TabFocusReason);
        // The character is added at the end: "op" and a typed "e" become "ope". The change sends
        // textChanged, which runs the new search and moves to its first row.
        m_impl->search->setText(m_impl->search->text() + press->text());
        // setText() sends textChanged but not textEdited, so the signal for typing by the user is
        // sent by hand.
        emit m_impl->search->textEdited(m_impl->search->text());
        return true;
    });
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
CommandPalettePopup::~CommandPalettePopup() = default;

CommandPaletteController& CommandPalettePopup::controller() const {
    return m_impl->controller;
}

noon::LineEdit* CommandPalettePopup::searchField() const {
    return m_impl->search;
}

QListView* CommandPalettePopup::list() const {
    return m_impl->list;
}

QWidget* CommandPalettePopup::placeholder() const {
    return m_impl->placeholder;
}

// Asks isHidden() and not isVisible(), since a child of a closed popup is never visible;
// isHidden() gives the placeholder's own state even then.
bool CommandPalettePopup::showsPlaceholder() const {
    return !m_impl->placeholder->isHidden();
}

} // namespace quorin::dusk
