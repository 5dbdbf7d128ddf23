#pragma once

#include "dusk/shell/IMenuController.h"

#include <QObject>

#include <memory>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

class AppController;
class ProgressMessageWindow;
class RenderMessageWindow;
class RenderWindowWidget;
class ViewMenuController;
class WindowMenuController;

// The Render menu's six commands: a new render window (Alt+R), the global-illumination bake
// (Alt+B) and the steps to the next or previous camera and environment. They are enabled only
// while the document is ready, the bake also only above the Standard interface level; the states
// are re-evaluated when the main window's activation changes, when the document is cleared or
// filled with its defaults and when the interface level changes. The controller also owns the
// box that tells the user of the render engine's messages about output files.
class RenderMenuController : public QObject, public IMenuController {
    Q_OBJECT
public:
    RenderMenuController(AppController* app, WindowMenuController* windowMenu, ViewMenuController* viewMenu,
                         QObject* parent = nullptr);
    ~RenderMenuController() override;

    [[nodiscard]] noon::Action* renderWindowAction() const;
    [[nodiscard]] noon::Action* bakingAction() const;
    [[nodiscard]] noon::Action* nextCameraAction() const;
    [[nodiscard]] noon::Action* previousCameraAction() const;
    [[nodiscard]] noon::Action* nextEnvironmentAction() const;
    [[nodiscard]] noon::Action* previousEnvironmentAction() const;

    // Null on an engine without a render engine (the headless engine of tools).
    [[nodiscard]] RenderMessageWindow* renderMessageWindow() const;

    // Creates, shows and raises one more render window; it deletes itself when closed.
    RenderWindowWidget* showRenderWindow();
    // Starts a bake and shows the progress window that follows it; a refused start shows no
    // progress window (its Cancel would stop the task already running) and tells the user why.
    // The progress window, or null when the engine refused.
    ProgressMessageWindow* bake();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
