/*
 * Builds a floating window that shows the scene through one of six axis-aligned orthographic
 * cameras, with buttons to choose the view, boxes for the near and far clip distances and a button
 * that frames the selection. The document holds the state: clicks and edits write to it, and the
 * observer callbacks lead back to onCurrentCameraChanged, which refreshes the buttons and boxes
 * from what is stored. That refresh blocks the boxes' signals, which keeps the loop from writing
 * values back. Closing the window hides it and remembers its size for the next showing.
 */
#include "dusk/windows/AuxiliaryWindowView.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/viewport/AuxRenderTargetWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"

#include "api/ArchetypeList.h"
#include "api/BoundingBox3.h"
#include "api/Camera.h"
#include "api/GroupInstance.h"
#include "api/Instance.h"
#include "api/ObjectInstance.h"
#include "api/OrthoCamera.h"
#include "api/SceneGraphItem.h"
#include "document/Document.h"
#include "document/OrthoCamera.h"
#include "document/SelectionManager.h"

#include "noon/widgets/Label.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;
using View = dawn::AuxiliaryCamera;

// What one view needs: its tooltip and icon, and the opposite camera with the axis between the
// two, from which the usable depth is measured.
struct ViewInfo {
    const char* key;
    const char* english;
    const char* icon;
    View opposite;
    // The world axis along which the view looks: 0 x, 1 y, 2 z.
    int depthAxis;
};

// The index of an entry serves as its button id and is cast to and from the camera enum, so the
// order here must follow the enum's values.
constexpr std::array<ViewInfo, 6> kViews{{
    {"TXT_ViewFront", "Front view", ":/dusk/resources/icons/16/Display/view-front.svg", View::Back, 0},
    {"TXT_ViewBack", "Back view", ":/dusk/resources/icons/16/Display/view-back.svg", View::Front, 0},
    {"TXT_ViewLeft", "Left view", ":/dusk/resources/icons/16/Display/view-left.svg", View::Right, 2},
    {"TXT_ViewRight", "Right view", ":/dusk/resources/icons/16/Display/view-right.svg", View::Left, 2},
    {"TXT_ViewTop", "Top view", ":/dusk/resources/icons/16/Display/view-top.svg", View::Bottom, 1},
    {"TXT_ViewBottom", "Bottom view", ":/dusk/resources/icons/16/Display/view-bottom.svg", View::Top, 1},
}};

// Used for a camera value outside the table, which has no opposite camera to measure against.
constexpr float kDefaultDepth = 1000.0f;
// The least distance kept between the near and far planes: a near value of 100 lets the far box go
// no lower than 102.
constexpr float kClipGap = 2.0f;
// Frame size for a target without any extent in the view's plane.
constexpr float kDefaultFrameSize = 5.0f;
// Half the side of the cube framed around a light, so a light is shown in a frame 10 units wide.
constexpr float kLightFrameHalf = 5.0f;
// Pi divided by 180: 90 degrees become about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453292f;

QString cameraText(const char* key, const char* english) {
    return translate("Camera", key, english);
}

// Returns the bar and hands its layout back through the reference, so the caller can fill it. The
// bar owns the layout, and its height is fixed while the caller chooses how it takes up width.
QWidget* barWidget(QWidget* parent, QHBoxLayout*& layout, int margins, int spacing, QSizePolicy::Policy horizontal) {
    auto* bar = new QWidget(parent);
    bar->setSizePolicy(horizontal, QSizePolicy::Fixed);
    layout = new QHBoxLayout(bar);
    layout->setContentsMargins(margins, margins, margins, margins);
    layout->setSpacing(spacing);
    return bar;
}

} // namespace

