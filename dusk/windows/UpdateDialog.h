#pragma once

#include "noon/widgets/FramelessWindow.h"

#include <memory>

class QStackedWidget;

namespace vintra {
class QtUpdateController;
}

namespace quorin::dusk {

// The update wizard: a small modal window that shows one page per state of the update
// controller and turns its buttons into the controller's slots. It knows nothing of the feed,
// the files or the network. Where the program does not run the downloaded installer, Install
// leads to a page that names the verified installer and opens its folder.
class UpdateDialog : public noon::FramelessWindow {
public:
    static constexpr int kMinimumContentWidth = 450;
    static constexpr int kMinimumContentHeight = 280;

    UpdateDialog(vintra::QtUpdateController* controller, QWidget* parent = nullptr);
    ~UpdateDialog() override;

    // The stack of pages; page i of the controller's states is the stack's widget i, the page of
    // the installer to run by hand the last one.
    [[nodiscard]] QStackedWidget* pages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
