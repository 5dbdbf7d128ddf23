/*
 * Builds the welcome window and the controller behind it, which ties the recent-projects model,
 * its sorting and filtering proxy and the application's menu commands together. The panes send
 * clicks, search text and sort choices to the controller; it changes the proxy or runs a menu
 * action, and its signals bring the new state back to the widgets. The tile grid shows the proxy
 * directly and hands file paths, not rows, to the controller. The controller exists from the
 * window's construction, the widgets only once setup() has run.
 */
#include "dusk/windows/WelcomeWindowView.h"

#include "dusk/core/AppInfo.h"
#include "dusk/core/AppServices.h"
#include "dusk/core/MenuCommands.h"
#include "dusk/core/RecentFileModel.h"
#include "dusk/core/Translate.h"
#include "dusk/store/UserWidgets.h"
#include "dusk/windows/RecentFileDelegate.h"
#include "dusk/windows/SocialBannerWidget.h"

#include "noon/widgets/Action.h"
#include "noon/widgets/CommandLinkButton.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

QString welcomeText(const char* key, const char* english) {
    return translate("Welcome", key, english);
}

QString searchText(const char* key, const char* english) {
    return translate("Search", key, english);
}

// Rendered at the 128 by 128 that the left pane fixes for the logo label; change both together, as
// the label does not scale its pixmap.
QPixmap applicationLogo() {
    return QIcon(QStringLiteral(":/dusk/resources/logos/square/SolvaneNox.svg")).pixmap(QSize(128, 128));
}

} // namespace

