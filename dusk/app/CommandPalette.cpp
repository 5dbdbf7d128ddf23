/*
 * Builds the searchable list of application commands and the popover that shows it. Rows come
 * straight from the command manager's actions; a proxy filters and sorts them, a delegate draws
 * label and shortcut, and the popover ties a search field to that proxy. Typing changes the filter
 * text, the proxy's row changes pick the visible page, and Enter runs the current row's action.
 * The list takes no keyboard focus, so the arrow keys and Enter are caught at the search field and
 * applied to the list by hand.
 */
#include "dusk/app/CommandPalette.h"

#include "dusk/app/AppController.h"
#include "dusk/app/CommandManager.h"
#include "dusk/app/EventFilter.h"
#include "dusk/app/Translate.h"

#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

const char* const descriptionText =
    "Temporary description that can be on multiple lines and should be elided at the end.";

// A shortcut edited by the user wins even when it is empty, so a cleared shortcut does not fall
// back to the default one.
QKeySequence shortcutOf(const noon::Action* action) {
    return action->shortcutEditedByUser() ? action->userShortcut() : action->shortcut();
}

} // namespace

CommandListModel::CommandListModel(CommandManager* manager, QObject* parent)
    : QAbstractTableModel(parent), m_manager(manager) {
    // Actions registered before the model existed are connected here; later ones get the same
    // connection in the actionAdded handler.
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
        // Drops every connection from this action to the model, so its later changes no longer
        // reach refresh().
        disconnect(action, nullptr, this, nullptr);
        endRemoveRows();
    });
}

// Looks the row up by pointer on each change, because rows shift as actions come and go and a
// stored row number would go stale. Both columns are reported without a role list, which tells
// views that any role may have changed.
void CommandListModel::refresh(const noon::Action* action) {
    const std::vector<noon::Action*>& actions = m_manager->actions();
    for (std::size_t row = 0; row < actions.size(); ++row) {
        if (actions[row] == action) {
            emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), 1));
        }
    }
}

int CommandListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_manager->actions().size());
}

int CommandListModel::columnCount(const QModelIndex& /*parent*/) const {
    return 2;
}

// The column is ignored, so both columns give the same values. An invalid index or a row past the
// end gives an empty QVariant.
QVariant CommandListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    noon::Action* action = m_manager->actions()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Label:
        return action->text();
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
    // The row of a disabled action stays selectable and only loses the enabled flag, which makes
    // the delegate draw its label in the disabled colour.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!m_manager->actions()[static_cast<std::size_t>(index.row())]->isEnabled()) {
        flags &= ~Qt::ItemIsEnabled;
    }
    return flags;
}

// A blank search rejects every row, and a search of spaces alone counts as blank. The base class
// decides only once there is real text.
bool CommandProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return !searchText().trimmed().isEmpty() && SearchProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

CommandPaletteController::CommandPaletteController(AppController* app, QObject* parent)
    : QObject(parent), m_model(new CommandListModel(&app->commandManager(), this)),
      m_proxy(new CommandProxyModel(m_model, m_model)) {
    // With dynamic sorting the proxy filters and sorts again on dataChanged, so a renamed action
    // moves to its new place without another call to sort().
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSortRole(CommandListModel::Label);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->sort(0, Qt::AscendingOrder);
    connect(m_proxy, &SearchProxyModel::searchTextChanged, this, &CommandPaletteController::searchTextChanged);
}

void CommandDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Text and icon are emptied because the style is asked only for the row's panel; label and
    // shortcut are painted by hand below.
    item.text.clear();
    item.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    const int h = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const QRect content = option.rect.adjusted(h, h / 2, -h, -h / 2);
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    painter->save();
    painter->setPen(option.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QString shortcut =
        index.data(CommandListModel::Shortcut).value<QKeySequence>().toString(QKeySequence::NativeText);
    // The shortcut's width is measured first so that the label can stop before it. With h = 6 and
    // a shortcut 40 pixels wide, the label's rectangle ends 52 pixels (40 + 2 * 6) before the
    // right edge of the content.
    const int shortcutWidth = option.fontMetrics.horizontalAdvance(shortcut);
    painter->drawText(content.adjusted(0, 0, -shortcutWidth - 2 * h, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic,
                      index.data(CommandListModel::Label).toString());
    painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
    painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, shortcut);
    painter->restore();
}

// The shortcut is not measured; a fixed 100 pixels is added for it. A label 80 pixels wide in a
// font 16 high, with h = 8, gives 80 + 100 + 16 = 196 by 24.
QSize CommandDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int h = option.widget != nullptr ? option.widget->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) : 8;
    const QString text = index.data(CommandListModel::Label).toString();
    return {option.fontMetrics.horizontalAdvance(text) + 100 + 2 * h, option.fontMetrics.height() + h};
}

