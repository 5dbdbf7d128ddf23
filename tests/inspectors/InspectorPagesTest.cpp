// The inspector pages over a real headless document, driven as a new user drives them: numbers
// typed and confirmed with Return, presets picked, the world map clicked, dragged and zoomed
// with the wheel. Each edit must be one undo step, each undo must come back to the page through
// the document's notifications without a new edit, and every page is drawn under both themes at
// the sidebar's width for a person to look at (test-output/ui/inspectors/).
#include "dusk/app/Settings.h"
#include "dusk/inspectors/CameraInspectorWidget.h"
#include "dusk/inspectors/CityList.h"
#include "dusk/inspectors/DoubleEditWidget.h"
#include "dusk/inspectors/DoublePresetsWidget.h"
#include "dusk/inspectors/EnvironmentInspectorWidget.h"
#include "dusk/inspectors/HeliodonDateTimeWidget.h"
#include "dusk/inspectors/HeliodonManualWidget.h"
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"
#include "dusk/inspectors/SectionWidget.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/inspectors/WorldMapView.h"
#include "dusk/inspectors/WorldMapWidget.h"
#include "storage/support/DocumentSystem.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include "foundation/util/Conversions.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include "api/Camera.h"
#include "api/Environment.h"
#include "api/ProjectSettings.h"
#include "document/DocumentImpl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

using dawn::Archetype;
using Type = dawn::Archetype::Type;

constexpr int kInspectorWidth = 338;