// Treats an unpinned row as less than a pinned one before looking at the sort role. The direction
// applies to this too: ascending puts pinned tiles last, while descending, which the controller
// starts with, puts them first.
bool RecentFileProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const bool leftPinned = left.data(RecentFileModel::Pinned).toBool();
    const bool rightPinned = right.data(RecentFileModel::Pinned).toBool();
    if (leftPinned != rightPinned) {
        return rightPinned;
    }
    // Titles compare without regard to case, so "alpha" comes before "Beta"; by code point the
    // capital B (66) would sort ahead of the small a (97).
    if (sortRole() == RecentFileModel::Title) {
        return left.data(RecentFileModel::Title).toString().compare(right.data(RecentFileModel::Title).toString(),
                                                                    Qt::CaseInsensitive) < 0;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

struct WelcomeWindowController::Impl {
    AppServices* app;
    RecentFileModel* model;
    RecentFileProxyModel* proxy;

    // Runs the menu's own action, so a button here does just what the menu entry does. The action
    // must already exist, as the pointer is used at once.
    void trigger(MenuCommands::Command command) const { app->menuCommands()->action(command)->trigger(); }
};

// Starts with the latest edited project first, which sortMode() reports as
// LastModificationReversed. The controller keeps no copy of the search text or the sort mode; both
// are read back from the proxy.
WelcomeWindowController::WelcomeWindowController(AppServices* controller, QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>()) {
    m_impl->app = controller;
    m_impl->model = new RecentFileModel(controller, this);
    m_impl->proxy = new RecentFileProxyModel(m_impl->model, m_impl->model);
    m_impl->proxy->setDynamicSortFilter(true);
    m_impl->proxy->setFilterRole(RecentFileModel::Title);
    m_impl->proxy->setSortRole(RecentFileModel::LastEditDate);
    // With dynamic sorting on, this call also fixes the column that later inserts and edits are
    // sorted by; without it the proxy would keep the source order.
    m_impl->proxy->sort(0, Qt::DescendingOrder);
    connect(m_impl->model, &RecentFileModel::rowCountChanged, this, &WelcomeWindowController::recentFileCountChanged);
    connect(m_impl->proxy, &SearchProxyModel::searchTextChanged, this, &WelcomeWindowController::searchTextChanged);
}

// Defined here because the unique_ptr can delete Impl only where that type is complete, and the
// header just declares it.
WelcomeWindowController::~WelcomeWindowController() = default;

RecentFileProxyModel* WelcomeWindowController::proxyModel() const {
    return m_impl->proxy;
}

RecentFileModel* WelcomeWindowController::model() const {
    return m_impl->model;
}

QString WelcomeWindowController::searchText() const {
    return m_impl->proxy->searchText();
}

void WelcomeWindowController::setSearchText(const QString& text) {
    m_impl->proxy->setSearchText(text);
}

// Works the mode out from the proxy's role and direction, the reverse of setSortMode():
// LastEditDate with descending order gives LastModificationReversed, 3. The default branch answers
// for a role that this controller does not set.
WelcomeWindowController::SortMode WelcomeWindowController::sortMode() const {
    const bool descending = m_impl->proxy->sortOrder() == Qt::DescendingOrder;
    switch (m_impl->proxy->sortRole()) {
    case RecentFileModel::Title:
        return descending ? AlphabeticalReversed : Alphabetical;
    case RecentFileModel::LastEditDate:
        return descending ? LastModificationReversed : LastModification;
    default:
        return Alphabetical;
    }
}

// Splits the mode into a role and a direction: 1, AlphabeticalReversed, becomes Title with
// descending order. The signal goes out even when the mode is the one already set.
void WelcomeWindowController::setSortMode(int mode) {
    // The range test relies on Alphabetical being the first enumerator and
    // LastModificationReversed the last, with no gaps between them; a new mode has to keep that or
    // change the test.
    if (mode < Alphabetical || mode > LastModificationReversed) {
        return;
    }
    const bool byTitle = mode == Alphabetical || mode == AlphabeticalReversed;
    const bool descending = mode == AlphabeticalReversed || mode == LastModificationReversed;
    m_impl->proxy->setSortRole(byTitle ? RecentFileModel::Title : RecentFileModel::LastEditDate);
    m_impl->proxy->sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    emit sortModeChanged();
}

void WelcomeWindowController::newProject() {
    m_impl->trigger(MenuCommands::Command::NewProject);
}

void WelcomeWindowController::openProject() {
    m_impl->trigger(MenuCommands::Command::OpenProject);
}

void WelcomeWindowController::showHelp() {
    m_impl->trigger(MenuCommands::Command::Help);
}

void WelcomeWindowController::openRecentFile(const QString& path) {
    // A tile opens its project as the File menu's entry does, with the same word about a project
    // that is gone.
    m_impl->app->menuCommands()->openRecentFile(path);
}

void WelcomeWindowController::removeRecentFile(const QString& path) {
    m_impl->model->removeRecentFile(path);
}

void WelcomeWindowController::clearRecentFiles() {
    m_impl->model->clear();
    m_impl->trigger(MenuCommands::Command::ClearRecentFiles);
}

// Hovering drives the grid: the tile under the pointer gets a persistent editor from the delegate.
// The menu entries hold no path or row; they read the view's current index when chosen.
RecentFileWidget::RecentFileWidget(WelcomeWindowController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_view(new QListView(this)), m_delegate(new RecentFileDelegate(this)) {
    QPalette palette = m_view->viewport()->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::AlternateBase, Qt::transparent);
    m_view->viewport()->setPalette(palette);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSpacing(16);
    m_view->setContentsMargins(0, 0, 0, 0);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, the view would report entered tiles only while a mouse button is held
    // down.
    m_view->setMouseTracking(true);
    m_delegate->setItemSize(QSize(298, 168));
    m_delegate->setMargin(16);
    // The cell size comes from the delegate, so its item size and margin have to be set first.
    m_view->setGridSize(m_delegate->gridSize(m_view));
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(controller->proxyModel());

    // Closing first leaves at most one tile with a persistent editor. The current index follows
    // the pointer only while the view has focus, so hovering does not move it while the user types
    // in the search line.
    connect(m_view, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        closeEditors();
        if (index.isValid()) {
            if (m_view->hasFocus()) {
                m_view->setCurrentIndex(index);
            }
            m_view->openPersistentEditor(index);
        }
    });
    connect(m_view, &QAbstractItemView::viewportEntered, this, [this] { closeEditors(); });
    connect(m_view, &QListView::indexesMoved, this, [this] { closeEditors(); });
    connect(m_delegate, &RecentFileDelegate::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            m_controller->openRecentFile(index.data(RecentFileModel::FilePath).toString());
        }
    });

    // The context menu acts on the current tile: the one right-clicked, or none when the menu
    // was asked for over empty space.
    m_menu = new QMenu(m_view);
    QAbstractItemModel* proxy = controller->proxyModel();
    // Without a current tile the index is invalid and its path an empty string, which the entries
    // below take as nothing to do.
    const auto current = [this] {
        return m_view->currentIndex().data(RecentFileModel::FilePath).toString();
    };
    QAction* open = m_menu->addAction(welcomeText("TXT_Open", "Open"), this, [this, current] {
        if (!current().isEmpty()) {
            m_controller->openRecentFile(current());
        }
    });
    QAction* remove =
        m_menu->addAction(welcomeText("TXT_RemoveFromRecentFiles", "Remove from recent files"), this, [this, current] {
            if (!current().isEmpty()) {
                m_controller->removeRecentFile(current());
            }
        });
    // The text is left to updateEntries. Writing through the proxy passes the change on to the
    // source model.
    QAction* pin = m_menu->addAction(QString(), this, [this, proxy] {
        const QModelIndex index = m_view->currentIndex();
        if (index.isValid()) {
            proxy->setData(index, !index.data(RecentFileModel::Pinned).toBool(), RecentFileModel::Pinned);
        }
    });
    m_menu->addSeparator();
    QAction* clear = m_menu->addAction(welcomeText("TXT_ClearRecentFiles", "Clear recent files"), this,
                                       [this] { m_controller->clearRecentFiles(); });
    // Brings the entries in line with the current tile. Clear depends on the proxy's count, which
    // is taken after filtering, so a search without matches turns it off too.
    const auto updateEntries = [this, proxy, open, remove, pin, clear] {
        const QModelIndex index = m_view->currentIndex();
        for (QAction* action : {open, remove, pin}) {
            action->setEnabled(index.isValid());
        }
        pin->setText(index.data(RecentFileModel::Pinned).toBool() ? welcomeText("TXT_Unpin", "Unpin")
                                                                  : welcomeText("TXT_Pin", "Pin"));
        clear->setEnabled(proxy->rowCount() > 0);
    };
    updateEntries();
    connect(controller, &WelcomeWindowController::recentFileCountChanged, clear,
            [clear, proxy] { clear->setEnabled(proxy->rowCount() > 0); });
    connect(m_view, &QWidget::customContextMenuRequested, m_menu, [this, updateEntries](const QPoint& point) {
        // Over empty space indexAt() gives an invalid index, which leaves no tile current. The
        // entries must be updated after this, or they would describe the earlier tile.
        m_view->setCurrentIndex(m_view->indexAt(point));
        updateEntries();
        // The point comes in viewport coordinates, as usual for a scroll area, so the viewport
        // does the mapping. popup() returns at once; the chosen entry runs later.
        m_menu->popup(m_view->viewport()->mapToGlobal(point));
    });

    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_view);
}

