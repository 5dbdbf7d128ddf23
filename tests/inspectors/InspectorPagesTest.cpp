// The inspector pages over a real headless document, driven as a new user drives them: numbers
// typed and confirmed with Return, presets picked, the world map clicked, dragged and zoomed
// with the wheel. Each edit must be one undo step, each undo must come back to the page through
// the document's notifications without a new edit, and every page is drawn under both themes at
// the sidebar's width for a person to look at (test-output/ui/inspectors/).
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/inspectors/AssetInspectorWidget.h"
#include "dusk/inspectors/BakingInspectorWidget.h"
#include "dusk/inspectors/BakingWidget.h"
#include "dusk/inspectors/CameraInspectorWidget.h"
#include "dusk/inspectors/ChannelWidget.h"
#include "dusk/inspectors/ColorSegmentedWidget.h"
#include "dusk/inspectors/RgbEditWidget.h"
#include "dusk/inspectors/CityList.h"
#include "dusk/inspectors/EmissiveMaterialWidget.h"
#include "dusk/inspectors/EnvironmentInspectorWidget.h"
#include "dusk/inspectors/GroupInspectorWidget.h"
#include "dusk/inspectors/HeliodonDateTimeWidget.h"
#include "dusk/inspectors/HeliodonManualWidget.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"
#include "dusk/inspectors/InstancePositionRotationWidget.h"
#include "dusk/inspectors/LightDefinitionInspectorWidget.h"
#include "dusk/inspectors/LightDefinitionWidget.h"
#include "dusk/inspectors/LightInstanceInspectorWidget.h"
#include "dusk/inspectors/MaterialInspectorWidget.h"
#include "dusk/inspectors/MaterialListWidget.h"
#include "dusk/inspectors/ModelWidget.h"
#include "dusk/inspectors/ObjectDefinitionInspectorWidget.h"
#include "dusk/inspectors/ObjectDefinitionWidget.h"
#include "dusk/inspectors/ObjectInstanceInspectorWidget.h"
#include "dusk/inspectors/ObjectSizeWidget.h"
#include "dusk/inspectors/OverlayMaterialWidget.h"
#include "dusk/inspectors/PbrMetallicMaterialWidget.h"
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"
#include "dusk/inspectors/RealisticMaterialWidget.h"
#include "dusk/inspectors/SourceWidget.h"
#include "dusk/inspectors/TextureInspectorWidget.h"
#include "dusk/inspectors/TextureSettingsWidget.h"
#include "dusk/inspectors/ThreeCheckBoxWidget.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/inspectors/ThreeSizeWidget.h"
#include "dusk/inspectors/ThumbnailWidget.h"
#include "dusk/inspectors/TwoDoubleSpinBoxWidget.h"
#include "dusk/inspectors/WaterMaterialWidget.h"
#include "dusk/inspectors/WorldMapView.h"
#include "dusk/inspectors/WorldMapWidget.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/widgets/DoublePresetsWidget.h"
#include "dusk/widgets/SectionWidget.h"
#include "dusk/widgets/SliderGestures.h"
#include "inspectors/support/DrawnText.h"
#include "inspectors/support/PartPlacement.h"
#include "inspectors/support/WidgetInput.h"
#include "storage/support/DocumentSystem.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include "foundation/util/Conversions.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"

#include "api/Baking.h"
#include "api/BoundingBox3.h"
#include "api/Camera.h"
#include "api/Environment.h"
#include "api/LightDefinition.h"
#include "api/LightInstance.h"
#include "api/Material.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "api/ProjectSettings.h"
#include "heliodon/DateTime.h"
#include "heliodon/SunPosition.h"
#include "asset/AssetLibrary.h"
#include "document/DocumentImpl.h"
#include "document/Environment.h"
#include "document/Heliodon.h"
#include "document/ImporterDescriptor.h"
#include "document/LightDefinition.h"
#include "document/Material.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

using dawn::Archetype;
using Type = dawn::Archetype::Type;

using test::kInspectorWidth;
using test::showAtInspectorWidth;
using test::text;
using test::typeAndReturn;

