/*
 * Shared helpers give the inspector pages one form layout and one way of treating three-component
 * editors, whose axes are numbered 0, 1, 2 for x, y, z. They keep no state and work on the widgets
 * they are handed.
 */
#include "dusk/inspectors/InspectorForms.h"

#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include <glm/geometric.hpp>

#include <QApplication>
#include <QFormLayout>

namespace quorin::dusk {

QFormLayout* createInspectorForm(QWidget* owner, int verticalSpacing) {
    auto* form = new QFormLayout(owner);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    // A negative spacing leaves the style's own row spacing in place; 0 is a real value and closes
    // the rows up.
    if (verticalSpacing >= 0) {
        form->setVerticalSpacing(verticalSpacing);
    }
    return form;
}

void addInspectorFormRow(QFormLayout* form, const QString& label, QWidget* field) {
    form->addRow(label, field);
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        setFormLabelTextColor(form, field, style->theme().neutralAlternativeColor);
    }
}

void fitAxesToSidebar(ThreeDoubleSpinBoxWidget* editor) {
    constexpr int kAxisMinimumWidth = 48;
    for (int axis = 0; axis < 3; ++axis) {
        // An explicit minimum replaces the box's own minimum size hint in the layout, so a box may
        // shrink to 48 pixels.
        editor->spinBox(axis)->setMinimumWidth(kAxisMinimumWidth);
    }
}

void setCoordinateRange(ThreeDoubleSpinBoxWidget* editor) {
    editor->setRange(-kCoordinateLimit, kCoordinateLimit);
}

void onComponentEdited(ThreeDoubleSpinBoxWidget* editor, QObject* context,
                       const std::function<void(int axis, float value)>& edit) {
    // Each connection holds its own copy of edit, so the caller may pass a temporary; the
    // connections end with the editor or the context, whichever goes first.
    QObject::connect(editor, &ThreeDoubleSpinBoxWidget::xValueChanged, context,
                     [edit](float value) { edit(0, value); });
    QObject::connect(editor, &ThreeDoubleSpinBoxWidget::yValueChanged, context,
                     [edit](float value) { edit(1, value); });
    QObject::connect(editor, &ThreeDoubleSpinBoxWidget::zValueChanged, context,
                     [edit](float value) { edit(2, value); });
}

bool aimsAtItself(const glm::vec3& target, const glm::vec3& position) {
    constexpr float kMillimetre = 0.001f;
    // The bound is strict: points 0.0005 apart count as one, points 0.002 apart do not.
    return glm::distance(target, position) < kMillimetre;
}

void refuseComponent(ThreeDoubleSpinBoxWidget* editor, int axis, const QString& why) {
    editor->spinBox(axis)->behaviour().refuse(why);
}

} // namespace quorin::dusk
