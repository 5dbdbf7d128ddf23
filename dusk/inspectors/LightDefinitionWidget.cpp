/*
 * Builds a form for one light definition and keeps form and document in step. An edit runs from an
 * editor's signal through a type check to a setter on a fresh dawn::LightDefinition; a change in
 * the document comes back through the observer methods, which compare the entity with m_entity
 * before they refill an editor. updateRows decides which rows show and refreshes the enabled state
 * too, so setEntity, the type handler and lightTypeChanged all go through it. m_entity starts out
 * null, and setEntity is what gives the form a definition.
 */
#include "dusk/inspectors/LightDefinitionWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/ColorSegmentedWidget.h"
#include "dusk/inspectors/TypedValueBox.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "noon/widgets/Label.h"

#include "api/LightDefinition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace quorin::dusk {

using dawn::Archetype;
using dawn::LightType;

LightDefinitionWidget::LightDefinitionWidget(dawn::Document* document, QWidget* parent)
    : QWidget(parent), dawn::LightDefinitionObserver(*document), m_form(new QFormLayout(this)),
      m_enabled(new QCheckBox(translate("Light", "TXT_Enabled", "Enabled"), this)),
      m_type(new QComboBox(this)), m_intensity(new noon::DoubleSpinBox(this)),
      m_color(new ColorSegmentedWidget(this, document)), m_angle(new DoubleEditWidget(0.0, 160.0, 1, this)),
      m_falloff(new DoubleEditWidget(0.0, 1.0, 1, this)), m_document(document) {
    qRegisterMetaType<LightType>("quorin::dawn::LightType");
    m_type->addItem(translate("Light", "TXT_Point", "Point"), QVariant::fromValue(LightType::Point));
    m_type->addItem(translate("Light", "TXT_Spot", "Spot"), QVariant::fromValue(LightType::Spot));
    m_intensity->setRange(0.0, 5000.0);
    m_intensity->setDecimals(2);
    m_intensity->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_intensity->setAlignment(Qt::AlignCenter);
    for (QWidget* field : {static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_intensity),
                           static_cast<QWidget*>(m_angle), static_cast<QWidget*>(m_falloff)}) {
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setSpacing(8);
    m_form->addRow(m_enabled);
    m_form->addRow(translate("Light", "TXT_Intensity", "Intensity"), m_intensity);
    m_form->addRow(translate("Light", "TXT_Type", "Type"), m_type);
    m_form->addRow(translate("Light", "TXT_Angle", "Angle"), m_angle);
    m_form->addRow(translate("Light", "TXT_FallOff", "Fall off"), m_falloff);
    m_form->addRow(noon::createHorizontalSeparator(this));
    m_form->addRow(m_color);

    // Builds the handle at the moment of each edit from the current m_entity, so connections made
    // once here serve whichever definition is shown later.
    const auto handle = [this] {
        return dawn::LightDefinition(m_entity, m_document);
    };
    connect(m_enabled, &QCheckBox::stateChanged, this, [this, handle](int) {
        // Checked on each edit rather than once, since m_entity is null when no light definition
        // is set.
        if (isLightDefinition()) {
            handle().setEnabled(m_enabled->isChecked());
        }
    });
    connect(m_color, &ColorSegmentedWidget::valueChanged, this, [this, handle](const glm::vec3& color) {
        if (isLightDefinition()) {
            handle().setColor(color);
        }
    });
    // Intensity goes through TypedValueBox instead of a direct valueChanged connection, so values
    // from the document must be put in with its show(), as setEntity and intensityChanged do.
    m_intensityEdits = std::make_unique<TypedValueBox>(m_intensity, this, [this, handle](double value) {
        if (isLightDefinition()) {
            handle().setIntensity(float(value));
        }
    });
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, handle](int index) {
        if (!isLightDefinition()) {
            return;
        }
        const QVariant data = m_type->itemData(index);
        // An index with no stored type, such as -1 for no current row, falls back to the
        // value-initialised LightType.
        const LightType type = data.canConvert<LightType>() ? data.value<LightType>() : LightType{};
        handle().setType(type);
        // Uses the type just chosen: going from Point to Spot brings up the angle and fall-off
        // rows at once.
        updateRows(type);
    });
    connect(m_angle, &DoubleEditWidget::valueChanged, this, [this, handle](double value) {
        if (isLightDefinition()) {
            handle().setAngle(float(value));
        }
    });
    connect(m_falloff, &DoubleEditWidget::valueChanged, this, [this, handle](double value) {
        if (isLightDefinition()) {
            handle().setFalloff(float(value));
        }
    });
    // No definition is set yet, so this gives the form the same state as setEntity does for an id
    // that is not a light definition.
    updateRows(LightType{});
}

// The body runs while the members are still alive. The child editors are deleted later, in the
// QWidget base destructor, when m_intensityEdits is already gone, so their signals must be cut off
// here.
LightDefinitionWidget::~LightDefinitionWidget() {
    // Destroying the window finishes the edit of a focused box after this widget's part is gone.
    disconnectDescendants(this);
}

