/*
 * Edits one camera, ordinary or free, through name, position, target, lens, exposure and ratio
 * editors. setSelection stores the entity and loads the editors from it; each editor's signal then
 * writes to whichever camera m_entity names at that moment, and the document's notifications bring
 * changes back into the editors. The field of view and the focal length are two views of one
 * stored angle, of which the interface settings make one visible. Position and target edits
 * restore the camera's own vector when it refuses the new one.
 */
#include "dusk/inspectors/CameraInspectorWidget.h"

#include "dusk/core/Settings.h"
#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/widgets/DoublePresetsWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "foundation/util/Conversions.h"

#include "api/Camera.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quorin::dusk {

using dawn::Archetype;

namespace {

// The ratios are width over height, rounded to the five decimals the ratio editor works with: 16 /
// 9 = 1.7777... is listed as 1.77778, while 9 / 16 = 0.5625 is exact.
DoublePresetsWidget::Presets ratioPresets() {
    return {{translate("Camera", "TXT_Standard_16_9", "Standard - 16:9"), 1.77778},
            {translate("Camera", "TXT_Portrait_9_16", "Portrait - 9:16"), 0.5625},
            {translate("Camera", "TXT_Screen_4_3", "Screen - 4:3"), 1.33333},
            {translate("Camera", "TXT_Large_2_1", "Large - 2:1"), 2.0},
            {translate("Camera", "TXT_Square_1_1", "Square - 1:1"), 1.0}};
}

} // namespace

// Takes the angle in degrees and returns millimetres. A wider angle gives a shorter length, so a
// range of angles changes ends when it is converted.
double focalLengthShownForFov(double fovDegrees) {
    // fovFromFocalLength(f) = 2 atan((d / 2) / f), so f = (d / 2) / tan(fov / 2): the conversion the
    // shell offers adds 0.5 mm on top, which would show a typed 35 mm as 35.5.
    return foundation::focalLengthFromFov(fovDegrees) - 0.5;
}

// The focal editor's bounds are the angle editor's bounds converted and swapped: 110 degrees gives
// the shortest focal length and so the minimum, 10 degrees the longest and so the maximum. Change
// the two ranges together, or one editor could hold a value that the other cannot show.
CameraInspectorWidget::CameraInspectorWidget(dawn::Document* document, InterfaceSettings* settings,
                                             QWidget* parent)
    : Inspector(parent), CameraObserver(*document), m_name(createNameEdit(this)),
      m_position(new ThreeDoubleSpinBoxWidget(this)), m_target(new ThreeDoubleSpinBoxWidget(this)),
      m_fov(new DoubleEditWidget(10.0, 110.0, 1, this)),
      m_focal(new DoubleEditWidget(focalLengthShownForFov(110.0), focalLengthShownForFov(10.0), 0, this)),
      m_exposure(new DoubleEditWidget(0.1, 5.0, 2, this)),
      m_ratio(new DoublePresetsWidget(0.1, 5.0, 5, ratioPresets(), this)), m_document(document) {
    for (ThreeDoubleSpinBoxWidget* editor : {m_position, m_target}) {
        editor->setSuffix(" m");
        setCoordinateRange(editor);
        fitAxesToSidebar(editor);
    }
    m_fov->setSingleStep(1.0);
    m_fov->setSuffix(QStringLiteral(" \u00B0"));
    m_fov->setSpinBoxWidth(75);
    m_focal->setSingleStep(1.0);
    m_focal->setSuffix(" mm");
    m_focal->setSpinBoxWidth(75);
    m_exposure->setSingleStep(0.1);
    m_exposure->setSpinBoxWidth(70);
    // Wide enough for the ratio's five decimals.
    m_ratio->editor()->setSpinBoxWidth(75);

    // The name, angle, focal and ratio sections are kept as members because they are shown and
    // hidden later; the others stay visible and are left to the layout.
    m_nameSection = new SectionWidget(translate("Sidebar", "TXT_Name", "Name"), m_name, this);
    m_fovSection = new SectionWidget(translate("Camera", "TXT_Fov", "Field of view"), m_fov, this);
    m_focalSection = new SectionWidget(translate("Camera", "TXT_Focal", "Focal"), m_focal, this);
    m_ratioSection = new SectionWidget(translate("Camera", "TXT_Ratio", "Ratio"), m_ratio, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_nameSection);
    layout->addWidget(new SectionWidget(translate("Camera", "TXT_Position", "Position"), m_position, this));
    layout->addWidget(new SectionWidget(translate("Camera", "TXT_Target", "Target"), m_target, this));
    layout->addWidget(m_fovSection);
    layout->addWidget(m_focalSection);
    layout->addWidget(
        new SectionWidget(translate("Camera", "TXT_Exposure", "Exposure correction"), m_exposure, this));
    layout->addWidget(m_ratioSection);

    // Makes a new handle from the current m_entity at each call, so the connections below follow
    // the selection without being made again. Each handler checks isCamera first, as m_entity may
    // be null or of another type.
    const auto camera = [this] {
        return dawn::Camera(m_entity, m_document);
    };
    connect(m_name, &QLineEdit::editingFinished, this, [this, camera] {
        if (isCamera()) {
            commitEntityName(m_name, camera());
        }
    });
    // A value the camera refuses does not stay on show, so that the next component typed joins
    // the camera's own values.
    onComponentEdited(m_position, this, [this, camera](int axis, float value) {
        if (isCamera()) {
            // Only the edited component comes from the box. The other two are taken from the
            // camera, so their stored values are not replaced by what the boxes show rounded.
            glm::vec3 position = camera().position();
            position[axis] = value;
            if (!camera().setPosition(position)) {
                m_position->setValue(camera().position());
            }
        }
    });
    onComponentEdited(m_target, this, [this, camera](int axis, float value) {
        if (isCamera()) {
            glm::vec3 target = camera().target();
            target[axis] = value;
            // A camera cannot look at the point it stands on: it would have no direction.
            if (aimsAtItself(target, camera().position())) {
                // The camera's target goes back into the boxes and the edit ends here, before
                // setTarget, with the reason shown on the component that was typed.
                m_target->setValue(camera().target());
                refuseComponent(
                    m_target, axis,
                    translate("Camera", "TXT_TargetAtPosition", "A camera cannot look at its own position."));
                return;
            }
            if (!camera().setTarget(target)) {
                m_target->setValue(camera().target());
            }
        }
    });
    // The fovChanged notification then runs showFov, which brings the focal editor into step with
    // the new angle.
    connect(m_fov, &DoubleEditWidget::valueChanged, this, [this, camera](double degrees) {
        if (isCamera()) {
            camera().setFov(degrees);
        }
    });
    connect(m_focal, &DoubleEditWidget::valueChanged, this, [this, camera](double millimetres) {
        if (isCamera()) {
            // The camera keeps only the angle, so the length is converted before it is stored. A
            // typed 35 mm becomes its angle; on the way back the shell's conversion gives 35.5 and
            // focalLengthShownForFov takes off the 0.5, so the editor shows 35 again.
            camera().setFov(foundation::fovFromFocalLength(millimetres));
        }
    });
    connect(m_exposure, &DoubleEditWidget::valueChanged, this, [this, camera](double correction) {
        if (isCamera()) {
            camera().setExposureCorrection(correction);
        }
    });
    connect(m_ratio, &DoublePresetsWidget::valueChanged, this, [this, camera](double ratio) {
        if (isCamera()) {
            camera().setRatio(ratio);
        }
    });

    // The signal reports later changes only, so the current unit is applied once by hand.
    showFocalUnit(settings->focalUnit());
    connect(settings, &InterfaceSettings::focalUnitChanged, this, &CameraInspectorWidget::showFocalUnit);
}