// The callback given to m_replacement refreshes the buttons and boxes, which the constructor body
// creates, so it relies on that body having run.
AuxiliaryWindowView::AuxiliaryWindowView(AppServices* controller, QWidget* parent)
    : QWidget(parent), AuxiliaryObserver(controller->document()), OrthoCameraObserver(controller->document()),
      m_document(&controller->document()), m_replacement(controller->document(), [this] {
          onCurrentCameraChanged(m_document->auxiliary().currentCamera());
      }) {
    m_viewport = new AuxRenderTargetWidget(controller, this);
    m_viewButtons = new QButtonGroup(this);
    m_viewButtons->setExclusive(true);
    m_focusButton = new QPushButton(this);
    // These ranges are provisional: showEvent calls onCurrentCameraChanged, which sets the real
    // ones from the current camera.
    m_near = new DoubleEditWidget(0.0, 10.0, 1, this);
    m_far = new DoubleEditWidget(10.0, 20.0, 1, this);

    QHBoxLayout* topLayout = nullptr;
    QWidget* topBar = barWidget(this, topLayout, 8, 5, QSizePolicy::Expanding);
    QHBoxLayout* stripLayout = nullptr;
    QWidget* strip = barWidget(topBar, stripLayout, 0, 2, QSizePolicy::Minimum);
    for (std::size_t id = 0; id < kViews.size(); ++id) {
        const ViewInfo& info = kViews[id];
        auto* button = new QPushButton(QIcon(QString::fromLatin1(info.icon)), QString(), strip);
        button->setFlat(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(cameraText(info.key, info.english));
        m_viewButtons->addButton(button, int(id));
        stripLayout->addWidget(button);
    }
    topLayout->addWidget(strip);
    topLayout->addSpacerItem(new QSpacerItem(50, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    m_focusButton->setFocusPolicy(Qt::NoFocus);
    m_focusButton->setFlat(true);
    m_focusButton->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Display/center-view.svg")));
    m_focusButton->setToolTip(cameraText("TXT_Focus", "Focus current view on selected object"));
    topLayout->addWidget(m_focusButton);

    QHBoxLayout* clipLayout = nullptr;
    QWidget* clipBar = barWidget(this, clipLayout, 8, 5, QSizePolicy::Expanding);
    clipLayout->addWidget(new QLabel(cameraText("TXT_Near", "Near"), clipBar));
    clipLayout->addWidget(m_near);
    QFrame* separator = noon::createVerticalSeparator(clipBar);
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    clipLayout->addWidget(separator);
    clipLayout->addWidget(new QLabel(cameraText("TXT_Far", "Far"), clipBar));
    clipLayout->addWidget(m_far);

    // The group returns null for a camera without a button, in which case none starts checked.
    if (QAbstractButton* current = m_viewButtons->button(int(m_document->auxiliary().currentCamera()))) {
        current->setChecked(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    layout->addWidget(noon::createHorizontalSeparator(this));
    layout->addWidget(clipBar);
    layout->addWidget(m_viewport);

    // Makes this a window of its own although it has a parent; the parent still owns and deletes
    // it.
    setWindowFlag(Qt::Window, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowTitleHint, false);
    setWindowModality(Qt::NonModal);
    setWindowTitle(QString());
    setMinimumSize(kMinimumSize);

    // idClicked comes from a user's click and not from setChecked, so the refresh can check a
    // button without setting the camera again.
    connect(m_viewButtons, &QButtonGroup::idClicked, this,
            [this](int id) { m_document->auxiliary().setCurrentCamera(View(id)); });
    connect(m_focusButton, &QPushButton::clicked, this, &AuxiliaryWindowView::focusOnSelection);
    // Each slider changes its own end of the stored range: the other end is read from the
    // document, which an undo may have changed since the sliders last showed it.
    connect(m_near, &DoubleEditWidget::valueChanged, this, [this](double value) {
        dawn::Auxiliary auxiliary = m_document->auxiliary();
        dawn::OrthoCamera camera = auxiliary.camera(auxiliary.currentCamera());
        camera.setClipRange(glm::vec2(float(value), camera.clipRange().y));
        // The near box stops 2 below the far value, so this minimum does not pass that value and
        // push it up: with far at 500, near reaches 498 at most and the minimum 500.
        m_far->setMinimum(value + kClipGap);
    });
    connect(m_far, &DoubleEditWidget::valueChanged, this, [this](double value) {
        dawn::Auxiliary auxiliary = m_document->auxiliary();
        dawn::OrthoCamera camera = auxiliary.camera(auxiliary.currentCamera());
        camera.setClipRange(glm::vec2(camera.clipRange().x, float(value)));
        // The mirror of the near case: far is at least near + 2, so the new maximum does not push
        // the near value down.
        m_near->setMaximum(value - kClipGap);
    });
}

AuxiliaryWindowView::~AuxiliaryWindowView() = default;

// Hiding goes through the same path as the close button. The remembered size is applied after
// show, so the window comes back as large as it was when hidden.
void AuxiliaryWindowView::setViewVisible(bool visible) {
    if (!visible) {
        hideAndRemember();
        return;
    }
    show();
    raise();
    resize(m_rememberedSize);
}

// Shared by setViewVisible and closeEvent, so onHideEvent is emitted whichever way the window goes
// away.
void AuxiliaryWindowView::hideAndRemember() {
    m_rememberedSize = size();
    hide();
    emit onHideEvent();
}

void AuxiliaryWindowView::currentCameraChanged(dawn::AuxiliaryCamera camera) {
    onCurrentCameraChanged(camera);
}

// The depth limit is the distance between two cameras, so a move of the opposite camera matters as
// much as one of the current camera; the refresh therefore does not look at which entity moved.
void AuxiliaryWindowView::targetedTransformChanged(entt::entity /*entity*/,
                                                   const dawn::TargetedTransform& /*transform*/) {
    onCurrentCameraChanged(m_document->auxiliary().currentCamera());
}

// The boxes show the current camera's range alone. A change to another camera needs no refresh, as
// its range is read when that view is chosen.
void AuxiliaryWindowView::clipRangeChanged(entt::entity entity, const glm::vec2& /*clipRange*/) {
    const dawn::Auxiliary auxiliary = m_document->auxiliary();
    if (entity == auxiliary.camera(auxiliary.currentCamera()).entity()) {
        onCurrentCameraChanged(auxiliary.currentCamera());
    }
}

// Brings the checked button and both boxes in line with the document. The far limit and the step
// size come from the distance between this camera and its opposite: with a front camera at x =
// 1000 and a back camera at x = -1000, the depth is 2000 and the step 100.
void AuxiliaryWindowView::onCurrentCameraChanged(dawn::AuxiliaryCamera camera) {
    const auto id = static_cast<std::size_t>(camera);
    if (QAbstractButton* button = m_viewButtons->button(int(id))) {
        button->setChecked(true);
    }
    dawn::Auxiliary auxiliary = m_document->auxiliary();
    float depth = kDefaultDepth;
    if (id < kViews.size()) {
        const ViewInfo& info = kViews[id];
        const glm::vec3 here = dawn::Camera(auxiliary.camera(camera).entity(), m_document).transform().position();
        const glm::vec3 there =
            dawn::Camera(auxiliary.camera(info.opposite).entity(), m_document).transform().position();
        // The two cameras face each other along one axis, so the difference on that axis alone is
        // the depth; the sign depends on which of the two is current.
        depth = std::abs(there[info.depthAxis] - here[info.depthAxis]);
    }
    const glm::vec2 clip = auxiliary.camera(camera).clipRange();
    // A refresh shows the stored range: a value the new bounds clamp must not be written back.
    const QSignalBlocker blockNear(m_near);
    const QSignalBlocker blockFar(m_far);
    // Each range is set before its value, because the box would otherwise judge the new value by
    // the previous camera's bounds. A stored range of 10 to 500 gives the near box 0 to 498 and
    // the far box a minimum of 12.
    m_near->setRange(0.0, double(clip.y) - kClipGap);
    m_near->setValue(double(clip.x));
    // No deeper than a view keeps its range: a far depth the view would cap is kept by the box,
    // which says so.
    m_far->setRange(double(clip.x) + kClipGap, double(std::min(depth, dawn::kMaxOrthoCameraDepth)));
    m_far->setValue(double(clip.y));
    m_near->setSingleStep(double(depth) / 20.0);
    m_far->setSingleStep(double(depth) / 20.0);
}

// Refreshes before the window appears, so the provisional ranges from the constructor are not
// seen.
void AuxiliaryWindowView::showEvent(QShowEvent* event) {
    onCurrentCameraChanged(m_document->auxiliary().currentCamera());
    QWidget::showEvent(event);
}

// Ignoring the event stops Qt from closing the window itself; it has already been hidden and can
// be shown again by setViewVisible.
void AuxiliaryWindowView::closeEvent(QCloseEvent* event) {
    hideAndRemember();
    event->ignore();
}

// Moves the current camera over a target and sizes its frame to fit. With a selection the target
// is its first entity; without one it is the scene's objects and groups. Each branch leaves a box,
// which gives the size, and a centre, which gives the position; the part after the branches
// reduces both to the plane of the view.
void AuxiliaryWindowView::focusOnSelection() {
    dawn::Document& doc = *m_document;
    dawn::Auxiliary auxiliary = doc.auxiliary();
    const View view = auxiliary.currentCamera();
    dawn::OrthoCamera cam = auxiliary.camera(view);
    const std::vector<entt::entity> selection =
        doc.selectionManager().selection(std::uint64_t(SelectionController::SceneGraphContext));

    // Starting from an empty box at the origin means that a target without bounds leaves zero
    // extents and so gets the default frame size.
    dawn::BoundingBox3 box;
    box.min = glm::vec3(0.0f);
    box.max = glm::vec3(0.0f);
    glm::vec3 centre(0.0f);
    const glm::mat4 identity(1.0f);
    if (selection.empty()) {
        const std::vector<dawn::ObjectInstance> objects = dawn::getArchetypes<dawn::ObjectInstance>(doc);
        const std::vector<dawn::GroupInstance> groups = dawn::getArchetypes<dawn::GroupInstance>(doc);
        if (!objects.empty() && !groups.empty()) {
            std::size_t count = 0;
            for (const dawn::ObjectInstance& object : objects) {
                if (const std::optional<dawn::BoundingBox3> bounds = object.boundingBox()) {
                    box.extend(*bounds, identity);
                    centre += object.transform().worldPosition();
                    ++count;
                }
            }
            for (const dawn::GroupInstance& group : groups) {
                if (const std::optional<dawn::BoundingBox3> bounds = dawn::Instance(group.entity(), &doc).boundingBox()) {
                    box.extend(*bounds, identity);
                    centre += group.transform().worldPosition();
                    ++count;
                }
            }
            // Without any bounded instance the view frames the origin.
            if (count > 0) {
                // The centre is the mean of the instances' world positions, not the middle of the
                // box: instances at x = 0, 4 and 8 put it at 4.
                centre /= float(count);
            }
        }
    } else if (const entt::entity e = selection.front(); doc.isOfType(Type::SceneGraphItem, e)) {
        const dawn::SceneGraphItem item(e, &doc);
        glm::vec3 offset(0.0f);
        if (doc.isOfType(Type::ObjectInstance, e)) {
            if (const std::optional<dawn::BoundingBox3> bounds = dawn::ObjectInstance(e, &doc).boundingBox()) {
                box = *bounds;
                // The step from the object's position to the middle of its box, added to the world
                // position below. For a box from x = 1 to 5 and a position of 2 it is 3 - 2 = 1,
                // so a world position of 12 gives a centre of 13.
                offset = (box.min + box.max) * 0.5f - item.transform().position();
            }
        } else if (doc.isOfType(Type::GroupInstance, e)) {
            if (const std::optional<dawn::BoundingBox3> bounds = dawn::Instance(e, &doc).boundingBox()) {
                box = *bounds;
                const glm::vec3 local = item.position();
                // The box is widened to take in the group's own position. With a box from x = 2 to
                // 6 and the position at 0 it becomes 0 to 6, and its middle lies 3 from the
                // position.
                box.min = glm::min(box.min, local);
                box.max = glm::max(box.max, local);
                const glm::quat rotation(item.rotation() * kDegreesToRadians);
                // The step is turned by the group's rotation before it is added to a world
                // position: (3, 0, 0) under 90 degrees about y becomes (0, 0, -3).
                offset = rotation * ((box.min + box.max) * 0.5f - local);
            }
        } else if (doc.isOfType(Type::LightInstance, e)) {
            // The cube is centred on the light, so offset stays zero and the view centres on the
            // light itself.
            const glm::vec3 local = item.position();
            box.min = local - glm::vec3(kLightFrameHalf);
            box.max = local + glm::vec3(kLightFrameHalf);
        }
        centre = offset + item.transform().worldPosition();
    }

    const glm::vec3 extents = box.max - box.min;
    dawn::Camera camera(cam.entity(), &doc);
    dawn::TargetedTransform t = camera.transform();
    const glm::vec3 p = t.position();
    float size = 0.0f;
    // Along the viewing axis the camera keeps its own coordinate, so framing slides it sideways
    // without changing its distance. The size is the larger of the two extents the view can see:
    // extents of (2, 6, 4) give 6 from the front or left and 4 from the top.
    switch (view) {
    case View::Front:
    case View::Back:
        centre.x = p.x;
        size = std::max(extents.y, extents.z);
        break;
    case View::Top:
    case View::Bottom:
        centre.y = p.y;
        size = std::max(extents.x, extents.z);
        break;
    case View::Left:
    case View::Right:
        centre.z = p.z;
        size = std::max(extents.x, extents.y);
        break;
    default:
        break;
    }
    // A frame of size zero would show nothing, so a target that is a point in this plane gets the
    // default size.
    if (size == 0.0f) {
        size = kDefaultFrameSize;
    }
    // t is a local copy: its matrix is rebuilt from the new position first, and setTransform then
    // stores the result on the camera.
    t.setPosition(centre);
    t.updateMatrix();
    camera.setTransform(t);
    // Width and height are equal, so the larger extent fits whichever way it runs.
    cam.setSize(glm::vec2(size, size));
}

} // namespace quorin::dusk
