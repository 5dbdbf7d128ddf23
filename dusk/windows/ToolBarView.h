#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace quorin::noon {
class ActionButton;
}

namespace quorin::dusk {

class AppServices;
class CameraSelectorWidget;
class EnvironmentSelectorWidget;
class UserWidget;
class VisibilityConfigSelectorWidget;

// The strip across the top of the main window's editing page: the navigation-mode buttons on
// the left, the visibility configuration, camera and environment selectors in the middle, and on
// the right the baking and render-window buttons, a badge naming the interface level above
// Standard and the account widget; a separator line runs under it. The buttons carry no logic:
// each is bound to a menu controller's action and follows its icon, tool tip, enabled and
// checked state. The bar never takes the keyboard focus and keeps a height of 48 pixels.
class ToolBarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;

    ToolBarView(AppServices* app, QWidget* parent);
    ~ToolBarView() override;

    // In the Edit menu's navigation-mode order.
    [[nodiscard]] const QList<QToolButton*>& navigationButtons() const;
    [[nodiscard]] VisibilityConfigSelectorWidget* visibilityConfigSelector() const;
    [[nodiscard]] CameraSelectorWidget* cameraSelector() const;
    [[nodiscard]] EnvironmentSelectorWidget* environmentSelector() const;
    [[nodiscard]] noon::ActionButton* bakingButton() const;
    [[nodiscard]] noon::ActionButton* renderWindowButton() const;
    [[nodiscard]] QLabel* levelBadge() const;
    [[nodiscard]] UserWidget* userWidget() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
