#include "noon/widgets/Label.h"

#include "noon/style/NoonStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>

namespace quorin::noon {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

Label::Label(QWidget* parent) : QLabel(parent) { QCoreApplication::instance()->installEventFilter(this); }

Label::~Label() = default;

void Label::setRole(Theme::TextRole role) {
    if (role == m_role) return;
    m_role = role;
    refresh();
    emit roleChanged();
}

void Label::refresh() {
    const Theme* styled = themeOf(this);
    if (styled == nullptr) return;
    const Theme& theme = *styled;
    // Setting an unchanged font and palette sends no further palette event, so refreshes settle.
    setFont(theme.font(m_role));
    setPalette(theme.textPalette(m_role));
    updateGeometry();
    update(contentsRect());
}

bool Label::event(QEvent* e) {
    // A label given the toolkit's style after construction follows its role from then on.
    if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) && !m_refreshing) {
        m_refreshing = true;
        refresh();
        m_refreshing = false;
    }
    return QLabel::event(e);
}

bool Label::eventFilter(QObject* watched, QEvent* e) {
    // The label's own palette change is handled by event(); refreshing from it here again would
    // recurse through setPalette.
    if (e->type() == QEvent::PaletteChange && watched != this && !m_refreshing) {
        m_refreshing = true;
        refresh();
        m_refreshing = false;
    }
    return false;
}

void DoubleSpinBox::wheelEvent(QWheelEvent* event) {
    const double step = singleStep();
    setValue(event->angleDelta().y() > 0 ? value() + step : value() - step);
    emit editingFinished();
    event->accept();
}

namespace {

int separatorThickness(const QWidget* parent) {
    const Theme* theme = themeOf(parent);
    return theme != nullptr ? theme->borderWidth : 1;
}

} // namespace

QFrame* createHorizontalSeparator(QWidget* parent, int maximumWidth) {
    auto* frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    frame->setFixedHeight(separatorThickness(parent));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Plain);
    if (maximumWidth >= 0) frame->setMaximumWidth(maximumWidth);
    return frame;
}

QFrame* createVerticalSeparator(QWidget* parent, int maximumHeight) {
    auto* frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    frame->setFixedWidth(separatorThickness(parent));
    frame->setFrameShape(QFrame::VLine);
    frame->setFrameShadow(QFrame::Plain);
    if (maximumHeight >= 0) frame->setMaximumHeight(maximumHeight);
    return frame;
}

void centerWidget(QWidget* widget, QWidget* host) {
    if (widget == nullptr) return;
    if (host == nullptr) host = widget->parentWidget();
    if (host != nullptr) {
        widget->move(host->geometry().center() - widget->rect().center());
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Without any screen there is nothing to centre on: the widget stays where it is.
    if (screens.isEmpty()) return;
    const QRect screen = screens.first()->geometry();
    widget->move((screen.width() - widget->width()) / 2, (screen.height() - widget->height()) / 2);
}

void clearLayout(QLayout* layout) {
    if (layout == nullptr) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
            delete nested; // the nested layout is the item itself
            continue;
        }
        delete item->widget();
        delete item;
    }
}

QMargins getLayoutMargins(const QStyle* style) {
    if (style == nullptr) return {};
    return {style->pixelMetric(QStyle::PM_LayoutLeftMargin), style->pixelMetric(QStyle::PM_LayoutTopMargin),
            style->pixelMetric(QStyle::PM_LayoutRightMargin), style->pixelMetric(QStyle::PM_LayoutBottomMargin)};
}

double getDpi(const QWidget* widget) {
    if (widget == nullptr) return 72.0;
    const QScreen* screen = widget->screen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 72.0;
}

QWindow* getWindowHandle(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    const QWidget* window = widget->window();
    return window != nullptr ? window->windowHandle() : nullptr;
}

} // namespace quorin::noon
