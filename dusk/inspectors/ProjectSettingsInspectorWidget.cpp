/*
 * Edits the project's name, place, time zone, north angle and ground height. Map, city list and
 * coordinate boxes are three views of one place, so an edit in one must update the others without
 * setting off their own edits; selectCity and showCoords block signals for that. Edits go to the
 * project settings, and the document's notifications bring stored values back through the same
 * show methods. Where a setter reports no change, no notification follows, so the typed-value
 * handlers restore the stored value themselves.
 */
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/TypedValueBox.h"
#include "dusk/inspectors/WorldMapWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "noon/widgets/Label.h"

#include "api/ProjectSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace quorin::dusk {

namespace {

// An angle in degrees brought into -180 to 180.
double normalizedAngle(double degrees) {
    // Whole turns are taken off until the angle fits, so 270 becomes -90 and -450 becomes -90.
    // Both 180 and -180 are in range and stay as they are.
    while (degrees > 180.0) {
        degrees -= 360.0;
    }
    while (degrees < -180.0) {
        degrees += 360.0;
    }
    return degrees;
}

// Zones from 12 hours west to 12 hours east of Greenwich, on quarter hours: the sun's computation
// refuses a zone further from Greenwich (UTC+13 and UTC+14 included), and would leave the view
// with a sun of no date.
constexpr double kWestmostTimezone = -12.0;
constexpr double kEastmostTimezone = 12.0;
constexpr double kTimezoneStep = 0.25;

double nearestQuarterHour(double hours) {
    return std::round(hours / kTimezoneStep) * kTimezoneStep;
}

} // namespace

