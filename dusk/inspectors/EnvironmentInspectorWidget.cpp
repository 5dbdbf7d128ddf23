/*
 * Edits one environment's name and the mode, date, time and angles of its sun. Edits travel from
 * the controls to the document through a handle made on m_entity, after a check that it is an
 * environment. Changes in the document come back through the observer methods, which refresh the
 * controls only when the entity is m_entity. setSelection chooses that entity and fills in the
 * name, the mode and both pages.
 */
#include "dusk/inspectors/EnvironmentInspectorWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/HeliodonDateTimeWidget.h"
#include "dusk/inspectors/HeliodonManualWidget.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Environment.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;
using dawn::HeliodonMode;

// Members are initialised in the order of their declaration, so m_pages must stay declared before
// the two pages that take it as their parent.
EnvironmentInspectorWidget::EnvironmentInspectorWidget(dawn::Document* document, QWidget* parent)
    : Inspector(parent), EnvironmentObserver(*document), m_name(createNameEdit(this)),
      m_pages(new QStackedWidget(this)), m_dateTime(new HeliodonDateTimeWidget(m_pages)),
      m_manual(new HeliodonManualWidget(m_pages)), m_mode(new QComboBox(this)), m_document(document) {
    qRegisterMetaType<HeliodonMode>("quorin::dawn::Heliodon::Mode");
    m_mode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The mode travels as item data: onModeChosen reads it from the item and showMode searches for
    // it, so neither depends on the order of the items.
    m_mode->addItem(translate("Environment", "TXT_DateTime", "Date and time"),
                    QVariant::fromValue(HeliodonMode::DateTime));
    m_mode->addItem(translate("Environment", "TXT_Manual", "Manual"),
                    QVariant::fromValue(HeliodonMode::Manual));
    // This order is fixed: showMode selects index 0 for the date and time page and index 1 for the
    // manual page.
    m_pages->addWidget(m_dateTime);
    m_pages->addWidget(m_manual);
    m_pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* sun = new QWidget(this);
    auto* form = createInspectorForm(sun, 24);
    addInspectorFormRow(form, translate("Environment", "TXT_Mode", "Mode"), m_mode);
    form->addRow(m_pages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionWidget(translate("Sidebar", "TXT_Name", "Name"), m_name, this));
    layout->addWidget(
        new SectionWidget(translate("Environment", "TXT_SunPosition", "Sun position"), sun, this));

    // Builds the handle at the moment of the call, so that an edit reaches the entity selected
    // then. The slots below capture this lambda by copy, since the local is gone by the time they
    // run.
    const auto heliodon = [this] {
        return dawn::Environment(m_entity, m_document).heliodon();
    };
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (isEnvironment()) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
    // Connected after the items are added: the first item added to an empty combo box becomes
    // current and emits this signal, which would run onModeChosen during construction.
    connect(m_mode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EnvironmentInspectorWidget::onModeChosen);
    connect(m_dateTime, &HeliodonDateTimeWidget::dateChanged, this, [this, heliodon](QDate date) {
        if (isEnvironment()) {
            // The day comes first here, unlike in QDate's constructor: 21 June 2024 is passed as
            // {21, 6, 2024}.
            heliodon().setDate(dawn::Date{date.day(), date.month(), date.year()});
        }
    });
    connect(m_dateTime, &HeliodonDateTimeWidget::timeChanged, this, [this, heliodon](QTime time) {
        if (isEnvironment()) {
            heliodon().setTime(dawn::Time{time.hour(), time.minute(), time.second()});
        }
    });
    connect(m_manual, &HeliodonManualWidget::elevationChanged, this,
            [this](double elevation) { moveSun(&dawn::SunPosition::elevation, elevation); });
    connect(m_manual, &HeliodonManualWidget::azimuthChanged, this,
            [this](double azimuth) { moveSun(&dawn::SunPosition::azimuth, azimuth); });
}

EnvironmentInspectorWidget::~EnvironmentInspectorWidget() = default;

