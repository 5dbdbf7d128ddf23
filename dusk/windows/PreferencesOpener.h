#pragma once

#include <memory>

namespace quorin::dusk {

class AppServices;
class Settings;
class SettingsWindowView;

// The one preferences window of an application: made on first use and watched by the settings
// (Settings::eventFilter), which announce its showing, hiding and activation. Destroyed before
// the settings it reads.
class PreferencesOpener {
public:
    explicit PreferencesOpener(AppServices* controller);
    ~PreferencesOpener();
    PreferencesOpener(const PreferencesOpener&) = delete;
    PreferencesOpener& operator=(const PreferencesOpener&) = delete;

    // Creates the window on first use, then shows, raises and activates it and announces it.
    void open();
    // The preferences window; null before the first open.
    [[nodiscard]] SettingsWindowView* window() const { return m_window.get(); }

private:
    AppServices* m_controller;
    Settings& m_settings;
    std::unique_ptr<SettingsWindowView> m_window;
};

} // namespace quorin::dusk
