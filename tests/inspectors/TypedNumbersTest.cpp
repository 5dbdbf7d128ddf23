// Numbers typed into the inspector pages over a real headless document, with real keys as a user
// types them: a comma is the decimal point in every box, a value typed is compared with the value
// stored (never with the one shown rounded), a size below the display's precision shows as it is,
// and typing one coordinate of a far target leaves the others where they are.
#include "dusk/core/Settings.h"
#include "dusk/inspectors/CameraInspectorWidget.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/inspectors/InstancePositionRotationWidget.h"
#include "dusk/inspectors/LightInstanceInspectorWidget.h"
#include "dusk/inspectors/ObjectSizeWidget.h"
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/inspectors/ThreeSizeWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "inspectors/support/PartPlacement.h"
#include "inspectors/support/WidgetInput.h"
#include "storage/support/DocumentSystem.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"

#include "api/Camera.h"
#include "api/LightInstance.h"
#include "api/ProjectSettings.h"
#include "document/DocumentImpl.h"
#include "document/LightDefinition.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace quorin::dusk {
namespace {

using Type = dawn::Archetype::Type;

// Everything selected, the text typed key by key, Return: as a user types a number.
void typeNumber(QAbstractSpinBox* box, const char* typed) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(typed));
    QTest::keyClick(box, Qt::Key_Return);
}

// A number typed into a box of a page, and the value the document then holds.
struct TypedCase {
    const char* what;
    std::function<QAbstractSpinBox*()> box;
    const char* typed;
    std::function<double()> stored;
    double expected;
};

// A scene of one part (a box of the given extent, placed at the origin), a camera, a spot light and
// the project's settings, with the pages that edit them shown at the sidebar's width under the
// application's style and theme, whose boxes are as wide and their font as large as the program's.
class TypedNumbers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto* style = new noon::NoonStyle();
        style->setAnimationsEnabled(false);
        QApplication::setStyle(style);
        style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/light.json")));
    }

    void SetUp() override {
        m_system.start();
        ASSERT_TRUE(m_system.settle());
        cameraEntity = document().createArchetype(Type::Camera);
        const entt::entity spot = document().createArchetype(Type::LightDefinition);
        dawn::setLightDefinitionType(document(), spot, dawn::LightType::Spot);
        spotLight = *document().instantiate(spot, dawn::ArchetypeLevel::Public, glm::vec3(0.0f, 1.0f, 0.0f),
                                            entt::null);
        placement = std::make_unique<InstancePositionRotationWidget>(&document());
        size = std::make_unique<ObjectSizeWidget>(&document());
        cameraPage = std::make_unique<CameraInspectorWidget>(&document(), &settings);
        lightPage = std::make_unique<LightInstanceInspectorWidget>(&document());
        settingsPage = std::make_unique<ProjectSettingsInspectorWidget>(&document());
        for (QWidget* page : std::initializer_list<QWidget*>{placement.get(), size.get(), cameraPage.get(),
                                                             lightPage.get(), settingsPage.get()}) {
            page->resize(test::kInspectorWidth, 700);
            page->show();
        }
    }

    void TearDown() override {
        placement.reset();
        size.reset();
        cameraPage.reset();
        lightPage.reset();
        settingsPage.reset();
    }

    [[nodiscard]] dawn::DocumentImpl& document() { return m_system.document(); }
    [[nodiscard]] std::size_t steps() { return document().commandStack().history().size(); }
    void forgetHistory() { document().commandStack().clear(); }

    // Types each case's number into its box: the document holds the value typed, after one edit,
    // and the box shows it with a decimal point.
    void typeEach(std::span<const TypedCase> cases) {
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(c.what);
            forgetHistory();
            typeNumber(c.box(), c.typed);
            EXPECT_NEAR(c.stored(), c.expected, 1e-5);
            EXPECT_EQ(steps(), 1u) << "one edit";
            EXPECT_FALSE(c.box()->text().contains(QLatin1Char(','))) << c.box()->text().toStdString();
        }
    }

    // An instance of a new definition whose box has the given extent.
    entt::entity place(const glm::vec3& extent) { return test::placePart(document(), extent); }

    test::DocumentSystem m_system;
    InterfaceSettings settings;
    std::unique_ptr<InstancePositionRotationWidget> placement;
    std::unique_ptr<ObjectSizeWidget> size;
    std::unique_ptr<CameraInspectorWidget> cameraPage;
    std::unique_ptr<LightInstanceInspectorWidget> lightPage;
    std::unique_ptr<ProjectSettingsInspectorWidget> settingsPage;
    entt::entity cameraEntity{};
    entt::entity spotLight{};
};

