#pragma once

#include "dusk/core/SearchProxyModel.h"

#include <QMainWindow>
#include <QObject>
#include <QWidget>

#include <memory>

class QListView;
class QMenu;

namespace quorin::dusk {

class AppServices;
class RecentFileDelegate;
class RecentFileModel;

// The recent projects filtered by the words of the search line (over their full paths) and
// sorted by the chosen role, pinned projects after every unpinned one.
class RecentFileProxyModel : public SearchProxyModel {
    Q_OBJECT

public:
    using SearchProxyModel::SearchProxyModel;

protected:
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// The welcome window's commands and its recent-projects model: turns the window's buttons into
// the File and Help menus' actions and keeps the search text and the sort mode.
class WelcomeWindowController : public QObject {
    Q_OBJECT

public:
    enum SortMode { Alphabetical = 0, AlphabeticalReversed = 1, LastModification = 2, LastModificationReversed = 3 };
    Q_ENUM(SortMode)

    explicit WelcomeWindowController(AppServices* controller, QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    [[nodiscard]] RecentFileProxyModel* proxyModel() const;
    [[nodiscard]] RecentFileModel* model() const;
    [[nodiscard]] QString searchText() const;
    void setSearchText(const QString& text);
    [[nodiscard]] SortMode sortMode() const;
    // A value outside the enumeration is ignored.
    void setSortMode(int mode);

    void newProject();
    void openProject();
    void showHelp();
    // Opens the project of a tile; for a project that no longer exists, asks whether to remove
    // its tile instead.
    void openRecentFile(const QString& path);
    void removeRecentFile(const QString& path);
    void clearRecentFiles();

signals:
    void recentFileCountChanged();
    void searchTextChanged();
    void sortModeChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The grid of recent-project tiles; the tile under the pointer is a live editor whose
// double-click opens the project.
class RecentFileWidget : public QWidget {
    Q_OBJECT

public:
    explicit RecentFileWidget(WelcomeWindowController* controller, QWidget* parent = nullptr);

    [[nodiscard]] QListView* view() const { return m_view; }
    [[nodiscard]] QMenu* contextMenu() const { return m_menu; }

private:
    void closeEditors();

    WelcomeWindowController* m_controller;
    QListView* m_view;
    RecentFileDelegate* m_delegate;
    QMenu* m_menu = nullptr;
};

// The left pane: the application's identity, the three commands and the social links.
class WelcomeWindowLeftWidget : public QWidget {
    Q_OBJECT

public:
    WelcomeWindowLeftWidget(WelcomeWindowController* controller, AppServices* application,
                            QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The right pane: the search line, the sort box, the account's avatar and the recent projects, or
// the empty page.
class WelcomeWindowRightWidget : public QWidget {
    Q_OBJECT

public:
    WelcomeWindowRightWidget(WelcomeWindowController* controller, AppServices* application,
                             QWidget* parent = nullptr);
};

// The first window a user sees: a fixed-size window with the commands on the left and the
// recent projects on the right; it carries the menu bar while the main window is not shown.
class WelcomeWindowView : public QMainWindow {
public:
    explicit WelcomeWindowView(AppServices* controller, QWidget* parent = nullptr);
    ~WelcomeWindowView() override;

    // Builds the content; called once, right after construction.
    void setup();
    [[nodiscard]] WelcomeWindowController& controller() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