// The m_replacement callback refills the whole page; it can pass an empty list because
// setSelection ignores its argument.
ProjectSettingsInspectorWidget::ProjectSettingsInspectorWidget(dawn::Document* document, QWidget* parent,
                                                               const QString& cityListPath)
    : Inspector(parent), ProjectSettingsObserver(*document), GroundObserver(*document),
      m_name(createNameEdit(this)), m_north(new DoubleEditWidget(-180.0, 180.0, 2, this)),
      m_map(new WorldMapWidget(this)), m_city(new QComboBox(this)),
      m_latitude(new DoubleEditWidget(-90.0, 90.0, 2, this)),
      m_longitude(new DoubleEditWidget(-180.0, 180.0, 2, this)), m_timezone(new noon::DoubleSpinBox(this)),
      m_groundHeight(new noon::DoubleSpinBox(this)), m_document(document),
      m_replacement(*document, [this] { setSelection({}); }) {
    qRegisterMetaType<dawn::GeoCoords>("quorin::dawn::GeoCoords");
    m_city->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Wide enough for "-180.00".
    for (DoubleEditWidget* editor : {m_north, m_latitude, m_longitude}) {
        editor->setSpinBoxWidth(75);
    }
    // Each item carries its coordinates as item data, which selectCity and onCityChosen read back.
    // The list is filled before the combo box is connected, since adding the first item already
    // changes the current index.
    for (const City& city : readCityList(cityListPath)) {
        m_city->addItem(city.name, QVariant::fromValue(city.coords));
    }
    m_groundHeight->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_groundHeight->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_groundHeight->setAlignment(Qt::AlignCenter);
    m_groundHeight->setSingleStep(0.01);
    m_groundHeight->setSuffix(" m");
    m_groundHeight->setDecimals(2);
    m_groundHeight->setRange(-9999.0, 9999.0);
    m_timezone->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_timezone->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_timezone->setAlignment(Qt::AlignCenter);
    m_timezone->setDecimals(2);
    m_timezone->setSingleStep(kTimezoneStep);
    m_timezone->setSuffix(" h");
    m_timezone->setRange(kWestmostTimezone, kEastmostTimezone);
    m_timezone->setToolTip(
        translate("ProjectSettings", "TXT_TimezoneHint",
                  "Hours east of Greenwich of the site's standard time (no daylight saving)"));

    // The map stands above the form: a form sizes a row that spans both columns by the width of
    // the field column, which would give the map too little height for its 2:1 shape.
    auto* place = new QWidget(this);
    auto* placeLayout = new QVBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    placeLayout->setSpacing(12);
    placeLayout->addWidget(m_map);
    // Created without a widget because place already has placeLayout as its layout; the form is
    // nested into that instead.
    auto* placeForm = createInspectorForm(nullptr, 12);
    placeLayout->addLayout(placeForm);
    addInspectorFormRow(placeForm, translate("ProjectSettings", "TXT_City", "City"), m_city);
    addInspectorFormRow(placeForm, translate("ProjectSettings", "TXT_Latitude", "Latitude"), m_latitude);
    addInspectorFormRow(placeForm, translate("ProjectSettings", "TXT_Longitude", "Longitude"), m_longitude);
    addInspectorFormRow(placeForm, translate("ProjectSettings", "TXT_Timezone", "Time zone"), m_timezone);
    auto* orientation = new QWidget(this);
    addInspectorFormRow(createInspectorForm(orientation), translate("ProjectSettings", "TXT_North", "North"),
                        m_north);
    auto* ground = new QWidget(this);
    addInspectorFormRow(createInspectorForm(ground),
                        translate("ProjectSettings", "TXT_GroundHeight", "Height"), m_groundHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionWidget(translate("Sidebar", "TXT_Name", "Name"), m_name, this));
    layout->addWidget(
        new SectionWidget(translate("ProjectSettings", "TXT_GeoCoord", "Geographic position"), place, this));
    layout->addWidget(
        new SectionWidget(translate("ProjectSettings", "TXT_Orientation", "Orientation"), orientation, this));
    layout->addWidget(new SectionWidget(translate("ProjectSettings", "TXT_Ground", "Ground"), ground, this));

    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { m_document->projectSettings().setName(m_name->text().toStdString()); });
    connect(m_north, &DoubleEditWidget::valueChanged, this,
            [this] { m_document->projectSettings().setNorthAngle(m_north->value()); });
    // The map is where the user has put it, so only the city and the boxes are updated before the
    // place is stored.
    connect(m_map, &WorldMapWidget::geoCoordsChanged, this, [this](const dawn::GeoCoords& coords) {
        selectCity(coords);
        showCoords(coords);
        m_document->projectSettings().setGeoCoords(coords);
    });
    connect(m_city, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ProjectSettingsInspectorWidget::onCityChosen);
    connect(m_latitude, &DoubleEditWidget::valueChanged, this,
            [this](double latitude) { onCoordTyped(&dawn::GeoCoords::latitude, latitude); });
    connect(m_longitude, &DoubleEditWidget::valueChanged, this,
            [this](double longitude) { onCoordTyped(&dawn::GeoCoords::longitude, longitude); });
    // Both typed-value helpers must exist before the setSelection call that ends the constructor,
    // because the height and the zone are shown through them.
    m_groundHeightEdits = std::make_unique<TypedValueBox>(
        m_groundHeight, this, [this](double height) { onGroundHeightEdited(height); });
    // Only a typed change counts, so a zone a script stored between the quarter hours stays.
    m_timezoneEdits =
        std::make_unique<TypedValueBox>(m_timezone, this, [this](double hours) { onTimezoneEdited(hours); });

    // Fills the page at once, without waiting for a selection.
    setSelection({m_document->projectSettings().entity()});
}

ProjectSettingsInspectorWidget::~ProjectSettingsInspectorWidget() = default;

// A project has one set of settings, so the ids are ignored and the current values are read again.
// Without a ground the height box is left as it is.
void ProjectSettingsInspectorWidget::setSelection(const std::vector<dawn::Id>&) {
    const dawn::ProjectSettings settings = m_document->projectSettings();
    m_name->setText(QString::fromStdString(settings.name()));
    m_north->setValue(normalizedAngle(settings.northAngle()));
    showPlace(settings.geoCoords());
    showTimezone(settings.timezone());
    if (const std::optional<dawn::Ground> ground = settings.ground()) {
        showGroundHeight(ground->position().y);
    }
}

void ProjectSettingsInspectorWidget::selectCity(const dawn::GeoCoords& coords) {
    // Without the blocker, finding a matching row would run onCityChosen and write the place back
    // to the project.
    const QSignalBlocker blocker(m_city);
    // Row 0 is the fallback when no city matches.
    m_city->setCurrentIndex(0);
    for (int row = 0; row < m_city->count(); ++row) {
        const auto city = m_city->itemData(row).value<dawn::GeoCoords>();
        // The match is exact, so a coordinate even slightly off a city's shows the fallback row.
        // If two cities share coordinates, the first one wins.
        if (city.latitude == coords.latitude && city.longitude == coords.longitude) {
            m_city->setCurrentIndex(row);
            return;
        }
    }
}