// Types the text into the spin box as a user does: everything selected, the text typed, Return.
void typeInto(QAbstractSpinBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    test::typeAsKeyboard(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    test::typeAsKeyboard(edit, text);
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
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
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

// Gives the application's style the theme of that name ("light", "dark").
void useTheme(const char* theme) {
    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/%1.json").arg(theme)));
    QApplication::processEvents();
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
            const int height =
                page->hasHeightForWidth() ? page->heightForWidth(kInspectorWidth) : page->sizeHint().height();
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

    // Stores the heliodon's date and time as they stand, possible or not, as a project saved by
    // an older version may hold them; the document's own edits refuse an impossible one.
    void storeAsAnOldFileMay(entt::entity environment, const dawn::Date& date, const dawn::Time& time) {
        dawn::setHeliodonDateDirect(document(), environment, date);
        dawn::setHeliodonTimeDirect(document(), environment, time);
    }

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
    } const pans[] = {{1, {50, 50}, 0.0, 0.0},       {2, {10, 5}, 665.0, 332.5},
                      {4, {10, 5}, 645.0, 322.5},    {8, {10, 5}, 635.0, 317.5},
                      {2, {-1000, -1000}, 0.0, 0.0}, {2, {1000, 1000}, 1250.0, 625.0}};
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

TEST(ThumbnailFrame, AnEmptyThumbnailsFrameShowsInEitherTheme) {
    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    if (style == nullptr) {
        style = new noon::NoonStyle();
        style->setAnimationsEnabled(false);
        QApplication::setStyle(style);
    }
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/%1.json").arg(theme)));
        QWidget paper;
        paper.setAutoFillBackground(true);
        auto* thumbnail = new ThumbnailWidget(&paper);
        thumbnail->setGeometry(8, 8, 64, 64);
        paper.resize(80, 80);
        paper.show();
        QApplication::processEvents();
        const QImage picture = paper.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor ground = paper.palette().color(QPalette::Window);
        ASSERT_EQ(picture.pixelColor(2, 40).rgb(), ground.rgb());
        // The middle of each side of the frame stands out from the page around it.
        for (const QPoint side : {QPoint(8, 40), QPoint(71, 40), QPoint(40, 8), QPoint(40, 71)}) {
            const QColor frame = picture.pixelColor(side);
            EXPECT_GE(noon::contrastRatio(frame, ground), 1.25)
                << frame.name().toStdString() << " on " << ground.name().toStdString();
        }
        const auto path = test::testOutputDir("ui/inspectors") / (std::string("thumbnail-empty-") + theme + ".png");
        ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
    }
}

TEST(WorldMapMarker, ReadsAtThreeToOneAgainstTheMapUnderItInEitherTheme) {
    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    if (style == nullptr) {
        style = new noon::NoonStyle();
        style->setAnimationsEnabled(false);
        QApplication::setStyle(style);
    }
    const struct {
        const char* name;
        dawn::GeoCoords coords;
    } places[] = {{"Gulf of Guinea", {0.0, 0.0}},         {"North Pacific", {30.0, -150.0}},
                  {"Sahara", {23.0, 10.0}},               {"Amazon", {-5.0, -62.0}},
                  {"Antarctica", {-72.0, 40.0}},          {"Greenland", {72.0, -40.0}}};
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/%1.json").arg(theme)));
        WorldMapWidget map;
        map.resize(kInspectorWidth, 10);
        map.show();
        QApplication::processEvents();
        QImage strip(map.width(), map.height() * int(std::size(places)), QImage::Format_ARGB32);
        QPainter stripPainter(&strip);
        int row = 0;
        for (const auto& place : places) {
            SCOPED_TRACE(place.name);
            map.setGeoCoords(place.coords);
            const QImage picture = map.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            stripPainter.drawImage(0, row++ * map.height(), picture);
            const QPoint marker = map.view().markerAt(place.coords, map.size());
            const QColor arm = picture.pixelColor(marker.x(), marker.y() - 6);
            EXPECT_EQ(arm.rgb(), map.markerColor().rgb()) << "the arm is drawn whole, in the marker's colour";
            // The ground: the same pixel with the marker at the far side of the world.
            map.setGeoCoords({-place.coords.latitude, place.coords.longitude > 0 ? place.coords.longitude - 180.0
                                                                                 : place.coords.longitude + 180.0});
            const QImage bare = map.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // The mean colour under the two arms.
            double red = 0.0;
            double green = 0.0;
            double blue = 0.0;
            int count = 0;
            for (int step = -10; step <= 10; ++step) {
                for (const QPoint point : {marker + QPoint(step, 0), marker + QPoint(0, step)}) {
                    const QColor colour = bare.pixelColor(point);
                    red += colour.redF();
                    green += colour.greenF();
                    blue += colour.blueF();
                    ++count;
                }
            }
            const QColor ground = QColor::fromRgbF(red / count, green / count, blue / count);
            EXPECT_GE(noon::contrastRatio(arm, ground), 3.0)
                << arm.name().toStdString() << " on " << ground.name().toStdString();
        }
        stripPainter.end();
        const auto path = test::testOutputDir("ui/inspectors") / (std::string("world-map-markers-") + theme + ".png");
        ASSERT_TRUE(strip.save(QString::fromStdString(path.string())));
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

// The date or the time editor showing 1 Jan 2024, 11:30:00, its whole text selected to be typed
// over, with nothing announced yet.
QAbstractSpinBox* editorReadyForAWholeValue(HeliodonDateTimeWidget& dateTime, bool date, QSignalSpy& dates,
                                            QSignalSpy& times) {
    dateTime.setDate(1, 1, 2024);
    dateTime.setTime(11, 30, 0);
    dates.clear();
    times.clear();
    QAbstractSpinBox* editor = date ? static_cast<QAbstractSpinBox*>(dateTime.dateEditor())
                                    : static_cast<QAbstractSpinBox*>(dateTime.timeEditor());
    editor->setFocus();
    editor->selectAll();
    return editor;
}

// A keyboard sends more than characters while a whole date or time is typed: Shift around a
// capital or ":", a Control, Alt or AltGr pressed and let go on its own, Caps Lock, a dead key.
// None of them ends the typing; Return stores the value, Escape drops it.
TEST(HeliodonWidgets, KeysThatOnlyModifyTheNextKeyNeverEndAWholeDateOrTime) {
    HeliodonDateTimeWidget dateTime;
    showAtInspectorWidth(&dateTime);
    QSignalSpy dates(&dateTime, &HeliodonDateTimeWidget::dateChanged);
    QSignalSpy times(&dateTime, &HeliodonDateTimeWidget::timeChanged);
    // The keys one at a time: a character, or a key pressed and released alone.
    struct Key {
        char character;
        Qt::Key alone;
    };
    const auto press = [](QWidget* editor, const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            if (key.character != 0) {
                test::typeAsKeyboard(editor, QString(QChar::fromLatin1(key.character)));
            } else {
                QTest::sendKeyEvent(QTest::Click, editor, key.alone, QString(), Qt::NoModifier);
            }
        }
    };
    const auto typed = [](const char* text) {
        std::vector<Key> keys;
        for (const char* c = text; *c != 0; ++c) {
            keys.push_back({*c, Qt::Key_unknown});
        }
        return keys;
    };
    const auto with = [](std::vector<Key> keys, std::size_t at, Qt::Key alone) {
        keys.insert(keys.begin() + std::ptrdiff_t(at), Key{0, alone});
        return keys;
    };
    struct Case {
        const char* what;
        bool date;
        std::vector<Key> keys;
        QDate storedDate;
        QTime storedTime;
    } const cases[] = {
        {"time with Shift for each colon", false, typed("12:00:00"), {}, QTime(12, 0, 0)},
        {"time with Control let go in it",
         false,
         with(typed("08:15:30"), 2, Qt::Key_Control),
         {},
         QTime(8, 15, 30)},
        {"time with Alt and AltGr",
         false,
         with(with(typed("19:40:05"), 1, Qt::Key_Alt), 4, Qt::Key_AltGr),
         {},
         QTime(19, 40, 5)},
        {"date with Shift for the capital", true, typed("21 Jun 2026"), QDate(2026, 6, 21), {}},
        {"date with Caps Lock on and off",
         true,
         with(with(typed("3 Nov 2031"), 2, Qt::Key_CapsLock), 4, Qt::Key_CapsLock),
         QDate(2031, 11, 3),
         {}},
        {"date with a dead key",
         true,
         with(typed("15 Mar 2023"), 4, Qt::Key_Dead_Acute),
         QDate(2023, 3, 15),
         {}},
        {"numeric date with Shift", true, with(typed("09/04/2027"), 3, Qt::Key_Shift), QDate(2027, 4, 9), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAbstractSpinBox* editor = editorReadyForAWholeValue(dateTime, c.date, dates, times);
        press(editor, c.keys);
        EXPECT_EQ(dates.count() + times.count(), 0) << "nothing announced before Return";
        QTest::keyClick(editor, Qt::Key_Return);
        if (c.date) {
            ASSERT_FALSE(dates.isEmpty());
            EXPECT_EQ(dates.last().at(0).toDate(), c.storedDate);
            EXPECT_EQ(dateTime.dateEditor()->date(), c.storedDate);
        } else {
            // Qt's editor announces its value again at Return: the last announcement counts.
            ASSERT_FALSE(times.isEmpty());
            EXPECT_EQ(times.last().at(0).toTime(), c.storedTime);
            EXPECT_EQ(dateTime.timeEditor()->time(), c.storedTime);
        }
    }

    // Escape drops what was typed: the editor shows its value again and announces nothing.
    dates.clear();
    times.clear();
    QTimeEdit* time = dateTime.timeEditor();
    time->setFocus();
    time->selectAll();
    test::typeAsKeyboard(time, QStringLiteral("09:"));
    QTest::keyClick(time, Qt::Key_Escape);
    EXPECT_EQ(time->text(), QStringLiteral("11:30:00"));
    EXPECT_EQ(time->time(), QTime(11, 30, 0));
    EXPECT_EQ(dates.count() + times.count(), 0);
}

// A whole time or date typed as a keyboard sends it (Shift around each ":") is stored whenever it
// reads as one, an hour of one digit included; what reads as none is refused whole, with the
// reason on the editor's frame, as a number box refuses, and the editor keeps what it showed.
TEST(HeliodonWidgets, AWholeTimeOrDateThatReadsIsStoredAndAnyOtherIsRefusedWithItsReason) {
    HeliodonDateTimeWidget dateTime;
    showAtInspectorWidth(&dateTime);
    QSignalSpy dates(&dateTime, &HeliodonDateTimeWidget::dateChanged);
    QSignalSpy times(&dateTime, &HeliodonDateTimeWidget::timeChanged);
    struct Case {
        const char* typed;
        bool date;
        QDate storedDate;
        QTime storedTime;
        const char* picture = nullptr;
    } const cases[] = {
        {"1:30:00", false, {}, QTime(1, 30, 0)},
        {"0:30:00", false, {}, QTime(0, 30, 0)},
        {"2:00:00", false, {}, QTime(2, 0, 0)},
        {"5:00:00", false, {}, QTime(5, 0, 0)},
        {"7:45", false, {}, QTime(7, 45, 0)},
        {"23:59:59", false, {}, QTime(23, 59, 59)},
        {"25:00:00", false, {}, {}, "refused-time"},
        {"12:61:00", false, {}, {}},
        {"noon", false, {}, {}},
        {"31/02/2026", true, {}, {}, "refused-date"},
        {"2026-02-28", true, QDate(2026, 2, 28), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QAbstractSpinBox* editor = editorReadyForAWholeValue(dateTime, c.date, dates, times);
        const QString shown = editor->text();
        test::typeAsKeyboard(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        const auto* edit = qobject_cast<const noon::LineEdit*>(editor->findChild<QLineEdit*>());
        ASSERT_NE(edit, nullptr) << "the editor shows refusals as every box does";
        const bool stored = c.date ? c.storedDate.isValid() : c.storedTime.isValid();
        if (stored) {
            EXPECT_TRUE(edit->refusal().isEmpty()) << edit->refusal().toStdString();
            if (c.date) {
                ASSERT_FALSE(dates.isEmpty());
                EXPECT_EQ(dates.last().at(0).toDate(), c.storedDate);
            } else {
                ASSERT_FALSE(times.isEmpty());
                EXPECT_EQ(times.last().at(0).toTime(), c.storedTime);
                EXPECT_EQ(dateTime.timeEditor()->time(), c.storedTime);
            }
            continue;
        }
        // Qt's editor announces the value it shows again at Return: nothing else is announced.
        for (const QList<QVariant>& announced : dates) {
            EXPECT_EQ(announced.at(0).toDate(), QDate(2024, 1, 1)) << "nothing refused is announced";
        }
        for (const QList<QVariant>& announced : times) {
            EXPECT_EQ(announced.at(0).toTime(), QTime(11, 30, 0)) << "nothing refused is announced";
        }
        EXPECT_EQ(editor->text(), shown) << "the editor shows its value again";
        EXPECT_EQ(edit->status(), noon::LineEdit::Error);
        EXPECT_TRUE(edit->refusal().contains(QString::fromLatin1(c.typed))) << edit->refusal().toStdString();
        if (c.picture != nullptr) {
            drawUnderBothThemes(&dateTime, c.picture);
        }
        // The owner showing another value takes the refusal back.
        dateTime.setTime(10, 0, 0);
        dateTime.setDate(2, 1, 2024);
        EXPECT_TRUE(edit->refusal().isEmpty());
        EXPECT_EQ(edit->status(), noon::LineEdit::None);
    }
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
    } const bad[] = {{"not JSON", "{cities: ["},
                     {"an array", "[{\"name\": \"Paris\"}]"},
                     {"no cities", "{\"towns\": []}"},
                     {"empty", ""}};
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

// The page shows the project's one name, the one the window title shows: it follows the
// document's own renames (the first import, a save under a new name), and a name typed in it
// names the document. Its sections are titled in words.
TEST_F(InspectorPages, ProjectSettingsShowTheOneProjectNameAndTitleTheirSectionsInWords) {
    ProjectSettingsInspectorWidget page(&document());
    page.show();
    QStringList titles;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        titles << label->text();
    }
    EXPECT_TRUE(titles.contains("Geographic position")) << titles.join('|').toStdString();

    EXPECT_EQ(page.nameEdit()->text().toStdString(), document().name());
    document().setName("building");
    EXPECT_EQ(page.nameEdit()->text(), "building") << "named after the first import";
    page.nameEdit()->setText("Villa Rosa");
    emit page.nameEdit()->editingFinished();
    EXPECT_EQ(document().name(), "Villa Rosa") << "typed in the settings";
    EXPECT_EQ(document().projectSettings().name(), "Villa Rosa");
}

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
    QTest::mouseClick(page.worldMap(), Qt::LeftButton, Qt::NoModifier,
                      page.worldMap()->rect().center() + QPoint(1, 1));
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

// The document replaced under the page (New, Open): the page shows the new project's settings,
// nothing of the project before (its name, place, map marker, city, north, ground, time zone), and
// a Return in its name box then writes nothing into the new project.
TEST_F(InspectorPages, ProjectSettingsShowTheNewProjectOnceTheDocumentIsReplaced) {
    dawn::ProjectSettings settings = document().projectSettings();
    // The project opened below: in Tokyo, turned and raised.
    const std::filesystem::path saved = m_system.file("Tokyo site.slnx");
    ASSERT_TRUE(settings.setGeoCoords({35.67, 139.65}));
    ASSERT_TRUE(settings.setNorthAngle(30.0));
    ASSERT_TRUE(settings.setTimezone(9.0));
    ASSERT_TRUE(document().saveAs(saved));
    ProjectSettingsInspectorWidget page(&document());
    page.resize(kInspectorWidth, 800);
    page.show();
    QApplication::setActiveWindow(&page);
    struct Case {
        const char* replacement;
        std::function<void()> replace;
    };
    const Case cases[] = {{"New", [this] { document().newDocument(); }},
                          {"Open", [this, saved] { ASSERT_TRUE(document().open(saved)); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        // The project before: named p1, at 10 N 20 E, north at 45, its ground 2 m up, in UTC+2.
        dawn::ProjectSettings before = document().projectSettings();
        ASSERT_TRUE(before.setName("p1"));
        ASSERT_TRUE(before.setGeoCoords({10.0, 20.0}));
        ASSERT_TRUE(before.setNorthAngle(45.0));
        ASSERT_TRUE(before.setTimezone(2.0));
        std::optional<dawn::Ground> ground = before.ground();
        ASSERT_TRUE(ground.has_value());
        static_cast<void>(ground->setPosition(glm::vec3(0.0f, 2.0f, 0.0f)));
        ASSERT_EQ(page.nameEdit()->text(), "p1");
        ASSERT_DOUBLE_EQ(page.worldMap()->geoCoords().latitude, 10.0);

        c.replace();
        ASSERT_TRUE(m_system.settle());
        ASSERT_EQ(document().modifiedFlags(), 0u);
        const dawn::ProjectSettings replaced = document().projectSettings();
        ASSERT_NE(replaced.name(), "p1");
        EXPECT_EQ(page.nameEdit()->text().toStdString(), replaced.name());
        EXPECT_DOUBLE_EQ(page.worldMap()->geoCoords().latitude, replaced.geoCoords().latitude) << "the marker";
        EXPECT_DOUBLE_EQ(page.worldMap()->geoCoords().longitude, replaced.geoCoords().longitude);
        EXPECT_DOUBLE_EQ(page.latitudeEditor()->value(), std::round(replaced.geoCoords().latitude * 100) / 100);
        EXPECT_DOUBLE_EQ(page.longitudeEditor()->value(), std::round(replaced.geoCoords().longitude * 100) / 100);
        EXPECT_DOUBLE_EQ(page.northEditor()->value(), replaced.northAngle());
        EXPECT_DOUBLE_EQ(page.timezoneEditor()->value(), replaced.timezone());
        ASSERT_TRUE(replaced.ground().has_value());
        EXPECT_DOUBLE_EQ(page.groundHeightEditor()->value(), replaced.ground()->position().y);
        if (std::string(c.replacement) == "Open") {
            EXPECT_EQ(page.cityCombo()->currentText(), "Tokyo");
        }

        page.nameEdit()->setFocus();
        QTest::keyClick(page.nameEdit(), Qt::Key_Return);
        page.nameEdit()->clearFocus();
        EXPECT_NE(document().projectSettings().name(), "p1");
        EXPECT_EQ(document().modifiedFlags(), 0u) << "the page wrote into the new project";
    }
}

// The sun is computed in the project's time zone, typed beside the latitude and longitude: at
// New York, 21 June 2026 at 12:00 is the high noon sun of UTC-5, not the morning sun of UTC+1.
// A value typed into a box of a compound value and not yet committed (no Return, no Tab) is stored
// before a slider of the same value moves, as it is before any command: the longitude typed then
// the latitude's slider dragged; a colour's red typed then its green slider dragged. The box is
// entered by a click, by Tab and over its whole text.
TEST_F(InspectorPages, AValueTypedAndNotCommittedIsStoredBeforeASliderOfTheSameValueMoves) {
    SliderGestures gestures(document().commandStack());
    qApp->installEventFilter(&gestures);
    // Before the window, which reports to it until it is gone.
    std::vector<glm::vec3> colours;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new ProjectSettingsInspectorWidget(&document(), &window);
    auto* colour = new ColorSegmentedWidget(&window, nullptr);
    layout->addWidget(page);
    layout->addWidget(colour);
    window.resize(kInspectorWidth, 1000);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    dawn::ProjectSettings settings = document().projectSettings();
    QObject::connect(colour, &ColorSegmentedWidget::valueChanged, &window,
                     [&](const glm::vec3& value) { colours.push_back(value); });

    enum class Way { Click, Tab, Selection };
    const auto enter = [](QAbstractSpinBox* box, Way way) {
        QLineEdit* line = box->findChild<QLineEdit*>();
        switch (way) {
        case Way::Click:
            QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(line->width() - 3, line->height() / 2));
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            break;
        case Way::Tab: {
            // From the stop before the box in the window's Tab order.
            QWidget* before = box;
            do {
                before = before->previousInFocusChain();
            } while (before != box && (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() ||
                                       before->focusProxy() == box));
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            break;
        }
        case Way::Selection:
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            break;
        }
        ASSERT_EQ(QApplication::focusWidget(), box);
    };
    for (const Way way : {Way::Click, Way::Tab, Way::Selection}) {
        SCOPED_TRACE(int(way));
        settings.setGeoCoords(dawn::GeoCoords{48.85, 2.35});
        forgetHistory();
        QAbstractSpinBox* longitude = page->longitudeEditor()->spinBox();
        enter(longitude, way);
        QTest::keyClicks(longitude, QStringLiteral("10.25"));
        QSlider* latitude = page->latitudeEditor()->slider();
        test::dragSlider(latitude, 3000, 300);
        EXPECT_DOUBLE_EQ(settings.geoCoords().longitude, 10.25) << "the longitude typed was thrown away";
        EXPECT_NEAR(settings.geoCoords().latitude, latitude->value() / 100.0, 1e-9) << "the latitude dragged";
        EXPECT_EQ(longitude->text(), QStringLiteral("10.25"));

        colour->setValue({0.2f, 0.4f, 0.6f});
        colours.clear();
        QAbstractSpinBox* red = colour->rgbEditor()->editor(0)->spinBox();
        enter(red, way);
        QTest::keyClicks(red, QStringLiteral("0.75"));
        test::dragSlider(colour->rgbEditor()->editor(1)->slider(), 90);
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(text(colours.back()), text(glm::vec3(0.75f, 0.9f, 0.6f))) << "the red typed was thrown away";
        EXPECT_EQ(red->text(), QStringLiteral("0.75"));
    }
    qApp->removeEventFilter(&gestures);
}

TEST_F(InspectorPages, TheTimeZoneTypedOnTheProjectSettingsPageMovesTheSun) {
    ProjectSettingsInspectorWidget page(&document());
    page.resize(kInspectorWidth, 900);
    page.show();
    dawn::ProjectSettings settings = document().projectSettings();
    EXPECT_DOUBLE_EQ(page.timezoneEditor()->value(), 1.0);
    EXPECT_EQ(page.timezoneEditor()->text(), "1.00 h");
    const entt::entity environment = create(Type::Environment);
    dawn::Heliodon heliodon = dawn::Environment(environment, &document()).heliodon();
    heliodon.setMode(dawn::HeliodonMode::DateTime);
    heliodon.setDate(dawn::Date{21, 6, 2026});
    heliodon.setTime(dawn::Time{12, 0, 0});
    pick(page.cityCombo(), "New York");
    ASSERT_DOUBLE_EQ(settings.geoCoords().longitude, -74.0);
    const double morningElevation = dawn::environmentSunPosition(document(), environment).elevation;
    EXPECT_NEAR(morningElevation, 15.0, 2.0) << "12:00 in UTC+1 is 06:00 in New York";
    forgetHistory();

    typeInto(page.timezoneEditor(), "-5");
    EXPECT_DOUBLE_EQ(settings.timezone(), -5.0);
    EXPECT_EQ(page.timezoneEditor()->text(), "-5.00 h");
    const dawn::SunPosition noon = dawn::environmentSunPosition(document(), environment);
    EXPECT_NEAR(noon.elevation, 72.7, 0.3);
    EXPECT_NEAR(std::fmod(noon.azimuth, 360.0), 0.0, 10.0) << "the noon sun stands in the south";
    EXPECT_EQ(undoDepth(m_system), 1u) << "the time zone is one step";
    EXPECT_DOUBLE_EQ(settings.timezone(), 1.0);
    EXPECT_DOUBLE_EQ(page.timezoneEditor()->value(), 1.0) << "the undo came back to the page";

    // A typed zone is kept to the quarter hour and to the zones the sun's computation takes.
    struct Typed {
        const char* text;
        double stored;
    } const typed[] = {{"5.6", 5.5},  {"5.63", 5.75}, {"-3.4", -3.5}, {"9.9", 10.0},
                       {"20", 12.0},  {"13", 12.0},   {"-13", -12.0}};
    for (const Typed& each : typed) {
        forgetHistory();
        typeInto(page.timezoneEditor(), each.text);
        EXPECT_DOUBLE_EQ(settings.timezone(), each.stored) << each.text;
        EXPECT_DOUBLE_EQ(page.timezoneEditor()->value(), each.stored) << each.text;
        EXPECT_EQ(undoDepth(m_system), 1u) << each.text;
        EXPECT_TRUE(dawn::SunPosition::compute(settings.geoCoords(),
                                               {dawn::Date{21, 6, 2026}, dawn::Time{12, 0, 0}, settings.timezone()})
                        .has_value())
            << each.text << ": the stored zone gives a sun";
    }

    // A zone stored between the quarter hours (by a script) is shown, and leaving the box without
    // typing keeps it.
    settings.setTimezone(5.123);
    EXPECT_EQ(page.timezoneEditor()->text(), "5.12 h");
    forgetHistory();
    page.timezoneEditor()->setFocus();
    QTest::keyClick(page.timezoneEditor(), Qt::Key_Return);
    page.nameEdit()->setFocus();
    EXPECT_DOUBLE_EQ(settings.timezone(), 5.123);
    EXPECT_FALSE(document().canUndo());
    drawUnderBothThemes(&page, "project-settings-time-zone");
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

    // A whole date or time typed over the editor is stored whole, in one step.
    struct Typed {
        const char* date;
        dawn::Date storedDate;
        const char* time;
        dawn::Time storedTime;
    } const typed[] = {{"15 Mar 2023", {15, 3, 2023}, "07:45:30", {7, 45, 30}},
                       {"21 Jun 2026", {21, 6, 2026}, "12:00:00", {12, 0, 0}},
                       {"3 Nov 2031", {3, 11, 2031}, "23:05:09", {23, 5, 9}},
                       {"29 Feb 2028", {29, 2, 2028}, "00:00:01", {0, 0, 1}},
                       // An hour of one digit, as a user types an early time.
                       {"1 Feb 2027", {1, 2, 2027}, "1:30:00", {1, 30, 0}}};
    for (const Typed& each : typed) {
        SCOPED_TRACE(each.date);
        heliodon.setDate(dawn::Date{21, 6, 2024});
        heliodon.setTime(dawn::Time{14, 30, 0});
        forgetHistory();
        typeInto(date, each.date);
        EXPECT_EQ(heliodon.date(), each.storedDate);
        EXPECT_EQ(heliodon.time(), (dawn::Time{14, 30, 0}));
        typeInto(page.dateTimePage()->timeEditor(), each.time);
        EXPECT_EQ(heliodon.time(), each.storedTime);
        EXPECT_EQ(undoDepth(m_system), 2u) << "the date and the time are one step each";
        EXPECT_EQ(heliodon.date(), (dawn::Date{21, 6, 2024}));
    }

    // A sun moved by less than 0.05 degree makes no edit; a larger move makes one.
    heliodon.setSunPosition(dawn::SunPosition{30.0, 100.0});
    forgetHistory();
    page.setSelection({first});
    const dawn::SunPosition stored = heliodon.sunPosition();
    typeInto(page.manualPage()->elevationEditor()->spinBox(),
             QString::number(stored.elevation + 0.01, 'f', 2));
    EXPECT_FALSE(document().canUndo());
    typeInto(page.manualPage()->elevationEditor()->spinBox(),
             QString::number(stored.elevation + 1.0, 'f', 2));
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

// However the user comes into the date or the time box (Ctrl+A over its text, Tab or Shift+Tab from
// the other box, a click that leaves a cursor, a cursor moved to one end), what they type is read
// whole when it is committed: stored when it reads as a date or a time, refused with its reason
// when it does not, never completed section by section from part of the keys. Once committed, the
// undo keys typed in the box are the document's.
TEST_F(InspectorPages, ADateOrTimeTypedIsReadWholeHoweverTheBoxWasEntered) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new EnvironmentInspectorWidget(&document(), &window);
    layout->addWidget(page);
    // The main window's Edit > Undo.
    QAction undoAction(&window);
    undoAction.setShortcut(QKeySequence::Undo);
    window.addAction(&undoAction);
    QObject::connect(&undoAction, &QAction::triggered, &window, [this] {
        if (document().canUndo()) {
            undo();
        }
    });
    window.resize(kInspectorWidth, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const entt::entity environment = create(Type::Environment);
    dawn::Heliodon heliodon = dawn::Environment(environment, &document()).heliodon();
    heliodon.setMode(dawn::HeliodonMode::DateTime);
    QDateEdit* date = page->dateTimePage()->dateEditor();
    QTimeEdit* time = page->dateTimePage()->timeEditor();
    auto* dateLine = qobject_cast<noon::LineEdit*>(date->findChild<QLineEdit*>());
    auto* timeLine = qobject_cast<noon::LineEdit*>(time->findChild<QLineEdit*>());
    ASSERT_NE(dateLine, nullptr);
    ASSERT_NE(timeLine, nullptr);

    // The ways in, each a step of keys and clicks.
    const auto clickAt = [](QLineEdit* line, double along) {
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(line->width() * along), line->height() / 2));
    };
    const auto clickAtTheEnd = [](QLineEdit* line) {
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(line->width() - 4, line->height() / 2));
    };
    const auto press = [](QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : box, key,
                        modifiers);
    };
    const auto type = [](const char* text) {
        test::typeAsKeyboard(QApplication::focusWidget(), QString::fromLatin1(text));
    };
    struct Case {
        const char* way;
        std::function<void()> keys;
        dawn::Date storedDate;
        dawn::Time storedTime;
        // The box that refuses what was typed; null when it is stored.
        noon::LineEdit* refusing = nullptr;
    } const cases[] = {
        {"Ctrl+A in the date, the date, Tab, the time, Return",
         [&] {
             clickAt(dateLine, 0.3);
             press(date, Qt::Key_A, Qt::ControlModifier);
             type("22/06/2026");
             press(date, Qt::Key_Tab);
             type("10:30:00");
             press(time, Qt::Key_Return);
         },
         {22, 6, 2026},
         {10, 30, 0}},
        {"Ctrl+A in the date, the date, Tab, a time of one-digit hour, Return",
         [&] {
             clickAt(dateLine, 0.3);
             press(date, Qt::Key_A, Qt::ControlModifier);
             type("22/06/2026");
             press(date, Qt::Key_Tab);
             type("9:30:00");
             press(time, Qt::Key_Return);
         },
         {22, 6, 2026},
         {9, 30, 0}},
        {"a click into the date leaving a cursor, Tab, the time, Return",
         [&] {
             clickAt(dateLine, 0.1);
             press(date, Qt::Key_Tab);
             type("8:20:00");
             press(time, Qt::Key_Return);
         },
         {21, 6, 2024},
         {8, 20, 0}},
        {"Shift+Tab from the time into the date, the date, Return",
         [&] {
             clickAt(timeLine, 0.1);
             press(time, Qt::Key_Backtab, Qt::ShiftModifier);
             type("2026-06-22");
             press(date, Qt::Key_Return);
         },
         {22, 6, 2026},
         {14, 30, 0}},
        {"a click at the end of the time, two BackSpaces, the seconds, Return",
         [&] {
             clickAtTheEnd(timeLine);
             press(time, Qt::Key_End);
             press(time, Qt::Key_Backspace);
             press(time, Qt::Key_Backspace);
             type("45");
             press(time, Qt::Key_Return);
         },
         {21, 6, 2024},
         {14, 30, 45}},
        {"a click at the end of the date, four BackSpaces, the year, Tab",
         [&] {
             clickAtTheEnd(dateLine);
             press(date, Qt::Key_End);
             for (int i = 0; i < 4; ++i) {
                 press(date, Qt::Key_Backspace);
             }
             type("2027");
             press(date, Qt::Key_Tab);
         },
         {21, 6, 2027},
         {14, 30, 0}},
        {"a click into the time, Home, an hour and minutes out of range, Return",
         [&] {
             clickAt(timeLine, 0.1);
             press(time, Qt::Key_Home);
             type("25:61");
             press(time, Qt::Key_Return);
         },
         {21, 6, 2024},
         {14, 30, 0},
         timeLine},
        {"Ctrl+A in the time, a whole time out of range, Tab",
         [&] {
             clickAt(timeLine, 0.1);
             press(time, Qt::Key_A, Qt::ControlModifier);
             type("24:00:00");
             press(time, Qt::Key_Tab);
         },
         {21, 6, 2024},
         {14, 30, 0},
         timeLine},
        {"Tab into the time from the date, a time cut short, Return",
         [&] {
             clickAt(dateLine, 0.1);
             press(date, Qt::Key_Tab);
             type("10:3");
             press(time, Qt::Key_Return);
         },
         {21, 6, 2024},
         {14, 30, 0},
         timeLine},
        {"a click into the date, Home, a day before it, Return",
         [&] {
             clickAt(dateLine, 0.1);
             press(date, Qt::Key_Home);
             type("3");
             press(date, Qt::Key_Return);
         },
         {21, 6, 2024},
         {14, 30, 0},
         dateLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        heliodon.setDate(dawn::Date{21, 6, 2024});
        heliodon.setTime(dawn::Time{14, 30, 0});
        page->setSelection({environment});
        forgetHistory();
        window.setFocus();
        c.keys();
        EXPECT_EQ(heliodon.date(), c.storedDate);
        EXPECT_EQ(heliodon.time(), c.storedTime);
        if (c.refusing != nullptr) {
            EXPECT_EQ(c.refusing->status(), noon::LineEdit::Error) << "the box says it refused the entry";
            EXPECT_FALSE(c.refusing->refusal().isEmpty());
            EXPECT_EQ(date->date(), QDate(2024, 6, 21)) << "the box shows the value stored";
            EXPECT_EQ(time->time(), QTime(14, 30, 0));
        } else {
            EXPECT_TRUE(dateLine->refusal().isEmpty()) << dateLine->refusal().toStdString();
            EXPECT_TRUE(timeLine->refusal().isEmpty()) << timeLine->refusal().toStdString();
        }
    }

    // Ctrl+Z in the time box after its commit is the document's undo, as in a number box.
    heliodon.setTime(dawn::Time{14, 30, 0});
    page->setSelection({environment});
    forgetHistory();
    clickAt(timeLine, 0.1);
    press(time, Qt::Key_A, Qt::ControlModifier);
    type("11:15:00");
    press(time, Qt::Key_Return);
    ASSERT_EQ(heliodon.time(), (dawn::Time{11, 15, 0}));
    ASSERT_EQ(QApplication::focusWidget(), time);
    press(time, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(heliodon.time(), (dawn::Time{14, 30, 0})) << "Ctrl+Z in the time box undid the time";
    EXPECT_EQ(time->time(), QTime(14, 30, 0));
}

// A date or a time the editors cannot show (a script or an old file may have stored one) shows as
// an empty editor, whatever the page showed before, and no step writes a value derived from it.
TEST_F(InspectorPages, AnImpossibleDateOrTimeShowsEmptyAndNoStepWritesIt) {
    EnvironmentInspectorWidget page(&document());
    page.resize(kInspectorWidth, 400);
    page.show();
    const entt::entity shownBefore = create(Type::Environment);
    const entt::entity impossible = create(Type::Environment);
    dawn::Heliodon before = dawn::Environment(shownBefore, &document()).heliodon();
    before.setMode(dawn::HeliodonMode::DateTime);
    before.setDate(dawn::Date{21, 6, 2024});
    before.setTime(dawn::Time{14, 30, 0});
    dawn::Heliodon heliodon = dawn::Environment(impossible, &document()).heliodon();
    heliodon.setMode(dawn::HeliodonMode::DateTime);
    QDateEdit* date = page.dateTimePage()->dateEditor();
    QTimeEdit* time = page.dateTimePage()->timeEditor();

    struct Case {
        dawn::Date date;
        dawn::Time time;
        bool dateShown;
        bool timeShown;
    } const cases[] = {
        {{31, 2, 2023}, {25, 61, 0}, false, false},
        {{29, 2, 2023}, {24, 0, 15}, false, false},
        {{1, 13, 2023}, {-1, 0, 0}, false, false},
        {{1, 1, 1000}, {12, 0, 60}, false, false}, // before the first day the date editor offers
        {{29, 2, 2024}, {10, 60, 0}, true, false},
        {{30, 4, 2023}, {23, 59, 59}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.date.day) + "/" + std::to_string(c.date.month) + "/" +
                     std::to_string(c.date.year) + " " + std::to_string(c.time.hour) + ":" +
                     std::to_string(c.time.minute) + ":" + std::to_string(c.time.second));
        storeAsAnOldFileMay(impossible, c.date, c.time);
        forgetHistory();
        page.setSelection({shownBefore});
        page.setSelection({impossible});
        EXPECT_EQ(date->text().trimmed().isEmpty(), !c.dateShown) << date->text().toStdString();
        EXPECT_EQ(time->text().trimmed().isEmpty(), !c.timeShown) << time->text().toStdString();
        if (c.dateShown) {
            EXPECT_EQ(date->date(), QDate(c.date.year, c.date.month, c.date.day));
        }
        if (c.timeShown) {
            EXPECT_EQ(time->time(), QTime(c.time.hour, c.time.minute, c.time.second));
        }
        // Steps on an empty editor (arrow keys, page keys, the wheel) write nothing.
        for (QDateTimeEdit* editor : {static_cast<QDateTimeEdit*>(date), static_cast<QDateTimeEdit*>(time)}) {
            const bool shown = editor == date ? c.dateShown : c.timeShown;
            if (shown) {
                continue;
            }
            editor->setFocus();
            for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp}) {
                QTest::keyClick(editor, key);
            }
            turnWheel(editor, editor->rect().center(), 1);
            EXPECT_TRUE(editor->text().trimmed().isEmpty()) << editor->text().toStdString();
        }
        EXPECT_EQ(heliodon.date(), c.date);
        EXPECT_EQ(heliodon.time(), c.time);
        EXPECT_FALSE(document().canUndo()) << "no step was written";
    }

    // A whole date or time typed into an empty editor repairs the environment, one step each;
    // what is only begun, or no date, leaves the editor empty and writes nothing.
    storeAsAnOldFileMay(impossible, dawn::Date{31, 2, 2023}, dawn::Time{25, 61, 0});
    page.setSelection({impossible});
    forgetHistory();
    ASSERT_TRUE(date->text().trimmed().isEmpty());
    typeInto(date, QStringLiteral("15 Mar"));
    typeInto(time, QStringLiteral("07:4"));
    EXPECT_TRUE(date->text().trimmed().isEmpty()) << date->text().toStdString();
    EXPECT_TRUE(time->text().trimmed().isEmpty()) << time->text().toStdString();
    EXPECT_FALSE(document().canUndo());
    typeInto(date, QStringLiteral("15/03/2023"));
    EXPECT_EQ(heliodon.date(), (dawn::Date{15, 3, 2023}));
    EXPECT_EQ(date->date(), QDate(2023, 3, 15));
    EXPECT_EQ(heliodon.time(), (dawn::Time{25, 61, 0}));
    EXPECT_TRUE(time->text().trimmed().isEmpty()) << "the time stays empty until one is typed";
    typeInto(time, QStringLiteral("07:45:30"));
    EXPECT_EQ(heliodon.time(), (dawn::Time{7, 45, 30}));
    EXPECT_EQ(time->time(), QTime(7, 45, 30));
    EXPECT_EQ(undoDepth(m_system), 2u) << "the date and the time are one step each";
    EXPECT_EQ(heliodon.date(), (dawn::Date{31, 2, 2023})) << "the undo brings back what was stored";
    EXPECT_TRUE(date->text().trimmed().isEmpty()) << date->text().toStdString();

    // A possible date stored afterwards shows at once and steps again.
    storeAsAnOldFileMay(impossible, dawn::Date{31, 2, 2023}, dawn::Time{25, 61, 0});
    page.setSelection({impossible});
    heliodon.setDate(dawn::Date{1, 3, 2023});
    heliodon.setTime(dawn::Time{8, 0, 0});
    EXPECT_EQ(date->date(), QDate(2023, 3, 1));
    EXPECT_FALSE(date->text().trimmed().isEmpty());
    EXPECT_EQ(time->time(), QTime(8, 0, 0));
    forgetHistory();
    date->setFocus();
    date->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(heliodon.date(), (dawn::Date{2, 3, 2023}));
    EXPECT_EQ(before.date(), (dawn::Date{21, 6, 2024})) << "the other environment is left alone";
    EXPECT_EQ(undoDepth(m_system), 1u);
}

