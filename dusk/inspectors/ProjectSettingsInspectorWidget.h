#pragma once

#include "dusk/core/DocumentReplacement.h"
#include "dusk/inspectors/CityList.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

#include <memory>

class QComboBox;
class QLineEdit;

namespace quorin::noon {
class DoubleSpinBox;
}

namespace quorin::dusk {

class DoubleEditWidget;
class TypedValueBox;
class WorldMapWidget;

// The document's project settings: its name, its place (world map, preset cities, latitude,
// longitude and the time zone of its clocks), its north angle and the height of the infinite
// ground. It always shows the
// document's own settings, whatever it is given, and follows them through their notifications and
// through the replacement of the document (New, Open), after which it shows the new project's.
class ProjectSettingsInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                                       public dawn::ProjectSettingsObserver,
                                       public dawn::GroundObserver {
    Q_OBJECT

public:
    explicit ProjectSettingsInspectorWidget(dawn::Document* document, QWidget* parent = nullptr,
                                            const QString& cityListPath = kCityListPath);
    ~ProjectSettingsInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    // Selects the city at exactly these coordinates, else the first item ("Custom").
    void selectCity(const dawn::GeoCoords& coords);
    void showCoords(const dawn::GeoCoords& coords);
    void showGroundHeight(double height);
    void showTimezone(double hours);

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] DoubleEditWidget* northEditor() const { return m_north; }
    [[nodiscard]] WorldMapWidget* worldMap() const { return m_map; }
    [[nodiscard]] QComboBox* cityCombo() const { return m_city; }
    [[nodiscard]] DoubleEditWidget* latitudeEditor() const { return m_latitude; }
    [[nodiscard]] DoubleEditWidget* longitudeEditor() const { return m_longitude; }
    [[nodiscard]] noon::DoubleSpinBox* groundHeightEditor() const { return m_groundHeight; }
    [[nodiscard]] noon::DoubleSpinBox* timezoneEditor() const { return m_timezone; }

    // ProjectSettingsObserver
    void projectNameChanged(const std::string& name) override;
    void geoCoordsChanged(const dawn::GeoCoords& coords) override;
    void timezoneChanged(double hours) override;
    void northAngleChanged(double degrees) override;
    // GroundObserver
    void positionChanged(entt::entity entity, const glm::vec3& position) override;

private:
    void showPlace(const dawn::GeoCoords& coords);
    void onCityChosen(int index);
    // A latitude or a longitude typed replaces that coordinate of the project's own place: the
    // other box shows its coordinate rounded, and writing it back would move the project.
    void onCoordTyped(double dawn::GeoCoords::*coordinate, double degrees);
    void onGroundHeightEdited(double height);
    void onTimezoneEdited(double hours);

    QLineEdit* m_name;
    DoubleEditWidget* m_north;
    WorldMapWidget* m_map;
    QComboBox* m_city;
    DoubleEditWidget* m_latitude;
    DoubleEditWidget* m_longitude;
    // Hours east of Greenwich, in quarter hours.
    noon::DoubleSpinBox* m_timezone;
    std::unique_ptr<TypedValueBox> m_timezoneEdits;
    noon::DoubleSpinBox* m_groundHeight;
    std::unique_ptr<TypedValueBox> m_groundHeightEdits;
    dawn::Document* m_document;
    DocumentReplacementFollower m_replacement;
};

} // namespace quorin::dusk
