/*
 * Gives the program its identity before Qt starts and keeps a small table of facts that the
 * interface can look up by key. Start-up fills the table through the same setter that other code
 * may use, and the version getter is a plain lookup in it.
 */
#include "dusk/core/AppInfo.h"

#include "system/ApplicationIdentity.h"

#include <QGuiApplication>

#include <unordered_map>

namespace quorin::dusk::app {

namespace {

// Filled once at start on the GUI thread and only read afterwards.
std::unordered_map<int, QVariant>& appInfoTable() {
    // Built at the first call, so a caller never meets a table that is not yet constructed.
    static std::unordered_map<int, QVariant> table;
    return table;
}

// The length is passed along because a string_view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

void initAppInfo() {
    QGuiApplication::setApplicationDisplayName(fromView(dawn::ApplicationIdentity::displayName));
    QCoreApplication::setApplicationName(QStringLiteral("solvanenox"));
    QGuiApplication::setDesktopFileName(QStringLiteral("solvanenox"));
    QCoreApplication::setOrganizationName(fromView(dawn::ApplicationIdentity::organizationName));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tessary.example"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.1.65535"));

    setAppInfo(AppInfoVersion, QStringLiteral("1.0.1"));
    setAppInfo(AppInfoRights, QStringLiteral("Copyright (C) 2020-2023 Tessary. All rights reserved."));
    setAppInfo(AppInfoTrademark, QStringLiteral("Solvane Nox is a trademark of Tessary."));
    setAppInfo(AppInfoDescription, QStringLiteral("Real-Time 3D Rendering Software for Architects"));
    setAppInfo(AppInfoYear, QStringLiteral("2023"));
    setAppInfo(AppInfoBuildDate, QStringLiteral("2023-07-24"));
    setAppInfo(AppInfoProjectExtension, QStringLiteral("slnx"));
}

void setAppInfo(int key, const QVariant& value) {
    appInfoTable()[key] = value;
}

QVariant appInfo(int key) {
    return appInfoTable()[key];
}

// Gives an empty string until initAppInfo() has filled the table.
QString appVersion() {
    return appInfo(AppInfoVersion).toString();
}

} // namespace quorin::dusk::app