// Qt dropped the comma as a group separator in every box whose range reaches 1000: "1,5" stored 15.
TEST_F(TypedNumbers, ACommaIsTheDecimalPointInEveryBox) {
    const entt::entity part = place(glm::vec3(2.0f, 1.0f, 0.5f));
    dawn::SceneGraphItem item(part, &document());
    item.setPosition(glm::vec3(3.0f, 4.0f, 5.0f));
    dawn::Camera camera(cameraEntity, &document());
    camera.setPosition(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.setTarget(glm::vec3(1.0f, 2.0f, 3.0f));
    std::optional<dawn::Ground> ground = document().projectSettings().ground();
    ASSERT_TRUE(ground.has_value());
    ground->setPosition(glm::vec3(3.0f, 0.0f, -4.0f));
    placement->setEntity(part);
    size->setEntity(part);
    cameraPage->setSelection({cameraEntity});
    settingsPage->setSelection({});

    const TypedCase cases[] = {
        {"instance position Y", [&] { return placement->positionEditor()->spinBox(1); }, "1,5",
         [&] { return item.position().y; }, 1.5},
        {"instance rotation Z", [&] { return placement->rotationEditor()->spinBox(2); }, "-12,25",
         [&] { return item.rotation().z; }, -12.25},
        {"size X", [&] { return size->sizeEditor()->spinBoxes()->spinBox(0); }, "2,5",
         [&] { return item.scale().x * 2.0f; }, 2.5},
        {"camera target Z", [&] { return cameraPage->targetEditor()->spinBox(2); }, "3,75",
         [&] { return camera.target().z; }, 3.75},
        {"ground height", [&] { return settingsPage->groundHeightEditor(); }, "1,5",
         [&] { return ground->position().y; }, 1.5},
        {"latitude", [&] { return settingsPage->latitudeEditor()->spinBox(); }, "40,71",
         [&] { return document().projectSettings().geoCoords().latitude; }, 40.71},
    };
    typeEach(cases);
    EXPECT_EQ(item.position(), glm::vec3(3.0f, 1.5f, 5.0f)) << "the other coordinates as they were";
    EXPECT_EQ(ground->position(), glm::vec3(3.0f, 1.5f, -4.0f));
}

// A value typed equal to what a box shows rounded is still a value of its own: instance x stored
// 12.345 shows 12.35, and typing 12.35 stores 12.35. The focus passing through a box stores nothing.
TEST_F(TypedNumbers, AValueTypedIsComparedWithTheStoredValueNotTheShownOne) {
    const entt::entity part = place(glm::vec3(0.004f, 0.004f, 0.004f));
    dawn::SceneGraphItem item(part, &document());
    item.setPosition(glm::vec3(12.345f, 0.126f, -3.004f));
    document().projectSettings().setGeoCoords({40.7128, -74.0061});
    placement->setEntity(part);
    size->setEntity(part);
    settingsPage->setSelection({});

    // A 4 mm part shows its size, not the boxes' least size.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(size->sizeEditor()->spinBoxes()->spinBox(axis)->text(), QStringLiteral("0.004 m")) << axis;
    }

    // Nothing typed: the focus passes through every box of the position and the latitude.
    forgetHistory();
    for (int axis = 0; axis < 3; ++axis) {
        placement->positionEditor()->spinBox(axis)->setFocus();
        QTest::keyClick(placement->positionEditor()->spinBox(axis), Qt::Key_Return);
    }
    settingsPage->latitudeEditor()->spinBox()->setFocus();
    settingsPage->longitudeEditor()->spinBox()->setFocus();
    settingsPage->longitudeEditor()->spinBox()->clearFocus();
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(item.position(), glm::vec3(12.345f, 0.126f, -3.004f));

    const TypedCase cases[] = {
        {"instance x", [&] { return placement->positionEditor()->spinBox(0); }, "12.35",
         [&] { return item.position().x; }, 12.35},
        {"latitude", [&] { return settingsPage->latitudeEditor()->spinBox(); }, "40.71",
         [&] { return document().projectSettings().geoCoords().latitude; }, 40.71},
        {"size of a 4 mm part", [&] { return size->sizeEditor()->spinBoxes()->spinBox(1); }, "0.01",
         [&] { return item.scale().y * 0.004f; }, 0.01},
    };
    typeEach(cases);
    EXPECT_EQ(item.position(), glm::vec3(12.35f, 0.126f, -3.004f)) << "the others as stored";
    EXPECT_DOUBLE_EQ(document().projectSettings().geoCoords().longitude, -74.0061) << "not as shown";
    EXPECT_EQ(item.scale(), glm::vec3(1.0f, 0.01f / 0.004f, 1.0f));
}

