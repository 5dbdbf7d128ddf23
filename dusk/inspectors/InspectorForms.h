#pragma once

#include <glm/vec3.hpp>

#include <functional>

class QFormLayout;
class QObject;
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

// How far from the origin, in metres along each axis, the boxes of a point of the scene (a
// position, a target) reach: as far as the document's single-precision vectors hold every
// millimetre (their spacing stays under 1 mm below 2^14 m), so that a target, stored as a
// direction and a distance, keeps its other components to the millimetre when one is typed. A
// site with its surroundings fits; a point stored beyond is still shown as it is.
inline constexpr double kCoordinateLimit = 16000.0;
// Gives the editor of a point of the scene that range.
void setCoordinateRange(ThreeDoubleSpinBoxWidget* editor);
// True when a target typed for a camera or a light lies on the point it is aimed from: nearer than
// the millimetre the boxes keep, which the components not typed may miss by a rounding, so that
// there is no direction to aim along.
[[nodiscard]] bool aimsAtItself(const glm::vec3& target, const glm::vec3& position);

// Calls edit (axis, value) with the one component of the vector editor that an edit changed. The
// pages write that component into the entity's own vector: the boxes show rounded and bounded
// values, and writing them back would move the other components.
void onComponentEdited(ThreeDoubleSpinBoxWidget* editor, QObject* context,
                       const std::function<void(int axis, float value)>& edit);
// Says on the component's box, as a number box says of an entry it cannot read, why the entity
// refused the value typed there; the page has shown the entity's own value in it again.
void refuseComponent(ThreeDoubleSpinBoxWidget* editor, int axis, const QString& why);

} // namespace quorin::dusk
