/*
 * Paints one caption button from a prepared set of colours and glyphs. makeButtonLook() builds
 * that set from button type and theme, and the setters rebuild it when either changes, so painting
 * only chooses among ready entries. Hover, press and the window's maximized state are read anew at
 * each paint, while the window type affects only the size.
 */
#include "noon/widgets/WindowsTitleBarButton.h"

#include <QPainter>

namespace quorin::noon {

namespace {

// A file that cannot be loaded yields a null pixmap, and paintEvent() then draws the background
// alone.
QPixmap glyph(SystemTheme theme, const char* name) {
    const QString folder = theme == SystemTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
    return QPixmap(QStringLiteral(":/noon/resources/csd/windows/%1/%2.svg").arg(folder, QLatin1String(name)));
}

} // namespace

// Light is written out because m_look is initialised before m_systemTheme, which has no value yet
// at that point. It must match that member's default.
WindowsTitleBarButton::WindowsTitleBarButton(ButtonType type, QWidget* parent)
    : QAbstractButton(parent), m_type(type), m_look(makeButtonLook(type, SystemTheme::Light)) {
    setToolTip(toolTipText());
    setFixedSize(sizeHint());
}

WindowsTitleBarButtonLook WindowsTitleBarButton::makeButtonLook(ButtonType type, SystemTheme theme) {
    WindowsTitleBarButtonLook look;
    const bool light = static_cast<int>(theme) == 0;
    const SystemTheme variant = light ? SystemTheme::Light : SystemTheme::Dark;
    const int shade = light ? 0 : 255;
    // Fills the entries from index 0 without a bounds check, so a list may hold at most the five
    // alphas that the array has room for.
    const auto setColors = [&look](int r, int g, int b, std::initializer_list<int> alphas) {
        int i = 0;
        for (const int alpha : alphas) look.colors[i++] = QColor(r, g, b, alpha);
    };
    switch (type) {
    case Minimize:
        // A black or white veil over the bar: invisible at rest, alpha 24 when hovered and 48 when
        // pressed.
        setColors(shade, shade, shade, {0, 24, 48, 0, 0});
        look.glyph = glyph(variant, "minimize");
        look.glyphHovered = look.glyph;
        break;
    case Maximize:
        setColors(shade, shade, shade, {0, 24, 48, 0, 0});
        look.glyph = glyph(variant, "maximize");
        look.glyphHovered = look.glyph;
        look.alternativeGlyph = glyph(variant, "maximize-alternative");
        look.alternativeGlyphHovered = look.alternativeGlyph;
        break;
    case Close:
        // Red in both themes: invisible at rest, opaque when hovered, and about 60 per cent opaque
        // when pressed (152 of 255).
        setColors(232, 17, 35, {0, 255, light ? 152 : 154, 0, 0});
        look.glyph = glyph(variant, "close");
        look.glyphHovered = glyph(variant, "close-hover");
        break;
    default: break;
    }
    return look;
}

// For the maximize button the answer depends on the window state at the moment of the call.
QString WindowsTitleBarButton::toolTipText() const {
    switch (m_type) {
    case Minimize: return tr("Minimize");
    case Maximize: return window() != nullptr && window()->isMaximized() ? tr("Restore Down") : tr("Maximize");
    case Close: return tr("Close");
    default: return {};
    }
}

void WindowsTitleBarButton::setButtonType(ButtonType type) {
    if (type == m_type) return;
    m_type = type;
    m_look = makeButtonLook(m_type, m_systemTheme);
    setToolTip(toolTipText());
    update();
    emit buttonTypeChanged();
}

void WindowsTitleBarButton::setSystemTheme(SystemTheme theme) {
    if (theme == m_systemTheme) return;
    m_systemTheme = theme;
    m_look = makeButtonLook(m_type, m_systemTheme);
    update();
    emit systemThemeChanged();
}

void WindowsTitleBarButton::setSystemWindowType(SystemWindowType type) {
    if (type == m_windowType) return;
    m_windowType = type;
    // The size is fixed, so a new hint alone would not resize the button.
    setFixedSize(sizeHint());
    updateGeometry();
    emit systemWindowTypeChanged();
}

QSize WindowsTitleBarButton::sizeHint() const {
    // The caption buttons of a main window are wider than a dialog's close button.
    return m_windowType == SystemWindowType::MainWindow ? QSize(46, 32) : QSize(40, 30);
}

void WindowsTitleBarButton::enterEvent(QEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void WindowsTitleBarButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void WindowsTitleBarButton::paintEvent(QPaintEvent*) {
    const bool hovered = underMouse() && isEnabled();
    const bool pressed = isDown() && isEnabled();
    // Pressed wins over hovered, and a disabled button stays at its resting colour.
    const QColor& background = pressed ? m_look.colors[2] : hovered ? m_look.colors[1] : m_look.colors[0];
    const bool alternative = m_type == Maximize && window() != nullptr && window()->isMaximized();
    const QPixmap& normalGlyph = alternative ? m_look.alternativeGlyph : m_look.glyph;
    const QPixmap& hoverGlyph = alternative ? m_look.alternativeGlyphHovered : m_look.glyphHovered;
    const QPixmap& shown = hovered || pressed ? hoverGlyph : normalGlyph;

    QPainter painter(this);
    painter.fillRect(rect(), background);
    if (shown.isNull()) return;
    // A disabled button, or one of an inactive window, shows its glyph faded.
    painter.setOpacity(isEnabled() && isActiveWindow() ? 1.0 : 0.6);
    // Centring needs the size in logical pixels: a 20x20 pixmap with ratio 2 covers 10x10, so in a
    // 46x32 button it lands at (18, 11).
    const QSize glyphSize = shown.size() / shown.devicePixelRatio();
    painter.drawPixmap(QPoint((width() - glyphSize.width()) / 2, (height() - glyphSize.height()) / 2), shown);
}

} // namespace quorin::noon