// --- Scene pages --------------------------------------------------------------------------------

// Writes a 1024 x 512 RGBA picture.
void writeRgbaPng(const std::filesystem::path& path) {
    QImage image(1024, 512, QImage::Format_RGBA8888);
    image.fill(QColor(200, 120, 40, 128));
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// Answers the menu that pops up next: records which actions were enabled and chooses the named
// one, or closes the menu when it is disabled or missing.
class MenuAnswer {
public:
    explicit MenuAnswer(const QString& choice) {
        QTimer::singleShot(0, [this, choice] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                ADD_FAILURE() << "no menu popped up";
                return;
            }
            for (QAction* action : menu->actions()) {
                seen.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (disabled)"));
                if (action->text() == choice && action->isEnabled()) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
    }
    std::vector<std::string> seen;
};

void rightClick(QWidget* widget, const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

// A scene for the object, light, texture, material and baking pages: a definition of a flat mesh
// (2 x 0 x 1) with three material slots placed twice, once inside a group; a point and a spot light;
// a 1024 x 512 RGBA picture imported into the library with its texture entity; a water, an overlay
// and a realistic material; the default baking.
class ScenePages : public InspectorPages {
protected:
    void SetUp() override {
        InspectorPages::SetUp();
        dawn::DocumentImpl& doc = document();
        selection = std::make_unique<SelectionController>(&doc);
        assets = std::make_unique<AssetManagerModel>(&doc);
        assets->setKindIconPainter(&themedKindIcon);

        const entt::entity mesh = dawn::createMesh(doc, dawn::ArchetypeLevel::Public);
        dawn::BoundingBox3 box;
        box.min = glm::vec3(0.0f);
        box.max = glm::vec3(2.0f, 0.0f, 1.0f);
        ASSERT_TRUE(dawn::setMeshBoundingBox(doc, mesh, box));
        definition = create(Type::ObjectDefinition);
        ASSERT_TRUE(dawn::setObjectDefinitionMesh(doc, definition, mesh));
        water = create(Type::Material);
        overlay = create(Type::Material);
        realistic = create(Type::Material);
        dawn::setMaterialModel(doc, water, dawn::MaterialModel::Water);
        dawn::setMaterialModel(doc, overlay, dawn::MaterialModel::Overlay);
        dawn::setMaterialModel(doc, realistic, dawn::MaterialModel::Realistic);
        ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, definition, {water, overlay, realistic}));
        dawn::setObjectDefinitionMaterialSlots(doc, definition, {"Frame", "Handle", "Glass"});
        instance = *doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
        group = create(Type::GroupInstance);
        grouped = *doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), group);

        pointDefinition = create(Type::LightDefinition);
        spotDefinition = create(Type::LightDefinition);
        dawn::setLightDefinitionType(doc, pointDefinition, dawn::LightType::Point);
        dawn::setLightDefinitionType(doc, spotDefinition, dawn::LightType::Spot);
        pointLight =
            *doc.instantiate(pointDefinition, dawn::ArchetypeLevel::Public, glm::vec3(1.0f), entt::null);
        spotLight = *doc.instantiate(spotDefinition, dawn::ArchetypeLevel::Public,
                                     glm::vec3(0.0f, 3.0f, 0.0f), entt::null);

        const std::filesystem::path picture = m_system.file("maps/facade.png");
        std::filesystem::create_directories(picture.parent_path());
        writeRgbaPng(picture);
        doc.assetLibrary().import(picture, dawn::importerOptionsFor(dawn::ImporterType::Texture));
        ASSERT_TRUE(m_system.settle());
        const std::vector<foundation::Uid> imports = doc.assetLibrary().importers();
        ASSERT_EQ(imports.size(), 1u);
        const std::vector<dawn::Uri> uris = doc.assetLibrary().importerAssets(imports.front());
        ASSERT_FALSE(uris.empty());
        textureUri = uris.front();
        texture = doc.assetLibrary().assetEntity(textureUri);
        ASSERT_TRUE(doc.isOfType(Type::Texture, texture));

        const std::vector<entt::entity> bakings = doc.entitiesOfType(Type::Baking);
        ASSERT_FALSE(bakings.empty());
        baking = bakings.front();
        forgetHistory();
    }

    [[nodiscard]] std::size_t steps() { return document().commandStack().history().size(); }

    std::unique_ptr<SelectionController> selection;
    std::unique_ptr<AssetManagerModel> assets;
    entt::entity definition{}, instance{}, group{}, grouped{};
    entt::entity water{}, overlay{}, realistic{};
    entt::entity pointDefinition{}, spotDefinition{}, pointLight{}, spotLight{};
    entt::entity texture{}, baking{};
    dawn::Uri textureUri;
};

