#pragma once

class QLabel;
class QString;
class QWidget;

namespace quorin::dusk {

// The caption of one axis of a vector editor ("X", "U"…): a fixed-size label, vertically centred,
// in the theme's alternative neutral colour when the application's style is the toolkit's.
QLabel* createAxisCaption(const QString& text, QWidget* parent);

} // namespace quorin::dusk
