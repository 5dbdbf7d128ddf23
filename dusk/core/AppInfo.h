#pragma once

#include <QString>
#include <QVariant>

namespace quorin::dusk::app {

// Keys of the process-wide table of application information.
enum AppInfoKey {
    AppInfoVersion = 0,
    AppInfoRights = 1,
    AppInfoTrademark = 2,
    AppInfoDescription = 3,
    AppInfoYear = 4,
    AppInfoBuildDate = 5,
    AppInfoProjectExtension = 6,
};

// Sets the names by which the system, Qt and the settings store know the program (display
// name, application and desktop-file name, organization, its domain, version), then fills the
// information table. Runs before the application object exists.
void initAppInfo();

// Stores or replaces the value of a key of the information table.
void setAppInfo(int key, const QVariant& value);
// A copy of a key's value; a key never set gives an invalid QVariant.
[[nodiscard]] QVariant appInfo(int key);
// The three-part version the interface shows ("1.0.1"); the Qt application version carries a
// fourth part.
[[nodiscard]] QString appVersion();

} // namespace quorin::dusk::app
