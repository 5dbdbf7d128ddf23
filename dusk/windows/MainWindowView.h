#pragma once

#include "noon/widgets/FramelessWindow.h"

#include <QWidget>

#include <memory>

namespace quorin::dusk {

class AppServices;
class ArtRenderTargetWidget;
class LeftSidebarWidget;
class RightSidebarWidget;
class ToolBarView;

// The editing page: the tool bar above the left sidebar, the main viewport and the right
// sidebar. The viewport advances on the system's tick and presents after each engine update.
class MainWindowWidget : public QWidget {
    Q_OBJECT

public:
    explicit MainWindowWidget(AppServices* controller, QWidget* parent = nullptr);

    [[nodiscard]] ToolBarView* toolBar() const { return m_toolBar; }
    [[nodiscard]] LeftSidebarWidget* leftSidebar() const { return m_left; }
    [[nodiscard]] RightSidebarWidget* rightSidebar() const { return m_right; }
    [[nodiscard]] ArtRenderTargetWidget* viewport() const { return m_viewport; }

private:
    ToolBarView* m_toolBar;
    LeftSidebarWidget* m_left;
    RightSidebarWidget* m_right;
    ArtRenderTargetWidget* m_viewport;
};

// The page shown while a project is being opened: the logo and a busy bar.
class LoadingWindowWidget : public QWidget {
    Q_OBJECT

public:
    explicit LoadingWindowWidget(QWidget* parent = nullptr);
};

// The project-editing window: titled with the document's name and a modified marker, it
// switches to the loading page while a project opens, routes its closing through the File
// menu's guard and turns Control, Shift, Space and Escape into viewport modes.
class MainWindowView : public noon::FramelessWindow {
    Q_OBJECT

public:
    explicit MainWindowView(AppServices* controller, QWidget* parent = nullptr);
    ~MainWindowView() override;

    // Builds the content; called once.
    void setup();

    [[nodiscard]] MainWindowWidget* editingPage() const;
    [[nodiscard]] LoadingWindowWidget* loadingPage() const;
    [[nodiscard]] bool isLoading() const;
    // The title rule: the document's name, "*" when modified, " - " and the application name.
    [[nodiscard]] QString titleText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A mode held with a key ends once the keys no longer come here: the key's release would
    // reach another window (a popup, a dialog) and leave the mode held.
    void endTemporaryMode();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
