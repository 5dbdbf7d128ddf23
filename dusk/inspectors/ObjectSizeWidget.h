#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/observers/EntityObservers.h"

#include <QWidget>

#include <optional>

namespace quorin::dawn {
struct BoundingBox3;
}

namespace quorin::dusk {

class ThreeCheckBoxWidget;
class ThreeSizeWidget;

// How large an object or group instance is and on which axes it is mirrored. The size is its
// box's extent times its scale; editing the size or the mirroring sets the scale in one step from
// the entity's own scale, and an axis along which the box is flat keeps its scale. A right click
// offers "Restore size".
class ObjectSizeWidget : public QWidget, public dawn::ArchetypeObserver, public dawn::SceneGraphItemObserver {
public:
    ObjectSizeWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~ObjectSizeWidget() override;

    void setEntity(dawn::Id entity);
    [[nodiscard]] dawn::Id entity() const { return m_entity; }
    [[nodiscard]] ThreeSizeWidget* sizeEditor() const { return m_size; }
    [[nodiscard]] ThreeCheckBoxWidget* symmetryEditor() const { return m_symmetry; }

    void scaleChanged(entt::entity entity, const glm::vec3& scale) override;
    void lockChanged(entt::entity entity, bool locked) override;

private:
    // The local box whose extent the size shows: the definition's for an object instance, the
    // group's own for a group; empty for anything else or a box not known yet.
    [[nodiscard]] std::optional<dawn::BoundingBox3> sizedBox() const;
    void refresh();
    // One axis typed changes that axis's scale only, or every scale of a non-flat axis in
    // proportion when the size editor is locked.
    void applySize(int axis, float size);
    // Mirroring sets the sign of each axis's scale from its box and keeps every magnitude, so
    // toggling one box flips that axis alone.
    void applySymmetry(const glm::bvec3& mirrored);
    void writeScale(const glm::vec3& scale);
    void showRestoreMenu(const QPoint& position);

    ThreeSizeWidget* m_size;
    ThreeCheckBoxWidget* m_symmetry;
    dawn::Document* m_document;
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
