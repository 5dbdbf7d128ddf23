/*
 * Edits how a material's textures are placed: rotation, offset, size, mirroring and wrap, plus a
 * visibility setting for admins. An edit reads the material's stored value, changes the part that
 * was typed and writes it back; the document's notifications then refresh the editors, and for
 * rotation, offset and scale a write that changes nothing refreshes them directly. Size and
 * symmetry are two views of one signed scale, the size being the reciprocal of its magnitude and
 * the mirroring its sign. Signals are blocked while most editors are refreshed, so that showing a
 * value does not count as an edit.
 */
#include "dusk/inspectors/TextureSettingsWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/TwoCheckBoxWidget.h"
#include "dusk/inspectors/TwoDoubleSpinBoxWidget.h"
#include "dusk/inspectors/TwoSizeWidget.h"
#include "dusk/inspectors/TypedValueBox.h"
#include "dusk/inspectors/VisibilityWidget.h"
#include "dusk/widgets/SectionWidget.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "api/Material.h"

#include "noon/widgets/Label.h"

#include <QDoubleSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace quorin::dusk {

// Both observer bases take the document by reference, so it must not be null. The visibility given
// here is only a starting value, which setMaterial replaces.
TextureSettingsWidget::TextureSettingsWidget(QWidget* parent, dawn::Document* document, bool admin)
    : QWidget(parent), dawn::TextureSettingsObserver(*document), dawn::MaterialObserver(*document),
      m_rotation(new noon::DoubleSpinBox(this)), m_offset(new TwoDoubleSpinBoxWidget(this)),
      m_size(new TwoSizeWidget(this)), m_wrap(new TwoCheckBoxWidget(this)),
      m_symmetry(new TwoCheckBoxWidget(this)),
      m_visibilityWidget(new VisibilityWidget(this, dawn::MaterialVisibility::Private, false)),
      m_visibilitySection(new SectionWidget(translate("Material", "TXT_TextureSettings", "Texture settings"),
                                            m_visibilityWidget, this)),
      m_document(document) {
    m_rotation->setDecimals(2);
    m_rotation->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_rotation->setRange(-1000.0, 1000.0);
    m_rotation->setSingleStep(0.1);
    m_rotation->setSuffix(QStringLiteral(" °"));
    m_rotation->setAlignment(Qt::AlignCenter);
    m_rotation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_offset->setSuffix(QStringLiteral(" m"));
    m_offset->setRange(-100.0, 100.0);
    m_offset->setSingleStep(0.01);
    // Lowers the 1000 m that SizeWidget sets for its boxes. A size of 100 m is stored as a scale
    // of 0.01.
    m_size->spinBoxes()->setMaximum(100.0);
    m_visibilitySection->setVisible(admin);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_visibilitySection);
    layout->addWidget(
        new SectionWidget(translate("Material", "TXT_Rotation", "Texture rotation"), m_rotation, this));
    layout->addWidget(
        new SectionWidget(translate("Material", "TXT_Offset", "Texture offset"), m_offset, this));
    layout->addWidget(new SectionWidget(translate("Material", "TXT_Size", "Texture size"), m_size, this));
    layout->addWidget(
        new SectionWidget(translate("Material", "TXT_Symmetry", "Texture symmetry"), m_symmetry, this));
    layout->addWidget(new SectionWidget(translate("Material", "TXT_Wrap", "Texture wrap"), m_wrap, this));

    // The refresh of the rotation goes through this object, so it has to exist before setMaterial
    // is first called.
    m_rotationEdits =
        std::make_unique<TypedValueBox>(m_rotation, this, [this](double degrees) { applyRotation(degrees); });
    // The first argument is the index into the offset vector: 0 for u, 1 for v.
    connect(m_offset, &TwoDoubleSpinBoxWidget::uValueChanged, this, [this](float u) { applyOffset(0, u); });
    connect(m_offset, &TwoDoubleSpinBoxWidget::vValueChanged, this, [this](float v) { applyOffset(1, v); });
    connect(m_size, &TwoSizeWidget::axisEdited, this, &TextureSettingsWidget::applySize);
    connect(m_symmetry, &TwoCheckBoxWidget::valueChanged, this, &TextureSettingsWidget::applySymmetry);
    connect(m_wrap, &TwoCheckBoxWidget::valueChanged, this, [this](const glm::bvec2& wrap) {
        if (isMaterial()) {
            dawn::Material(m_material, m_document).setTextureWrap(wrap);
        }
    });
    // Field 1 is the visibility field written here, and visibilityChanged listens to the same one;
    // the two must stay in step.
    connect(m_visibilityWidget, &VisibilityWidget::valueChanged, this,
            [this](dawn::MaterialVisibility value) {
                if (isMaterial()) {
                    dawn::Material(m_material, m_document).setVisibility(1, value);
                }
            });
}

