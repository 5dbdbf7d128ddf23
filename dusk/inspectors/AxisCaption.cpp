/*
 * Builds the parts of a captioned row of fields, so that vector editors share the same spacing and
 * caption colour.
 */
#include "dusk/inspectors/AxisCaption.h"

#include "dusk/widgets/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace quorin::dusk {

QLabel* createAxisCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Under any other application style the cast gives null and the label keeps its default
    // colour.
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        setTextColor(label, style->theme().neutralAlternativeColor);
    }
    return label;
}

QHBoxLayout* createAxisRow(QWidget* owner) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void addAxisField(QHBoxLayout* row, QLabel* caption, QWidget* field) {
    // The first field gets no leading gap, so two fields give caption, 8, field, 16, caption, 8,
    // field.
    if (row->count() > 0) {
        row->addSpacing(16);
    }
    row->addWidget(caption);
    row->addSpacing(8);
    row->addWidget(field);
}

} // namespace quorin::dusk
