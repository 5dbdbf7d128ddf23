#include "dusk/inspectors/AxisCaption.h"

#include "dusk/app/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QApplication>
#include <QLabel>

namespace quorin::dusk {

QLabel* createAxisCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        setTextColor(label, style->theme().neutralAlternativeColor);
    }
    return label;
}

} // namespace quorin::dusk
