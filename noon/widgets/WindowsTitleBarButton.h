#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMetaType>
#include <QPixmap>

namespace quorin::noon {

// The look of a title bar's caption buttons: dark glyphs for a light bar, light glyphs for a dark one.
enum class SystemTheme : int { Light = 0, Dark = 1 };
// What a title bar serves: a main window (minimize, maximize, close) or a dialog (close only).
enum class SystemWindowType : int { MainWindow = 0, Dialog = 1 };

// The appearance of one caption button: background colours at rest, hovered, pressed and two
// further entries, and the glyph, hovered glyph and the alternative (restore) glyphs.
struct WindowsTitleBarButtonLook {
    QColor colors[5]{QColor(0, 0, 0, 0), QColor(0, 0, 0, 24), QColor(0, 0, 0, 48), QColor(0, 0, 0, 0),
                     QColor(0, 0, 0, 0)};
    QPixmap glyph;
    QPixmap glyphHovered;
    QPixmap alternativeGlyph;
    QPixmap alternativeGlyphHovered;
};

// A minimize, maximize/restore or close button of a client-side window decoration.
class WindowsTitleBarButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(ButtonType buttonType READ buttonType WRITE setButtonType NOTIFY buttonTypeChanged)
    Q_PROPERTY(quorin::noon::SystemTheme systemTheme READ systemTheme WRITE setSystemTheme NOTIFY systemThemeChanged)
    Q_PROPERTY(quorin::noon::SystemWindowType systemWindowType READ systemWindowType WRITE setSystemWindowType NOTIFY
                   systemWindowTypeChanged)

public:
    enum ButtonType : int { Minimize = 0, Maximize = 1, Close = 2 };
    Q_ENUM(ButtonType)

    explicit WindowsTitleBarButton(ButtonType type = Minimize, QWidget* parent = nullptr);

    [[nodiscard]] ButtonType buttonType() const { return m_type; }
    void setButtonType(ButtonType type);
    [[nodiscard]] SystemTheme systemTheme() const { return m_systemTheme; }
    void setSystemTheme(SystemTheme theme);
    [[nodiscard]] SystemWindowType systemWindowType() const { return m_windowType; }
    void setSystemWindowType(SystemWindowType type);

    [[nodiscard]] const WindowsTitleBarButtonLook& look() const { return m_look; }
    [[nodiscard]] QString toolTipText() const;
    [[nodiscard]] static WindowsTitleBarButtonLook makeButtonLook(ButtonType type, SystemTheme theme);

    QSize sizeHint() const override;

signals:
    void systemThemeChanged();
    void buttonTypeChanged();
    void systemWindowTypeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ButtonType m_type;
    SystemWindowType m_windowType{SystemWindowType::MainWindow};
    WindowsTitleBarButtonLook m_look;
    SystemTheme m_systemTheme{SystemTheme::Light};
};

} // namespace quorin::noon

Q_DECLARE_METATYPE(quorin::noon::SystemTheme)
Q_DECLARE_METATYPE(quorin::noon::SystemWindowType)