// A target is kept as single-precision angles and a distance: a typed 0 reads back as a few
// millionths ("-0.000002 m"). Every box shows a value as typed at its precision, the residue
// below 0.01 mm as 0, while a real 4 mm part still shows 0.004 m.
TEST_F(TypedNumbers, AValueTypedReadsBackAsTypedAtTheBoxsPrecision) {
    dawn::Camera camera(cameraEntity, &document());
    camera.setPosition(glm::vec3(2.94f, 2.95f, 2.77f));
    camera.setTarget(glm::vec3(-10.96f, 2.98f, -7.76f));
    cameraPage->setSelection({cameraEntity});
    dawn::LightInstance light(spotLight, &document());
    light.setTarget(glm::vec3(1.3f, -0.7f, 2.9f));
    lightPage->setSelection({spotLight});
    const struct {
        const char* what;
        ThreeDoubleSpinBoxWidget* editor;
        int axis;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"camera target X", cameraPage->targetEditor(), 0, "0", "0.00"},
        {"camera target Y", cameraPage->targetEditor(), 1, "0", "0.00"},
        {"camera target Z", cameraPage->targetEditor(), 2, "0", "0.00"},
        {"camera target X again", cameraPage->targetEditor(), 0, "1.5", "1.50"},
        {"light target X", lightPage->targetEditor(), 0, "0", "0.00"},
        {"light target Y", lightPage->targetEditor(), 1, "0", "0.00"},
        {"light target Z", lightPage->targetEditor(), 2, "-0.25", "-0.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        typeNumber(c.editor->spinBox(c.axis), c.typed);
        EXPECT_EQ(c.editor->spinBox(c.axis)->cleanText().toStdString(), c.shown);
    }

    // Stored with residue (a dropped instance, a reopened project), shown as 0; 4 mm as it is.
    const entt::entity part = place(glm::vec3(0.004f, 1.0f, 1.0f));
    dawn::SceneGraphItem item(part, &document());
    item.setPosition(glm::vec3(0.000004f, -0.000002f, 0.0000004f));
    placement->setEntity(part);
    size->setEntity(part);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(placement->positionEditor()->spinBox(axis)->cleanText().toStdString(), "0.00") << axis;
    }
    EXPECT_EQ(size->sizeEditor()->spinBoxes()->spinBox(0)->cleanText().toStdString(), "0.004");
    item.setPosition(glm::vec3(0.00003f, 0.0045f, -0.004f));
    EXPECT_EQ(placement->positionEditor()->spinBox(0)->cleanText().toStdString(), "0.00003");
    EXPECT_EQ(placement->positionEditor()->spinBox(1)->cleanText().toStdString(), "0.0045");
    EXPECT_EQ(placement->positionEditor()->spinBox(2)->cleanText().toStdString(), "-0.004");
}

// A target is stored as a direction and a distance in single precision. Typed 25 000 km away along
// x, a camera's target moved its z by metres (the direction next to the Euler angles' gimbal
// lock). The boxes reach as far as single precision holds a coordinate to the millimetre, and
// within that reach the components not typed keep what they show: a direction held to about 1e-7
// moves them by a few millimetres at most, under half the boxes' last decimal.
TEST_F(TypedNumbers, TypingOneCoordinateOfAFarTargetLeavesTheOthers) {
    dawn::Camera camera(cameraEntity, &document());
    dawn::LightInstance light(spotLight, &document());
    struct Case {
        const char* what;
        std::function<ThreeDoubleSpinBoxWidget*()> editor;
        std::function<void()> reset;
        std::function<glm::vec3()> target;
    } const cases[] = {
        {"camera target", [&] { return cameraPage->targetEditor(); },
         [&] {
             camera.setPosition(glm::vec3(0.0f, 1.0f, 0.0f));
             camera.setTarget(glm::vec3(1.0f, 2.0f, 3.0f));
             cameraPage->setSelection({cameraEntity});
         },
         [&] {
             return camera.target();
         }},
        {"spot light target", [&] { return lightPage->targetEditor(); },
         [&] {
             light.setTarget(glm::vec3(1.0f, 2.0f, 3.0f));
             lightPage->setSelection({spotLight});
         },
         [&] {
             return light.target();
         }},
    };
    for (const Case& c : cases) {
        for (const char* typed : {"25000000", "-25000000", "9876.54"}) {
            SCOPED_TRACE(std::string(c.what) + ", x typed " + typed);
            c.reset();
            const glm::vec3 before = c.target();
            forgetHistory();
            typeNumber(c.editor()->spinBox(0), typed);
            const double expected = std::clamp(std::stod(typed), -kCoordinateLimit, kCoordinateLimit);
            const glm::vec3 after = c.target();
            constexpr float kHalfShownStep = 0.005f;
            EXPECT_NEAR(after.x, expected, kHalfShownStep);
            EXPECT_NEAR(after.y, before.y, kHalfShownStep) << "y moved";
            EXPECT_NEAR(after.z, before.z, kHalfShownStep) << "z moved";
            EXPECT_EQ(steps(), 1u);
        }
    }
}