// Asks the view about each row instead of remembering the open tile, since sorting, filtering or
// removal can move rows and leave a remembered one pointing at another project. The cost grows
// with the number of tiles shown.
void RecentFileWidget::closeEditors() {
    const QAbstractItemModel* model = m_view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (m_view->isPersistentEditorOpen(index)) {
            m_view->closePersistentEditor(index);
        }
    }
}

WelcomeWindowLeftWidget::WelcomeWindowLeftWidget(WelcomeWindowController* controller,
                                                 AppServices* application, QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(360);
    setBackgroundRole(QPalette::Mid);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 47, 0, 0);
    layout->setSpacing(0);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(128, 128);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    logo->setPixmap(applicationLogo());
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(23);

    auto* name = new noon::Label(QGuiApplication::applicationDisplayName(), this);
    name->setObjectName(QStringLiteral("name"));
    name->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    name->setAlignment(Qt::AlignCenter);
    name->setRole(noon::Theme::H1);
    layout->addWidget(name);
    layout->addSpacing(3);

    auto* version = new noon::Label(translate("About", "TXT_Version-%1", "Version %1").arg(app::appVersion()), this);
    version->setObjectName(QStringLiteral("version"));
    version->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    version->setAlignment(Qt::AlignCenter);
    version->setRole(noon::Theme::S1);
    layout->addWidget(version);
    layout->addStretch();

    auto* buttons = new QWidget(this);
    auto* buttonLayout = new QVBoxLayout(buttons);
    buttonLayout->setContentsMargins(20, 0, 20, 0);
    buttonLayout->setSpacing(18);
    const QString appName = QGuiApplication::applicationDisplayName();
    // One row per button. The pointer to member lets the loop connect each button straight to the
    // controller; clicked(bool) fits because Qt drops the arguments a slot does not take.
    struct Command {
        QString text;
        QString description;
        const char* icon;
        void (WelcomeWindowController::*run)();
    };
    const Command commands[] = {
        {welcomeText("TXT_NewProject", "New Project"),
         welcomeText("TXT_NewProjectDescription-%1", "Create a new %1 project.").arg(appName),
         ":/dusk/resources/icons/24/Action/Plus.svg", &WelcomeWindowController::newProject},
        {welcomeText("TXT_OpenProject", "Open Project"),
         welcomeText("TXT_OpenProjectDescription-%1", "Open an existing %1 project.").arg(appName),
         ":/dusk/resources/icons/24/Type/Folder.svg", &WelcomeWindowController::openProject},
        {welcomeText("TXT_GetHelp", "Need some help?"), welcomeText("TXT_GetHelpDescription", "Visit our support page."),
         ":/dusk/resources/icons/24/Type/Support.svg", &WelcomeWindowController::showHelp},
    };
    for (const Command& command : commands) {
        auto* button = new noon::CommandLinkButton(command.text, command.description, buttons);
        button->setIcon(QIcon(QString::fromLatin1(command.icon)));
        button->setToolTip(command.description);
        button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        // Neither a click nor the Tab key moves the focus here, so the search line can keep it.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, controller, command.run);
        buttonLayout->addWidget(button);
    }
    layout->addWidget(buttons);
    layout->addSpacing(20);
    layout->addWidget(noon::createHorizontalSeparator(this));
    auto* banner = new SocialBannerWidget(application->menuCommands(), this);
    banner->setObjectName(QStringLiteral("socialBanner"));
    layout->addWidget(banner);
}