// Types the text into the spin box as a user does: everything selected, the text typed, Return.
void typeInto(QAbstractSpinBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Turns the wheel by one notch over a point of the widget.
void turnWheel(QWidget* widget, const QPoint& at, int notches) {
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Moves the mouse with the left button held, as a drag step does.
void dragTo(QWidget* widget, const QPoint& to) {
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Presses at one point, drags through the steps and releases at the last.
void drag(QWidget* widget, const QPoint& from, const std::vector<QPoint>& steps) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint& step : steps) {
        dragTo(widget, step);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, steps.empty() ? from : steps.back());
}

// Picks an entry of a combo box with a click on it in the open list.
void pick(QComboBox* combo, const QString& text) {
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect rect = view->visualRect(combo->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid()) << text.toStdString() << " is not listed";
    QTest::mouseMove(view->viewport(), rect.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    combo->hidePopup();
    EXPECT_EQ(combo->currentText(), text);
}

// Draws the page at the sidebar's width under both themes into test-output/ui/inspectors/.
void drawUnderBothThemes(QWidget* page, const std::string& name) {
    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    std::vector<QImage> pictures;
    for (const char* theme : {"light", "dark"}) {
        style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/%1.json").arg(theme)));
        page->setAutoFillBackground(true);
        page->show();
        // A map fixes its height from its width once laid out, which asks the layout again.
        for (int pass = 0; pass < 3; ++pass) {
            const int height = page->hasHeightForWidth() ? page->heightForWidth(kInspectorWidth)
                                                         : page->sizeHint().height();
            page->resize(kInspectorWidth, std::max(height, page->minimumSizeHint().height()));
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        const QImage picture = page->grab().toImage();
        EXPECT_EQ(picture.width(), kInspectorWidth);
        const auto path = test::testOutputDir("ui/inspectors") / (name + "-" + theme + ".png");
        ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
        pictures.push_back(picture);
    }
    EXPECT_NE(pictures[0], pictures[1]) << name << ": the themes draw differently";
}

class InspectorPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto* style = new noon::NoonStyle();
        style->setAnimationsEnabled(false);
        QApplication::setStyle(style);
    }

    void SetUp() override {
        m_system.start();
        ASSERT_TRUE(m_system.settle());
    }

    [[nodiscard]] dawn::DocumentImpl& document() { return m_system.document(); }

    entt::entity create(Type type) {
        const entt::entity entity = document().createArchetype(type);
        EXPECT_TRUE(document().isOfType(type, entity));
        return entity;
    }

    // Undoes the last step; the document applies it at its next tick.
    void undo() {
        ASSERT_TRUE(document().canUndo());
        document().undo();
        m_system.tick();
    }

    // The fixture's own edits are not the user's: the history starts empty.
    void forgetHistory() { document().commandStack().clear(); }

    test::DocumentSystem m_system;
};

// The number of steps on the undo stack, read through undo availability: each undo removes one.
std::size_t undoDepth(test::DocumentSystem& system) {
    std::size_t depth = 0;
    while (system.document().canUndo() && depth < 100) {
        system.document().undo();
        system.tick();
        ++depth;
    }
    return depth;
}

// --- World map geometry -------------------------------------------------------------------------

TEST(WorldMapGeometry, PicksPansZoomsAndPlacesTheMarker) {
    const QSizeF widget(400, 200);
    const WorldMapView start;
    struct Pick {
        const char* name;
        QPointF at;
        double latitude;
        double longitude;
    } const picks[] = {{"centre", {200, 100}, 0.0, 0.0},
                       {"top edge", {200, 0}, 90.0, 0.0},
                       {"bottom edge", {200, 200}, -90.0, 0.0},
                       {"left edge", {0, 100}, 0.0, -180.0},
                       {"quarter", {300, 50}, 45.0, 90.0}};
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.name);
        const dawn::GeoCoords coords = start.coordsAt(pick.at, widget);
        EXPECT_DOUBLE_EQ(coords.latitude, pick.latitude);
        EXPECT_DOUBLE_EQ(coords.longitude, pick.longitude);
        // The marker of the picked place stands where the click was.
        EXPECT_EQ(start.markerAt(coords, widget), pick.at.toPoint());
    }

    // Eight notches forward stop at zoom 8, the view kept inside the map at the right edge.
    WorldMapView view = start;
    for (int notch = 0; notch < 8; ++notch) {
        view = view.zoomed(120, QPointF(400, 100), widget);
        EXPECT_LE(view.offsetX, WorldMapView::kMapWidth - WorldMapView::kMapWidth / view.zoom);
        EXPECT_GE(view.offsetX, 0.0);
    }
    EXPECT_EQ(view.zoom, 8);
    EXPECT_DOUBLE_EQ(view.offsetX, WorldMapView::kMapWidth - WorldMapView::kMapWidth / 8);
    EXPECT_EQ(view.sourceRect(), QRect(2187, 546, 312, 156));
    // A zoomed view still picks the place under the cursor.
    const dawn::GeoCoords zoomedPick = view.coordsAt(QPointF(400, 100), widget);
    EXPECT_NEAR(zoomedPick.longitude, 180.0, 1e-3);
    // Zooming around the centre keeps the centre's place under the cursor.
    const WorldMapView centred = start.zoomed(120, QPointF(200, 100), widget);
    EXPECT_EQ(centred.zoom, 2);
    EXPECT_DOUBLE_EQ(centred.offsetX, 625.0);
    EXPECT_DOUBLE_EQ(centred.offsetY, 312.5);
    EXPECT_DOUBLE_EQ(centred.coordsAt(QPointF(200, 100), widget).latitude, 0.0);
    // Back to zoom 1 the offsets are 0; a turn of no angle changes nothing.
    const WorldMapView back = centred.zoomed(-120, QPointF(10, 10), widget);
    EXPECT_EQ(back, start);
    EXPECT_EQ(centred.zoomed(0, QPointF(10, 10), widget), centred);
    EXPECT_EQ(start.zoomed(-120, QPointF(10, 10), widget), start);

    // Panning is scaled by the zoom and bounded by the map.
    struct Pan {
        int zoom;
        QPoint step;
        double offsetX;
        double offsetY;
    } const pans[] = {{1, {50, 50}, 0.0, 0.0},          {2, {10, 5}, 665.0, 332.5},
                      {4, {10, 5}, 645.0, 322.5},       {8, {10, 5}, 635.0, 317.5},
                      {2, {-1000, -1000}, 0.0, 0.0},    {2, {1000, 1000}, 1250.0, 625.0}};
    for (const Pan& pan : pans) {
        SCOPED_TRACE(pan.zoom);
        WorldMapView zoomed{625.0, 312.5, pan.zoom};
        if (pan.zoom == 1) {
            zoomed = start;
        }
        const WorldMapView moved = zoomed.panned(pan.step);
        EXPECT_DOUBLE_EQ(moved.offsetX, pan.offsetX);
        EXPECT_DOUBLE_EQ(moved.offsetY, pan.offsetY);
    }
}

