#pragma once

class QFormLayout;
class QString;
class QWidget;

namespace quorin::dusk {

class ThreeDoubleSpinBoxWidget;

// The forms of the inspector pages: no margins, 8 pixels between label and field, the given
// space between rows, and row labels in the theme's neutral alternative colour.
QFormLayout* createInspectorForm(QWidget* owner, int verticalSpacing = -1);
void addInspectorFormRow(QFormLayout* form, const QString& label, QWidget* field);
// Lets the layout size the three boxes of a vector editor: their wide ranges would otherwise make
// them wider than the sidebar.
void fitAxesToSidebar(ThreeDoubleSpinBoxWidget* editor);

} // namespace quorin::dusk