TEST_F(ScenePages, SizeAndMirroringFollowTheBoxAndKeepAFlatAxis) {
    ObjectSizeWidget size(&document());
    size.resize(kInspectorWidth, 200);
    size.show();
    dawn::SceneGraphItem item(instance, &document());
    item.setScale(glm::vec3(1.0f, 3.0f, 1.0f));
    forgetHistory();
    size.setEntity(instance);
    ThreeDoubleSpinBoxWidget* boxes = size.sizeEditor()->spinBoxes();
    EXPECT_TRUE(boxes->spinBox(0)->isEnabled());
    EXPECT_FALSE(boxes->spinBox(1)->isEnabled()) << "the mesh is flat along Y";
    EXPECT_TRUE(boxes->spinBox(2)->isEnabled());
    // The flat axis shows the size editor's least value.
    EXPECT_FLOAT_EQ(size.sizeEditor()->value().x, 2.0f);
    EXPECT_LE(size.sizeEditor()->value().y, 0.01f);
    EXPECT_FLOAT_EQ(size.sizeEditor()->value().z, 1.0f);
    if (size.sizeEditor()->isLocked()) {
        QTest::mouseClick(size.sizeEditor()->lockButton(), Qt::LeftButton, Qt::NoModifier);
    }
    ASSERT_FALSE(size.sizeEditor()->isLocked());

    typeInto(boxes->spinBox(0), "4");
    EXPECT_EQ(item.scale(), glm::vec3(2.0f, 3.0f, 1.0f)) << "the flat axis keeps its scale";
    EXPECT_EQ(steps(), 1u);

    // Mirroring X of (2, 1, 1) writes (-2, 1, 1); the size shown stays positive.
    item.setScale(glm::vec3(2.0f, 1.0f, 1.0f));
    forgetHistory();
    QTest::mouseClick(size.symmetryEditor()->checkBox(0), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(item.scale(), glm::vec3(-2.0f, 1.0f, 1.0f));
    EXPECT_EQ(steps(), 1u);
    EXPECT_FLOAT_EQ(size.sizeEditor()->value().x, 4.0f);
    undo();
    EXPECT_FALSE(size.symmetryEditor()->value().x) << "the undo came back";

    // "Restore size" within 0.001 of (1, 1, 1) is disabled.
    struct Restore {
        glm::vec3 scale;
        std::string seen;
        glm::vec3 after;
    } const restores[] = {{{1.0005f, 1.0f, 1.0f}, "Restore size (disabled)", {1.0005f, 1.0f, 1.0f}},
                          {{1.002f, 1.0f, 1.0f}, "Restore size", {1.0f, 1.0f, 1.0f}},
                          {{-2.0f, 0.5f, 1.0f}, "Restore size", {1.0f, 1.0f, 1.0f}}};
    for (const Restore& each : restores) {
        item.setScale(each.scale);
        MenuAnswer answer("Restore size");
        rightClick(&size, QPoint(20, 20));
        EXPECT_EQ(answer.seen, std::vector<std::string>{each.seen});
        EXPECT_EQ(item.scale(), each.after);
    }

    // A locked instance shows its size and mirroring disabled.
    item.setLocked(true);
    EXPECT_FALSE(boxes->spinBox(0)->isEnabled());
    EXPECT_FALSE(size.symmetryEditor()->isEnabled());
    item.setLocked(false);
    EXPECT_TRUE(size.symmetryEditor()->isEnabled());
}

// Coordinates far from the origin are shown as they are, and typing one component writes that
// component alone: the others keep their stored values, not the rounded or bounded values shown.
TEST_F(ScenePages, TypingOneFarCoordinateChangesThatCoordinateOnly) {
    InterfaceSettings settings;
    CameraInspectorWidget cameraPage(&document(), &settings);
    const entt::entity cameraEntity = create(Type::Camera);
    dawn::Camera camera(cameraEntity, &document());
    InstancePositionRotationWidget placement(&document());
    dawn::SceneGraphItem item(instance, &document());
    LightInstanceInspectorWidget lightPage(&document());
    dawn::LightInstance light(spotLight, &document());
    for (QWidget* page : std::initializer_list<QWidget*>{&cameraPage, &placement, &lightPage}) {
        page->resize(kInspectorWidth, 700);
        page->show();
    }

    const glm::vec3 far(12000.125f, 5.0f, -25000.375f);
    struct Case {
        const char* what;
        std::function<void()> show;
        std::function<ThreeDoubleSpinBoxWidget*()> editor;
        std::function<glm::vec3()> stored;
        std::function<void(const glm::vec3&)> store;
        glm::vec3 value;
        // Targets are computed from the placement and the distance aimed at, in single precision
        // over 27 km: they come back within this; stored values come back exactly (0).
        float tolerance;
        bool coordinate;
    } const cases[] = {
        {"camera position", [&] { cameraPage.setSelection({cameraEntity}); },
         [&] { return cameraPage.positionEditor(); }, [&] { return camera.position(); },
         [&](const glm::vec3& v) { camera.setPosition(v); }, far, 0.0f, true},
        {"camera target", [&] { cameraPage.setSelection({cameraEntity}); },
         [&] { return cameraPage.targetEditor(); }, [&] { return camera.target(); },
         [&](const glm::vec3& v) { camera.setTarget(v); }, -far, 0.02f, true},
        {"instance position", [&] { placement.setEntity(instance); },
         [&] { return placement.positionEditor(); }, [&] { return item.position(); },
         [&](const glm::vec3& v) { item.setPosition(v); }, far, 0.0f, true},
        {"instance rotation", [&] { placement.setEntity(instance); },
         [&] { return placement.rotationEditor(); }, [&] { return item.rotation(); },
         [&](const glm::vec3& v) { item.setRotation(v); }, glm::vec3(12.345f, 5.0f, -0.125f), 0.0f, false},
        {"spot light target", [&] { lightPage.setSelection({spotLight}); },
         [&] { return lightPage.targetEditor(); }, [&] { return light.target(); },
         [&](const glm::vec3& v) { light.setTarget(v); }, far, 0.02f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.store(c.value);
        c.show();
        ThreeDoubleSpinBoxWidget* editor = c.editor();
        const glm::vec3 before = c.stored();
        EXPECT_NEAR(editor->spinBox(0)->value(), before.x, 0.01) << "shown unbounded";
        EXPECT_NEAR(editor->spinBox(2)->value(), before.z, 0.01) << "shown unbounded";
        forgetHistory();
        typeInto(editor->spinBox(1), "6");
        const glm::vec3 after = c.stored();
        EXPECT_NEAR(after.y, 6.0f, std::max(c.tolerance, 1e-6f));
        if (c.tolerance == 0.0f) {
            EXPECT_EQ(after.x, before.x);
            EXPECT_EQ(after.z, before.z);
        } else {
            EXPECT_NEAR(after.x, before.x, c.tolerance);
            EXPECT_NEAR(after.z, before.z, c.tolerance);
        }
        EXPECT_EQ(steps(), 1u) << "one edit";
        if (!c.coordinate) {
            continue;
        }
        // A coordinate typed beyond 9999 is written as typed.
        forgetHistory();
        typeInto(editor->spinBox(0), "-15000.5");
        EXPECT_NEAR(c.stored().x, -15000.5f, std::max(c.tolerance, 1e-6f));
        EXPECT_NEAR(c.stored().z, before.z, c.tolerance);
    }
    drawUnderBothThemes(&cameraPage, "camera-far");
}

// A target typed at the very point a camera or a light stands is refused as a number box refuses
// an entry: nothing is stored, the box shows the stored value again, and its frame and tool tip
// say why until the user types there again.
TEST_F(ScenePages, APointTypedWhereItCannotAimIsRefusedWithItsReason) {
    InterfaceSettings settings;
    CameraInspectorWidget cameraPage(&document(), &settings);
    const entt::entity cameraEntity = create(Type::Camera);
    dawn::Camera camera(cameraEntity, &document());
    ASSERT_TRUE(camera.setPosition(glm::vec3(1.0f, 2.0f, 3.0f)));
    ASSERT_TRUE(camera.setTarget(glm::vec3(1.0f, 2.0f, 7.0f)));
    LightInstanceInspectorWidget lightPage(&document());
    dawn::LightInstance light(spotLight, &document());
    ASSERT_TRUE(light.setTarget(glm::vec3(0.0f, 3.0f, 4.0f)));
    for (QWidget* page : std::initializer_list<QWidget*>{&cameraPage, &lightPage}) {
        page->resize(kInspectorWidth, 700);
        page->show();
    }
    struct Case {
        const char* what;
        std::function<void()> show;
        ThreeDoubleSpinBoxWidget* editor;
        std::function<glm::vec3()> stored;
        // The component typed, at the value that puts the target on the position.
        int axis;
        const char* typed;
        const char* picture;
    } const cases[] = {
        {"camera target", [&] { cameraPage.setSelection({cameraEntity}); }, cameraPage.targetEditor(),
         [&] { return camera.target(); }, 2, "3", "refused-camera-target"},
        {"spot light target", [&] { lightPage.setSelection({spotLight}); }, lightPage.targetEditor(),
         [&] { return light.target(); }, 2, "0", "refused-light-target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        forgetHistory();
        const glm::vec3 before = c.stored();
        noon::DoubleSpinBox* box = c.editor->spinBox(c.axis);
        const QString shown = box->text();
        test::typeAndReturn(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(steps(), 0u) << "nothing stored";
        EXPECT_NEAR(glm::distance(c.stored(), before), 0.0f, 1e-4f);
        EXPECT_EQ(box->text(), shown) << "the stored value shown again";
        EXPECT_FALSE(box->behaviour().refusal().isEmpty()) << "the reason is shown";
        const auto* edit = qobject_cast<const noon::LineEdit*>(box->findChild<QLineEdit*>());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->status(), noon::LineEdit::Error);
        drawUnderBothThemes(c.editor == lightPage.targetEditor() ? static_cast<QWidget*>(&lightPage)
                                                                 : static_cast<QWidget*>(&cameraPage),
                            c.picture);
        // The focus leaving afterwards stores nothing either; typing again takes the refusal back.
        box->clearFocus();
        EXPECT_EQ(steps(), 0u);
        box->setFocus();
        box->selectAll();
        test::typeAsKeyboard(box, QStringLiteral("9"));
        EXPECT_TRUE(box->behaviour().refusal().isEmpty());
        QTest::keyClick(box, Qt::Key_Escape);
    }
}

// A coordinate up to the bound, negative or positive, is drawn whole in the narrow X/Y/Z boxes of
// every page that has them, at the sidebar's width and under both themes: every digit with both
// decimals, and the unit or, where the box has no room for it, the whole value with its unit in
// the box's tool tip. The drawn ink is as wide as the whole text drawn alone: a cut or scrolled
// text is narrower. A value typed into such a box is written as typed.
TEST_F(ScenePages, FarCoordinatesAreDrawnWholeInTheirBoxes) {
    InterfaceSettings settings;
    CameraInspectorWidget cameraPage(&document(), &settings);
    const entt::entity cameraEntity = create(Type::Camera);
    dawn::Camera camera(cameraEntity, &document());
    ObjectInstanceInspectorWidget objectPage(selection.get(), assets.get());
    GroupInspectorWidget groupPage(&document());
    LightInstanceInspectorWidget lightPage(&document());
    dawn::SceneGraphItem object(instance, &document());
    dawn::SceneGraphItem groupItem(group, &document());
    dawn::SceneGraphItem lightItem(spotLight, &document());
    dawn::LightInstance light(spotLight, &document());
    const glm::vec3 aimedFrom(1.25f, 2.5f, -3.75f);

    struct Case {
        const char* what;
        QWidget* page;
        std::function<void()> show;
        ThreeDoubleSpinBoxWidget* editor;
        std::function<glm::vec3()> stored;
        std::function<void(const glm::vec3&)> store;
    } const cases[] = {
        {"object instance position", &objectPage, [&] { objectPage.setSelection({instance}); },
         objectPage.placement()->positionEditor(), [&] { return object.position(); },
         [&](const glm::vec3& v) { object.setPosition(v); }},
        {"group position", &groupPage, [&] { groupPage.setSelection({group}); },
         groupPage.placement()->positionEditor(), [&] { return groupItem.position(); },
         [&](const glm::vec3& v) { groupItem.setPosition(v); }},
        {"light position", &lightPage, [&] { lightPage.setSelection({spotLight}); },
         lightPage.placement()->positionEditor(), [&] { return lightItem.position(); },
         [&](const glm::vec3& v) { lightItem.setPosition(v); }},
        {"light target", &lightPage, [&] { lightPage.setSelection({spotLight}); }, lightPage.targetEditor(),
         [&] { return light.target(); },
         [&](const glm::vec3& v) {
             lightItem.setPosition(aimedFrom);
             light.setTarget(v);
         }},
        {"camera position", &cameraPage, [&] { cameraPage.setSelection({cameraEntity}); },
         cameraPage.positionEditor(), [&] { return camera.position(); },
         [&](const glm::vec3& v) { camera.setPosition(v); }},
        {"camera target", &cameraPage, [&] { cameraPage.setSelection({cameraEntity}); },
         cameraPage.targetEditor(), [&] { return camera.target(); },
         [&](const glm::vec3& v) {
             camera.setPosition(aimedFrom);
             camera.setTarget(v);
         }},
    };
    const glm::vec3 farPoints[] = {{-15999.999f, 12345.678f, -12345.678f},
                                   {15999.999f, -9876.543f, 16000.0f},
                                   {-16000.0f, -15999.987f, 10000.006f}};

    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/%1.json").arg(theme)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (const glm::vec3& point : farPoints) {
                c.store(point);
                c.show();
                c.page->resize(kInspectorWidth, c.page->sizeHint().height());
                c.page->show();
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                EXPECT_LE(c.page->minimumSizeHint().width(), kInspectorWidth) << "the page fits the sidebar";
                const glm::vec3 stored = c.stored();
                for (int axis = 0; axis < 3; ++axis) {
                    noon::DoubleSpinBox* box = c.editor->spinBox(axis);
                    auto* field = box->findChild<QLineEdit*>();
                    ASSERT_NE(field, nullptr);
                    const QString number = QString::number(double(stored[axis]), 'f', 2);
                    const QString whole = number + QStringLiteral(" m");
                    const QString shown = field->text();
                    SCOPED_TRACE(whole.toStdString() + " shown as " + shown.toStdString());
                    EXPECT_TRUE(shown == whole || (shown == number && box->toolTip() == whole))
                        << "tool tip " << box->toolTip().toStdString();
                    EXPECT_LE(box->mapTo(c.page, QPoint(box->width(), 0)).x(), kInspectorWidth)
                        << "the box lies inside the page";

                    const QImage picture = field->grab().toImage();
                    const QColor ground = test::fieldGround(picture);
                    const test::InkSpan ink = test::inkSpan(picture, ground);
                    const test::InkSpan alone = test::wholeTextInk(field, shown, ground);
                    ASSERT_FALSE(ink.empty()) << "the value is drawn";
                    EXPECT_GE(ink.first, 1) << "ink from column " << ink.first;
                    EXPECT_LE(ink.last, picture.width() - 2)
                        << "ink to column " << ink.last << " of " << picture.width();
                    EXPECT_GE(ink.width(), alone.width() - 1)
                        << "drawn " << ink.width() << " pixels wide of " << alone.width() << " in a field of "
                        << field->width();
                }
            }
        }
    }
    // Typing into a box that left its unit out writes exactly the value typed in one step, and a
    // value with room for its unit shows it again; focusing and leaving the box writes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Targets are computed from the placement and the distance aimed at, in single precision.
        const float tolerance =
            c.editor == cameraPage.targetEditor() || c.editor == lightPage.targetEditor() ? 0.02f : 0.0f;
        c.store(farPoints[0]);
        c.show();
        noon::DoubleSpinBox* box = c.editor->spinBox(0);
        ASSERT_EQ(box->text(), QStringLiteral("-16000.00"));
        forgetHistory();
        box->setFocus();
        QApplication::processEvents();
        box->clearFocus();
        QApplication::processEvents();
        EXPECT_EQ(steps(), 0u) << "focusing and leaving wrote";
        typeInto(box, QStringLiteral("-15999.87"));
        EXPECT_NEAR(c.stored().x, -15999.87f, tolerance);
        EXPECT_EQ(steps(), 1u) << "one step";
        EXPECT_EQ(box->text(), QStringLiteral("-15999.87"));
        EXPECT_EQ(box->toolTip(), QStringLiteral("-15999.87 m"));
        typeInto(box, QStringLiteral("2.51"));
        EXPECT_NEAR(c.stored().x, 2.51f, tolerance);
        EXPECT_EQ(box->text(), QStringLiteral("2.51 m"));
        EXPECT_TRUE(box->toolTip().isEmpty()) << box->toolTip().toStdString();
        box->clearFocus();
    }

    for (QWidget* page : std::initializer_list<QWidget*>{&objectPage, &lightPage, &cameraPage}) {
        for (const Case& c : cases) {
            if (c.page == page) {
                c.store(farPoints[0]);
                c.show();
            }
        }
    }
    drawUnderBothThemes(&objectPage, "far-coordinates-object-instance");
    drawUnderBothThemes(&lightPage, "far-coordinates-light-instance");
    drawUnderBothThemes(&cameraPage, "far-coordinates-camera");
}

