#pragma once

#include <QCommonStyle>

#include <memory>
#include <utility>

class QAbstractSlider;
class QFocusFrame;
class QPainter;
class QStyleOptionButton;

namespace quorin::noon {

struct RadiusesF;
class FocusRings;
class Theme;
class WidgetAnimationManager;
class NoonStylePrivate;

// The one application style: paints and measures every Qt widget from the current Theme, holds
// the widget animations, polishes widgets (fonts, hover tracking, focus frames, event filters,
// the combo-box popup delegate) and repolishes the application when the theme changes.
class NoonStyle : public QCommonStyle {
    Q_OBJECT
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled WRITE setAnimationsEnabled NOTIFY animationsEnabledChanged)

public:
    explicit NoonStyle(QObject* parent = nullptr);
    ~NoonStyle() override;

    [[nodiscard]] const Theme& theme() const;
    void setTheme(const Theme& theme);

    [[nodiscard]] bool animationsEnabled() const;
    void setAnimationsEnabled(bool enabled);
    [[nodiscard]] bool useMenuForComboBoxPopup() const;
    void setUseMenuForComboBoxPopup(bool useMenu);

    [[nodiscard]] WidgetAnimationManager& animations() const;
    // The focus rings of the controls under this style (see showFocusRing and focusFrameOf).
    [[nodiscard]] FocusRings& focusRings() const;
    // The metrics of the theme's bold font, or null before the first repolish.
    [[nodiscard]] const QFontMetrics* fontMetrics() const;

    using QCommonStyle::polish;
    using QCommonStyle::unpolish;
    void polish(QPalette& palette) override;
    void polish(QApplication* app) override;
    void polish(QWidget* widget) override;
    void unpolish(QApplication* app) override;
    void unpolish(QWidget* widget) override;
    QPalette standardPalette() const override;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // A push button's background in the button colours (primary when checked or default), filled
    // with the given corner radii.
    virtual void drawButtonBackground(const QStyleOptionButton* option, const RadiusesF& radii, QPainter* painter,
                                      const QWidget* widget) const;
    // drawPrimitive, where a button bevel takes the radii of a RoundedButtonOption.
    virtual void drawPrimitiveExtended(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const;

signals:
    void themeChanged();
    void animationsEnabledChanged();
    void useMenuForComboBoxPopupChanged();

private:
    void repolish();

    std::unique_ptr<NoonStylePrivate> d;
};

// The theme of the widget's style when that is the toolkit's style, else null (the widget then
// falls back to its palette and the style's metrics).
[[nodiscard]] const Theme* themeOf(const QWidget* widget);

// Whether the style recolours the widget's icons in its text colour (the dynamic property
// "disableAutoIconColor" turns it off); false for a null widget.
[[nodiscard]] bool isAutoIconColorEnabled(const QWidget* widget);
void setAutoIconColorEnabled(QWidget* widget, bool enabled);

// The left and right paddings of a push button's contents.
[[nodiscard]] std::pair<int, int> focusFrameMargins(bool hasIcon, bool hasText, bool hasMenu, int margin);

// The compiled-in icon and font bundles of the toolkit; the style registers them once.
void initResources();

// Draws the slider at its position the moment the program set it (a value typed in the box beside
// it, a colour picked, an undo, another entity shown), not moving there over the style's animation,
// which follows the user's own drags and clicks; its focus ring follows it at once too. Nothing
// under another style.
void showSliderAtItsValue(QAbstractSlider* slider);

// The control shows a focus ring with these corner radii while it has the focus, drawn as the
// style draws the rings of Qt's own controls: by a frame that exists only while the ring shows.
// Asking again changes the radii. Nothing under another style.
void showFocusRing(QWidget* control, const RadiusesF& radii);

// The frame drawing the control's focus ring now, or null while the control shows none.
[[nodiscard]] QFocusFrame* focusFrameOf(const QWidget* control);

} // namespace quorin::noon