// What a page's entities hold, as one text: an edit anywhere shows as a difference.
std::string heldBy(dawn::DocumentImpl& doc, const dawn::SceneGraphItem& item, const dawn::Camera& camera) {
    const auto vec = [](const glm::vec3& v) { return test::text(v); };
    const dawn::ProjectSettings& settings = doc.projectSettings();
    std::optional<dawn::Ground> ground = settings.ground();
    return vec(item.position()) + vec(item.rotation()) + vec(item.scale()) + vec(camera.position()) +
           vec(camera.target()) + camera.name() + " " + test::text(camera.fov()) + " " +
           test::text(settings.geoCoords().latitude) + " " + test::text(settings.timezone()) + " " +
           (ground ? vec(ground->position()) : std::string("no ground")) + " " + settings.name();
}

// Escape gives up what was typed or stepped in any box of a page: the document keeps what it held
// and no step is made, when Escape is pressed and when the focus leaves the box afterwards; the
// box shows the stored value again.
TEST_F(TypedNumbers, EscapeInAnyBoxOfAPageStoresNothing) {
    const entt::entity part = place(glm::vec3(2.0f, 1.0f, 0.5f));
    dawn::SceneGraphItem item(part, &document());
    item.setPosition(glm::vec3(3.0f, 4.0f, 5.0f));
    dawn::Camera camera(cameraEntity, &document());
    ASSERT_TRUE(camera.setName("Front"));
    camera.setPosition(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.setTarget(glm::vec3(1.0f, 2.0f, 3.0f));
    document().projectSettings().setGeoCoords({40.7128, -74.0061});
    placement->setEntity(part);
    size->setEntity(part);
    cameraPage->setSelection({cameraEntity});
    settingsPage->setSelection({});

    const struct {
        const char* what;
        std::function<QWidget*()> box;
        std::function<void(QWidget*)> keys;
    } cases[] = {
        {"instance position typed", [&] { return placement->positionEditor()->spinBox(0); },
         [](QWidget* box) { QTest::keyClicks(box, QStringLiteral("7")); }},
        {"instance rotation stepped", [&] { return placement->rotationEditor()->spinBox(1); },
         [](QWidget* box) { QTest::keyClick(box, Qt::Key_Up); }},
        {"size typed", [&] { return size->sizeEditor()->spinBoxes()->spinBox(0); },
         [](QWidget* box) { QTest::keyClicks(box, QStringLiteral("7")); }},
        {"camera name typed", [&] { return cameraPage->nameEdit(); },
         [](QWidget* box) { test::typeAsKeyboard(box, QStringLiteral("Back")); }},
        {"field of view typed", [&] { return cameraPage->fovEditor()->spinBox(); },
         [](QWidget* box) { QTest::keyClicks(box, QStringLiteral("7")); }},
        {"latitude typed", [&] { return settingsPage->latitudeEditor()->spinBox(); },
         [](QWidget* box) { QTest::keyClicks(box, QStringLiteral("7")); }},
        {"time zone typed", [&] { return settingsPage->timezoneEditor(); },
         [](QWidget* box) { QTest::keyClicks(box, QStringLiteral("7")); }},
        {"ground height typed", [&] { return settingsPage->groundHeightEditor(); },
         [](QWidget* box) { QTest::keyClicks(box, QStringLiteral("7")); }},
        {"project name typed", [&] { return settingsPage->nameEdit(); },
         [](QWidget* box) { test::typeAsKeyboard(box, QStringLiteral("Other")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forgetHistory();
        const std::string held = heldBy(document(), item, camera);
        QWidget* box = c.box();
        const QString shown = box->property("text").toString();
        box->setFocus();
        if (auto* number = qobject_cast<QAbstractSpinBox*>(box)) {
            number->selectAll();
        } else {
            static_cast<QLineEdit*>(box)->selectAll();
        }
        c.keys(box);
        ASSERT_NE(box->property("text").toString(), shown) << "the keys changed what the box shows";
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(box->property("text").toString(), shown);
        EXPECT_EQ(heldBy(document(), item, camera), held);
        box->clearFocus();
        QApplication::processEvents();
        EXPECT_EQ(heldBy(document(), item, camera), held) << "leaving the box afterwards";
        EXPECT_EQ(box->property("text").toString(), shown);
        EXPECT_EQ(steps(), 0u);
    }
}

// A box of a page stores the number typed, the exponent form included, or nothing: a key the box
// cannot read is never dropped to store a number made of the others ("1e3" stored 13).
TEST_F(TypedNumbers, AnEntryIsStoredAsTheNumberTypedOrNotAtAll) {
    const entt::entity part = place(glm::vec3(2.0f, 1.0f, 0.5f));
    dawn::SceneGraphItem item(part, &document());
    item.setPosition(glm::vec3(3.0f, 4.0f, 5.0f));
    placement->setEntity(part);
    settingsPage->setSelection({});
    dawn::Camera camera(cameraEntity, &document());
    cameraPage->setSelection({cameraEntity});

    const TypedCase numbers[] = {
        {"instance position X", [&] { return placement->positionEditor()->spinBox(0); }, "1e3",
         [&] { return item.position().x; }, 1000.0},
        {"instance position Y", [&] { return placement->positionEditor()->spinBox(1); }, "2,5e-1",
         [&] { return item.position().y; }, 0.25},
        {"ground height", [&] { return settingsPage->groundHeightEditor(); }, "1E1",
         [&] { return document().projectSettings().ground()->position().y; }, 10.0},
        {"field of view", [&] { return cameraPage->fovEditor()->spinBox(); }, "6.5e1",
         [&] { return camera.fov(); }, 65.0},
    };
    typeEach(numbers);

    const struct {
        const char* what;
        std::function<QAbstractSpinBox*()> box;
        const char* typed;
    } refused[] = {
        {"instance position Z", [&] { return placement->positionEditor()->spinBox(2); }, "1x3"},
        {"latitude", [&] { return settingsPage->latitudeEditor()->spinBox(); }, "4O"},
        {"time zone", [&] { return settingsPage->timezoneEditor(); }, "2h"},
        {"ground height", [&] { return settingsPage->groundHeightEditor(); }, "1e"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        forgetHistory();
        const std::string held = heldBy(document(), item, camera);
        const QString shown = c.box()->text();
        typeNumber(c.box(), c.typed);
        EXPECT_EQ(heldBy(document(), item, camera), held);
        EXPECT_EQ(steps(), 0u);
        EXPECT_EQ(c.box()->text(), shown) << "the value from before the typing";
        EXPECT_FALSE(noon::NumericBoxBehaviour::of(c.box())->refusal().isEmpty()) << "the box says why";
        c.box()->clearFocus();
        EXPECT_EQ(heldBy(document(), item, camera), held) << "leaving the box";
    }
}

// A number the box or its page keeps other than typed (beyond the range, finer than the box's
// decimals or the page's step) is stored as kept, and the box says so: the frame in the warning
// colour, and the number typed and the value kept in its words, until the user types again. A
// number kept as typed says nothing. Each box is entered by a click, by Tab and over a selection.
TEST_F(TypedNumbers, ANumberKeptOtherThanTypedIsSaidOnItsBox) {
    settingsPage->setSelection({});
    dawn::Camera camera(cameraEntity, &document());
    cameraPage->setSelection({cameraEntity});
    enum class Way { Click, Tab, Selection };
    enum class End { Return, Tab, FocusLeaves };
    const auto enter = [](QAbstractSpinBox* box, Way way) {
        QLineEdit* line = box->findChild<QLineEdit*>();
        switch (way) {
        case Way::Click:
            QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(line->width() - 3, line->height() / 2));
            QTest::keyClick(box, Qt::Key_End);
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(box, Qt::Key_Backspace);
            }
            break;
        case Way::Tab:
            // Tab comes into a box with its whole text selected.
            box->window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
            box->setFocus(Qt::TabFocusReason);
            break;
        case Way::Selection:
            box->setFocus();
            box->selectAll();
            break;
        }
    };
    const auto typedText = [](const char* typed) {
        return QString::fromLatin1(typed);
    };
    const struct {
        const char* what;
        std::function<QAbstractSpinBox*()> box;
        const char* typed;
        Way way;
        std::function<double()> stored;
        double expected;
        // Words the box's notice holds; null when it says nothing.
        const char* said;
        // How the entry is committed: Return, Tab to the next box, or the focus taken elsewhere.
        End end = End::Return;
    } cases[] = {
        {"latitude beyond its largest", [&] { return settingsPage->latitudeEditor()->spinBox(); }, "1e3",
         Way::Click, [&] { return document().projectSettings().geoCoords().latitude; }, 90.0, "largest"},
        {"latitude below its smallest", [&] { return settingsPage->latitudeEditor()->spinBox(); }, "-95",
         Way::Tab, [&] { return document().projectSettings().geoCoords().latitude; }, -90.0, "smallest"},
        {"time zone beyond its largest", [&] { return settingsPage->timezoneEditor(); }, "13", Way::Selection,
         [&] { return document().projectSettings().timezone(); }, 12.0, "largest"},
        {"longitude finer than its decimals", [&] { return settingsPage->longitudeEditor()->spinBox(); },
         "2.3456", Way::Click, [&] { return document().projectSettings().geoCoords().longitude; }, 2.35,
         "2.35"},
        {"field of view kept as typed", [&] { return cameraPage->fovEditor()->spinBox(); }, "65", Way::Tab,
         [&] { return camera.fov(); }, 65.0, nullptr},
        {"latitude kept as typed", [&] { return settingsPage->latitudeEditor()->spinBox(); }, "48.5",
         Way::Selection, [&] { return document().projectSettings().geoCoords().latitude; }, 48.5, nullptr},
        // The page keeps a zone on its quarter hours after the box took the number typed.
        {"time zone between quarter hours, clicked", [&] { return settingsPage->timezoneEditor(); }, "5.3",
         Way::Click, [&] { return document().projectSettings().timezone(); }, 5.25, "5.25"},
        {"time zone between quarter hours, by Tab", [&] { return settingsPage->timezoneEditor(); }, "-3.1",
         Way::Tab, [&] { return document().projectSettings().timezone(); }, -3.0, "-3", End::Tab},
        {"time zone between quarter hours, selected", [&] { return settingsPage->timezoneEditor(); }, "9.8",
         Way::Selection, [&] { return document().projectSettings().timezone(); }, 9.75, "9.75",
         End::FocusLeaves},
        {"time zone rounded to the zone it holds", [&] { return settingsPage->timezoneEditor(); }, "9.7",
         Way::Click, [&] { return document().projectSettings().timezone(); }, 9.75, "9.75"},
        {"time zone on a quarter hour", [&] { return settingsPage->timezoneEditor(); }, "5.75", Way::Tab,
         [&] { return document().projectSettings().timezone(); }, 5.75, nullptr, End::Tab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QAbstractSpinBox* box = c.box();
        enter(box, c.way);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        switch (c.end) {
        case End::Return:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case End::Tab:
            QTest::keyClick(box, Qt::Key_Tab);
            ASSERT_FALSE(box->hasFocus());
            break;
        case End::FocusLeaves:
            box->clearFocus();
            break;
        }
        // The page shows what the document stored at the document's next turn.
        QCoreApplication::processEvents();
        EXPECT_NEAR(c.stored(), c.expected, 1e-9);
        const auto* line = qobject_cast<const noon::LineEdit*>(box->findChild<QLineEdit*>());
        ASSERT_NE(line, nullptr);
        const QString notice = noon::NumericBoxBehaviour::of(box)->notice();
        if (c.said == nullptr) {
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
            EXPECT_EQ(line->status(), noon::LineEdit::None);
            continue;
        }
        EXPECT_EQ(line->status(), noon::LineEdit::Warning);
        EXPECT_TRUE(notice.contains(QString::fromLatin1(c.said))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(typedText(c.typed))) << notice.toStdString();
        // Typing again takes the notice back.
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_TRUE(noon::NumericBoxBehaviour::of(box)->notice().isEmpty());
        QTest::keyClick(box, Qt::Key_Escape);
        box->clearFocus();
    }
}

} // namespace
} // namespace quorin::dusk
