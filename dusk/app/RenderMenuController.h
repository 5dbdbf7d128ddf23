#pragma once

#include "dusk/app/IMenuController.h"

#include <QObject>

#include <memory>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

class AppController;
class RenderWindowWidget;
class ViewMenuController;
class WindowMenuController;

// The Render menu: the command that opens a new render window (Alt+R), enabled only while the
// document is ready; re-evaluated when the main window's activation changes and when the
// document is cleared or filled with its defaults.
class RenderMenuController : public QObject, public IMenuController {
    Q_OBJECT
public:
    RenderMenuController(AppController* app, WindowMenuController* windowMenu, ViewMenuController* viewMenu,
                         QObject* parent = nullptr);
    ~RenderMenuController() override;

    [[nodiscard]] noon::Action* renderWindowAction() const;

    // Creates, shows and raises one more render window; it deletes itself when closed.
    RenderWindowWidget* showRenderWindow();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