// Mirroring flips the sign of one scale and sizing one axis changes that scale, from the box's
// exact extent: never the other axes, whatever their sizes round to at two decimals.
TEST_F(ScenePages, MirroringOrSizingOneAxisKeepsTheOtherScales) {
    // An instance of a new definition whose box has the given extent, at the given scale.
    const auto place = [&](const glm::vec3& extent, const glm::vec3& scale) {
        const entt::entity placed = test::placePart(document(), extent);
        dawn::SceneGraphItem(placed, &document()).setScale(scale);
        return placed;
    };
    const glm::vec3 tiny(0.004f);
    const glm::vec3 odd(1.234f, 0.567f, 2.345f);
    enum class Gesture { MirrorX, TypeX, TypeY };
    struct Case {
        const char* what;
        glm::vec3 extent;
        glm::vec3 scale;
        bool locked;
        Gesture gesture;
        const char* typed;
        glm::vec3 expected;
    } const cases[] = {
        {"4 mm part mirrored", tiny, glm::vec3(1.0f), false, Gesture::MirrorX, "", {-1.0f, 1.0f, 1.0f}},
        {"odd part mirrored", odd, glm::vec3(1.0f), false, Gesture::MirrorX, "", {-1.0f, 1.0f, 1.0f}},
        {"odd part unmirrored", odd, {-1.5f, 1.0f, 0.75f}, false, Gesture::MirrorX, "", {1.5f, 1.0f, 0.75f}},
        {"Y typed", odd, glm::vec3(1.0f), false, Gesture::TypeY, "1", {1.0f, 1.0f / 0.567f, 1.0f}},
        {"X typed on a mirrored axis", odd, {-1.0f, 1.0f, 1.0f}, false, Gesture::TypeX, "2.47",
         {-2.47f / 1.234f, 1.0f, 1.0f}},
        {"X typed, locked", odd, glm::vec3(1.0f), true, Gesture::TypeX, "2.5",
         glm::vec3(2.5f / 1.234f)},
        {"Y typed, locked, mirrored X", odd, {-2.0f, 1.0f, 3.0f}, true, Gesture::TypeY, "1.5",
         glm::vec3(-2.0f, 1.0f, 3.0f) * (1.5f / 0.567f)},
    };
    ObjectSizeWidget size(&document());
    size.resize(kInspectorWidth, 200);
    size.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const entt::entity placed = place(c.extent, c.scale);
        const dawn::SceneGraphItem item(placed, &document());
        forgetHistory();
        size.setEntity(placed);
        if (size.sizeEditor()->isLocked() != c.locked) {
            QTest::mouseClick(size.sizeEditor()->lockButton(), Qt::LeftButton, Qt::NoModifier);
        }
        ASSERT_EQ(size.sizeEditor()->isLocked(), c.locked);
        switch (c.gesture) {
        case Gesture::MirrorX:
            QTest::mouseClick(size.symmetryEditor()->checkBox(0), Qt::LeftButton, Qt::NoModifier);
            break;
        case Gesture::TypeX:
            typeInto(size.sizeEditor()->spinBoxes()->spinBox(0), c.typed);
            break;
        case Gesture::TypeY:
            typeInto(size.sizeEditor()->spinBoxes()->spinBox(1), c.typed);
            break;
        }
        const glm::vec3 scale = item.scale();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(scale[axis], c.expected[axis]) << "axis " << axis;
        }
        EXPECT_EQ(steps(), 1u);
        // The page shows the entity's size again, the lock's proportions included, as it is: a
        // size below the display's precision is not shown as the boxes' least size.
        EXPECT_FLOAT_EQ(size.sizeEditor()->value().z, c.extent.z * std::abs(scale.z));
    }
    if (size.sizeEditor()->isLocked()) {
        QTest::mouseClick(size.sizeEditor()->lockButton(), Qt::LeftButton, Qt::NoModifier);
    }

    // Mirroring on and off again leaves a part never resized at (1, 1, 1): nothing to restore.
    for (const glm::vec3& extent : {tiny, odd}) {
        const entt::entity placed = place(extent, glm::vec3(1.0f));
        size.setEntity(placed);
        QTest::mouseClick(size.symmetryEditor()->checkBox(0), Qt::LeftButton, Qt::NoModifier);
        QTest::mouseClick(size.symmetryEditor()->checkBox(0), Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(dawn::SceneGraphItem(placed, &document()).scale(), glm::vec3(1.0f));
        MenuAnswer answer("Restore size");
        rightClick(&size, QPoint(20, 20));
        EXPECT_EQ(answer.seen, std::vector<std::string>{"Restore size (disabled)"});
    }
}

