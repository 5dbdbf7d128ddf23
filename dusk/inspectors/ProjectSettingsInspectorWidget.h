#pragma once

#include "dusk/inspectors/CityList.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QComboBox;
class QLineEdit;

namespace quorin::noon {
class DoubleSpinBox;
}

namespace quorin::dusk {

class DoubleEditWidget;
class WorldMapWidget;

// The document's project settings: its name, its place (world map, preset cities, latitude and
// longitude), its north angle and the height of the infinite ground. It always shows the
// document's own settings, whatever it is given, and follows them through their notifications.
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

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] DoubleEditWidget* northEditor() const { return m_north; }
    [[nodiscard]] WorldMapWidget* worldMap() const { return m_map; }
    [[nodiscard]] QComboBox* cityCombo() const { return m_city; }
    [[nodiscard]] DoubleEditWidget* latitudeEditor() const { return m_latitude; }
    [[nodiscard]] DoubleEditWidget* longitudeEditor() const { return m_longitude; }
    [[nodiscard]] noon::DoubleSpinBox* groundHeightEditor() const { return m_groundHeight; }

    // ProjectSettingsObserver
    void projectNameChanged(const std::string& name) override;
    void geoCoordsChanged(const dawn::GeoCoords& coords) override;
    void northAngleChanged(double degrees) override;
    // GroundObserver
    void positionChanged(entt::entity entity, const glm::vec3& position) override;

private:
    void showPlace(const dawn::GeoCoords& coords);
    void onCityChosen(int index);
    void onCoordsTyped(const dawn::GeoCoords& coords);
    void onGroundHeightEdited();

    QLineEdit* m_name;
    DoubleEditWidget* m_north;
    WorldMapWidget* m_map;
    QComboBox* m_city;
    DoubleEditWidget* m_latitude;
    DoubleEditWidget* m_longitude;
    noon::DoubleSpinBox* m_groundHeight;
    dawn::Document* m_document;
};

} // namespace quorin::dusk