void ProjectSettingsInspectorWidget::showCoords(const dawn::GeoCoords& coords) {
    // Blocked because each box's valueChanged leads to onCoordTyped: setting the latitude would
    // store it with the old longitude before the new longitude is shown.
    const QSignalBlocker blockLatitude(m_latitude);
    const QSignalBlocker blockLongitude(m_longitude);
    m_latitude->setValue(coords.latitude);
    m_longitude->setValue(coords.longitude);
}

void ProjectSettingsInspectorWidget::showGroundHeight(double height) {
    m_groundHeightEdits->show(height);
}

void ProjectSettingsInspectorWidget::showTimezone(double hours) {
    m_timezoneEdits->show(hours);
}

void ProjectSettingsInspectorWidget::showPlace(const dawn::GeoCoords& coords) {
    m_map->setGeoCoords(coords);
    selectCity(coords);
    showCoords(coords);
}

void ProjectSettingsInspectorWidget::onCityChosen(int index) {
    // The first item, "Custom", names no place: choosing it keeps the project where it is.
    if (index <= 0) {
        return;
    }
    const QVariant data = m_city->itemData(index);
    const dawn::GeoCoords coords =
        data.canConvert<dawn::GeoCoords>() ? data.value<dawn::GeoCoords>() : dawn::GeoCoords{};
    // The other views are moved directly rather than left to a notification. The city list needs
    // no update, as it made the choice.
    m_map->setGeoCoords(coords);
    showCoords(coords);
    m_document->projectSettings().setGeoCoords(coords);
}

// The member pointer lets one handler serve both boxes. The other coordinate comes from the stored
// place, not from its box, so typing a latitude does not round the longitude to two decimals.
void ProjectSettingsInspectorWidget::onCoordTyped(double dawn::GeoCoords::*coordinate, double degrees) {
    dawn::ProjectSettings settings = m_document->projectSettings();
    dawn::GeoCoords coords = settings.geoCoords();
    coords.*coordinate = degrees;
    // A taken place comes back through the notification, which moves the map and picks the city.
    if (!settings.setGeoCoords(coords)) {
        showPlace(settings.geoCoords());
    }
}

void ProjectSettingsInspectorWidget::onGroundHeightEdited(double height) {
    std::optional<dawn::Ground> ground = m_document->projectSettings().ground();
    // A project may have no ground, and then a typed height has nothing to move.
    if (!ground) {
        return;
    }
    // Only y is replaced, so the ground keeps its x and z.
    glm::vec3 position = ground->position();
    position.y = static_cast<float>(height);
    // A height that changes nothing brings no notification: the box shows the ground again.
    if (!ground->setPosition(position)) {
        showGroundHeight(ground->position().y);
    }
}

void ProjectSettingsInspectorWidget::onTimezoneEdited(double hours) {
    dawn::ProjectSettings settings = m_document->projectSettings();
    // A zone that changes nothing brings no notification: the box shows the stored one again.
    if (!settings.setTimezone(nearestQuarterHour(hours))) {
        showTimezone(settings.timezone());
    }
}

void ProjectSettingsInspectorWidget::projectNameChanged(const std::string& name) {
    m_name->setText(QString::fromStdString(name));
}

void ProjectSettingsInspectorWidget::geoCoordsChanged(const dawn::GeoCoords& coords) {
    // An undo, a script or another view moved the project: the map and the city follow too.
    showPlace(coords);
}

void ProjectSettingsInspectorWidget::timezoneChanged(double hours) {
    showTimezone(hours);
}

// The stored angle may lie outside the editor's range of -180 to 180, so 350 is shown as -10.
void ProjectSettingsInspectorWidget::northAngleChanged(double degrees) {
    m_north->setValue(normalizedAngle(degrees));
}

// Positions of other entities are reported here as well; only the ground's own matters, and of it
// only the height.
void ProjectSettingsInspectorWidget::positionChanged(entt::entity entity, const glm::vec3& position) {
    const std::optional<dawn::Ground> ground = m_document->projectSettings().ground();
    if (ground && ground->entity() == entity) {
        showGroundHeight(position.y);
    }
}

} // namespace quorin::dusk