TEST_F(ScenePages, ObjectPagesRenameMoveAndNameSlots) {
    ObjectInstanceInspectorWidget page(selection.get(), assets.get());
    page.resize(kInspectorWidth, 700);
    page.show();
    page.setSelection({instance, grouped});
    std::vector<std::pair<dawn::Id, int>> highlighted;
    QObject::connect(selection.get(), &SelectionController::highlightSubmesh,
                     [&](dawn::Id id, int index) { highlighted.emplace_back(id, index); });

    typeInto(page.nameEdit(), "Window");
    EXPECT_EQ(dawn::Archetype(instance, &document()).name(), "Window");
    EXPECT_EQ(steps(), 1u);
    undo();
    EXPECT_NE(page.nameEdit()->text(), "Window") << "the undo came back through the observers";

    typeInto(page.placement()->positionEditor()->spinBox(2), "2.5");
    EXPECT_FLOAT_EQ(dawn::SceneGraphItem(instance, &document()).position().z, 2.5f);
    dawn::SceneGraphItem(instance, &document()).setRotation(glm::vec3(0.0f, 90.0f, 0.0f));
    EXPECT_FLOAT_EQ(page.placement()->rotationEditor()->value().y, 90.0f);

    // Renaming slot 2 replaces that name only.
    MaterialListWidget* list = page.materials()->materialList();
    ASSERT_EQ(list->rowCount(), 3);
    list->editItem(list->item(2, 0));
    QLineEdit* line = nullptr;
    for (QLineEdit* candidate :
         list->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
        line = candidate;
    }
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "Mirror");
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dawn::ObjectDefinition(definition, &document()).materialSlots(),
              (std::vector<std::string>{"Frame", "Handle", "Mirror"}));

    // Hovering a slot asks for its part of the mesh to be highlighted.
    QTest::mouseMove(list->viewport(), list->visualItemRect(list->item(1, 0)).center());
    ASSERT_FALSE(highlighted.empty());
    EXPECT_EQ(highlighted.front(), (std::pair<dawn::Id, int>(definition, 1)));

    drawUnderBothThemes(&page, "object-instance");

    // An empty selection disables the page and keeps what the hosted widgets show.
    page.setSelection({});
    EXPECT_FALSE(page.isEnabled());
    EXPECT_EQ(page.placement()->entity(), instance) << "the hosted widgets keep their entity";

    GroupInspectorWidget groupPage(&document());
    groupPage.setSelection({group});
    EXPECT_FLOAT_EQ(groupPage.sizeWidget()->sizeEditor()->value().x, 2.0f);
    EXPECT_FLOAT_EQ(groupPage.sizeWidget()->sizeEditor()->value().z, 1.0f);
    drawUnderBothThemes(&groupPage, "group");

    ObjectDefinitionInspectorWidget definitionPage(selection.get(), assets.get());
    definitionPage.setSelection({definition});
    EXPECT_EQ(definitionPage.materials()->materialList()->rowCount(), 3);
    typeInto(definitionPage.nameEdit(), "Window frame");
    EXPECT_EQ(dawn::Archetype(definition, &document()).name(), "Window frame");
    drawUnderBothThemes(&definitionPage, "object-definition");
}

TEST_F(ScenePages, NameBoxesRefuseBlankNamesAndLockedRenamesAndShowNamesFromTheStart) {
    InterfaceSettings settings;
    ObjectInstanceInspectorWidget objectPage(selection.get(), assets.get());
    GroupInspectorWidget groupPage(&document());
    LightInstanceInspectorWidget lightPage(&document());
    CameraInspectorWidget cameraPage(&document(), &settings);
    const entt::entity camera = create(Type::Camera);
    const struct {
        QWidget* page;
        QLineEdit* name;
        entt::entity entity;
        std::function<void(const std::vector<dawn::Id>&)> select;
    } pages[] = {
        {&objectPage, objectPage.nameEdit(), instance, [&](const auto& ids) { objectPage.setSelection(ids); }},
        {&groupPage, groupPage.nameEdit(), group, [&](const auto& ids) { groupPage.setSelection(ids); }},
        {&lightPage, lightPage.nameEdit(), spotLight, [&](const auto& ids) { lightPage.setSelection(ids); }},
        {&cameraPage, cameraPage.nameEdit(), camera, [&](const auto& ids) { cameraPage.setSelection(ids); }},
    };
    const std::string longName = "A very long name that no sidebar is wide enough to show whole, "
                                 "so the box must show where it starts";
    // The box's ground colour, inside its border, left of where a name starts, beside that of a
    // disabled box of the same size on the same page.
    const auto nameBoxGround = [](QLineEdit* box) {
        const QImage picture = box->grab().toImage();
        return picture.pixelColor(3, picture.height() - 4);
    };
    const auto disabledGround = [&nameBoxGround](QLineEdit* box) {
        QLineEdit reference(box->parentWidget());
        reference.setEnabled(false);
        reference.setGeometry(box->geometry());
        reference.show();
        return nameBoxGround(&reference);
    };
    // The picture of a disabled box of the same size on the same page, holding `text`.
    const auto disabledBox = [](QLineEdit* box, const QString& text) {
        QLineEdit reference(text, box->parentWidget());
        reference.setCursorPosition(0);
        reference.setEnabled(false);
        reference.setGeometry(box->geometry());
        reference.show();
        return reference.grab().toImage();
    };
    // The colour of a box's text: of all its pixels, the one farthest from its ground (the empty
    // strip inside its border on the left).
    const auto inkOf = [](const QImage& picture) {
        const QColor ground = picture.pixelColor(3, picture.height() / 2);
        QRgb ink = ground.rgb();
        int farthest = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 4; x < picture.width() - 4; ++x) {
                const QColor c = picture.pixelColor(x, y);
                const int distance = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                                     std::abs(c.blue() - ground.blue());
                if (distance > farthest) {
                    farthest = distance;
                    ink = c.rgb();
                }
            }
        }
        return ink;
    };
    for (const auto& shown : pages) {
        SCOPED_TRACE(shown.page->metaObject()->className());
        dawn::Archetype entity(shown.entity, &document());
        ASSERT_TRUE(entity.setName("Before"));
        shown.page->resize(kInspectorWidth, 700);
        shown.page->show();
        shown.select({shown.entity});
        forgetHistory();

        // A blank name is refused and the box shows the name again.
        for (const char* blank : {"", "   "}) {
            shown.name->setFocus();
            shown.name->selectAll();
            QTest::keyClick(shown.name, Qt::Key_Delete);
            QTest::keyClicks(shown.name, blank);
            QTest::keyClick(shown.name, Qt::Key_Return);
            EXPECT_EQ(entity.name(), "Before") << "'" << blank << "'";
            EXPECT_EQ(shown.name->text(), "Before") << "'" << blank << "'";
            // The box says why, as a number box says of an entry it refuses.
            const auto* box = qobject_cast<const noon::LineEdit*>(shown.name);
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->refusal().isEmpty()) << "'" << blank << "'";
            EXPECT_EQ(box->status(), noon::LineEdit::Error);
        }
        EXPECT_EQ(steps(), 0u);
        // The page showing the entity again takes the refusal back.
        shown.select({shown.entity});
        EXPECT_EQ(qobject_cast<const noon::LineEdit*>(shown.name)->status(), noon::LineEdit::None);
        EXPECT_EQ(shown.name->toolTip(), QStringLiteral("Before"));

        // Locked from anywhere, the box takes no typing; unlocked, it does again.
        QApplication::setActiveWindow(shown.page);
        shown.name->setFocus();
        ASSERT_TRUE(shown.name->hasFocus());
        ASSERT_TRUE(entity.setLocked(true));
        EXPECT_TRUE(shown.name->isReadOnly());
        EXPECT_FALSE(shown.name->hasFocus()) << "locked while focused, it lets the focus go";
        // Drawn as the disabled editors are: their background and border, no focus ring.
        shown.name->setFocus();
        EXPECT_EQ(nameBoxGround(shown.name), disabledGround(shown.name));
        shown.name->clearFocus();
        // Neither a click nor Tab focuses it, and its name is greyed as the value editors' are,
        // under either theme, whichever was taken last.
        QTest::mouseClick(shown.name, Qt::LeftButton, Qt::NoModifier, QPoint(10, shown.name->height() / 2));
        EXPECT_FALSE(shown.name->hasFocus()) << "a click focuses a locked name";
        EXPECT_EQ(shown.name->focusPolicy(), Qt::NoFocus) << "Tab reaches a locked name";
        for (const char* theme : {"dark", "light"}) {
            SCOPED_TRACE(theme);
            useTheme(theme);
            const QRgb drawn = inkOf(shown.name->grab().toImage());
            EXPECT_EQ(QColor(drawn).name().toStdString(),
                      QColor(inkOf(disabledBox(shown.name, shown.name->text()))).name().toStdString())
                << "the name's text is not in the disabled editors' colour";
            EXPECT_NE(drawn, inkOf(disabledBox(shown.name, QString()))) << "the name's text is not drawn";
        }
        typeInto(shown.name, "After");
        EXPECT_EQ(entity.name(), "Before");
        EXPECT_EQ(shown.name->text(), "Before");
        ASSERT_TRUE(entity.setLocked(false));
        EXPECT_FALSE(shown.name->isReadOnly());
        EXPECT_NE(nameBoxGround(shown.name), disabledGround(shown.name)) << "unlocked, it reads as editable";
        shown.name->setFocus();
        EXPECT_TRUE(shown.name->hasFocus()) << "unlocked, it takes the focus again";

        // A long name shows from its first character, whole in the tool tip.
        ASSERT_TRUE(entity.setName(longName));
        EXPECT_EQ(shown.name->cursorPosition(), 0);
        EXPECT_EQ(shown.name->toolTip().toStdString(), longName);
        typeInto(shown.name, "After");
        EXPECT_EQ(entity.name(), "After");
        shown.page->hide();
    }

    // A locked camera's page under both themes, for a person to look at.
    ASSERT_TRUE(dawn::Archetype(camera, &document()).setLocked(true));
    cameraPage.setSelection({camera});
    drawUnderBothThemes(&cameraPage, "camera-locked");
    ASSERT_TRUE(dawn::Archetype(camera, &document()).setLocked(false));

    // A locked spot light's target cannot be moved from its page either.
    ASSERT_TRUE(dawn::Archetype(spotLight, &document()).setLocked(true));
    EXPECT_FALSE(lightPage.targetEditor()->isEnabled());
    lightPage.setSelection({spotLight});
    EXPECT_FALSE(lightPage.targetEditor()->isEnabled()) << "shown again while locked";
    drawUnderBothThemes(&lightPage, "light-instance-locked");
    ASSERT_TRUE(dawn::Archetype(spotLight, &document()).setLocked(false));
    EXPECT_TRUE(lightPage.targetEditor()->isEnabled());
}