TextureSettingsWidget::~TextureSettingsWidget() {
    // Destroying the window finishes the edit of a focused box after this widget's part is gone.
    disconnectDescendants(this);
}

// Guards the writes to the material. It asks the document each time, since the entity may have
// stopped being a material since setMaterial, and m_material may be null.
bool TextureSettingsWidget::isMaterial() const {
    return m_document->isOfType(dawn::Archetype::Type::Material, m_material);
}

// Only z is edited; x and y are read from the material and written back unchanged.
void TextureSettingsWidget::applyRotation(double degrees) {
    if (!isMaterial()) {
        return;
    }
    dawn::Material material(m_material, m_document);
    glm::vec3 rotation = material.textureRotation();
    rotation.z = float(degrees);
    // An edit that changes nothing brings no notification: the box shows the material again.
    if (!material.setTextureRotation(rotation)) {
        textureRotationChanged(m_material, material.textureRotation());
    }
}

// The other axis comes from the material and not from its box, so a stored 0.123 is not replaced
// by the 0.12 on display.
void TextureSettingsWidget::applyOffset(int axis, float offset) {
    if (!isMaterial()) {
        return;
    }
    dawn::Material material(m_material, m_document);
    glm::vec2 stored = material.textureOffset();
    stored[axis] = offset;
    if (!material.setTextureOffset(stored)) {
        textureOffsetChanged(m_material, material.textureOffset());
    }
}

// With scale (2, 4) the sizes are 0.5 m and 0.25 m. Setting axis 0 to 1 m while locked gives the
// ratio 1 * 2 = 2, so the scale becomes (1, 2) and the sizes 1 m and 0.5 m. Unlocked, only axis 0
// changes and the scale becomes (1, 4).
void TextureSettingsWidget::applySize(int axis, float size) {
    if (!isMaterial()) {
        return;
    }
    const dawn::Material material(m_material, m_document);
    glm::vec2 scale = material.textureScale();
    // The size is the reciprocal of the scale: the ratio is taken to the material's own size, not
    // to the one shown at two decimals, so that the lock keeps the proportions exactly.
    const float ratio = size * std::abs(scale[axis]);
    // A scale of zero gives the ratio 0, which is no proportion to keep, so the other axis is left
    // alone.
    if (m_size->isLocked() && std::isfinite(ratio) && ratio > 0.0f) {
        scale /= ratio;
    }
    // The sign carries the mirroring, which a change of size must not undo: a scale of -2 set to 1
    // m becomes -1. The edited axis is written directly from the typed size, not from the scaled
    // value.
    const float sign = std::signbit(scale[axis]) ? -1.0f : 1.0f;
    scale[axis] = sign / size;
    writeScale(scale);
}