// Asked before each edit, since m_entity is null until the first selection and may afterwards be
// an entity of another type.
bool EnvironmentInspectorWidget::isEnvironment() const {
    return m_document->isOfType(Archetype::Type::Environment, m_entity);
}

void EnvironmentInspectorWidget::moveSun(double dawn::SunPosition::*angle, double degrees) {
    if (!isEnvironment()) {
        return;
    }
    dawn::Heliodon heliodon = dawn::Environment(m_entity, m_document).heliodon();
    dawn::SunPosition position = heliodon.sunPosition();
    // The position is stored as a whole, so only the member pointed to is replaced: with 30 and
    // 180 stored as elevation and azimuth, an azimuth of 200 gives 30 and 200.
    position.*angle = degrees;
    // A move the heliodon does not take brings no notification: the page shows the sun again.
    if (!heliodon.setSunPosition(position)) {
        const dawn::SunPosition& stored = heliodon.sunPosition();
        m_manual->setSunPosition(stored.elevation, stored.azimuth);
    }
}

void EnvironmentInspectorWidget::onModeChosen(int index) {
    const QVariant data = m_mode->itemData(index);
    // An index without data, such as -1 when no item is current, gives None.
    const HeliodonMode mode =
        data.canConvert<HeliodonMode>() ? data.value<HeliodonMode>() : HeliodonMode::None;
    if (isEnvironment()) {
        dawn::Environment(m_entity, m_document).heliodon().setMode(mode);
    }
    // Runs without an environment too, so that the page always follows the combo box.
    showMode(mode);
}

void EnvironmentInspectorWidget::showMode(HeliodonMode mode) {
    const int index = m_mode->findData(QVariant::fromValue(mode));
    // A mode without an item, such as None, leaves both the combo box and the page as they were.
    if (index >= 0) {
        // Otherwise the new index would reach onModeChosen, which would write the mode just shown
        // back to the document.
        const QSignalBlocker blocker(m_mode);
        m_mode->setCurrentIndex(index);
    }
    if (mode == HeliodonMode::DateTime) {
        m_pages->setCurrentIndex(0);
    } else if (mode == HeliodonMode::Manual) {
        m_pages->setCurrentIndex(1);
    }
}

void EnvironmentInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    // Replaced before the early returns, so that edits and notifications go by the new selection
    // even when no control is filled in below.
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    if (!isEnvironment()) {
        return;
    }
    const dawn::Environment environment(m_entity, m_document);
    const dawn::Heliodon heliodon = environment.heliodon();
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    showMode(heliodon.mode());
    const dawn::Date& date = heliodon.date();
    m_dateTime->setDate(date.day, date.month, date.year);
    const dawn::Time& time = heliodon.time();
    m_dateTime->setTime(time.hour, time.minute, time.second);
    m_manual->setSunPosition(heliodon.sunPosition().elevation, heliodon.sunPosition().azimuth);
}

void EnvironmentInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

// Goes through showMode, whose blocked combo box keeps a notification from turning into another
// write.
void EnvironmentInspectorWidget::modeChanged(entt::entity entity, const HeliodonMode& mode) {
    if (entity == m_entity) {
        showMode(mode);
    }
}

void EnvironmentInspectorWidget::dateChanged(entt::entity entity, const dawn::Date& date) {
    if (entity == m_entity) {
        m_dateTime->setDate(date.day, date.month, date.year);
    }
}

void EnvironmentInspectorWidget::timeChanged(entt::entity entity, const dawn::Time& time) {
    if (entity == m_entity) {
        m_dateTime->setTime(time.hour, time.minute, time.second);
    }
}

// The position arrives whole, so both angles are shown again even when only one has changed.
void EnvironmentInspectorWidget::sunPositionChanged(entt::entity entity, const dawn::SunPosition& position) {
    if (entity == m_entity) {
        m_manual->setSunPosition(position.elevation, position.azimuth);
    }
}

} // namespace quorin::dusk
