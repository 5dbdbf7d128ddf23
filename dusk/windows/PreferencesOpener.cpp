#include "dusk/windows/PreferencesOpener.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/Settings.h"
#include "dusk/windows/SettingsWindowView.h"

namespace quorin::dusk {

PreferencesOpener::PreferencesOpener(AppServices* controller)
    : m_controller(controller), m_settings(controller->settings()) {}

PreferencesOpener::~PreferencesOpener() {
    // The window goes unwatched: its last hide is no announcement of a dying object.
    if (m_window) {
        m_window->removeEventFilter(&m_settings);
    }
}

void PreferencesOpener::open() {
    if (!m_window) {
        m_window = std::make_unique<SettingsWindowView>(m_controller);
        m_window->installEventFilter(&m_settings);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_settings.announcePreferencesOpened();
}

} // namespace quorin::dusk
