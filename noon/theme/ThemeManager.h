#pragma once

#include "noon/theme/Theme.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace quorin::noon {

class NoonStyle;

// Keeps the themes the application has loaded, knows which one is current and hands it to the
// application style. Themes are selected by their meta name.
class ThemeManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentTheme READ currentTheme WRITE setCurrentTheme NOTIFY currentThemeChanged)
    Q_PROPERTY(int themeCount READ themeCount NOTIFY themeCountChanged)

public:
    explicit ThemeManager(NoonStyle* style, QObject* parent = nullptr);
    ~ThemeManager() override;

    void addTheme(const Theme& theme);
    // Reads a theme file and adds it. A file that cannot be read or is not a JSON object is
    // logged and added nowhere, so the current theme stays; the answer says which happened.
    [[nodiscard]] bool addThemeFile(const QString& path);

    [[nodiscard]] QString currentTheme() const;
    void setCurrentTheme(const QString& name);
    [[nodiscard]] int themeCount() const { return static_cast<int>(m_themes.size()); }
    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    // The meta names of the themes, in loading order.
    [[nodiscard]] QStringList themeNames() const;

    [[nodiscard]] static QString themeDisplayName(const QString& name);

public slots:
    void setNextTheme();
    void setPreviousTheme();

signals:
    void currentThemeChanged();
    void themeCountChanged();

private:
    void selectIndex(int index);
    void applyCurrentTheme();

    QList<Theme> m_themes;
    int m_currentIndex{-1};
    QPointer<NoonStyle> m_style;
};

} // namespace quorin::noon
