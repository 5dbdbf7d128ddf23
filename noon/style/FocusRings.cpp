#include "noon/style/FocusRings.h"

#include "noon/style/WidgetAnimation.h"
#include "noon/widgets/RoundedFocusFrame.h"

#include <QApplication>
#include <QFocusFrame>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace quorin::noon {

namespace {

// The property that marks a control whose ring these rings draw: the rings it belongs to.
constexpr char kRingsProperty[] = "_noon_focusRings";
// The corner radii of the ring of a control that gives them.
constexpr char kRadiiProperty[] = "_noon_focusRingRadii";

// The controls whose focus state follows `focused`: itself and the children that hand their focus
// to it (a spin box's line edit has the focus whenever the spin box has it).
std::vector<QWidget*> focusedControls(QWidget* focused) {
    std::vector<QWidget*> controls{focused};
    for (QWidget* child : focused->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->focusProxy() == focused)
            controls.push_back(child);
    }
    return controls;
}

} // namespace

FocusRings::FocusRings(WidgetAnimationManager& animations, QObject* parent)
    : QObject(parent), m_animations(animations) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(application, &QApplication::focusChanged, this,
                [this](QWidget* /*old*/, QWidget* now) { focusMoved(now); });
    }
}

FocusRings::~FocusRings() {
    for (const QPointer<QFocusFrame>& frame : std::as_const(m_frames))
        delete frame.data();
}

void FocusRings::follow(QWidget* control) {
    control->setProperty(kRingsProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    if (control->hasFocus())
        show(control);
}

void FocusRings::follow(QWidget* control, const RadiusesF& radii) {
    control->setProperty(kRadiiProperty, QVariant::fromValue(radii));
    if (auto* rounded = qobject_cast<RoundedFocusFrame*>(frameOf(control)))
        rounded->setRadiuses(radii);
    follow(control);
}

void FocusRings::forget(QWidget* control) {
    if (control->property(kRingsProperty).value<QObject*>() != this)
        return;
    control->setProperty(kRingsProperty, QVariant());
    control->setProperty(kRadiiProperty, QVariant());
    drop(control);
}

QFocusFrame* FocusRings::frameOf(const QWidget* control) const {
    return m_frames.value(control).data();
}

void FocusRings::focusMoved(QWidget* now) {
    // Every ring shown whose control lost the focus fades; the one of the control that took it
    // grows.
    const auto shown = m_frames;
    for (auto entry = shown.begin(); entry != shown.end(); ++entry) {
        QWidget* control = entry.value() != nullptr ? entry.value()->widget() : nullptr;
        if (control != nullptr && !control->hasFocus())
            fade(control, entry.value());
    }
    if (now == nullptr)
        return;
    for (QWidget* control : focusedControls(now)) {
        if (control->property(kRingsProperty).value<QObject*>() == this && control->hasFocus())
            show(control);
    }
}

void FocusRings::show(QWidget* control) {
    QPointer<QFocusFrame>& frame = m_frames[control];
    if (frame == nullptr) {
        const QVariant radii = control->property(kRadiiProperty);
        if (radii.canConvert<RadiusesF>()) {
            auto* rounded = new RoundedFocusFrame(control);
            rounded->setRadiuses(radii.value<RadiusesF>());
            frame = rounded;
        } else {
            frame = new QFocusFrame(control);
        }
        // A new frame grows its ring from nothing, as a frame that had drawn none would.
        m_animations.animator(frame)->focusAnimation().standAt(0.0);
        frame->setWidget(control);
        connect(control, &QObject::destroyed, this, [this, control] { drop(control); });
    }
    frame->update();
}

void FocusRings::fade(QWidget* control, QFocusFrame* frame) {
    // The frame draws the ring fading; once it has faded, the frame goes unless the control took
    // the focus again meanwhile.
    frame->update();
    QPointer<QFocusFrame> fading(frame);
    QTimer::singleShot(m_fadeMs, frame, [this, control, fading] {
        if (fading != nullptr && fading->widget() == control && !control->hasFocus())
            drop(control);
    });
}

void FocusRings::drop(const QWidget* control) {
    const QPointer<QFocusFrame> frame = m_frames.take(control);
    if (frame == nullptr)
        return;
    disconnect(control, &QObject::destroyed, this, nullptr);
    frame->setWidget(nullptr);
    frame->deleteLater();
}

} // namespace quorin::noon