// Fills the widget itself, with Midlight rather than the Mid role set in the constructor; a child
// QWidget does not paint its role's colour unless autoFillBackground is on. The children paint
// over this fill.
void WelcomeWindowLeftWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Midlight));
}

WelcomeWindowRightWidget::WelcomeWindowRightWidget(WelcomeWindowController* controller,
                                                   AppServices* application, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(32, 16, 32, 16);
    headerLayout->setSpacing(8);
    auto* search = new noon::LineEdit(header);
    search->setObjectName(QStringLiteral("search"));
    search->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    search->setFixedWidth(290);
    search->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg")));
    search->setClearButtonEnabled(true);
    search->setPlaceholderText(searchText("TXT_Search", "Search…"));
    search->setFocus();
    // textEdited comes from the user's editing, not from setText(), so the update below does not
    // return here as a new search.
    connect(search, &QLineEdit::textEdited, controller, &WelcomeWindowController::setSearchText);
    connect(controller, &WelcomeWindowController::searchTextChanged, search, [search, controller] {
        // While the user is typing, the line already holds the text, and setText() would throw the
        // cursor to the end; only a change made elsewhere needs to be shown.
        if (!search->hasFocus()) {
            const QSignalBlocker blocker(search);
            search->setText(controller->searchText());
        }
    });
    headerLayout->addWidget(search);

    auto* sort = new QComboBox(header);
    sort->setObjectName(QStringLiteral("sort"));
    sort->setToolTip(searchText("TXT_SortByToolTip", "Sort by"));
    sort->setFixedWidth(56);
    sort->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sort->addItem(QIcon(QStringLiteral(":/dusk/resources/icons/16/Display/sort-alph-asc.svg")),
                  searchText("TXT_SortByNameAscending", "Name (A to Z)"), WelcomeWindowController::Alphabetical);
    sort->addItem(QIcon(QStringLiteral(":/dusk/resources/icons/16/Display/sort-alph-desc.svg")),
                  searchText("TXT_SortByNameDescending", "Name (Z to A)"), WelcomeWindowController::AlphabeticalReversed);
    sort->addItem(QIcon(QStringLiteral(":/dusk/resources/icons/16/Display/sort-time-asc.svg")),
                  searchText("TXT_SortByDateAscending", "Date (olders first)"), WelcomeWindowController::LastModification);
    sort->addItem(QIcon(QStringLiteral(":/dusk/resources/icons/16/Display/sort-time-desc.svg")),
                  searchText("TXT_SortByDateDescending", "Date (newers first)"),
                  WelcomeWindowController::LastModificationReversed);
    // The list would otherwise take the box's 56 pixels and cut the names off, so it gets the
    // width its items ask for.
    sort->view()->setMinimumWidth(sort->view()->sizeHintForColumn(0));
    // Finds the item by its data, not by position. The blocker stops the change from coming back
    // through currentIndexChanged to setSortMode(), which would emit sortModeChanged again.
    const auto showSortMode = [sort, controller] {
        const QSignalBlocker blocker(sort);
        sort->setCurrentIndex(sort->findData(static_cast<int>(controller->sortMode())));
    };
    showSortMode();
    connect(controller, &WelcomeWindowController::sortModeChanged, sort, showSortMode);
    connect(sort, qOverload<int>(&QComboBox::currentIndexChanged), controller,
            [sort, controller](int index) { controller->setSortMode(sort->itemData(index).toInt()); });
    headerLayout->addWidget(sort);
    headerLayout->addStretch();
    // The account's avatar, whose popover offers the Logout button here.
    auto* account =
        new UserWidget(true, &application->accountController(), &application->mediaController(), header);
    account->setObjectName(QStringLiteral("account"));
    headerLayout->addWidget(account);
    layout->addWidget(header);
    layout->addWidget(noon::createHorizontalSeparator(this));

    auto* pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("recentFiles"));
    auto* empty = new QWidget(pages);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto* title = new noon::Label(welcomeText("TXT_NoRecentFiles", "No recent files"), empty);
    title->setRole(noon::Theme::H2);
    title->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(title);
    auto* description = new noon::Label(
        welcomeText("TXT_RecentFilesDescription", "Open an existing file, or create a new one, to see it appear here"),
        empty);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    emptyLayout->addWidget(description);
    emptyLayout->addStretch();
    auto* grid = new RecentFileWidget(controller, pages);
    grid->setContentsMargins(8, 8, 0, 8);
    pages->addWidget(empty);
    pages->addWidget(grid);
    QAbstractItemModel* proxy = controller->proxyModel();
    // Goes by the filtered count, so the page about no recent files also appears when the search
    // matches none.
    const auto choosePage = [pages, proxy, empty, grid] {
        pages->setCurrentWidget(proxy->rowCount() > 0 ? static_cast<QWidget*>(grid) : empty);
    };
    choosePage();
    // A search that hides or shows tiles arrives as removed or inserted rows, a full reload as a
    // reset; each can empty or fill the grid.
    connect(proxy, &QAbstractItemModel::modelReset, pages, choosePage);
    connect(proxy, &QAbstractItemModel::rowsInserted, pages, choosePage);
    connect(proxy, &QAbstractItemModel::rowsRemoved, pages, choosePage);
    connect(proxy, &QAbstractItemModel::layoutChanged, pages, choosePage);
    layout->addWidget(pages, 1);
}

