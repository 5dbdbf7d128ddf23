#pragma once

#include "dusk/core/SettingsEnums.h"

#include <QObject>
#include <QSettings>
#include <QStringList>

#include <cstdint>

#include <optional>

namespace quorin::dusk {

class AppServices;

// One group of the user's preferences with its own handle on the settings store: user scope,
// named by the organization and the application display name, in the platform's native format.
// Every write is synced; destruction syncs once more.
class SettingsBase : public QObject {
    Q_OBJECT

public:
    explicit SettingsBase(QObject* parent = nullptr);
    ~SettingsBase() override;

protected:
    [[nodiscard]] QVariant value(const QString& key) const { return m_settings.value(key); }
    // The value as the store holds it now, with what another instance of the program wrote to it
    // since this handle last read.
    [[nodiscard]] QVariant storedValue(const QString& key) const;
    void store(const QString& key, const QVariant& value);

private:
    // Run before every read and write of the store's files: what stands in their places is left
    // only when it is a regular file within kMaxFileBytes, anything else is set aside with the
    // reason in the log (foundation/system/OwnFile.h), and the store starts from its defaults. A
    // FIFO there would hold the program at its start, and the store's save would write through a
    // link to wherever it leads.
    static bool clearStorePlaces();

    // Set by clearStorePlaces before the store first reads its file.
    [[maybe_unused]] const bool m_placesCleared;
    // Syncing to read another instance's writes changes no value of this handle's own.
    mutable QSettings m_settings;

public:
    // The longest settings file read.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{4} << 20U;
    // The store's file, and the organisation's file it falls back on.
    [[nodiscard]] static QStringList storeFiles();
};

// The recent projects, newest first; the File menu keeps the list's order and length. Several
// instances of the program share the list: it is read as stored at the moment of reading.
class FileSettings : public SettingsBase {
    Q_OBJECT

public:
    using SettingsBase::SettingsBase;

    [[nodiscard]] QStringList recentFiles() const;
    void setRecentFiles(const QStringList& paths);
};

// Auto-save, read from the store only, and the viewport's mouse mode, held in memory: the mode
// chosen by the user and a temporary one held while a key or button is down.
class GeneralSettings : public SettingsBase {
    Q_OBJECT

public:
    using SettingsBase::SettingsBase;

    [[nodiscard]] ActionMode actionMode() const { return m_temporaryMode.value_or(m_chosenMode); }
    void setActionMode(ActionMode mode);
    void setTemporaryActionMode(ActionMode mode);
    void clearTemporaryActionMode();
    [[nodiscard]] bool hasTemporaryActionMode() const { return m_temporaryMode.has_value(); }

    [[nodiscard]] bool autoSave() const;
    [[nodiscard]] int autoSaveEvery() const;

signals:
    void actionModeChanged(quorin::dusk::ActionMode mode);
    // No setter in the program emits these two: their values come from the store only.
    void autoSaveChanged(bool enabled);
    void autoSaveEveryChanged(int minutes);

private:
    // The stored value of the key `name` of the "general" group; invalid when none is stored.
    [[nodiscard]] QVariant generalValue(const QString& name) const;

    ActionMode m_chosenMode = ActionMode::Rotate;
    std::optional<ActionMode> m_temporaryMode;
};

// Theme, language, interface level and focal unit. Every getter reads the store again; each
// setter writes and signals only a value that differs, which ends the echo of two-way bindings.
class InterfaceSettings : public SettingsBase {
    Q_OBJECT

public:
    using SettingsBase::SettingsBase;

    [[nodiscard]] QString theme() const;
    void setTheme(const QString& name);
    [[nodiscard]] QString language() const;
    void setLanguage(const QString& code);
    [[nodiscard]] InterfaceLevel level() const;
    [[nodiscard]] FocalUnit focalUnit() const;
    void setFocalUnit(FocalUnit unit);

signals:
    void themeChanged();
    void languageChanged();
    // No setter emits it: the level comes from the store only.
    void levelChanged(quorin::dusk::InterfaceLevel level);
    void focalUnitChanged(quorin::dusk::FocalUnit unit);
};

// The final render's preferences: no key yet.
class RenderingSettings : public SettingsBase {
    Q_OBJECT

public:
    using SettingsBase::SettingsBase;
};

// The user's preferences in four groups, owned by the application controller and reached through
// it; there is no global instance.
class Settings : public QObject {
    Q_OBJECT

public:
    explicit Settings(AppServices* controller, QObject* parent = nullptr);
    ~Settings() override;

    [[nodiscard]] FileSettings& fileSettings() { return m_fileSettings; }
    [[nodiscard]] GeneralSettings& generalSettings() { return m_generalSettings; }
    [[nodiscard]] InterfaceSettings& interfaceSettings() { return m_interfaceSettings; }
    [[nodiscard]] RenderingSettings& renderingSettings() { return m_renderingSettings; }
    [[nodiscard]] AppServices* controller() const { return m_controller; }

    // Announces that the preferences window was asked to open; the windows own and open it
    // (PreferencesOpener) and install this object as its event filter.
    void announcePreferencesOpened();

    // Announces the preferences window's activation changes and its showing and hiding; never
    // consumes the event.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void settingsWindowActivationChanged();
    void settingsWindowOpenedChanged();

private:
    FileSettings m_fileSettings;
    GeneralSettings m_generalSettings;
    InterfaceSettings m_interfaceSettings;
    RenderingSettings m_renderingSettings;
    AppServices* m_controller;
};

} // namespace quorin::dusk
