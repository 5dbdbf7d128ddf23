#pragma once

#include <QMainWindow>

#include <memory>

class QComboBox;

namespace quorin::noon {
class SegmentedControl;
}

namespace quorin::dusk {

class AppServices;

// The preferences window: the interface theme, the language and the unit of focal values, each
// written to the interface settings as soon as it is chosen. The theme and language boxes follow
// the stored values when another part of the program changes them. Application-modal; Escape
// closes it; exactly 500 pixels high and at least 500 wide.
class SettingsWindowView : public QMainWindow {
public:
    explicit SettingsWindowView(AppServices* controller, QWidget* parent = nullptr);
    ~SettingsWindowView() override;

    [[nodiscard]] QComboBox* themeBox() const;
    [[nodiscard]] QComboBox* languageBox() const;
    [[nodiscard]] QComboBox* focalUnitBox() const;
    [[nodiscard]] noon::SegmentedControl* sections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