TEST_F(ScenePages, TheTargetFollowsOnlyTheShownLightAndAimingIsOneStep) {
    LightInstanceInspectorWidget page(&document());
    page.resize(kInspectorWidth, 700);
    page.show();
    page.setSelection({pointLight});
    EXPECT_FALSE(page.targetSection()->isVisibleTo(&page)) << "a point light has no target";
    // Another light's type change leaves the shown light's page alone.
    dawn::LightDefinition(spotDefinition, &document()).setType(dawn::LightType::Point);
    dawn::LightDefinition(spotDefinition, &document()).setType(dawn::LightType::Spot);
    EXPECT_FALSE(page.targetSection()->isVisibleTo(&page));
    // The shown light's own definition turned into a spot shows the target at once.
    auto* type = page.settings()->findChild<QComboBox*>();
    ASSERT_NE(type, nullptr);
    pick(type, "Spot");
    EXPECT_EQ(dawn::LightDefinition(pointDefinition, &document()).type(), dawn::LightType::Spot);
    EXPECT_TRUE(page.targetSection()->isVisibleTo(&page));

    page.setSelection({spotLight});
    EXPECT_TRUE(page.targetSection()->isVisibleTo(&page));
    forgetHistory();
    dawn::LightInstance light(spotLight, &document());
    // A target at the light's own position makes no edit.
    typeInto(page.targetEditor()->spinBox(1), "3");
    typeInto(page.targetEditor()->spinBox(0), "0");
    typeInto(page.targetEditor()->spinBox(2), "0");
    if (page.targetEditor()->value() == glm::vec3(0.0f, 3.0f, 0.0f)) {
        EXPECT_EQ(steps(), 0u);
    }
    forgetHistory();
    typeInto(page.targetEditor()->spinBox(0), "4");
    const glm::vec3 aimed = page.targetEditor()->value();
    EXPECT_NEAR(glm::distance(light.target(), aimed), 0.0f, 1e-3f);
    EXPECT_EQ(steps(), 1u) << "aiming turns the light and stores the distance in one step";
    // Moving the light elsewhere updates the target shown along its direction.
    light.setPosition(glm::vec3(1.0f, 3.0f, 0.0f));
    EXPECT_NEAR(glm::distance(page.targetEditor()->value(), light.target()), 0.0f, 1e-3f);

    typeInto(page.nameEdit(), "Desk spot");
    EXPECT_EQ(light.name(), "Desk spot");
    EXPECT_NE(dawn::Archetype(spotDefinition, &document()).name(), "Desk spot");
    drawUnderBothThemes(&page, "light-instance");

    LightDefinitionInspectorWidget definitionPage(&document());
    definitionPage.setSelection({spotDefinition});
    typeInto(definitionPage.nameEdit(), "Reading lamp");
    EXPECT_EQ(dawn::Archetype(spotDefinition, &document()).name(), "Reading lamp");
    EXPECT_EQ(light.name(), "Desk spot") << "the instance keeps its own name";
    drawUnderBothThemes(&definitionPage, "light-definition");
}

// --- Edits of every box of every page -----------------------------------------------------------

// The boxes of a page a user can type into, in creation order: spin boxes (dates and times too)
// and line edits that are not a spin box's or a combo's own.
std::vector<QWidget*> typableBoxesOf(QWidget* page) {
    std::vector<QWidget*> boxes;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(page) || !child->isEnabled()) {
            continue;
        }
        if (qobject_cast<QAbstractSpinBox*>(child) != nullptr) {
            boxes.push_back(child);
            continue;
        }
        auto* line = qobject_cast<QLineEdit*>(child);
        QWidget* owner = child->parentWidget();
        if (line != nullptr && !line->isReadOnly() && qobject_cast<QAbstractSpinBox*>(owner) == nullptr &&
            qobject_cast<QComboBox*>(owner) == nullptr) {
            boxes.push_back(child);
        }
    }
    return boxes;
}

// Names a box for a failure message: its class and the classes of its owners up to the page.
std::string boxName(QWidget* box, QWidget* page) {
    std::string name = box->metaObject()->className();
    for (QWidget* owner = box->parentWidget(); owner != nullptr && owner != page;
         owner = owner->parentWidget()) {
        name += std::string(" in ") + owner->metaObject()->className();
    }
    return name;
}

// Focuses the box and types over its whole text, without confirming.
void startTyping(QWidget* box, const QString& typed) {
    box->setFocus();
    if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(box)) {
        spinBox->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->selectAll();
    }
    QTest::keyClicks(box, typed);
}

// Every page of the sidebar built over the scene and showing one of its entities, or the texture
// settings alone, which the material pages host.
struct PageMaker {
    const char* name;
    std::function<QWidget*()> make;
    // The entity shown, whose name the page's name box edits; null for the project's settings.
    entt::entity shown;
};

// Stored values that no box shows exactly at its decimals, and a place of the scene for every page.
class EveryPage : public ScenePages {
protected:
    void SetUp() override {
        ScenePages::SetUp();
        camera = create(Type::Camera);
        environment = create(Type::Environment);
        dawn::Camera shot(camera, &document());
        ASSERT_TRUE(shot.setPosition({1.2345f, 2.3456f, 3.4567f}));
        ASSERT_TRUE(shot.setTarget({10.0001f, 0.005f, -3.3333f}));
        ASSERT_TRUE(shot.setFov(33.333));
        ASSERT_TRUE(shot.setExposureCorrection(1.234));
        dawn::Heliodon sun = dawn::Environment(environment, &document()).heliodon();
        static_cast<void>(sun.setMode(dawn::HeliodonMode::Manual));
        ASSERT_TRUE(sun.setSunPosition({30.123, 45.123}));
        dawn::ProjectSettings settings = document().projectSettings();
        ASSERT_TRUE(settings.setGeoCoords({40.7128, -74.0060}));
        ASSERT_TRUE(settings.setNorthAngle(12.345));
        std::optional<dawn::Ground> ground = settings.ground();
        ASSERT_TRUE(ground.has_value());
        ASSERT_TRUE(ground->setPosition({0.0f, 1.2345f, 0.0f}));
        dawn::Material oak(realistic, &document());
        ASSERT_TRUE(oak.setTextureRotation({0.0f, 0.0f, 12.345f}));
        ASSERT_TRUE(oak.setTextureOffset({0.1234f, 250.0f}));
        ASSERT_TRUE(oak.setTextureSize({0.333f, 3.0f}));
        dawn::SceneGraphItem item(instance, &document());
        ASSERT_TRUE(item.setPosition({1.2345f, -0.004f, 6.789f}));
        ASSERT_TRUE(item.setRotation({12.345f, 0.0f, -0.004f}));
        dawn::Baking bake(baking, &document());
        ASSERT_TRUE(bake.setCacheMergeBorderShrink(0.123));
        ASSERT_TRUE(bake.setCacheInterpSamplesCount(70000));
        ASSERT_TRUE(dawn::LightDefinition(spotDefinition, &document()).setIntensity(6000.25f));
        forgetHistory();
    }

    // Builds each page as its own window, shown at the sidebar's width and active, so that its
    // boxes take the focus; nothing is painted, which typing needs not.
    std::vector<PageMaker> pageMakers() {
        const auto shown = [](QWidget* page) {
            page->resize(kInspectorWidth, 900);
            page->show();
            QApplication::setActiveWindow(page);
            return page;
        };
        const auto selecting = [shown](auto* page, entt::entity entity) {
            page->setSelection({entity});
            return shown(page);
        };
        dawn::Document* doc = &document();
        return {
            {"camera", [=, this] { return selecting(new CameraInspectorWidget(doc, &m_interface), camera); },
             camera},
            {"environment", [=, this] { return selecting(new EnvironmentInspectorWidget(doc), environment); },
             environment},
            {"project settings", [=] { return shown(new ProjectSettingsInspectorWidget(doc)); }, entt::null},
            {"group", [=, this] { return selecting(new GroupInspectorWidget(doc), group); }, group},
            {"object instance",
             [=, this] {
                 return selecting(new ObjectInstanceInspectorWidget(selection.get(), assets.get()), instance);
             },
             instance},
            {"object definition",
             [=, this] {
                 return selecting(new ObjectDefinitionInspectorWidget(selection.get(), assets.get()),
                                  definition);
             },
             definition},
            {"light instance",
             [=, this] { return selecting(new LightInstanceInspectorWidget(doc), spotLight); }, spotLight},
            {"light definition",
             [=, this] { return selecting(new LightDefinitionInspectorWidget(doc), spotDefinition); },
             spotDefinition},
            {"texture", [=, this] { return selecting(new TextureInspectorWidget(doc), texture); }, texture},
            {"baking", [=, this] { return selecting(new BakingInspectorWidget(doc), baking); }, baking},
            {"material",
             [=, this] {
                 return selecting(new MaterialStandardInspectorWidget(doc, assets.get()), realistic);
             },
             realistic},
            {"material (administrator)",
             [=, this] { return selecting(new MaterialAdminInspectorWidget(doc, assets.get()), realistic); },
             realistic},
            {"texture settings",
             [=, this] {
                 auto* page = new TextureSettingsWidget(nullptr, doc, false);
                 page->setMaterial(realistic, false, dawn::Material(realistic, doc).visibility(1));
                 return shown(page);
             },
             realistic},
        };
    }

    InterfaceSettings m_interface;
    entt::entity camera{}, environment{};
};

// Focusing a box and leaving it, with or without Return, writes nothing: the boxes show stored
// values rounded, bounded or both, and none of them may be written back.
TEST_F(EveryPage, FocusingAndLeavingAnyBoxWritesNothing) {
    for (const PageMaker& maker : pageMakers()) {
        SCOPED_TRACE(maker.name);
        const std::unique_ptr<QWidget> page(maker.make());
        const std::vector<QWidget*> boxes = typableBoxesOf(page.get());
        EXPECT_FALSE(boxes.empty());
        forgetHistory();
        for (QWidget* box : boxes) {
            box->setFocus();
            ASSERT_TRUE(box->hasFocus()) << boxName(box, page.get());
            QTest::keyClick(box, Qt::Key_Return);
            // The focus leaves for the next box, or for nothing after the last.
            box->clearFocus();
            EXPECT_EQ(steps(), 0u) << boxName(box, page.get()) << " wrote what it shows";
            forgetHistory();
        }
    }
}

// The texture rotation box writes only a rotation the user gave it, and then as typed, even when
// the typed text is what the box showed for a stored value it rounds.
TEST_F(ScenePages, TheTextureRotationBoxWritesOnlyATypedRotation) {
    TextureSettingsWidget widget(nullptr, &document(), false);
    showAtInspectorWidth(&widget);
    dawn::Material oak(realistic, &document());
    QDoubleSpinBox* box = widget.rotationBox();
    struct Case {
        float stored;
        const char* typed; // Nothing typed when empty: the box is focused and left.
        float expected;
    } const cases[] = {{12.345f, "", 12.345f},     {1234.0f, "", 1234.0f}, {-0.004f, "", -0.004f},
                       {12.345f, "12.35", 12.35f}, {-0.004f, "-0", 0.0f},  {7.125f, "45.5", 45.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " typed '" + c.typed + "'");
        ASSERT_TRUE(oak.setTextureRotation({1.5f, -2.5f, c.stored}));
        widget.setMaterial(realistic, false, oak.visibility(1));
        forgetHistory();
        box->setFocus();
        if (*c.typed != '\0') {
            box->selectAll();
            QTest::keyClicks(box, c.typed);
        }
        QTest::keyClick(box, Qt::Key_Return);
        box->clearFocus();
        EXPECT_EQ(oak.textureRotation().z, c.expected);
        EXPECT_EQ(oak.textureRotation().x, 1.5f);
        EXPECT_EQ(oak.textureRotation().y, -2.5f);
        EXPECT_EQ(steps(), oak.textureRotation().z == c.stored ? 0u : 1u);
    }
}

// One offset component typed replaces that component alone; the other keeps its stored value,
// even beyond the boxes' range of -100 to 100 or between their hundredths.
TEST_F(ScenePages, TypingOneTextureOffsetComponentKeepsTheOther) {
    TextureSettingsWidget widget(nullptr, &document(), false);
    showAtInspectorWidth(&widget);
    dawn::Material oak(realistic, &document());
    struct Case {
        glm::vec2 stored;
        int axis;
        const char* typed;
        glm::vec2 expected;
    } const cases[] = {{{250.0f, 1.0f}, 1, "2", {250.0f, 2.0f}},
                       {{0.1234f, -300.0f}, 0, "0.5", {0.5f, -300.0f}},
                       {{12.345f, 6.789f}, 1, "-1.25", {12.345f, -1.25f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.stored) + " typed " + c.typed);
        ASSERT_TRUE(oak.setTextureOffset(c.stored));
        widget.setMaterial(realistic, false, oak.visibility(1));
        forgetHistory();
        typeAndReturn(widget.offsetEditor()->spinBox(c.axis), c.typed);
        EXPECT_EQ(oak.textureOffset().x, c.expected.x);
        EXPECT_EQ(oak.textureOffset().y, c.expected.y);
        EXPECT_EQ(steps(), 1u);
    }
}