struct CommandPalettePopup::Impl {
    explicit Impl(AppController* app) : controller(app) {}
    CommandPaletteController controller;
    noon::LineEdit* search = nullptr;
    QListView* list = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* placeholder = nullptr;
};

CommandPalettePopup::CommandPalettePopup(AppController* app, QWidget* parent)
    : noon::Popover(parent), m_impl(std::make_unique<Impl>(app)) {
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_impl->search = new noon::LineEdit(content);
    m_impl->search->setObjectName(QStringLiteral("paletteSearch"));
    m_impl->search->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg")));
    m_impl->search->setPlaceholderText(translate("Search", "TXT_Search", "Search…"));
    m_impl->search->setMinimumWidth(480);
    layout->addWidget(m_impl->search);
    m_impl->pages = new QStackedWidget(content);
    m_impl->list = new QListView(m_impl->pages);
    m_impl->list->setModel(m_impl->controller.proxyModel());
    m_impl->list->setItemDelegate(new CommandDelegate(m_impl->list));
    // Keeps the key presses in the search field, even after a click on a row.
    m_impl->list->setFocusPolicy(Qt::NoFocus);
    m_impl->list->setMinimumHeight(280);
    m_impl->placeholder = new QWidget(m_impl->pages);
    auto* placeholderLayout = new QVBoxLayout(m_impl->placeholder);
    auto* hint = new noon::Label(translate("CommandPalette", "TXT_TypeToSearch", "Type to search the commands"),
                                 m_impl->placeholder);
    hint->setAlignment(Qt::AlignCenter);
    placeholderLayout->addWidget(hint);
    m_impl->pages->addWidget(m_impl->list);
    m_impl->pages->addWidget(m_impl->placeholder);
    layout->addWidget(m_impl->pages);
    setContentWidget(content);
    setWindowTitle(translate("CommandPalette", "TXT_WindowTitle", "Command palette"));

    QAbstractItemModel* proxy = m_impl->controller.proxyModel();
    // Shows the placeholder while the proxy has no rows, be it for a blank search or one without a
    // match. When rows appear and none is current, the first becomes current, so Enter works
    // without pressing an arrow key first. It runs once now and then after each change of the
    // proxy's rows.
    const auto choosePage = [this, proxy] {
        const bool empty = proxy->rowCount() == 0;
        m_impl->pages->setCurrentWidget(empty ? m_impl->placeholder : static_cast<QWidget*>(m_impl->list));
        if (!empty && !m_impl->list->currentIndex().isValid()) {
            m_impl->list->setCurrentIndex(proxy->index(0, 0));
        }
    };
    choosePage();
    connect(proxy, &QAbstractItemModel::modelReset, this, choosePage);
    connect(proxy, &QAbstractItemModel::rowsInserted, this, choosePage);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, choosePage);
    connect(proxy, &QAbstractItemModel::layoutChanged, this, choosePage);
    connect(m_impl->search, &QLineEdit::textChanged, &m_impl->controller, &CommandPaletteController::setSearchText);
    // A click only makes the row current; running the command still takes Enter.
    connect(m_impl->list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        m_impl->list->setCurrentIndex(index);
    });

    new vintra::EventFilter<QEvent::KeyPress>(m_impl->search, [this, proxy](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int rows = proxy->rowCount();
        const int current = m_impl->list->currentIndex().row();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            if (rows > 0) {
                // Movement stops at both ends instead of wrapping: with 3 rows, Down on row 2
                // gives min(3, 2) = 2. Without a current row, current is -1 and either key leads
                // to row 0.
                const int next = key == Qt::Key_Down ? std::min(current + 1, rows - 1) : std::max(current - 1, 0);
                m_impl->list->setCurrentIndex(proxy->index(next, 0));
            }
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex index = m_impl->list->currentIndex();
            // Without a current row the index is invalid and the pointer comes out null, so
            // nothing runs. The action is fetched before the popover closes, so triggering it no
            // longer depends on the list's state.
            auto* action = index.data(CommandListModel::Action).value<noon::Action*>();
            if (action != nullptr && action->isEnabled()) {
                closePopover();
                action->trigger();
            }
            return true;
        }
        return false;
    });
}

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

bool CommandPalettePopup::showsPlaceholder() const {
    return m_impl->pages->currentWidget() == m_impl->placeholder;
}

} // namespace quorin::dusk