TEST(WorldMapWidgetInput, AClickEmitsOnceADragNeverAndTheWheelZooms) {
    WorldMapWidget map;
    map.show();
    map.resize(400, 10);
    EXPECT_EQ(map.height(), 200) << "the map keeps its 2:1 shape";
    QSignalSpy picked(&map, &WorldMapWidget::geoCoordsChanged);

    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_DOUBLE_EQ(map.geoCoords().latitude, 0.0);
    EXPECT_DOUBLE_EQ(map.geoCoords().longitude, 0.0);

    // The setter shows a place without telling anyone.
    map.setGeoCoords(dawn::GeoCoords{35.67, 139.65});
    EXPECT_EQ(picked.count(), 1);

    turnWheel(&map, QPoint(200, 100), 1);
    EXPECT_EQ(map.view().zoom, 2);
    const WorldMapView zoomed = map.view();
    drag(&map, QPoint(200, 100), {QPoint(180, 90), QPoint(150, 80)});
    EXPECT_EQ(picked.count(), 1) << "a drag picks nothing";
    EXPECT_DOUBLE_EQ(map.view().offsetX, zoomed.offsetX + 50 * 4);
    EXPECT_DOUBLE_EQ(map.view().offsetY, zoomed.offsetY + 20 * 4);
    EXPECT_DOUBLE_EQ(map.geoCoords().latitude, 35.67);

    // A drag that ends where it started counts as a click.
    drag(&map, QPoint(100, 50), {QPoint(120, 50), QPoint(100, 50)});
    EXPECT_EQ(picked.count(), 2);

    turnWheel(&map, QPoint(10, 10), -1);
    EXPECT_EQ(map.view(), WorldMapView{});
}

// --- Heliodon widgets ---------------------------------------------------------------------------

TEST(HeliodonWidgets, SettersAreSilentAndEditsAreForwarded) {
    HeliodonManualWidget manual;
    HeliodonDateTimeWidget dateTime;
    manual.show();
    dateTime.show();
    QSignalSpy sun(&manual, &HeliodonManualWidget::sunPositionChanged);
    QSignalSpy dates(&dateTime, &HeliodonDateTimeWidget::dateChanged);
    QSignalSpy times(&dateTime, &HeliodonDateTimeWidget::timeChanged);
    manual.setSunPosition(30.0, 120.0);
    dateTime.setDate(21, 6, 2024);
    dateTime.setTime(14, 5, 9);
    EXPECT_EQ(sun.count() + dates.count() + times.count(), 0);
    EXPECT_EQ(dateTime.dateEditor()->date(), QDate(2024, 6, 21));
    EXPECT_EQ(dateTime.timeEditor()->time(), QTime(14, 5, 9));

    typeInto(manual.azimuthEditor()->spinBox(), "200");
    ASSERT_EQ(sun.count(), 1);
    EXPECT_DOUBLE_EQ(sun.at(0).at(0).toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(sun.at(0).at(1).toDouble(), 200.0);
}

// --- City list ----------------------------------------------------------------------------------

TEST(CityList, ReadsTheShippedTenCitiesAndNothingFromABadFile) {
    const std::vector<City> cities = readCityList(kCityListPath);
    ASSERT_EQ(cities.size(), 10u);
    EXPECT_EQ(cities.front().name, "Custom");
    EXPECT_EQ(cities[7].name, "Tokyo");
    EXPECT_DOUBLE_EQ(cities[7].coords.latitude, 35.67);
    EXPECT_DOUBLE_EQ(cities[7].coords.longitude, 139.65);

    test::TempDir folder;
    struct Bad {
        const char* name;
        const char* content;
    } const bad[] = {{"not JSON", "{cities: ["}, {"an array", "[{\"name\": \"Paris\"}]"},
                     {"no cities", "{\"towns\": []}"}, {"empty", ""}};
    for (const Bad& each : bad) {
        SCOPED_TRACE(each.name);
        const QString path = QString::fromStdString((folder.path() / "cities.json").string());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(each.content);
        file.close();
        EXPECT_TRUE(readCityList(path).empty());
    }
    EXPECT_TRUE(readCityList(QString::fromStdString((folder.path() / "missing.json").string())).empty());
    // A city without coordinates stands at 0, 0.
    const QString partial = QString::fromStdString((folder.path() / "partial.json").string());
    QFile file(partial);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"cities\": [{\"name\": \"Nowhere\"}]}");
    file.close();
    const std::vector<City> nowhere = readCityList(partial);
    ASSERT_EQ(nowhere.size(), 1u);
    EXPECT_EQ(nowhere[0].coords.latitude, 0.0);
    EXPECT_EQ(nowhere[0].coords.longitude, 0.0);
}