// The controller is held by value and has no Qt parent. It is destroyed with the Impl, before the
// QMainWindow base deletes the panes, so the panes' destructors must not use the controller
// pointers they hold.
struct WelcomeWindowView::Impl {
    explicit Impl(AppServices* application) : app(application), controller(application) {}
    AppServices* app;
    WelcomeWindowController controller;
};

WelcomeWindowView::WelcomeWindowView(AppServices* controller, QWidget* parent)
    : QMainWindow(parent), m_impl(std::make_unique<Impl>(controller)) {}

WelcomeWindowView::~WelcomeWindowView() = default;

WelcomeWindowController& WelcomeWindowView::controller() const {
    return m_impl->controller;
}

// The left pane has a fixed width of 360, so the right one, with stretch 1, gets the rest: 1048 -
// 360 = 688 pixels, less the separator. The window takes ownership of the central widget and,
// through it, the panes.
void WelcomeWindowView::setup() {
    setFixedSize(1048, 698);
    m_impl->app->menuCommands()->buildMenuBar(menuBar());
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new WelcomeWindowLeftWidget(&m_impl->controller, m_impl->app, central));
    layout->addWidget(noon::createVerticalSeparator(central));
    layout->addWidget(new WelcomeWindowRightWidget(&m_impl->controller, m_impl->app, central), 1);
    setCentralWidget(central);
}

} // namespace quorin::dusk