bool LightDefinitionWidget::isLightDefinition() const {
    return m_document->isOfType(Archetype::Type::LightDefinition, m_entity);
}

// isHidden() asks whether the field itself was hidden, so a row counts as shown even while the
// page or window around it is not on screen.
bool LightDefinitionWidget::isRowShown(QWidget* field) const {
    return !field->isHidden();
}

// An id that is not a light definition is stored as null, so later edits and notifications are not
// matched against a foreign entity.
void LightDefinitionWidget::setEntity(dawn::Id entity) {
    m_entity = entity;
    if (!isLightDefinition()) {
        m_entity = entt::null;
        updateRows(LightType{});
        return;
    }
    const dawn::LightDefinition light(m_entity, m_document);
    const LightType type = light.type();
    // Rows and enabled state are settled before the editors are filled; both depend on m_entity,
    // which therefore has to be assigned first.
    updateRows(type);
    // Filled without signals: showing a light must not write back a value the editors round
    // (two decimals) or clamp (the intensity box stops at 5000).
    {
        const QSignalBlocker blocker(m_enabled);
        m_enabled->setChecked(light.isEnabled());
    }
    m_color->setValue(light.color());
    m_intensityEdits->show(light.intensity());
    showType(type);
    if (type == LightType::Spot) {
        const QSignalBlocker angleBlocker(m_angle);
        const QSignalBlocker falloffBlocker(m_falloff);
        m_angle->setValue(light.angle());
        m_falloff->setValue(light.falloff());
    }
}

void LightDefinitionWidget::showType(LightType type) {
    const int index = m_type->findData(QVariant::fromValue(type));
    // findData gives -1 for a type without a row. The box then keeps its current row, as
    // setCurrentIndex(-1) would leave it blank.
    if (index >= 0) {
        const QSignalBlocker blocker(m_type);
        m_type->setCurrentIndex(index);
    }
}

// Without a definition the type, intensity, angle and fall-off rows are hidden, while the check
// box and the colour editor stay in place, disabled. A Point light shows type and intensity; a
// Spot light shows all four.
void LightDefinitionWidget::updateRows(LightType type) {
    const bool isLight = isLightDefinition();
    setFormRowVisible(m_form, m_type, isLight);
    setFormRowVisible(m_form, m_intensity, isLight);
    setFormRowVisible(m_form, m_angle, isLight && type == LightType::Spot);
    setFormRowVisible(m_form, m_falloff, isLight && type == LightType::Spot);
    updateEnabledState();
}

void LightDefinitionWidget::updateEnabledState() {
    // The order of the two tests matters: the lock is read only once the entity is known to be a
    // light definition.
    const bool editable = m_document->isOfType(Archetype::Type::LightDefinition, m_entity) &&
                          !dawn::Archetype(m_entity, m_document).isLocked();
    for (QWidget* editor :
         {static_cast<QWidget*>(m_enabled), static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_intensity),
          static_cast<QWidget*>(m_color), static_cast<QWidget*>(m_angle), static_cast<QWidget*>(m_falloff)}) {
        editor->setEnabled(editable);
    }
}

void LightDefinitionWidget::lockChanged(entt::entity entity, bool) {
    if (entity == m_entity) {
        updateEnabledState();
    }
}

void LightDefinitionWidget::enabledChanged(entt::entity entity, bool enabled) {
    if (entity == m_entity) {
        // Without the blocker, setChecked would emit stateChanged and the handler would send the
        // value just received back to the document as a new edit.
        const QSignalBlocker blocker(m_enabled);
        m_enabled->setChecked(enabled);
    }
}

void LightDefinitionWidget::lightTypeChanged(entt::entity entity, LightType type) {
    // Told before the cone angle is rewritten: the definition still reads the old type here.
    if (entity == m_entity) {
        showType(type);
        // Passes on the type from the notification, because reading it from the definition here
        // would still give the old one and leave the wrong rows showing.
        updateRows(type);
    }
}

void LightDefinitionWidget::colorChanged(entt::entity entity, const glm::vec3& color) {
    if (entity == m_entity) {
        m_color->setValue(color);
    }
}

void LightDefinitionWidget::intensityChanged(entt::entity entity, float intensity) {
    if (entity == m_entity) {
        m_intensityEdits->show(intensity);
    }
}

void LightDefinitionWidget::angleChanged(entt::entity entity, float degrees) {
    if (entity == m_entity && degrees <= 160.0f) {
        const QSignalBlocker blocker(m_angle);
        m_angle->setValue(degrees);
    }
}

void LightDefinitionWidget::falloffChanged(entt::entity entity, float falloff) {
    if (entity == m_entity) {
        const QSignalBlocker blocker(m_falloff);
        m_falloff->setValue(falloff);
    }
}

} // namespace quorin::dusk
