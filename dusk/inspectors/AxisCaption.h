#pragma once

class QHBoxLayout;
class QLabel;
class QString;
class QWidget;

namespace quorin::dusk {

// The caption of one axis of a vector editor ("X", "U"…): a fixed-size label, vertically centred,
// in the theme's alternative neutral colour when the application's style is the toolkit's.
QLabel* createAxisCaption(const QString& text, QWidget* parent);

// The margin-less horizontal layout of a vector editor's row of captioned fields.
QHBoxLayout* createAxisRow(QWidget* owner);

// Appends one captioned field to an axis row, spaced from the field before it.
void addAxisField(QHBoxLayout* row, QLabel* caption, QWidget* field);

} // namespace quorin::dusk
