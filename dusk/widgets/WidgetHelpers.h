#pragma once

#include <QStringList>

class QColor;
class QFormLayout;
class QObject;
class QSettings;
class QString;
class QWidget;

namespace quorin::dusk {

// Small helpers for forms, fonts, text colours and settings lists shared by the browsers and
// inspectors.

// Shows or hides a form field together with its label; the field must have a label.
void setFormRowVisible(QFormLayout* layout, QWidget* field, bool visible);
void setFontBold(QWidget* widget, bool bold);
// Gives the label of a form field the colour on every text role; the field must have a label.
void setFormLabelTextColor(QFormLayout* layout, QWidget* field, const QColor& color);
void setTextColor(QWidget* widget, const QColor& color);
// Disconnects every signal of the object's children, at any depth, from the object. A widget whose
// handlers follow its children's edits calls it from its destructor: destroying a window takes the
// focus from the box being typed into, which finishes that edit after the widget's own part is gone.
void disconnectDescendants(QObject* owner);
// What is typed into the focused box and not confirmed yet is committed, as before any command or
// any other edit of the same value: the box leaves the focus, which ends its edit as a click
// elsewhere would, and then takes it back, so that the user goes on typing where they were. A
// list's name editor ends with its edit and stays gone.
void commitPendingEdit();
// The string list stored under `key`; `fallback` when the key is missing or holds no list.
[[nodiscard]] QStringList readStringList(const QSettings& settings, const QString& key, const QStringList& fallback);

} // namespace quorin::dusk
