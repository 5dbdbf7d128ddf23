/*
 * Keeps the current theme and applies it on two levels: to the application, through palettes, the
 * default font and caches, and to single widgets, when Qt hands them to the style for polishing. A
 * change of the theme or of the animation switch updates the private state first, then emits its
 * signal, then refreshes palettes, caches and top-level windows. Polishing picks fonts,
 * attributes, focus policy and event filters by the kind of widget. Several free functions at the
 * end start from a widget, look up its style, and do nothing or return null when that is another
 * style.
 */
#include "noon/style/NoonStyle.h"

#include "noon/style/ComboBoxDelegate.h"
#include "noon/style/EventFilters.h"
#include "noon/style/NoonStylePrivate.h"
#include "noon/style/WidgetKinds.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QCommandLinkButton>
#include <QComboBox>
#include <QFocusFrame>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <mutex>

// The generated registration functions of the compiled-in bundles live in the global namespace.
static void registerToolkitResources() {
    // The macro declares the generated function where it is used, so inside quorin::noon it would
    // name a function that does not exist there and linking would fail.
    Q_INIT_RESOURCE(noon_icons);
    Q_INIT_RESOURCE(noon_fonts);
}

namespace quorin::noon {

namespace {

void registerFonts() {
    static const char* const interFaces[] = {"Inter-Regular", "Inter-Italic",     "Inter-Bold",  "Inter-BoldItalic",
                                             "Inter-Medium",  "Inter-MediumItalic", "Inter-Light", "Inter-LightItalic"};
    static const char* const monoFaces[] = {"RobotoMono-Regular", "RobotoMono-Italic",       "RobotoMono-Bold",
                                            "RobotoMono-BoldItalic", "RobotoMono-Medium",    "RobotoMono-MediumItalic",
                                            "RobotoMono-Light",      "RobotoMono-LightItalic"};
    // The face name fills the path: "Inter-Bold" loads
    // ":/noon/resources/fonts/inter/Inter-Bold.ttf". The bundles must be registered before this
    // runs, or the paths lead nowhere.
    for (const char* face : interFaces) {
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/noon/resources/fonts/inter/%1.ttf").arg(QLatin1String(face), 0, QLatin1Char(' ')));
    }
    for (const char* face : monoFaces) {
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/noon/resources/fonts/roboto-mono/%1.ttf").arg(QLatin1String(face), 0, QLatin1Char(' ')));
    }
    // The fixed-pitch faces are a packaged stand-in registered under their own family name.
    QFont::insertSubstitution(QStringLiteral("Roboto Mono"), QStringLiteral("DejaVu Sans Mono"));
}

// Stops Qt from filling the widget's rectangle before it paints. The cleared opaque flag matters
// as much as the others: with it set, Qt would expect the widget to cover every pixel itself, and
// the corners it leaves out would show stale content.
void setTranslucent(QWidget* widget) {
    widget->setBackgroundRole(QPalette::NoRole);
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_TranslucentBackground, true);
    widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    widget->setAttribute(Qt::WA_NoSystemBackground, true);
}

} // namespace

void initResources() { registerToolkitResources(); }

NoonStyle::NoonStyle(QObject* parent) : d(std::make_unique<NoonStylePrivate>(this)) {
    // The theme lives in the private object, so that has to be built before this first read of it.
    QToolTip::setPalette(d->theme.palette);
    static std::once_flag resourcesOnce;
    // Registering the resources comes before registerFonts(), which reads from them. The once flag
    // is shared by all instances, so a second style skips this step.
    std::call_once(resourcesOnce, initResources);
    registerFonts();
    setParent(parent);
    setObjectName(QStringLiteral("NoonStyle"));
    // The rings keep their own copy of the duration, which starts at 0; setTheme() has to pass it
    // on again for the same reason.
    d->focusRings.setFadeDuration(d->theme.focusAnimationDuration);
}

// Defaulted here and not in the header, because the unique_ptr needs the complete NoonStylePrivate
// to delete it.
NoonStyle::~NoonStyle() = default;

const Theme& NoonStyle::theme() const { return d->theme; }

void NoonStyle::setTheme(const Theme& theme) {
    // An equal theme ends here: no signal, no cleared caches, no repaint.
    if (theme == d->theme) return;
    d->theme = theme;
    d->focusRings.setFadeDuration(theme.focusAnimationDuration);
    // A new theme is no change of a widget's state: its colours are not faded in from the old
    // theme's, which could leave a just-repainted control in the old colours over the new ones.
    d->animations.removeAllAnimators();
    // Directly connected slots run before repolish(): theme() already returns the new theme to
    // them, while the application palette and fontMetrics() are still the old ones.
    emit themeChanged();
    repolish();
}

