/*
 * Sets up three entity lists by handing the shared list base the type bits each works with, so the
 * classes differ mainly in their constructor arguments. The camera list alone adds behaviour: its
 * context menu entry calls positionFreeCamera, which writes a chosen camera's transform and field
 * of view to the free camera.
 */
#include "dusk/browsers/EntityListWidgets.h"

#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"

#include "api/Camera.h"
#include "document/Document.h"

#include <QMenu>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

} // namespace

CameraListWidget::CameraListWidget(BrowserServices services, QAbstractItemModel* assets, QWidget* parent)
    : ArchetypeListWidget(std::move(services), assets, bit(Type::Camera), bit(Type::FreeCamera),
                          bit(Type::Camera), parent) {}

bool CameraListWidget::positionFreeCamera(dawn::Document& document, dawn::Id camera) {
    // With several free cameras only the first in the document's list is moved. The camera id is
    // not checked here, so the caller must pass a camera's.
    const std::vector<entt::entity> free = document.entitiesOfType(Type::FreeCamera);
    if (free.empty()) {
        return false;
    }
    const dawn::Camera chosen(camera, &document);
    dawn::Camera freeCamera(free.front(), &document);
    freeCamera.setTransform(chosen.transform());
    freeCamera.setFov(chosen.fov());
    return true;
}

void CameraListWidget::addContextMenuActions(QMenu* menu, SelectionController* /*selection*/, dawn::Id id) {
    dawn::Document& document = *services().document;
    // Rows of another type, the free camera's among them, get no entry, which also keeps
    // positionFreeCamera's demand for a camera's id.
    if (document.typeOf(id) != Type::Camera) {
        return;
    }
    QAction* action =
        menu->addAction(translate("ContextualMenu", "TXT_PositionToFreeCamera", "Position to free camera"));
    connect(action, &QAction::triggered, this, [&document, id] { positionFreeCamera(document, id); });
}

EnvironmentListWidget::EnvironmentListWidget(BrowserServices services, QAbstractItemModel* assets,
                                             QWidget* parent)
    : ArchetypeListWidget(std::move(services), assets, bit(Type::Environment), 0, bit(Type::Environment),
                          parent) {}

VisibilityConfigListWidget::VisibilityConfigListWidget(BrowserServices services, QAbstractItemModel* assets,
                                                       QWidget* parent)
    : ArchetypeListWidget(std::move(services), assets, bit(Type::VisibilityConfig), 0,
                          bit(Type::VisibilityConfig), parent) {}

} // namespace quorin::dusk