// --- Project settings ---------------------------------------------------------------------------

TEST_F(InspectorPages, ProjectSettingsFollowCitiesCoordinatesNorthAndGround) {
    ProjectSettingsInspectorWidget page(&document());
    page.resize(kInspectorWidth, 800);
    page.show();
    dawn::ProjectSettings settings = document().projectSettings();
    forgetHistory();

    pick(page.cityCombo(), "Tokyo");
    EXPECT_DOUBLE_EQ(settings.geoCoords().latitude, 35.67);
    EXPECT_DOUBLE_EQ(settings.geoCoords().longitude, 139.65);
    EXPECT_DOUBLE_EQ(page.latitudeEditor()->value(), 35.67);
    EXPECT_DOUBLE_EQ(page.worldMap()->geoCoords().longitude, 139.65);
    EXPECT_EQ(undoDepth(m_system), 1u) << "choosing a city is one step";
    // The undo came back to every field: the map and the city follow as well.
    EXPECT_EQ(page.cityCombo()->currentText(), "Custom");
    EXPECT_DOUBLE_EQ(page.worldMap()->geoCoords().latitude, settings.geoCoords().latitude);
    EXPECT_DOUBLE_EQ(page.latitudeEditor()->value(), std::round(settings.geoCoords().latitude * 100) / 100);

    pick(page.cityCombo(), "Tokyo");
    typeInto(page.latitudeEditor()->spinBox(), "35.68");
    EXPECT_EQ(page.cityCombo()->currentText(), "Custom");
    EXPECT_DOUBLE_EQ(page.worldMap()->geoCoords().latitude, 35.68);
    EXPECT_DOUBLE_EQ(settings.geoCoords().latitude, 35.68);
    typeInto(page.latitudeEditor()->spinBox(), "35.67");
    EXPECT_EQ(page.cityCombo()->currentText(), "Tokyo");

    // Choosing "Custom" names no place: the project stays where it is.
    pick(page.cityCombo(), "Custom");
    EXPECT_DOUBLE_EQ(settings.geoCoords().latitude, 35.67);
    EXPECT_DOUBLE_EQ(settings.geoCoords().longitude, 139.65);

    // A click on the map's centre moves the project to 0, 0, which no city holds but "Custom".
    QTest::mouseClick(page.worldMap(), Qt::LeftButton, Qt::NoModifier, page.worldMap()->rect().center() + QPoint(1, 1));
    EXPECT_NEAR(settings.geoCoords().latitude, 0.0, 1.0);
    EXPECT_NEAR(settings.geoCoords().longitude, 0.0, 1.0);
    EXPECT_EQ(page.cityCombo()->currentText(), "Custom");
    EXPECT_NEAR(page.longitudeEditor()->value(), 0.0, 1.0);

    struct North {
        double stored;
        double shown;
    } const norths[] = {{270.0, -90.0}, {-200.0, 160.0}, {45.0, 45.0}, {180.0, 180.0}};
    for (const North& north : norths) {
        settings.setNorthAngle(north.stored);
        EXPECT_DOUBLE_EQ(page.northEditor()->value(), north.shown) << north.stored;
    }
    typeInto(page.northEditor()->spinBox(), "12.5");
    EXPECT_DOUBLE_EQ(settings.northAngle(), 12.5);

    std::optional<dawn::Ground> ground = settings.ground();
    ASSERT_TRUE(ground.has_value());
    ground->setPosition(glm::vec3(3.0f, 0.0f, -4.0f));
    typeInto(page.groundHeightEditor(), "1.5");
    EXPECT_EQ(ground->position(), glm::vec3(3.0f, 1.5f, -4.0f));
    ground->setPosition(glm::vec3(3.0f, -2.25f, -4.0f));
    EXPECT_DOUBLE_EQ(page.groundHeightEditor()->value(), -2.25);

    typeInto(page.nameEdit(), "Villa");
    EXPECT_EQ(settings.name(), "Villa");
    settings.setName("Atelier");
    EXPECT_EQ(page.nameEdit()->text(), "Atelier");

    turnWheel(page.worldMap(), page.worldMap()->rect().center(), 2);
    drawUnderBothThemes(&page, "project-settings");
}