bool NoonStyle::animationsEnabled() const { return d->animations.enabled(); }

void NoonStyle::setAnimationsEnabled(bool enabled) {
    if (enabled == d->animations.enabled()) return;
    d->animations.setEnabled(enabled);
    emit animationsEnabledChanged();
    repolish();
}

bool NoonStyle::useMenuForComboBoxPopup() const { return d->useMenuForComboBoxPopup; }

void NoonStyle::setUseMenuForComboBoxPopup(bool useMenu) {
    if (useMenu == d->useMenuForComboBoxPopup) return;
    d->useMenuForComboBoxPopup = useMenu;
    emit useMenuForComboBoxPopupChanged();
}

WidgetAnimationManager& NoonStyle::animations() const { return d->animations; }

FocusRings& NoonStyle::focusRings() const { return d->focusRings; }

const QFontMetrics* NoonStyle::fontMetrics() const { return d->fontMetrics.get(); }

// Brings everything derived from the theme up to date. The bold metrics are first created here,
// which is why fontMetrics() can be null until then. Both caches are emptied so that no pixmap
// made for the old theme is served again; QPixmapCache is shared by the whole application, so
// other users of it have to refill theirs too.
void NoonStyle::repolish() {
    d->fontMetrics = std::make_unique<QFontMetrics>(d->theme.fontBold);
    QToolTip::setPalette(d->theme.palette);
    d->iconCache.clear();
    QPixmapCache::clear();
    QApplication::setPalette(standardPalette());
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->update();
}

void NoonStyle::polish(QPalette& palette) {
    QCommonStyle::polish(palette);
    // Replaces the whole palette, so nothing the base class set in it survives.
    palette = d->theme.palette;
}

void NoonStyle::polish(QApplication* app) {
    QCommonStyle::polish(app);
    QApplication::setFont(d->theme.fontRegular);
}

void NoonStyle::unpolish(QApplication* app) { QCommonStyle::unpolish(app); }

QPalette NoonStyle::standardPalette() const { return d->theme.palette; }

// The order of the steps matters where they touch the same property: a later focus policy replaces
// an earlier one, and size hints are taken after the font is set.
void NoonStyle::polish(QWidget* widget) {
    QCommonStyle::polish(widget);
    const Theme& theme = d->theme;

    // This is a private class of Qt, so it can only be recognised by its name.
    if (widget->inherits("QLineEditIconButton")) {
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            widget->installEventFilter(new LineEditButtonEventFilter(this, &d->animations, button));
        }
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        widget->setFixedSize(theme.controlHeightMedium, theme.controlHeightMedium);
    }

    if (qobject_cast<QPushButton*>(widget) != nullptr || qobject_cast<QToolButton*>(widget) != nullptr) {
        // Buttons get the bold font and other widgets the regular one; a label keeps the font it
        // came with.
        widget->setFont(theme.fontBold);
    } else if (qobject_cast<QLabel*>(widget) == nullptr) {
        widget->setFont(theme.fontRegular);
    }

    if (isHoverTrackedWidget(widget)) {
        // Qt then repaints the widget when the pointer enters or leaves it, which the hover
        // colours depend on.
        widget->setAttribute(Qt::WA_Hover, true);
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    if (isItemView(widget)) widget->setMouseTracking(true);
    if (needsFocusFrame(widget)) d->focusRings.follow(widget);
    // The widget can still be reached with the Tab key but no longer takes the focus on a click.
    if (isClickFocusable(widget)) widget->setFocusPolicy(Qt::TabFocus);

    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        setTranslucent(menu);
        // On Windows a translucent window must also be frameless, and the system's shadow would
        // follow the window's rectangle, not the shape painted in it.
        menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        menu->setProperty("_q_windowsDropShadow", false);
        menu->installEventFilter(new MenuEventFilter(menu));
    }

    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        QWidget* container = view->parentWidget();
        // A combo box's popup list sits in this private container of Qt. List, viewport and
        // container all lose their background, as any one of them left filled would show behind
        // the popup.
        if (container != nullptr && container->inherits("QComboBoxPrivateContainer")) {
            view->setBackgroundRole(QPalette::NoRole);
            view->viewport()->setBackgroundRole(QPalette::NoRole);
            setTranslucent(container);
            view->installEventFilter(new ComboboxItemViewFilter(view));
            if (auto* scrollArea = container->findChild<QAbstractScrollArea*>()) setTranslucent(scrollArea);
        }
    }

    if (auto* commandLink = qobject_cast<QCommandLinkButton*>(widget)) commandLink->setIconSize(theme.iconSizeMedium);
    if (auto* toolButton = qobject_cast<QToolButton*>(widget)) toolButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The size hint depends on the font, so this has to stay after the fonts are set above.
    if (isInputWidget(widget)) widget->setMinimumHeight(widget->sizeHint().height());

    if (isWheelBlockedWidget(widget)) {
        // StrongFocus keeps focus by Tab and by click and drops only the wheel, so scrolling over
        // the control does not move the focus to it.
        if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(new MouseWheelBlockerEventFilter(widget));
    }

    if (auto* comboBox = qobject_cast<QComboBox*>(widget)) {
        comboBox->setItemDelegate(new ComboBoxDelegate(comboBox));
        comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    } else if (auto* tabBar = qobject_cast<QTabBar*>(widget)) {
        tabBar->installEventFilter(new TabBarEventFilter(tabBar));
    } else if (auto* label = qobject_cast<QLabel*>(widget);
               label != nullptr && label->objectName() == QLatin1String("qt_msgbox_informativelabel")) {
        label->setForegroundRole(QPalette::BrightText);
    }

    if (auto* messageBox = qobject_cast<QMessageBox*>(widget)) {
        if (auto* textEdit = messageBox->findChild<QTextEdit*>()) {
            textEdit->document()->setDocumentMargin(2 * theme.spacing);
        }
    }
    // Comes late on purpose of order: it overrides any focus policy set further up.
    if (qobject_cast<QScrollArea*>(widget) != nullptr) widget->setFocusPolicy(Qt::NoFocus);
    if (auto* slider = qobject_cast<QSlider*>(widget)) slider->setOrientation(Qt::Horizontal);
}

