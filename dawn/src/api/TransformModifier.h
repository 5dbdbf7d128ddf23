#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace quorin::dawn {

class Transform;

// Where a move of a TransformModifier is expressed.
enum class TransformSpace : int {
    // The transform's own axes.
    Local = 0,
    World = 1,
};

// A short-lived editor of one transform, for the viewport's navigation: it applies relative
// moves (translate, rotate, orbit about a pivot) in world or local space and recomputes the
// world values once, when a query needs them or when it is destroyed, however many moves came
// before. It edits the transform object it is given and never the document. The parent's
// world values must be up to date; neither transform may be destroyed before the modifier.
class TransformModifier {
public:
    // `parent` is the transform of the edited transform's parent, or null for a root.
    TransformModifier(Transform& transform, const Transform* parent) noexcept;
    // Brings the world values up to date when moves are pending.
    ~TransformModifier();
    TransformModifier(const TransformModifier&) = delete;
    TransformModifier& operator=(const TransformModifier&) = delete;

    // The world position and world axes (the world matrix's columns, scale included) after the
    // moves so far.
    [[nodiscard]] glm::vec3 position();
    [[nodiscard]] glm::vec3 axisX();
    [[nodiscard]] glm::vec3 axisY();
    [[nodiscard]] glm::vec3 axisZ();

    // Turns the transform by `rotation`: about the world's axes, or about its own axes in local
    // space. Its position stays.
    void rotate(const glm::quat& rotation, TransformSpace space);
    // Turns by `angle` radians about a unit `axis`.
    void rotate(const glm::vec3& axis, float angle, TransformSpace space);
    // Orbits the transform by `angle` radians about the world line through `pivot` along the
    // unit `axis`: its world position and its orientation turn together.
    void rotateAround(const glm::vec3& pivot, const glm::vec3& axis, float angle);
    // Moves the transform by `offset`: along the world's axes, or along its own axes (turned by
    // its world rotation, unscaled) in local space.
    void translate(const glm::vec3& offset, TransformSpace space);
    // Makes `orientation` (normalised; the identity when it has no length) the local rotation.
    void setOrientation(const glm::quat& orientation);

private:
    void refresh();
    // Stores a world orientation as the local one, relative to the parent's.
    void setWorldOrientation(const glm::quat& orientation);
    // Stores a world point as the local position, through the parent's frame.
    void setWorldPosition(const glm::vec3& point);

    Transform* m_transform;
    const Transform* m_parent;
    bool m_pending = false;
};

} // namespace quorin::dawn