// Changes only the signs, so the size stays. Taking the magnitude first makes repeated calls
// harmless: with scale (2, -4), mirroring (true, false) gives (-2, 4) however often it is applied.
void TextureSettingsWidget::applySymmetry(const glm::bvec2& mirror) {
    if (!isMaterial()) {
        return;
    }
    glm::vec2 scale = dawn::Material(m_material, m_document).textureScale();
    for (int axis = 0; axis < 2; ++axis) {
        scale[axis] = mirror[axis] ? -std::abs(scale[axis]) : std::abs(scale[axis]);
    }
    writeScale(scale);
}

// Shared by the size and symmetry edits. The argument is the signed scale, not a size in metres,
// and it goes to setTextureSize in that form. Callers check isMaterial first.
void TextureSettingsWidget::writeScale(const glm::vec2& scale) {
    dawn::Material material(m_material, m_document);
    // An edit that changes nothing brings no notification: the editors, which the lock may have
    // moved, show the material again.
    if (!material.setTextureSize(scale)) {
        showScale(material.textureScale());
    }
}

// The visibility comes from the caller, while the other values are read from the material.
void TextureSettingsWidget::setMaterial(entt::entity entity, bool admin,
                                        dawn::MaterialVisibility visibility) {
    setEnabled(entity != entt::null);
    // Set before the editors are filled, because the callbacks used for that ignore entities other
    // than m_material.
    m_material = entity;
    if (!isMaterial()) {
        // Forgetting the entity makes later notifications for it pass unheeded and stops edits
        // from being written.
        m_material = entt::null;
        return;
    }
    const dawn::Material material(entity, m_document);
    textureRotationChanged(entity, material.textureRotation());
    textureOffsetChanged(entity, material.textureOffset());
    showScale(material.textureScale());
    textureWrapChanged(entity, material.textureWrap());
    m_visibilityWidget->setValue(visibility);
    m_visibilitySection->setVisible(admin);
}

// A scale of (-2, 4) shows as 0.5 m by 0.25 m, mirrored on the first axis only. Both editors are
// set together because either may be out of date after a write.
void TextureSettingsWidget::showScale(const glm::vec2& scale) {
    {
        // Without the blocker, a signal from the refresh could come back as an edit and write the
        // rounded size over the exact scale.
        const QSignalBlocker blocker(m_size);
        m_size->setValue(glm::vec2(1.0f / std::abs(scale.x), 1.0f / std::abs(scale.y)));
    }
    const QSignalBlocker blocker(m_symmetry);
    m_symmetry->setValue(glm::bvec2(scale.x < 0.0f, scale.y < 0.0f));
}

// The null test matters because m_material is null while no material is shown, and a null entity
// would otherwise match it.
void TextureSettingsWidget::textureOffsetChanged(entt::entity entity, const glm::vec2& offset) {
    if (entity == m_material && entity != entt::null) {
        const QSignalBlocker blocker(m_offset);
        m_offset->setValue(offset);
    }
}

// Shows only z, the component that applyRotation edits. It goes through the TypedValueBox that
// also delivers the typed values, so no signal blocker is used here.
void TextureSettingsWidget::textureRotationChanged(entt::entity entity, const glm::vec3& rotation) {
    if (entity == m_material && entity != entt::null) {
        m_rotationEdits->show(rotation.z);
    }
}

// A change of scale can alter the size, the mirroring or both, so both editors are refreshed.
void TextureSettingsWidget::textureScaleChanged(entt::entity entity, const glm::vec2& scale) {
    if (entity == m_material && entity != entt::null) {
        showScale(scale);
    }
}

void TextureSettingsWidget::textureWrapChanged(entt::entity entity, const glm::bvec2& wrap) {
    if (entity == m_material && entity != entt::null) {
        const QSignalBlocker blocker(m_wrap);
        m_wrap->setValue(wrap);
    }
}

// Changes to other visibility fields of the same material are ignored.
void TextureSettingsWidget::visibilityChanged(entt::entity entity, int field,
                                              dawn::MaterialVisibility visibility) {
    if (entity == m_material && entity != entt::null && field == 1) {
        m_visibilityWidget->setValue(visibility);
    }
}

} // namespace quorin::dusk
