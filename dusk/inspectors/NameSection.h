#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace quorin::dusk {

class SectionWidget;

// The "Name" section that heads every entity page, around the page's name edit.
[[nodiscard]] SectionWidget* createNameSection(QLineEdit* edit, QWidget* parent);

} // namespace quorin::dusk
