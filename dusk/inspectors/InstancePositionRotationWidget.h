#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/observers/EntityObservers.h"

#include <QWidget>

namespace quorin::dusk {

class ThreeDoubleSpinBoxWidget;

// Where a scene item stands and how it is turned: its position in metres and its Euler angles in
// degrees, each edit one undoable step; a locked item shows both disabled.
class InstancePositionRotationWidget : public QWidget,
                                       public dawn::ArchetypeObserver,
                                       public dawn::SceneGraphItemObserver {
public:
    InstancePositionRotationWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~InstancePositionRotationWidget() override;

    void setEntity(dawn::Id entity);
    [[nodiscard]] dawn::Id entity() const { return m_entity; }
    [[nodiscard]] ThreeDoubleSpinBoxWidget* positionEditor() const { return m_position; }
    [[nodiscard]] ThreeDoubleSpinBoxWidget* rotationEditor() const { return m_rotation; }

    void positionChanged(entt::entity entity, const glm::vec3& position) override;
    void rotationChanged(entt::entity entity, const glm::vec3& rotation) override;
    void lockChanged(entt::entity entity, bool locked) override;

private:
    [[nodiscard]] bool isSceneGraphItem() const;

    ThreeDoubleSpinBoxWidget* m_position;
    ThreeDoubleSpinBoxWidget* m_rotation;
    dawn::Document* m_document;
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