// An angle of the sun, a latitude or a longitude typed replaces that value alone: the other keeps
// its stored value, not the one its box shows rounded or bounded.
TEST_F(InspectorPages, EachSunAndPlaceBoxWritesItsOwnValue) {
    EnvironmentInspectorWidget environmentPage(&document());
    const entt::entity environment = create(Type::Environment);
    dawn::Heliodon heliodon = dawn::Environment(environment, &document()).heliodon();
    static_cast<void>(heliodon.setMode(dawn::HeliodonMode::Manual));
    ProjectSettingsInspectorWidget settingsPage(&document());
    dawn::ProjectSettings settings = document().projectSettings();
    for (QWidget* page : std::initializer_list<QWidget*>{&environmentPage, &settingsPage}) {
        page->resize(kInspectorWidth, 800);
        page->show();
    }
    struct Case {
        const char* what;
        std::pair<double, double> stored;
        bool first; // The first value (elevation, latitude) typed, else the second.
        const char* typed;
        std::pair<double, double> expected;
        bool sun;
    } const cases[] = {
        {"elevation beside 45.123", {30.0, 45.123}, true, "40", {40.0, 45.123}, true},
        {"elevation beside 400", {30.0, 400.0}, true, "40", {40.0, 400.0}, true},
        {"elevation beside -30", {30.0, -30.0}, true, "40", {40.0, -30.0}, true},
        {"azimuth beside 30.123", {30.123, 100.0}, false, "200", {30.123, 200.0}, true},
        {"latitude beside -74.006", {40.7128, -74.006}, true, "41", {41.0, -74.006}, false},
        {"longitude beside 40.7128", {40.7128, -74.006}, false, "2.35", {40.7128, 2.35}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoubleEditWidget* editor = nullptr;
        std::function<std::pair<double, double>()> stored;
        if (c.sun) {
            // Undoing the last case may have stored these already.
            static_cast<void>(heliodon.setSunPosition({c.stored.first, c.stored.second}));
            ASSERT_EQ(heliodon.sunPosition().azimuth, c.stored.second);
            environmentPage.setSelection({environment});
            editor = c.first ? environmentPage.manualPage()->elevationEditor()
                             : environmentPage.manualPage()->azimuthEditor();
            stored = [&] {
                return std::pair(heliodon.sunPosition().elevation, heliodon.sunPosition().azimuth);
            };
        } else {
            static_cast<void>(settings.setGeoCoords({c.stored.first, c.stored.second}));
            ASSERT_EQ(settings.geoCoords().longitude, c.stored.second);
            editor = c.first ? settingsPage.latitudeEditor() : settingsPage.longitudeEditor();
            stored = [&] {
                return std::pair(settings.geoCoords().latitude, settings.geoCoords().longitude);
            };
        }
        forgetHistory();
        typeInto(editor->spinBox(), c.typed);
        EXPECT_DOUBLE_EQ(stored().first, c.expected.first);
        EXPECT_DOUBLE_EQ(stored().second, c.expected.second);
        EXPECT_EQ(undoDepth(m_system), 1u);
    }
}

// Destroying a page while one of its boxes holds an edit in progress (its window closed, the
// program quitting) runs none of the page's handlers on the half-destroyed page, whichever box it
// is; a name typed and not confirmed is dropped.
TEST_F(EveryPage, DestroyingAPageWithAnEditInProgressInAnyBoxIsSafe) {
    for (const PageMaker& maker : pageMakers()) {
        SCOPED_TRACE(maker.name);
        // One box of each kind and place: the three boxes of a vector or the channels of a
        // material run the same handlers.
        std::vector<std::size_t> distinct;
        {
            const std::unique_ptr<QWidget> page(maker.make());
            std::set<std::string> seen;
            const std::vector<QWidget*> boxes = typableBoxesOf(page.get());
            for (std::size_t index = 0; index < boxes.size(); ++index) {
                if (seen.insert(boxName(boxes[index], page.get())).second) {
                    distinct.push_back(index);
                }
            }
        }
        EXPECT_FALSE(distinct.empty());
        for (const std::size_t index : distinct) {
            QWidget* page = maker.make();
            QWidget* box = typableBoxesOf(page).at(index);
            SCOPED_TRACE(boxName(box, page));
            const bool name = qobject_cast<QLineEdit*>(box) != nullptr;
            startTyping(box, name ? QStringLiteral("Typed away") : QStringLiteral("7"));
            ASSERT_TRUE(box->hasFocus());
            delete page;
            if (name) {
                EXPECT_NE(maker.shown == entt::null ? document().projectSettings().name()
                                                    : dawn::Archetype(maker.shown, &document()).name(),
                          "Typed away");
            }
        }
    }
}

// A value typed for one entity and left unconfirmed when the page turns to another entity goes to
// the first or nowhere; confirming it afterwards never writes the newly shown entity.
TEST_F(ScenePages, AnEditAbandonedByASelectionChangeNeverReachesTheNewEntity) {
    const entt::entity otherGroup = create(Type::GroupInstance);
    const entt::entity firstCamera = create(Type::Camera);
    const entt::entity secondCamera = create(Type::Camera);
    dawn::Material oak(realistic, &document());
    dawn::Material sea(water, &document());
    ASSERT_TRUE(oak.setTextureRotation({0.0f, 0.0f, 5.0f}));
    ASSERT_TRUE(sea.setTextureRotation({0.0f, 0.0f, 12.345f}));
    for (const auto& [entity, name] :
         std::initializer_list<std::pair<entt::entity, const char*>>{{group, "Group A"},
                                                                     {otherGroup, "Group B"},
                                                                     {firstCamera, "Camera A"},
                                                                     {secondCamera, "Camera B"},
                                                                     {pointLight, "Light A"},
                                                                     {spotLight, "Light B"},
                                                                     {realistic, "Oak"},
                                                                     {water, "Sea"},
                                                                     {instance, "Instance A"},
                                                                     {grouped, "Instance B"}}) {
        ASSERT_TRUE(dawn::Archetype(entity, &document()).setName(name));
    }
    InterfaceSettings interface;
    GroupInspectorWidget groupPage(&document());
    CameraInspectorWidget cameraPage(&document(), &interface);
    LightInstanceInspectorWidget lightPage(&document());
    MaterialStandardInspectorWidget materialPage(&document(), assets.get());
    ObjectInstanceInspectorWidget objectPage(selection.get(), assets.get());
    struct Case {
        const char* what;
        InspectorSidebarWidget::Inspector<dawn::Id>* page;
        QWidget* box;
        entt::entity first;
        entt::entity second;
        std::function<std::string(entt::entity)> stored;
    };
    const auto nameOf = [this](entt::entity entity) {
        return dawn::Archetype(entity, &document()).name();
    };
    const auto rotationOf = [this](entt::entity entity) {
        return text(dawn::Material(entity, &document()).textureRotation().z) + " exactly " +
               std::to_string(dawn::Material(entity, &document()).textureRotation().z);
    };
    const Case cases[] = {
        {"group name", &groupPage, groupPage.nameEdit(), group, otherGroup, nameOf},
        {"camera name", &cameraPage, cameraPage.nameEdit(), firstCamera, secondCamera, nameOf},
        {"light name", &lightPage, lightPage.nameEdit(), pointLight, spotLight, nameOf},
        {"material name", &materialPage, materialPage.nameEdit(), realistic, water, nameOf},
        {"object name", &objectPage, objectPage.nameEdit(), instance, grouped, nameOf},
        {"texture rotation", &materialPage, materialPage.textureSettings()->rotationBox(), realistic, water,
         rotationOf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showAtInspectorWidth(c.page);
        c.page->setSelection({c.first});
        const std::string firstBefore = c.stored(c.first);
        const std::string secondBefore = c.stored(c.second);
        forgetHistory();
        startTyping(c.box, qobject_cast<QLineEdit*>(c.box) != nullptr ? QStringLiteral("Typed")
                                                                      : QStringLiteral("7"));
        // A selection made where the focus does not go (the viewport, a script) turns the page.
        c.page->setSelection({c.second});
        ASSERT_TRUE(c.box->hasFocus());
        QTest::keyClick(c.box, Qt::Key_Return);
        c.box->clearFocus();
        EXPECT_EQ(c.stored(c.second), secondBefore) << "the newly shown entity is left alone";
        EXPECT_EQ(c.stored(c.first), firstBefore) << "nothing confirmed the value for the first";
        EXPECT_EQ(steps(), 0u);
        c.page->hide();
    }
}

TEST_F(ScenePages, TextureAndSourceShowWhatTheirAssetTellsAndNothingElse) {
    TextureInspectorWidget page(&document());
    page.resize(kInspectorWidth, 600);
    page.show();
    page.setSelection({texture});
    // The importer keeps a 32-bit picture in the byte order of its image library.
    EXPECT_EQ(page.description()->text(), "1024x512 - BGRA");
    EXPECT_EQ(page.source()->fileText(), "facade.png");
    EXPECT_NE(page.source()->assetText(), "-");
    dawn::Archetype(texture, &document()).setName("Facade");
    EXPECT_EQ(page.nameEdit()->text(), "Facade");
    drawUnderBothThemes(&page, "texture");

    // An asset without an address shows "-", not the previous asset's source.
    SourceWidget source(&document());
    source.resize(kInspectorWidth, 100);
    source.show();
    source.setEntity(texture);
    EXPECT_EQ(source.fileText(), "facade.png");
    source.setEntity(water);
    EXPECT_EQ(source.fileLabel()->text(), "-");
    EXPECT_EQ(source.assetLabel()->text(), "-");
    // A long name elides in the middle and elides again when the widget is resized.
    source.setEntity(texture);
    source.resize(140, 100);
    QApplication::processEvents();
    const QString narrow = source.assetLabel()->text();
    source.resize(kInspectorWidth, 100);
    QApplication::processEvents();
    EXPECT_GE(source.assetLabel()->text().size(), narrow.size());
    EXPECT_EQ(source.assetLabel()->toolTip().isEmpty(), source.assetLabel()->text() == source.assetText());

    AssetInspectorWidget assetPage(&document());
    assetPage.setSelection({textureUri});
    EXPECT_EQ(assetPage.information()->text(), source.assetText());
    EXPECT_FALSE(assetPage.thumbnail()->pixmap().isNull());
    assetPage.setSelection({dawn::Uri("nothing", "here", "x")});
    EXPECT_TRUE(assetPage.information()->text().isEmpty());
    assetPage.setSelection({textureUri});
    drawUnderBothThemes(&assetPage, "asset");
}

TEST_F(ScenePages, BakingSettingsAreOneStepEachAndFollowUndo) {
    BakingInspectorWidget page(&document());
    page.resize(kInspectorWidth, 500);
    page.show();
    dawn::Baking settings(baking, &document());
    settings.setCacheInterpSamplesCount(70000);
    forgetHistory();
    page.setSelection({baking});
    auto* interp = qobject_cast<QSpinBox*>(page.settings()->editor(4));
    ASSERT_NE(interp, nullptr);
    EXPECT_EQ(interp->value(), 65535) << "the editor bounds what it shows";
    EXPECT_EQ(settings.cacheInterpSamplesCount(), 70000u) << "showing edits nothing";
    EXPECT_EQ(steps(), 0u);

    auto* samples = qobject_cast<QSpinBox*>(page.settings()->editor(1));
    ASSERT_NE(samples, nullptr);
    const int before = samples->value();
    typeInto(samples, "0");
    EXPECT_GE(settings.cacheSamplesCount(), 1u) << "the cache samples never go below 1";
    typeInto(samples, "123");
    EXPECT_EQ(settings.cacheSamplesCount(), 123u);
    forgetHistory();
    typeInto(samples, "456");
    EXPECT_EQ(steps(), 1u);
    undo();
    EXPECT_EQ(samples->value(), 123) << "the settings follow the undo";
    (void)before;

    auto* shrink = qobject_cast<QDoubleSpinBox*>(page.settings()->editor(7));
    ASSERT_NE(shrink, nullptr);
    typeInto(shrink, "0.25");
    EXPECT_DOUBLE_EQ(settings.cacheMergeBorderShrink(), 0.25);
    settings.setName("Night bake");
    EXPECT_EQ(page.nameEdit()->text(), "Night bake");
    drawUnderBothThemes(&page, "baking");
}

TEST_F(ScenePages, TheMaterialPageShowsOneEditorPerModel) {
    MaterialStandardInspectorWidget standard(&document(), assets.get());
    MaterialAdminInspectorWidget admin(&document(), assets.get());
    for (MaterialInspectorWidget* page :
         {static_cast<MaterialInspectorWidget*>(&standard), static_cast<MaterialInspectorWidget*>(&admin)}) {
        page->resize(kInspectorWidth, 900);
        page->show();
    }
    struct Shown {
        entt::entity material;
        QWidget* editor;
        bool textureSettings;
    } const shown[] = {{water, standard.waterEditor(), true},
                       {overlay, standard.overlayEditor(), false},
                       {realistic, standard.realisticEditor(), true}};
    for (const Shown& each : shown) {
        standard.setSelection({each.material, water});
        EXPECT_EQ(standard.shownEditor(), each.editor);
        EXPECT_EQ(standard.textureSettings()->isVisibleTo(&standard), each.textureSettings);
    }
    drawUnderBothThemes(&standard, "material");

    // Changing the model switches the editor; undoing it switches back.
    dawn::Material material(realistic, &document());
    forgetHistory();
    material.setModel(dawn::MaterialModel::Emissive);
    EXPECT_EQ(standard.shownEditor(), static_cast<QWidget*>(standard.emissiveEditor()));
    undo();
    EXPECT_EQ(standard.shownEditor(), static_cast<QWidget*>(standard.realisticEditor()));

    // A private model section shows only in the administrator's page.
    material.setVisibility(0, dawn::MaterialVisibility::Private);
    standard.setSelection({realistic});
    admin.setSelection({realistic});
    EXPECT_FALSE(standard.modelSection()->isVisibleTo(&standard));
    EXPECT_TRUE(admin.modelSection()->isVisibleTo(&admin));

    // A material without a model shows no editor.
    standard.showModel(dawn::MaterialModel::None);
    EXPECT_EQ(standard.shownEditor(), nullptr);
}

} // namespace
} // namespace quorin::dusk
