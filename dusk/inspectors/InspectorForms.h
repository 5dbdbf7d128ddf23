#pragma once

class QFormLayout;
class QString;
class QWidget;

namespace quorin::dusk {

// The forms of the inspector pages: no margins, 8 pixels between label and field, the given
// space between rows, and row labels in the theme's neutral alternative colour.
QFormLayout* createInspectorForm(QWidget* owner, int verticalSpacing = -1);
void addInspectorFormRow(QFormLayout* form, const QString& label, QWidget* field);

} // namespace quorin::dusk
