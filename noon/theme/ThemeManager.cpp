/*
 * Keeps a list of themes and an index into it, and passes the theme at that index to the style. A
 * theme added while nothing is selected makes the first one in the list current. Selecting by name
 * or by stepping ends in selectIndex, which applies the theme before it emits the signal, so a
 * slot finds the new theme already handed over.
 */
#include "noon/theme/ThemeManager.h"

#include "noon/style/NoonStyle.h"

#include <QCoreApplication>

namespace quorin::noon {

ThemeManager::ThemeManager(NoonStyle* style, QObject* parent) : QObject(parent), m_style(style) {}

ThemeManager::~ThemeManager() = default;

void ThemeManager::addTheme(const Theme& theme) {
    m_themes.append(theme);
    emit themeCountChanged();
    if (m_currentIndex == -1) {
        m_currentIndex = 0;
        applyCurrentTheme();
        emit currentThemeChanged();
    }
}

bool ThemeManager::addThemeFile(const QString& path) {
    Theme theme;
    QString error;
    if (!Theme::readFile(path, theme, &error)) {
        qWarning("%s; the current theme stays", qPrintable(error));
        return false;
    }
    addTheme(theme);
    return true;
}

QStringList ThemeManager::themeNames() const {
    QStringList names;
    for (const Theme& theme : m_themes) {
        names.append(theme.name);
    }
    return names;
}

QString ThemeManager::currentTheme() const {
    if (m_currentIndex < 0 || m_currentIndex >= m_themes.size()) return {};
    return m_themes.at(m_currentIndex).name;
}

// The first of several equal names wins. An unknown name selects -1: currentTheme is then empty
// and the style keeps the theme it has.
void ThemeManager::setCurrentTheme(const QString& name) {
    int index = -1;
    for (int i = 0; i < m_themes.size(); ++i) {
        if (m_themes.at(i).name == name) {
            index = i;
            break;
        }
    }
    selectIndex(index);
}

void ThemeManager::setNextTheme() {
    if (m_themes.size() < 2) return;
    // Wraps around: with three themes, 2 goes to 0, and -1 also gives 0.
    selectIndex((m_currentIndex + 1) % static_cast<int>(m_themes.size()));
}

void ThemeManager::setPreviousTheme() {
    if (m_themes.size() < 2) return;
    const int count = static_cast<int>(m_themes.size());
    // Both 0 and -1 go to the last theme.
    selectIndex(m_currentIndex >= 1 && m_currentIndex <= count - 1 ? m_currentIndex - 1 : count - 1);
}

QString ThemeManager::themeDisplayName(const QString& name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("light")) {
        return QCoreApplication::translate("quorin::noon::ThemeManager", "Light Theme");
    }
    if (lower == QLatin1String("dark")) {
        return QCoreApplication::translate("quorin::noon::ThemeManager", "Dark Theme");
    }
    return name;
}

void ThemeManager::selectIndex(int index) {
    if (index == m_currentIndex) return;
    m_currentIndex = index;
    applyCurrentTheme();
    emit currentThemeChanged();
}

void ThemeManager::applyCurrentTheme() {
    // m_style is a QPointer and turns null when the style is destroyed, so the manager may outlive
    // it.
    if (m_style.isNull() || m_currentIndex < 0 || m_currentIndex >= m_themes.size()) return;
    m_style->setTheme(m_themes.at(m_currentIndex));
}

} // namespace quorin::noon