CameraInspectorWidget::~CameraInspectorWidget() = default;

// Both types are edited through the same dawn::Camera handle; setSelection hides what a free
// camera does not show.
bool CameraInspectorWidget::isCamera() const {
    return m_document->isOfType(Archetype::Type::Camera, m_entity) ||
           m_document->isOfType(Archetype::Type::FreeCamera, m_entity);
}

// This changes visibility alone. showFov fills both editors, the hidden one included, so a switch
// of unit needs no new reading of the camera.
void CameraInspectorWidget::showFocalUnit(FocalUnit unit) {
    m_fovSection->setVisible(unit == FocalUnit::Degrees);
    m_focalSection->setVisible(unit == FocalUnit::Millimeters);
}

// The name edit is not in the list: its state is left to showEntityName, which the callers run as
// well.
void CameraInspectorWidget::setValuesEnabled(bool enabled) {
    for (QWidget* editor :
         std::initializer_list<QWidget*>{m_position, m_target, m_fov, m_focal, m_exposure, m_ratio}) {
        editor->setEnabled(enabled);
    }
}

void CameraInspectorWidget::showFov(double degrees) {
    m_fov->setValue(degrees);
    m_focal->setValue(focalLengthShownForFov(degrees));
}

void CameraInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    // Stored before anything else because isCamera, the edit handlers and the notification methods
    // all work on m_entity.
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    if (!isCamera()) {
        return;
    }
    const dawn::Camera camera(m_entity, m_document);
    setValuesEnabled(!camera.isLocked());
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    m_position->setValue(camera.position());
    m_target->setValue(camera.target());
    showFov(camera.fov());
    m_exposure->setValue(camera.exposureCorrection());
    m_ratio->setValue(camera.ratio());
    // Set on each selection in both directions, since the same page may show a free camera first
    // and an ordinary one next, whose name and ratio must come back.
    const bool freeCamera = m_document->typeOf(m_entity) == Archetype::Type::FreeCamera;
    m_nameSection->setVisible(!freeCamera);
    m_ratioSection->setVisible(!freeCamera);
}

void CameraInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

// A lock set while the camera is on show has the same effect as selecting a locked one: the value
// editors are disabled and the name is shown anew.
void CameraInspectorWidget::lockChanged(entt::entity entity, bool locked) {
    if (entity == m_entity) {
        setValuesEnabled(!locked);
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

void CameraInspectorWidget::ratioChanged(entt::entity entity, double ratio) {
    if (entity == m_entity) {
        m_ratio->setValue(ratio);
    }
}

void CameraInspectorWidget::targetedPositionChanged(entt::entity entity, const glm::vec3& position) {
    if (entity == m_entity) {
        m_position->setValue(position);
    }
}

void CameraInspectorWidget::targetChanged(entt::entity entity, const glm::vec3& target) {
    if (entity == m_entity) {
        m_target->setValue(target);
    }
}

// Goes through showFov and not to m_fov alone, or the focal length would keep the previous angle's
// value.
void CameraInspectorWidget::fovChanged(entt::entity entity, double degrees) {
    if (entity == m_entity) {
        showFov(degrees);
    }
}

void CameraInspectorWidget::exposureCorrectionChanged(entt::entity entity, double correction) {
    if (entity == m_entity) {
        m_exposure->setValue(correction);
    }
}

} // namespace quorin::dusk
