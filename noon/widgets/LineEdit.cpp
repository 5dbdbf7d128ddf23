/*
 * A line edit that can put back its text from before the typing, show a message in its frame and
 * tool tip, and draw an icon before its text. Typing sets Qt's modified flag, and that flag
 * decides whether Escape has something to cancel. Refusals and notices share one message state and
 * differ only in status. The free functions hold the key rules apart from the class, so that other
 * fields can apply them in their own event handlers.
 */
#include "noon/widgets/LineEdit.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace quorin::noon {

namespace {

bool isPlainEscape(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag is masked out, while Shift, Ctrl or Alt with Escape remains a different key.
    return key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool cancelsEditOnEscape(QEvent* event, bool pending, const std::function<void()>& cancel) {
    // Without a pending edit the event is left untouched, so Escape can still close a dialog.
    if (!pending || !isPlainEscape(event)) return false;
    // Accepting the override keeps the key from the window's shortcuts and brings its key press here.
    if (event->type() == QEvent::KeyPress) cancel();
    event->accept();
    return true;
}

bool leavesUndoToTheWindow(QEvent* event, bool typing) {
    if (typing || event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Undo) && !key->matches(QKeySequence::Redo)) return false;
    // The caller must stop at true: a text field's base class would accept the override and undo
    // its own text.
    event->ignore();
    return true;
}

bool isCommitKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
    // The program's setText leaves the edit unmodified; the user's typing marks it modified.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // While the user types, m_shown keeps the earlier text: with "5" shown and "57" typed, it
        // stays "5" for Escape to restore.
        if (!isModified()) m_shown = text();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Connected in the constructor, this runs before the slots an owner connects later, which
        // therefore find a cancellable edit already unmodified.
        if (m_cancellable) noteShownText();
    });
    // The user typing again answers a refusal.
    connect(this, &QLineEdit::textEdited, this, [this] { showRefusal(QString()); });
}

void LineEdit::setCancellable(bool cancellable) {
    m_cancellable = cancellable;
    noteShownText();
}

void LineEdit::noteShownText() {
    m_shown = text();
    setModified(false);
}

LineEdit::~LineEdit() = default;

void LineEdit::showRefusal(const QString& why) {
    showMessage(why, Error);
}

void LineEdit::showNotice(const QString& what) {
    showMessage(what, Warning);
}

void LineEdit::showMessage(const QString& text, Status status) {
    if (text.isEmpty()) {
        if (!m_refused)
            return;
        m_refused = false;
        setStatus(None);
        setToolTip(m_toolTipBeforeRefusal);
        return;
    }
    // Saved only for the first message: a second one replacing it would otherwise save the first
    // message's text as the field's own tool tip.
    if (!m_refused)
        m_toolTipBeforeRefusal = toolTip();
    m_refused = true;
    setStatus(status);
    setToolTip(text);
    // The box the user sees: a spin box's or a date editor's line edit lies inside it.
    QWidget* box = parentWidget() != nullptr && qobject_cast<QAbstractSpinBox*>(parentWidget()) != nullptr
                       ? parentWidget()
                       : this;
    if (box->isVisible()) {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), text, box);
    }
}

QString LineEdit::refusal() const {
    // The text is read back from the tool tip, so changing the status or tool tip while a message
    // shows also changes this answer.
    return m_refused && m_status == Error ? toolTip() : QString();
}

QString LineEdit::notice() const {
    return m_refused && m_status == Warning ? toolTip() : QString();
}

void LineEdit::setIcon(const QIcon& icon) {
    m_icon = icon;
    update();
    if (icon.isNull()) {
        setTextMargins(0, 0, 0, 0);
    } else {
        // The text starts where paintEvent's icon ends: a spacing of 6 and an icon of 16 give a
        // margin of 22.
        setTextMargins(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) +
                           style()->pixelMetric(QStyle::PM_SmallIconSize),
                       0, 0, 0);
    }
    emit iconChanged();
}

void LineEdit::setStatus(Status status) {
    if (status == m_status) return;
    m_status = status;
    update();
    emit statusChanged();
}

bool LineEdit::event(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) update();
    const bool pending = m_cancellable && isModified() && !isReadOnly();
    if (cancelsEditOnEscape(e, pending, [this] {
            setText(m_shown);
            selectAll();
        })) {
        return true;
    }
    if (!isCommitKey(e)) return QLineEdit::event(e);
    // The owner judges the entry as the edit finishes, within the key's own handling.
    const bool refusedBefore = !refusal().isEmpty();
    const bool handled = QLineEdit::event(e);
    // Accepting keeps the key from the parent widgets, such as a dialog with a default button.
    // This happens only when this very key brought the refusal; with one already showing, the key
    // keeps the base class's answer.
    if (!refusedBefore && !refusal().isEmpty()) e->accept();
    return handled;
}

void LineEdit::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (m_icon.isNull()) return;
    const int z = style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int x = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const double ratio = getDevicePixelRatio(this);
    QPixmap pixmap;
    if (isAutoIconColorEnabled(this)) {
        // The tinted icon shows the disabled state through the palette colour, so its pixmap is
        // always the Normal one.
        pixmap = getColorizedPixmap(getIconPixmap(m_icon, QSize(z, z), ratio, MouseState::Normal, 0),
                                    palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    } else {
        pixmap = getIconPixmap(m_icon, QSize(z, z), ratio, isEnabled() ? MouseState::Normal : MouseState::Disabled, 0);
    }
    QPainter painter(this);
    painter.drawPixmap(QRect(x, (height() - z) / 2, z, z), pixmap);
}

} // namespace quorin::noon
