#include "dusk/core/Settings.h"

#include "system/ApplicationIdentity.h"

#include "foundation/system/OwnFile.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(settingsCategory, "dusk.settings")

namespace {

// The auto-save keys of the "general" group, by their names inside the group.
const QString autoSaveName = QStringLiteral("autoSave");
const QString autoSaveEveryName = QStringLiteral("autoSaveEvery");
const QString themeKey = QStringLiteral("interface/theme");
const QString languageKey = QStringLiteral("interface/language");
const QString levelKey = QStringLiteral("interface/level");
const QString focalUnitKey = QStringLiteral("interface/focalUnit");
const QString recentFilesKey = QStringLiteral("file/recentFiles");

constexpr int defaultAutoSaveEvery = 5;
constexpr int minimumAutoSaveEvery = 1;
constexpr int maximumAutoSaveEvery = std::numeric_limits<int>::max();

// A string key: the stored value when it is a valid string, else the default.
QString readString(const QVariant& stored, const QString& fallback) {
    if (!stored.isValid() || stored.userType() != QMetaType::QString) {
        return fallback;
    }
    return stored.toString();
}

// An enumeration key stored by enumerator name; a name the enumeration lacks gives its first
// enumerator (0).
template <typename Enum> Enum readEnum(const QVariant& stored) {
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    bool found = false;
    const int value = meta.keyToValue(stored.toString().toUtf8().constData(), &found);
    return found ? static_cast<Enum>(value) : static_cast<Enum>(0);
}

template <typename Enum> QString enumName(Enum value) {
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

} // namespace

namespace {
// The enumerations travel in signals: known to the meta-type system by their names.
const int enumTypesRegistered = [] {
    qRegisterMetaType<ActionMode>();
    qRegisterMetaType<InterfaceLevel>();
    qRegisterMetaType<FocalUnit>();
    return 0;
}();
} // namespace

QStringList SettingsBase::storeFiles() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/');
    const QString organization = QString::fromUtf8(dawn::ApplicationIdentity::organizationName.data(),
                                                   int(dawn::ApplicationIdentity::organizationName.size()));
    const QString application = QString::fromUtf8(dawn::ApplicationIdentity::displayName.data(),
                                                  int(dawn::ApplicationIdentity::displayName.size()));
    return {folder + organization + QLatin1Char('/') + application + QStringLiteral(".conf"),
            folder + organization + QStringLiteral(".conf")};
}

bool SettingsBase::clearStorePlaces() {
    for (const QString& file : storeFiles()) {
        const std::string reason = foundation::clearOwnFilePlace(file.toStdString(), kMaxFileBytes);
        if (!reason.empty()) {
            qCWarning(settingsCategory, "Settings: %s; the defaults serve", reason.c_str());
        }
    }
    return true;
}

SettingsBase::SettingsBase(QObject* parent)
    : QObject(parent), m_placesCleared(clearStorePlaces()), m_settings(QSettings::NativeFormat, QSettings::UserScope,
                                  QString::fromUtf8(dawn::ApplicationIdentity::organizationName.data(),
                                                    int(dawn::ApplicationIdentity::organizationName.size())),
                                  QString::fromUtf8(dawn::ApplicationIdentity::displayName.data(),
                                                    int(dawn::ApplicationIdentity::displayName.size()))) {}

SettingsBase::~SettingsBase() {
    static_cast<void>(clearStorePlaces());
    m_settings.sync();
}

QVariant SettingsBase::storedValue(const QString& key) const {
    static_cast<void>(clearStorePlaces());
    m_settings.sync();
    return m_settings.value(key);
}

void SettingsBase::store(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    static_cast<void>(clearStorePlaces());
    m_settings.sync();
}

QStringList FileSettings::recentFiles() const {
    const QVariant stored = storedValue(recentFilesKey);
    if (!stored.isValid() || !stored.canConvert<QStringList>()) {
        return {};
    }
    return stored.toStringList();
}

void FileSettings::setRecentFiles(const QStringList& paths) {
    store(recentFilesKey, paths);
}

void GeneralSettings::setActionMode(ActionMode mode) {
    m_chosenMode = mode;
    if (!m_temporaryMode) {
        emit actionModeChanged(mode);
    }
}

void GeneralSettings::setTemporaryActionMode(ActionMode mode) {
    m_temporaryMode = mode;
    emit actionModeChanged(mode);
}

void GeneralSettings::clearTemporaryActionMode() {
    m_temporaryMode.reset();
    emit actionModeChanged(m_chosenMode);
}

// The INI file of this platform cannot give a group named "general" back under that name:
// QSettings writes it as the section "[%General]", which a later run reads as the group
// "General", and it takes a "[general]" section written by hand for its section of keys without
// a group. A key of the group is looked for under each of these spellings, so that the value in
// the file is the one the program uses.
QVariant GeneralSettings::generalValue(const QString& name) const {
    for (const QString& group : {QStringLiteral("general/"), QStringLiteral("General/"), QString()}) {
        QVariant stored = value(group + name);
        if (stored.isValid()) {
            return stored;
        }
    }
    return {};
}

bool GeneralSettings::autoSave() const {
    const QVariant stored = generalValue(autoSaveName);
    return stored.isValid() && stored.canConvert<bool>() && stored.toBool();
}

int GeneralSettings::autoSaveEvery() const {
    // The platform's store may keep no types (an INI file on Linux hands back every number as
    // text): a text that is a whole number counts as that number. A file edited by hand may hold
    // any number: the interval is at least a minute, since a zero or negative one would write
    // the working copy again on every tick.
    const QVariant stored = generalValue(autoSaveEveryName);
    bool isNumber = false;
    qlonglong minutes = 0;
    switch (stored.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        minutes = stored.toLongLong(&isNumber);
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        minutes =
            static_cast<qlonglong>(std::min<qulonglong>(stored.toULongLong(&isNumber), maximumAutoSaveEvery));
        break;
    case QMetaType::QString:
        minutes = stored.toString().trimmed().toLongLong(&isNumber);
        break;
    default:
        break;
    }
    if (!isNumber) {
        return defaultAutoSaveEvery;
    }
    return static_cast<int>(std::clamp<qlonglong>(minutes, minimumAutoSaveEvery, maximumAutoSaveEvery));
}

QString InterfaceSettings::theme() const {
    return readString(value(themeKey), QStringLiteral("Light"));
}

void InterfaceSettings::setTheme(const QString& name) {
    if (name == theme()) {
        return;
    }
    store(themeKey, name);
    emit themeChanged();
}

QString InterfaceSettings::language() const {
    return readString(value(languageKey), QStringLiteral("en_US"));
}

void InterfaceSettings::setLanguage(const QString& code) {
    if (code == language()) {
        return;
    }
    store(languageKey, code);
    emit languageChanged();
}

InterfaceLevel InterfaceSettings::level() const {
    return readEnum<InterfaceLevel>(value(levelKey));
}

FocalUnit InterfaceSettings::focalUnit() const {
    return readEnum<FocalUnit>(value(focalUnitKey));
}

void InterfaceSettings::setFocalUnit(FocalUnit unit) {
    if (unit == focalUnit()) {
        return;
    }
    store(focalUnitKey, enumName(unit));
    emit focalUnitChanged(unit);
}

Settings::Settings(AppServices* controller, QObject* parent) : QObject(parent), m_controller(controller) {}

Settings::~Settings() = default;

void Settings::announcePreferencesOpened() {
    emit settingsWindowOpenedChanged();
}

bool Settings::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        emit settingsWindowActivationChanged();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        emit settingsWindowOpenedChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorin::dusk