TEST_F(InspectorPages, AMissingOrMalformedCityListLeavesTheComboEmpty) {
    test::TempDir folder;
    const QString broken = QString::fromStdString((folder.path() / "ListCity.json").string());
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"cities\": [");
    file.close();
    for (const QString& path : {broken, QString::fromStdString((folder.path() / "none.json").string())}) {
        ProjectSettingsInspectorWidget page(&document(), nullptr, path);
        EXPECT_EQ(page.cityCombo()->count(), 0);
        typeInto(page.latitudeEditor()->spinBox(), "10");
        EXPECT_DOUBLE_EQ(document().projectSettings().geoCoords().latitude, 10.0) << "the rest still works";
    }
}

// --- Camera -------------------------------------------------------------------------------------

TEST_F(InspectorPages, CameraEditsAreOneStepEachAndFocalLengthsComeBackAsTyped) {
    InterfaceSettings settings;
    settings.setFocalUnit(FocalUnit::Degrees);
    CameraInspectorWidget page(&document(), &settings);
    page.resize(kInspectorWidth, 700);
    page.show();
    const entt::entity first = create(Type::Camera);
    const entt::entity second = create(Type::Camera);
    dawn::Camera camera(first, &document());
    camera.setFov(60.0);
    camera.setName("Street");
    forgetHistory();

    page.setSelection({first, second});
    EXPECT_EQ(page.nameEdit()->text(), "Street") << "several selected show the first";
    EXPECT_TRUE(page.fovSection()->isVisibleTo(&page));
    EXPECT_FALSE(page.focalSection()->isVisibleTo(&page));
    drawUnderBothThemes(&page, "camera-degrees");

    settings.setFocalUnit(FocalUnit::Millimeters);
    EXPECT_FALSE(page.fovSection()->isVisibleTo(&page));
    EXPECT_TRUE(page.focalSection()->isVisibleTo(&page));
    drawUnderBothThemes(&page, "camera-millimetres");

    // Whatever is typed in millimetres comes back as typed.
    for (const char* typed : {"35", "50", "16", "200"}) {
        typeInto(page.focalEditor()->spinBox(), typed);
        EXPECT_DOUBLE_EQ(camera.fov(), foundation::fovFromFocalLength(QString(typed).toDouble()));
        EXPECT_EQ(page.focalEditor()->spinBox()->text(), QString(typed) + " mm");
    }
    EXPECT_NEAR(focalLengthShownForFov(foundation::fovFromFocalLength(35.0)), 35.0, 1e-9);

    typeInto(page.positionEditor()->spinBox(0), "4");
    EXPECT_FLOAT_EQ(camera.position().x, 4.0f);
    typeInto(page.exposureEditor()->spinBox(), "1.5");
    EXPECT_DOUBLE_EQ(camera.exposureCorrection(), 1.5);
    forgetHistory();

    pick(page.ratioEditor()->presetsComboBox(), "Square - 1:1");
    EXPECT_DOUBLE_EQ(camera.ratio(), 1.0);
    const double ratioBefore = [&] {
        undo();
        return camera.ratio();
    }();
    EXPECT_NE(ratioBefore, 1.0) << "the square ratio was one step";
    EXPECT_DOUBLE_EQ(page.ratioEditor()->value(), ratioBefore);
    EXPECT_FALSE(document().canUndo()) << "the undo came back without a new edit";

    // A locked camera keeps only its name editable.
    forgetHistory();
    camera.setLocked(true);
    EXPECT_FALSE(page.fovEditor()->isEnabled());
    EXPECT_FALSE(page.ratioEditor()->isEnabled());
    EXPECT_TRUE(page.nameEdit()->isEnabled());
    camera.setLocked(false);
    EXPECT_TRUE(page.positionEditor()->isEnabled());

    // The free camera has no name and no ratio.
    const std::vector<entt::entity> free = document().entitiesOfType(Type::FreeCamera);
    ASSERT_FALSE(free.empty());
    page.setSelection({free.front()});
    EXPECT_FALSE(page.nameSection()->isVisibleTo(&page));
    EXPECT_FALSE(page.ratioSection()->isVisibleTo(&page));
    typeInto(page.targetEditor()->spinBox(1), "2.5");
    EXPECT_FLOAT_EQ(dawn::Camera(free.front(), &document()).target().y, 2.5f);
    page.setSelection({second});
    EXPECT_TRUE(page.nameSection()->isVisibleTo(&page));

    // An empty selection disables the page and keeps what it shows.
    page.setSelection({});
    EXPECT_FALSE(page.isEnabled());
    EXPECT_EQ(page.nameEdit()->text(), QString::fromStdString(dawn::Camera(second, &document()).name()));
}

