/*
 * Adjusts form rows, fonts and text colours, reads string lists from settings and settles
 * unfinished input. The helpers keep no state: they work on the objects passed in, except
 * commitPendingEdit, which takes the application's focused widget.
 */
#include "dusk/widgets/WidgetHelpers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTextEdit>
#include <QWidget>

namespace quorin::dusk {

void setFormRowVisible(QFormLayout* layout, QWidget* field, bool visible) {
    if (QWidget* label = layout->labelForField(field)) {
        label->setVisible(visible);
    }
    field->setVisible(visible);
}

void setFontBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

void setFormLabelTextColor(QFormLayout* layout, QWidget* field, const QColor& color) {
    if (QWidget* label = layout->labelForField(field)) {
        setTextColor(label, color);
    }
}

// Writes the colour for all palette groups, so the text keeps it when the widget is disabled or
// its window is inactive.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    const QBrush brush(color, Qt::SolidPattern);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::BrightText}) {
        palette.setBrush(QPalette::All, role, brush);
    }
    widget->setPalette(palette);
}

void disconnectDescendants(QObject* owner) {
    for (QObject* child : owner->findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, owner, nullptr);
    }
}

namespace {

bool isTypingBox(const QWidget* widget) {
    // A combo box counts only when its text can be typed; a plain drop-down holds no unfinished
    // text.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

} // namespace

void commitPendingEdit() {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !isTypingBox(focused)) {
        return;
    }
    // Losing the focus runs the edit's handlers, which may delete the box; the guarded pointer
    // then reads null and the focus is not given back.
    const QPointer<QWidget> box(focused);
    focused->clearFocus();
    if (box != nullptr && box->isVisible() && box->isEnabled() && box->focusPolicy() != Qt::NoFocus) {
        box->setFocus(Qt::OtherFocusReason);
    }
}

QStringList readStringList(const QSettings& settings, const QString& key, const QStringList& fallback) {
    const QVariant value = settings.value(key, QVariant());
    // A single stored string also converts, giving a list of one entry.
    if (value.isValid() && value.canConvert<QStringList>()) {
        return value.toStringList();
    }
    return fallback;
}

} // namespace quorin::dusk
