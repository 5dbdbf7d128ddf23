#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/EntityEnums.h"
#include "document/observers/EntityObservers.h"

#include <QWidget>

#include <memory>

class QDoubleSpinBox;

namespace quorin::dusk {

class SectionWidget;
class TwoCheckBoxWidget;
class TwoDoubleSpinBoxWidget;
class TwoSizeWidget;
class TypedValueBox;
class VisibilityWidget;

// Edits how a material's textures lie on surfaces: rotation, offset, size, mirror symmetry and
// wrap, and in admin mode the public visibility of the texture settings. The material stores a
// scale; this widget shows its reciprocal as the size and its signs as the symmetry.
class TextureSettingsWidget : public QWidget,
                              public dawn::TextureSettingsObserver,
                              public dawn::MaterialObserver {
public:
    TextureSettingsWidget(QWidget* parent, dawn::Document* document, bool admin);
    ~TextureSettingsWidget() override;

    void setMaterial(entt::entity entity, bool admin, dawn::MaterialVisibility visibility);

    [[nodiscard]] QDoubleSpinBox* rotationBox() const { return m_rotation; }
    [[nodiscard]] TwoDoubleSpinBoxWidget* offsetEditor() const { return m_offset; }
    [[nodiscard]] TwoSizeWidget* sizeEditor() const { return m_size; }
    [[nodiscard]] TwoCheckBoxWidget* wrapBoxes() const { return m_wrap; }
    [[nodiscard]] TwoCheckBoxWidget* symmetryBoxes() const { return m_symmetry; }
    [[nodiscard]] VisibilityWidget* visibilityWidget() const { return m_visibilityWidget; }
    [[nodiscard]] SectionWidget* visibilitySection() const { return m_visibilitySection; }

    // dawn::TextureSettingsObserver
    void textureOffsetChanged(entt::entity entity, const glm::vec2& offset) override;
    void textureRotationChanged(entt::entity entity, const glm::vec3& rotation) override;
    void textureScaleChanged(entt::entity entity, const glm::vec2& scale) override;
    void textureWrapChanged(entt::entity entity, const glm::bvec2& wrap) override;
    // dawn::MaterialObserver
    void visibilityChanged(entt::entity entity, int field, dawn::MaterialVisibility visibility) override;

private:
    [[nodiscard]] bool isMaterial() const;
    void showScale(const glm::vec2& scale);
    // A rotation typed replaces the one about the surface normal; the other two are kept.
    void applyRotation(double degrees);
    // One offset component typed replaces that component of the material's own offset: the boxes
    // show it rounded and bounded, and writing them back would move the other.
    void applyOffset(int axis, float offset);
    // One size typed changes the scale of that axis only, or both in proportion when the size
    // editor is locked.
    void applySize(int axis, float size);
    // Mirroring sets the sign of each axis's scale from its box and keeps every magnitude.
    void applySymmetry(const glm::bvec2& mirror);
    void writeScale(const glm::vec2& scale);

    QDoubleSpinBox* m_rotation;
    std::unique_ptr<TypedValueBox> m_rotationEdits;
    TwoDoubleSpinBoxWidget* m_offset;
    TwoSizeWidget* m_size;
    TwoCheckBoxWidget* m_wrap;
    TwoCheckBoxWidget* m_symmetry;
    VisibilityWidget* m_visibilityWidget;
    SectionWidget* m_visibilitySection;
    dawn::Document* m_document;
    entt::entity m_material = entt::null;
};

} // namespace quorin::dusk