// --- Environment --------------------------------------------------------------------------------

TEST_F(InspectorPages, EnvironmentModesDatesAndTheSunAreOneStepEach) {
    EnvironmentInspectorWidget page(&document());
    page.resize(kInspectorWidth, 400);
    page.show();
    const entt::entity first = create(Type::Environment);
    const entt::entity second = create(Type::Environment);
    dawn::Heliodon heliodon = dawn::Environment(first, &document()).heliodon();
    heliodon.setMode(dawn::HeliodonMode::DateTime);
    heliodon.setDate(dawn::Date{21, 6, 2024});
    heliodon.setTime(dawn::Time{14, 30, 0});
    forgetHistory();
    page.setSelection({first, second});
    EXPECT_EQ(page.pages()->currentIndex(), 0);
    EXPECT_EQ(page.dateTimePage()->dateEditor()->date(), QDate(2024, 6, 21));
    EXPECT_EQ(page.dateTimePage()->timeEditor()->time(), QTime(14, 30, 0));
    drawUnderBothThemes(&page, "environment-date-time");

    pick(page.modeCombo(), "Manual");
    EXPECT_EQ(heliodon.mode(), dawn::HeliodonMode::Manual);
    EXPECT_EQ(page.pages()->currentIndex(), 1);
    drawUnderBothThemes(&page, "environment-manual");
    undo();
    EXPECT_EQ(heliodon.mode(), dawn::HeliodonMode::DateTime) << "choosing the mode was one step";
    EXPECT_EQ(page.pages()->currentIndex(), 0);
    EXPECT_EQ(page.modeCombo()->currentText(), "Date and time");
    EXPECT_FALSE(document().canUndo());

    // Changing the date edits the date only.
    QDateEdit* date = page.dateTimePage()->dateEditor();
    date->setFocus();
    date->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(heliodon.date(), (dawn::Date{22, 6, 2024}));
    EXPECT_EQ(heliodon.time(), (dawn::Time{14, 30, 0}));
    EXPECT_EQ(undoDepth(m_system), 1u);

    // A sun moved by less than 0.05 degree makes no edit; a larger move makes one.
    heliodon.setSunPosition(dawn::SunPosition{30.0, 100.0});
    forgetHistory();
    page.setSelection({first});
    const dawn::SunPosition stored = heliodon.sunPosition();
    typeInto(page.manualPage()->elevationEditor()->spinBox(), QString::number(stored.elevation + 0.01, 'f', 2));
    EXPECT_FALSE(document().canUndo());
    typeInto(page.manualPage()->elevationEditor()->spinBox(), QString::number(stored.elevation + 1.0, 'f', 2));
    EXPECT_NEAR(heliodon.sunPosition().elevation, stored.elevation + 1.0, 1e-9);
    EXPECT_EQ(undoDepth(m_system), 1u);

    // Another environment's notifications leave the page alone.
    dawn::Environment(second, &document()).setName("Night");
    EXPECT_NE(page.nameEdit()->text(), "Night");
    typeInto(page.nameEdit(), "Noon");
    EXPECT_EQ(dawn::Environment(first, &document()).name(), "Noon");

    page.setSelection({});
    EXPECT_FALSE(page.isEnabled());
    EXPECT_EQ(page.nameEdit()->text(), "Noon");
}

} // namespace
} // namespace quorin::dusk