void NoonStyle::unpolish(QWidget* widget) {
    QCommonStyle::unpolish(widget);
    widget->setFont(d->theme.fontMedium);
    if (isHoverTrackedWidget(widget)) {
        widget->setAttribute(Qt::WA_Hover, false);
        widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    if (isItemView(widget)) widget->setMouseTracking(false);
    d->focusRings.forget(widget);
}

// The pointer refers to the theme inside the style. setTheme() assigns into that same object, so
// the pointer stays valid as long as the style lives and then shows the new values.
const Theme* themeOf(const QWidget* widget) {
    const auto* style = widget != nullptr ? qobject_cast<const NoonStyle*>(widget->style()) : nullptr;
    return style != nullptr ? &style->theme() : nullptr;
}

bool isAutoIconColorEnabled(const QWidget* widget) {
    if (widget == nullptr) return false;
    // The property is stored in the negative: a widget that never had it set yields an invalid
    // variant, which reads as false, so recolouring is on by default.
    return !widget->property("disableAutoIconColor").toBool();
}

void setAutoIconColorEnabled(QWidget* widget, bool enabled) {
    if (widget != nullptr) widget->setProperty("disableAutoIconColor", !enabled);
}

// A side gets the double margin where text ends there without an icon or menu beside it. With a
// margin of 8, text alone gives {16, 16}, icon and text {8, 16}, text and menu {16, 8}, and an
// icon alone {8, 8}.
std::pair<int, int> focusFrameMargins(bool hasIcon, bool hasText, bool hasMenu, int margin) {
    if (!hasText) return {margin, margin};
    return {hasIcon ? margin : 2 * margin, hasMenu ? margin : 2 * margin};
}

void showSliderAtItsValue(QAbstractSlider* slider) {
    auto* style = slider != nullptr ? qobject_cast<NoonStyle*>(slider->style()) : nullptr;
    if (style == nullptr) return;
    // Settles on sliderPosition() and not value(), because that is the number drawSlider()
    // animates towards.
    if (style->animations().settleProgress(slider, slider->sliderPosition())) slider->update();
    // The ring is a sibling drawn over the slider around its handle, reaching past the slider's
    // edges: where it stood outside the slider is drawn again too.
    if (QFocusFrame* frame = style->focusRings().frameOf(slider)) frame->update();
}

void showFocusRing(QWidget* control, const RadiusesF& radii) {
    // The control must not be null here, unlike in focusFrameOf(), which answers null for it.
    if (auto* style = qobject_cast<NoonStyle*>(control->style())) style->focusRings().follow(control, radii);
}

QFocusFrame* focusFrameOf(const QWidget* control) {
    const auto* style = control != nullptr ? qobject_cast<const NoonStyle*>(control->style()) : nullptr;
    return style != nullptr ? style->focusRings().frameOf(control) : nullptr;
}

} // namespace quorin::noon
