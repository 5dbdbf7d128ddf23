// The inspector sidebar and the material editor over a headless document, driven as a user
// drives them: segments and boxes clicked, numbers typed and confirmed, presets chosen from their
// lists, textures picked and deleted, slot rows hovered and named. Every edit must be one undo
// step that the widget shows back from the document's notification; undoing it must show the old
// value again without a new step; showing a material or a light must never edit it.
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "dusk/inspectors/ChannelWidget.h"
#include "dusk/inspectors/ColorSegmentedWidget.h"
#include "dusk/inspectors/EmissiveMaterialWidget.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"
#include "dusk/inspectors/LightDefinitionWidget.h"
#include "dusk/inspectors/MaterialInspectorWidget.h"
#include "dusk/inspectors/MaterialListWidget.h"
#include "dusk/inspectors/ModelWidget.h"
#include "dusk/inspectors/OverlayMaterialWidget.h"
#include "dusk/inspectors/PbrMetallicMaterialWidget.h"
#include "dusk/inspectors/RealisticMaterialWidget.h"
#include "dusk/inspectors/RgbEditWidget.h"
#include "dusk/inspectors/TextureSettingsWidget.h"
#include "dusk/inspectors/TextureWidget.h"
#include "dusk/inspectors/ThumbnailWidget.h"
#include "dusk/inspectors/TwoCheckBoxWidget.h"
#include "dusk/inspectors/TwoSizeWidget.h"
#include "dusk/inspectors/VisibilityWidget.h"
#include "dusk/inspectors/WaterMaterialWidget.h"
#include "dusk/widgets/ArchetypePopoverWidget.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/widgets/DoublePresetsWidget.h"
#include "dusk/widgets/DoubleSegmentedWidget.h"
#include "dusk/widgets/SegmentedControl.h"
#include "storage/support/DocumentSystem.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include "inspectors/support/PictureThemes.h"
#include "inspectors/support/WidgetInput.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/Popover.h"
#include "noon/widgets/Switch.h"

#include "api/Archetype.h"
#include "api/LightDefinition.h"
#include "api/Material.h"
#include "api/Mesh.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/LightDefinition.h"
#include "document/Material.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/Texture.h"
#include "io/Thumbnail.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

using dawn::Archetype;
using dawn::ArchetypeLevel;
using dawn::MaterialModel;
using dawn::MaterialVisibility;
using Type = dawn::Archetype::Type;
using Ids = std::vector<dawn::Id>;

using test::kInspectorWidth;
using test::showAtInspectorWidth;

using test::chooseFromList;
using test::clickCheckBox;
using test::sendMouse;
using test::text;
using test::typeAndReturn;


// A thumbnail of one colour, so that previews show something.
dawn::TimedThumbnailImpl plainThumbnail(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The buffer holds 256 opaque pixels of one colour, as many as the 16 by 16 size given with it
    // on the next line.
    std::vector<dawn::Rgba> pixels(16 * 16, dawn::Rgba{red, green, blue, 255});
    return dawn::TimedThumbnailImpl(dawn::ThumbnailImpl(16, 16, std::move(pixels)));
}

// Drags the slider's handle to where `value` lies: a wide range over a narrow groove lands within
// a few steps of the aim.
void dragSliderNear(QSlider* slider, int value) {
    // The third argument is a hundredth of the slider's range in whole steps: 10 for a slider from
    // 0 to 1000. The division drops fractions, so a range below 100 gives 0.
    test::dragSlider(slider, value, (slider->maximum() - slider->minimum()) / 100);
}

// QAbstractButton::click() does nothing on a disabled button, so without the assertion a test
// would go on with the old segment showing and fail somewhere less clear. An ASSERT inside a
// helper returns from the helper alone; the calling test runs on with the failure recorded.
void clickSegment(SegmentedWidget* widget, int index) {
    QAbstractButton* button = widget->control()->button(index);
    ASSERT_TRUE(button->isEnabled());
    button->click();
}

// Opens the picker's popover and clicks the row that shows `id`.
void pickInPopover(ArchetypePopoverWidget* picker, dawn::Id id) {
    // The click opens the popover as a user would, and the events are run so that its list is laid
    // out before any row's position is asked for.
    QTest::mouseClick(picker, Qt::LeftButton);
    QApplication::processEvents();
    QListView* list = nullptr;
    // The loop keeps the last list view it meets, so a popover holding several lists would have
    // its last one searched.
    for (QListView* candidate : picker->popover()->findChildren<QListView*>()) {
        list = candidate;
    }
    ASSERT_NE(list, nullptr) << "the popover holds a list";
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The row is matched by the id stored under its role and not by its text, so two entities
        // of the same name cannot be mixed up.
        if (identifierOf<dawn::Id>(index.data(ArchetypeIdRole)) == id) {
            // visualRect() answers in viewport coordinates. A row further down the list has a
            // rectangle outside the viewport, where the click would miss it, so the list scrolls
            // to the row first.
            list->scrollTo(index);
            const QRect rect = list->visualRect(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            // The popover is closed here whatever the pick itself does to it, so that it does not
            // lie over the widgets the test clicks next.
            picker->setPopoverOpened(false);
            QApplication::processEvents();
            return;
        }
    }
    FAIL() << "the popover does not list the entity";
}

// An inspector that writes down every selection it is shown.
class RecordingInspector : public InspectorSidebarWidget::Inspector<dawn::Id> {
public:
    // Repeated and empty selections are recorded like the others, so the length of `shown` counts
    // the calls and its last entry is the latest selection.
    void setSelection(const std::vector<dawn::Id>& selection) override { shown.push_back(selection); }
    std::vector<Ids> shown;
};

// The document of every case: a material of each model, textures on some channels, a material
// with private and hidden-texture parts, a private texture, a point and a spot light, and an
// object definition with a mesh and three material slots.
class MaterialEditors : public ::testing::Test {
protected:
    // The system must be started and settled before the document takes edits. The order below
    // matters too: textures come before the materials that use them, the mesh and the materials
    // before the object definition, and the step count is read last, so that it includes the edits
    // made here.
    void SetUp() override {
        m_system.start();
        ASSERT_TRUE(m_system.settle());
        dawn::Document& doc = document();
        // Two public textures and a private one: at the standard level a picker lists the first
        // two, and the private one only where the shown channel uses it.
        brick = texture("Brick", {180, 70, 50}, ArchetypeLevel::Public);
        stone = texture("Stone", {120, 120, 130}, ArchetypeLevel::Public);
        secret = texture("Secret", {20, 160, 60}, ArchetypeLevel::Private);

        // The channel numbers of a realistic material, as the tests below pair them with the
        // editor's sections: 0 diffuse, 1 transmission, 2 reflectance, 3 IOR, 4 glossiness, 5
        // bump. Oak thus has a texture on diffuse and on bump, and 0.3 for its transmission.
        realistic = material("Oak", MaterialModel::Realistic);
        dawn::RealisticMaterial oak(realistic, &doc);
        ASSERT_TRUE(oak.setTexture(0, brick));
        ASSERT_TRUE(oak.setTexture(5, stone));
        ASSERT_TRUE(oak.setValue(1, 0.3));
        // For this model channel 1 is roughness and channel 2 is metalness, so the texture set
        // here is the one the metalness section has to show.
        pbr = material("Steel", MaterialModel::PbrMetallic);
        ASSERT_TRUE(dawn::PbrMetallicMaterial(pbr, &doc).setTexture(2, stone));
        emissive = material("Lamp", MaterialModel::Emissive);
        water = material("Pond", MaterialModel::Water);
        overlay = material("Glass", MaterialModel::Overlay);

        // One material collects the cases of visibility: diffuse without its texture choice,
        // reflectance with neither texture choice nor free value, private glossiness, and a
        // private texture on bump.
        restricted = material("Restricted", MaterialModel::Realistic);
        dawn::RealisticMaterial locked(restricted, &doc);
        ASSERT_TRUE(locked.setVisibility(0, MaterialVisibility::HideTexture));
        ASSERT_TRUE(
            locked.setVisibility(2, MaterialVisibility::HideTexture | MaterialVisibility::OnlyPresets));
        ASSERT_TRUE(locked.setVisibility(4, MaterialVisibility::Private));
        ASSERT_TRUE(locked.setTexture(5, secret));
        // On the material itself, as opposed to its channels, index 0 is the visibility of the
        // model section and index 1 that of the texture settings.
        ASSERT_TRUE(dawn::Material(restricted, &doc).setVisibility(1, MaterialVisibility::Private));

        point = dawn::createLightDefinition(doc, ArchetypeLevel::Public);
        spot = dawn::createLightDefinition(doc, ArchetypeLevel::Public);
        ASSERT_TRUE(dawn::setArchetypeName(doc, point, "Bulb"));
        ASSERT_TRUE(dawn::setArchetypeName(doc, spot, "Spot"));
        // The results of setType() are dropped on purpose and the types are read back instead, so
        // the fixture rests on what the document holds and not on what the calls answer.
        static_cast<void>(dawn::LightDefinition(point, &doc).setType(dawn::LightType::Point));
        static_cast<void>(dawn::LightDefinition(spot, &doc).setType(dawn::LightType::Spot));
        ASSERT_EQ(dawn::LightDefinition(point, &doc).type(), dawn::LightType::Point);
        ASSERT_EQ(dawn::LightDefinition(spot, &doc).type(), dawn::LightType::Spot);

        mesh = dawn::createMesh(doc, ArchetypeLevel::Public);
        definition = dawn::createObjectDefinition(doc, ArchetypeLevel::Public);
        ASSERT_TRUE(dawn::setObjectDefinitionMesh(doc, definition, mesh));
        // The order gives the slots: 0 is Oak, 1 is Steel and 2 is Pond. The slot list's test
        // relies on it when it works on row 1.
        ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, definition, {realistic, pbr, water}));
        // Part 1 of the mesh gets generated texture coordinates and part 0 gets none, which is why
        // "Restore UV" is enabled on row 1 of the slot list and disabled on row 0.
        ASSERT_TRUE(dawn::setMeshUv(doc, mesh, 1, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}));

        models = std::make_unique<AssetManagerModel>(&doc);
        models->setKindIconPainter(&themedKindIcon);
        // The baseline for the checks that showing never edits. A test that prepares the document
        // with further edits has to read it again before it compares.
        m_steps = steps();
    }

    [[nodiscard]] dawn::DocumentImpl& document() { return m_system.document(); }
    // The steps done (the redo tail excluded) and the entries recorded (the redo tail included).
    [[nodiscard]] std::size_t steps() { return document().commandStack().index(); }
    // Undo lowers steps() but leaves this number as it is, since the undone entry stays as
    // something to redo. Tests therefore look at both: after one edit and its undo the first is
    // back at its old value and this one is still one higher.
    [[nodiscard]] std::size_t entries() { return document().commandStack().history().size(); }

    // Moves the test clock past the merge window, so that the next edit is a step of its own.
    void nextEdit() { m_now += std::int64_t(2'000'000'000); }

    // The request is carried out here at once and Qt's events are run after it, so that a caller
    // can read the document and the widgets on its next line.
    void undo() {
        document().commandStack().undo();
        document().commandStack().processRequests();
        QApplication::processEvents();
    }

    // The user's gesture makes exactly one step that changes the stored value and shows it; undo
    // shows the old value again and makes no step.
    void expectOneStep(const std::string& what, const std::function<void()>& gesture,
                       const std::function<std::string()>& stored,
                       const std::function<std::string()>& shown) {
        // `stored` and `shown` are called several times and must read live state each time. They
        // are compared as text, so both have to use the same format, and a change that the format
        // rounds away would count as no change. With 10 steps before, the gesture must lead to 11
        // and the undo back to 10.
        SCOPED_TRACE(what);
        nextEdit();
        const std::string storedBefore = stored();
        // The shown text is not compared with the stored one before the gesture, only with itself
        // after the undo. A widget may therefore begin with a rounded or clamped view of its
        // value.
        const std::string shownBefore = shown();
        const std::size_t before = steps();
        gesture();
        QApplication::processEvents();
        EXPECT_EQ(steps(), before + 1) << "one undo step";
        EXPECT_NE(stored(), storedBefore) << "the value changed";
        EXPECT_EQ(shown(), stored()) << "the widget shows the stored value";
        // The number of entries is taken after the gesture, so it includes the step that the undo
        // is about to turn into a redo.
        const std::size_t recorded = entries();
        // The clock moves on once more, so that a write made by mistake while the old value is
        // shown again could not merge into an earlier step and go unnoticed.
        nextEdit();
        undo();
        EXPECT_EQ(stored(), storedBefore);
        EXPECT_EQ(shown(), shownBefore) << "undo shows the old value";
        EXPECT_EQ(steps(), before);
        EXPECT_EQ(entries(), recorded) << "showing the undone value made no step";
    }

    // The helpers that answer an entity use EXPECT and not ASSERT, because an ASSERT of GoogleTest
    // returns without a value and so compiles only in void functions.
    entt::entity texture(const std::string& name, const std::array<std::uint8_t, 3>& rgb,
                         ArchetypeLevel level) {
        const entt::entity entity = dawn::createTexture(document(), level);
        EXPECT_TRUE(dawn::setArchetypeName(document(), entity, name));
        EXPECT_TRUE(dawn::setThumbnail(document(), entity, plainThumbnail(rgb[0], rgb[1], rgb[2])));
        return entity;
    }

    entt::entity material(const std::string& name, MaterialModel model) {
        const entt::entity entity = dawn::createMaterial(document(), ArchetypeLevel::Public);
        EXPECT_TRUE(dawn::setArchetypeName(document(), entity, name));
        // The model is set only if the new material does not have it already, so the helper does
        // not depend on which model a material is created with.
        if (dawn::Material(entity, &document()).model() != model) {
            EXPECT_TRUE(dawn::setMaterialModel(document(), entity, model));
        }
        return entity;
    }

    test::DocumentSystem m_system;
    // Test time in nanoseconds. It stands still except when nextEdit() adds two seconds, so what
    // happens within one gesture happens at a single instant. It is declared before the clock
    // override, whose function reads it.
    std::int64_t m_now = 1'000'000'000;
    foundation::ScopedClockOverride m_clock{[this] {
        return m_now;
    }};
    // Declared after the system, so it is destroyed before the document it points to: members go
    // in the reverse order of their declaration.
    std::unique_ptr<AssetManagerModel> models;
    std::size_t m_steps = 0;
    entt::entity brick = entt::null, stone = entt::null, secret = entt::null;
    entt::entity realistic = entt::null, pbr = entt::null, emissive = entt::null, water = entt::null,
                 overlay = entt::null, restricted = entt::null;
    entt::entity point = entt::null, spot = entt::null, mesh = entt::null, definition = entt::null;
};

// The cases run in order on one controller and each starts from the selections and the page the
// previous one left, so they cannot be reordered or run alone. In the project assets the standard
// page of a type is expected, in the edit context the admin page.
TEST_F(MaterialEditors, TheSidebarShowsThePageOfTheCurrentContextsSelection) {
    SelectionController controller(&document());
    InspectorSidebarWidget sidebar(&controller);
    // No test code deletes the inspectors: each becomes a descendant of the page that
    // addInspector() answers, as the last check shows, and Qt deletes children with their parents.
    auto* standard = new RecordingInspector;
    auto* admin = new RecordingInspector;
    auto* light = new RecordingInspector;
    auto* standardPage = sidebar.addInspector(standard);
    auto* adminPage = sidebar.addInspector(admin);
    auto* lightPage = sidebar.addInspector(light);
    sidebar.registerStandardInspector(Type::Material, standardPage);
    sidebar.registerAdminInspector(Type::Material, adminPage);
    // Lights get a standard page and no admin page, so a light selected in the edit context has to
    // end at the label for unknown selections.
    sidebar.registerStandardInspector(Type::LightDefinition, lightPage);
    EXPECT_EQ(sidebar.emptyLabel()->text(), "No current selection");
    EXPECT_EQ(sidebar.unmatchedLabel()->text(), "Unknown selection");
    ASSERT_EQ(sidebar.currentWidget(), sidebar.emptyLabel());

    // An id that the document gives no type. It stands for a selection whose entity does not
    // exist.
    const auto gone = static_cast<entt::entity>(0xFFFFFU);
    ASSERT_FALSE(document().typeOf(gone).has_value());
    constexpr auto kAssets = SelectionController::ProjectAssetsContext;
    constexpr auto kEdit = SelectionController::EditContext;
    // Each case names the act, the page that must be current after it, and the inspector that must
    // hear of it with its ids. A null inspector means that none is told a selection to show; the
    // page being left still gets its empty one.
    const struct {
        const char* name;
        std::function<void()> act;
        QWidget* page;
        RecordingInspector* told;
        Ids ids;
    } cases[] = {
        {"an empty current context",
         [&] { controller.setCurrentContext(kAssets); },
         sidebar.emptyLabel(),
         nullptr,
         {}},
        {"a material",
         [&] { controller.select(kAssets, Ids{realistic}); },
         standardPage,
         standard,
         {realistic}},
        {"two lights",
         [&] {
             // Both entities are of one type, so one page shows them together and receives both
             // ids in the order they were selected.
             controller.select(kAssets, Ids{point, spot});
         },
         lightPage,
         light,
         {point, spot}},
        {"two kinds",
         [&] {
             // Both types have a page of their own, but a mixed selection belongs to neither of
             // them.
             controller.select(kAssets, Ids{realistic, point});
         },
         sidebar.unmatchedLabel(),
         nullptr,
         {}},
        {"ids of no entity",
         [&] { controller.select(kAssets, Ids{gone}); },
         sidebar.unmatchedLabel(),
         nullptr,
         {}},
        {"an edit in a context not current",
         [&] { controller.select(kEdit, Ids{pbr}); },
         sidebar.unmatchedLabel(),
         nullptr,
         {}},
        {"the edit context made current",
         [&] { controller.setCurrentContext(kEdit); },
         adminPage,
         admin,
         {pbr}},
        {"a light in the edit context",
         [&] { controller.select(kEdit, Ids{spot}); },
         sidebar.unmatchedLabel(),
         nullptr,
         {}},
        {"an empty selection", [&] { controller.select(kEdit, Ids{}); }, sidebar.emptyLabel(), nullptr, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Counts and the current page are noted before the act, because an inspector's record
        // grows over the whole table and only its growth within this case says anything.
        const std::size_t before[] = {standard->shown.size(), admin->shown.size(), light->shown.size()};
        QWidget* const previous = sidebar.currentWidget();
        each.act();
        EXPECT_EQ(sidebar.currentWidget(), each.page);
        const RecordingInspector* inspectors[] = {standard, admin, light};
        const QWidget* pages[] = {standardPage, adminPage, lightPage};
        for (int i = 0; i < 3; ++i) {
            const bool told = inspectors[i] == each.told;
            // The page that goes out of sight is told an empty selection.
            const bool left = pages[i] == previous && pages[i] != each.page;
            // From the material to the two lights, for example, the standard inspector grows by
            // one for its empty selection, the light inspector by one for the two ids, and the
            // admin inspector not at all. The check must stop the test on failure, since back()
            // below needs a record that is not empty.
            ASSERT_EQ(inspectors[i]->shown.size(), before[i] + (told ? 1 : 0) + (left ? 1 : 0))
                << "inspector " << i;
            if (told) {
                EXPECT_EQ(inspectors[i]->shown.back(), each.ids);
            } else if (left) {
                EXPECT_EQ(inspectors[i]->shown.back(), Ids{});
            }
        }
    }
    // A refresh shows the current context's stored selection again.
    controller.select(kEdit, Ids{pbr});
    // The selection is the same as before the refresh, so only the number of calls can show that
    // it was sent again.
    const std::size_t told = admin->shown.size();
    emit sidebar.refreshInvoked();
    ASSERT_EQ(admin->shown.size(), told + 1);
    EXPECT_EQ(admin->shown.back(), Ids{pbr});
    // The wrapper scrolls its inspector.
    EXPECT_EQ(standardPage->findChild<QScrollArea*>()->widget()->findChild<RecordingInspector*>(), standard);
    EXPECT_EQ(steps(), m_steps) << "showing never edits";
}

// The sidebar as the program builds it for materials, at a height that makes the material page
// scroll, shown and active, over a selection controller of the document.
struct MaterialSidebar {
    // The page is wrapped and registered before the sidebar is shown. The low height makes the
    // page taller than its view, and the tests of scrolling depend on that.
    explicit MaterialSidebar(dawn::DocumentImpl& document, AssetManagerModel* models)
        : controller(&document), sidebar(&controller) {
        page = new MaterialStandardInspectorWidget(&document, models, &sidebar);
        wrapper = sidebar.addInspector(page);
        sidebar.registerStandardInspector(Type::Material, wrapper);
        sidebar.resize(kInspectorWidth, 360);
        sidebar.show();
        // Qt gives the keyboard focus to widgets of the active window only, so the tests that
        // focus boxes and type into them need the sidebar's window to be active.
        QApplication::setActiveWindow(&sidebar);
        QApplication::processEvents();
    }

    // Selects the material as Tools > Create > Create material does: in the project's assets and
    // in the resource context, which becomes current.
    void selectAsCreated(entt::entity material) {
        // Both contexts hold the same ids before the resource context becomes current. A later
        // switch to the project's assets therefore changes the context and not the selected
        // material.
        const Ids ids{material};
        controller.select(SelectionController::ProjectAssetsContext, ids);
        controller.select(SelectionController::ResourceContext, ids);
        controller.setCurrentContext(SelectionController::ResourceContext);
        QApplication::processEvents();
    }

    [[nodiscard]] QScrollBar* scrollBar() const { return wrapper->scrollArea()->verticalScrollBar(); }
    // The sidebar's box that holds the keyboard focus, or null.
    [[nodiscard]] QWidget* focusedBox() const {
        // The window remembers its focus widget. isAncestorOf() is false for the widget itself, so
        // a focus on the sidebar as a whole also counts as no box focused.
        QWidget* focused = sidebar.window()->focusWidget();
        return focused != nullptr && sidebar.isAncestorOf(focused) ? focused : nullptr;
    }

    // The controller is declared before the sidebar, which is built with its address and must be
    // gone first. The two pointers below are borrowed: their widgets belong to the sidebar's
    // widget tree.
    SelectionController controller;
    InspectorSidebarWidget sidebar;
    MaterialStandardInspectorWidget* page = nullptr;
    InspectorWrapper<dawn::Id>* wrapper = nullptr;
};

// Brick's page scrolled to its texture settings, the offset V box focused (a wheel over it
// focuses it), then a material created: its page opened there, and the next keys went into the
// new material's offset.
TEST_F(MaterialEditors, APageShownForANewSelectionOpensAtItsTopWithNoBoxFocused) {
    MaterialSidebar shown(document(), models.get());
    shown.selectAsCreated(realistic);
    ASSERT_EQ(shown.sidebar.currentWidget(), shown.wrapper);
    // Without this the test would prove nothing: on a page that fits its view the scroll position
    // is 0 both before and after the selection.
    ASSERT_GT(shown.scrollBar()->maximum(), 0) << "the page must scroll at this height";
    noon::DoubleSpinBox* offsetV = shown.page->textureSettings()->offsetEditor()->spinBox(1);

    // Creating the material is itself an edit, so the baseline is read again after it.
    const entt::entity created = material("Material-0ad", MaterialModel::Realistic);
    m_steps = steps();
    // The order matters: the created material is selected in two contexts, the second case only
    // switches between those contexts, and the third replaces the selection. Only the first and
    // the third bring a new selection to the page.
    const struct {
        const char* what;
        std::function<void()> select;
        bool fresh;
    } cases[] = {
        {"a material created", [&] { shown.selectAsCreated(created); }, true},
        {"the same material again",
         [&] { shown.controller.setCurrentContext(SelectionController::ProjectAssetsContext); }, false},
        {"another material picked",
         [&] { shown.controller.select(SelectionController::ProjectAssetsContext, Ids{pbr}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.scrollBar()->setValue(shown.scrollBar()->maximum());
        // A hidden box cannot take the focus, so the name box stands in whenever the texture
        // settings are not visible for the material shown.
        QWidget* box = shown.page->textureSettings()->isVisible() ? static_cast<QWidget*>(offsetV)
                                                                  : shown.page->nameEdit();
        box->setFocus();
        ASSERT_EQ(shown.focusedBox(), box);
        // Read once the box has the focus, so that any scrolling caused by focusing is not taken
        // for an effect of the selection.
        const int scrolled = shown.scrollBar()->value();
        c.select();
        EXPECT_EQ(shown.sidebar.currentWidget(), shown.wrapper);
        if (c.fresh) {
            EXPECT_EQ(shown.scrollBar()->value(), 0) << "the page opens at its top";
            EXPECT_EQ(shown.focusedBox(), nullptr) << "no box of the page is focused";
            // The next keys reach no box of the page.
            QTest::keyClicks(shown.sidebar.window(), "7");
            QTest::keyClick(shown.sidebar.window(), Qt::Key_Return);
            EXPECT_EQ(steps(), m_steps);
        } else {
            EXPECT_EQ(shown.scrollBar()->value(), scrolled)
                << "the same selection keeps the page where it was";
            EXPECT_EQ(shown.focusedBox(), box);
        }
    }
    EXPECT_EQ(steps(), m_steps) << "showing never edits";
}

// Escape in a box of the material page gives up what was typed: the material keeps its values
// and its name, no step is made (when Escape is pressed, nor when the focus leaves the box
// afterwards), and the key goes no further than the box, so the window behind the page does not
// also take it (the main window clears the selection on Escape).
TEST_F(MaterialEditors, EscapeInABoxOfTheMaterialPageStoresNothing) {
    MaterialSidebar shown(document(), models.get());
    shown.selectAsCreated(realistic);
    int escapesBehind = 0;
    // A key press that a box ignores travels up through its parents, so a filter on the sidebar
    // sees exactly the presses that were not taken further in. It answers false and lets them
    // pass, which leaves the behaviour under test as it is.
    struct EscapeCounter : QObject {
        explicit EscapeCounter(int& count) : count(count) {}
        bool eventFilter(QObject* /*watched*/, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++count;
            return false;
        }
        int& count;
    } counter(escapesBehind);
    shown.sidebar.installEventFilter(&counter);

    dawn::RealisticMaterial oak(realistic, &document());
    // Gathers channels 1 to 5, the diffuse colour, the texture offset and rotation and the name in
    // one string, so that a single comparison also catches a write to a field other than the one
    // typed in.
    const auto held = [&] {
        std::string values;
        for (int channel = 1; channel <= 5; ++channel) values += text(oak.value(channel)) + " ";
        const dawn::Material material(realistic, &document());
        return values + text(oak.diffuse()) + " " + text(material.textureOffset()) + " " +
               text(material.textureRotation()) + " " + dawn::Archetype(realistic, &document()).name();
    };
    const auto& s = shown.page->realisticEditor()->sections();
    TextureSettingsWidget* settings = shown.page->textureSettings();
    const struct {
        const char* what;
        QWidget* box;
        const char* typed;
    } cases[] = {
        {"transmission", s.transmission->widget()->valueWidget()->presetsEditor()->editor()->spinBox(), "7"},
        {"glossiness", s.glossiness->widget()->valueWidget()->presetsEditor()->editor()->spinBox(), "0,3"},
        {"texture offset V", settings->offsetEditor()->spinBox(1), "7"},
        {"texture rotation", settings->rotationBox(), "45"},
        {"name", shown.page->nameEdit(), "Plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.box->isVisible());
        const std::string before = held();
        // Spin boxes and line edits both have a "text" property, so one expression reads either
        // kind of box. It includes text that is typed but not confirmed.
        const QString shownText = c.box->property("text").toString();
        c.box->setFocus();
        // The two kinds of box have no common base with selectAll(), hence the two branches. The
        // second one casts unchecked, so the table may hold nothing but spin boxes and line edits.
        // With the old text selected, the typed text replaces it.
        if (auto* number = qobject_cast<QAbstractSpinBox*>(c.box)) {
            number->selectAll();
        } else {
            static_cast<QLineEdit*>(c.box)->selectAll();
        }
        test::typeAsKeyboard(c.box, QString::fromLatin1(c.typed));
        QTest::keyClick(c.box, Qt::Key_Escape);
        EXPECT_EQ(c.box->property("text").toString(), shownText);
        EXPECT_EQ(held(), before);
        // Qt's spin boxes and line edits report the end of an edit when they lose the focus. Text
        // that Escape only seemed to discard would be stored at this moment.
        c.box->clearFocus();
        QApplication::processEvents();
        EXPECT_EQ(held(), before) << "leaving the box afterwards";
        EXPECT_EQ(c.box->property("text").toString(), shownText);
        EXPECT_EQ(steps(), m_steps);
        // The counter is not reset between the cases, so it has to stay at 0 over the whole table.
        EXPECT_EQ(escapesBehind, 0);
    }
}

// New with Discard, or an Open, replaces the content: the page of a material of the replaced
// content showed on, editable, after the content it was made for was gone.
TEST_F(MaterialEditors, AfterTheContentIsReplacedTheInspectorShowsNoPageOfTheOldContent) {
    // The project is saved before any replacement, so that Open can bring the same material back.
    // One sidebar serves both cases, as it would in a running program.
    test::TempDir folder;
    const std::filesystem::path project = folder.path() / "Materials.slnx";
    ASSERT_TRUE(document().saveAs(project));
    MaterialSidebar shown(document(), models.get());

    const struct {
        const char* what;
        std::function<void()> replace;
        bool oakComesBack;
    } cases[] = {
        {"New", [&] { document().newDocument(); }, false},
        {"Open", [&] { ASSERT_TRUE(document().open(project)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_system.settle());
        // The New case leaves the document without Oak, so the next case has to open the saved
        // project before it has a material to select.
        if (!document().isOfType(Type::Material, realistic)) {
            ASSERT_TRUE(document().open(project));
            ASSERT_TRUE(m_system.settle());
        }
        ASSERT_TRUE(document().isOfType(Type::Material, realistic));
        shown.selectAsCreated(realistic);
        ASSERT_EQ(shown.sidebar.currentWidget(), shown.wrapper);
        ASSERT_EQ(shown.page->nameEdit()->text(), "Oak");

        c.replace();
        ASSERT_TRUE(m_system.settle());
        QApplication::processEvents();
        EXPECT_EQ(shown.sidebar.currentWidget(), shown.sidebar.emptyLabel()) << "nothing is selected";
        // New leaves no material under the old id, while Open restores Oak under the very same id.
        // The second is the harder case: a page that still held its id would find a valid material
        // to write to.
        EXPECT_EQ(document().isOfType(Type::Material, realistic), c.oakComesBack);
        // A name edit that ends late on the old page (its focus lost, a queued signal) reaches no
        // entity, not even the new content's entity of the same id.
        EXPECT_FALSE(shown.page->isEnabled()) << "the old content's page still takes edits";
        const std::uint32_t modified = document().modifiedFlags();
        // setText() does not emit editingFinished(), so the signal is sent by hand to stand for an
        // edit that ends late. The modified flags then show a write of any kind, even in the New
        // case where there is no Oak to ask.
        shown.page->nameEdit()->setText("Renamed");
        Q_EMIT shown.page->nameEdit()->editingFinished();
        if (c.oakComesBack) {
            EXPECT_EQ(dawn::Archetype(realistic, &document()).name(), "Oak");
        }
        EXPECT_EQ(document().modifiedFlags(), modified);
    }
}

// The value is a set of flags: 1 for only presets, 2 for the hidden texture, 4 for private.
// Turning the public switch off adds 4 and leaves the other two as they were, so they come back
// when the section is public again.
TEST_F(MaterialEditors, TheVisibilityEditorShowsAndEmitsTheWholeValue) {
    VisibilityWidget all(nullptr,
                         MaterialVisibility::Private | MaterialVisibility::OnlyPresets |
                             MaterialVisibility::HideTexture,
                         true);
    std::vector<int> emitted;
    QObject::connect(&all, &VisibilityWidget::valueChanged,
                     [&](MaterialVisibility v) { emitted.push_back(int(v)); });
    // The value is 5, private with only presets. The box for the presets shows its tick but cannot
    // be used while the section is private.
    all.setValue(MaterialVisibility::Private | MaterialVisibility::OnlyPresets);
    EXPECT_FALSE(all.publicSwitch()->isChecked());
    EXPECT_TRUE(all.onlyPresetsBox()->isChecked());
    EXPECT_FALSE(all.onlyPresetsBox()->isEnabled());
    EXPECT_EQ(int(all.value()), 5);
    EXPECT_TRUE(emitted.empty()) << "setValue emits nothing";
    showAtInspectorWidth(&all);
    QTest::mouseClick(all.publicSwitch(), Qt::LeftButton);
    EXPECT_TRUE(all.onlyPresetsBox()->isEnabled());
    clickCheckBox(all.hideTextureBox());
    QTest::mouseClick(all.publicSwitch(), Qt::LeftButton);
    // From 5 the switch to public gives 1, the tick for the hidden texture makes it 3, and the
    // switch back to private makes it 7. The whole value is emitted each time and not just the
    // flag that changed.
    EXPECT_EQ(emitted, (std::vector<int>{1, 3, 7}));

    VisibilityWidget switchOnly(nullptr, MaterialVisibility::Private, false);
    EXPECT_EQ(switchOnly.onlyPresetsBox(), nullptr);
    EXPECT_EQ(switchOnly.hideTextureBox(), nullptr);
    // The flags passed to the constructor limit what the editor holds: of the value 7 only the
    // private flag, 4, is left.
    switchOnly.setValue(MaterialVisibility(7));
    EXPECT_EQ(int(switchOnly.value()), 4);
}

// Both intensities are chosen so that the box cannot show them exactly. A widget that wrote its
// shown number back while being filled would change them, which the float checks find even if the
// step count did not.
TEST_F(MaterialEditors, ShowingALightFillsItsEditorsSilentlyAndEditsAreSteps) {
    dawn::LightDefinition bulb(point, &document());
    ASSERT_TRUE(bulb.setIntensity(1.234f));
    dawn::LightDefinition beam(spot, &document());
    ASSERT_TRUE(beam.setIntensity(6000.0f));
    m_steps = steps();

    LightDefinitionWidget widget(&document());
    showAtInspectorWidth(&widget);
    widget.setEntity(point);
    EXPECT_FALSE(widget.isRowShown(widget.angleEditor())) << "a point light has no cone";
    EXPECT_TRUE(widget.isRowShown(widget.intensityBox()));
    EXPECT_EQ(widget.typeBox()->currentText(), "Point");
    widget.setEntity(spot);
    EXPECT_TRUE(widget.isRowShown(widget.angleEditor()));
    EXPECT_EQ(widget.typeBox()->currentText(), "Spot");
    EXPECT_EQ(steps(), m_steps) << "showing a light never writes it";
    EXPECT_FLOAT_EQ(bulb.intensity(), 1.234f) << "not rounded to the box's two decimals";
    EXPECT_FLOAT_EQ(beam.intensity(), 6000.0f) << "not clamped to the box's range";

    // The slider aims at a quarter of its range. Test time stands still during the drag, so its
    // moves all lie within one merge window and have to end up as one step.
    QSlider* angle = widget.angleEditor()->slider();
    expectOneStep(
        "spot cone dragged",
        [&] { dragSliderNear(angle, angle->minimum() + (angle->maximum() - angle->minimum()) / 4); },
        [&] { return text(beam.angle()); }, [&] { return text(widget.angleEditor()->value()); });

    widget.setEntity(point);
    expectOneStep(
        "intensity typed", [&] { typeAndReturn(widget.intensityBox(), "42"); },
        [&] { return text(bulb.intensity()); }, [&] { return text(widget.intensityBox()->value()); });
    expectOneStep(
        "enabled unticked", [&] { clickCheckBox(widget.enabledBox()); },
        [&] { return std::string(bulb.isEnabled() ? "on" : "off"); },
        [&] { return std::string(widget.enabledBox()->isChecked() ? "on" : "off"); });
    expectOneStep(
        "type switched to spot", [&] { chooseFromList(widget.typeBox(), 1); },
        [&] { return std::to_string(int(bulb.type())); },
        [&] { return std::to_string(int(widget.typeBox()->currentData().value<dawn::LightType>())); });
    // The undo ran inside expectOneStep(), so the row of the cone must follow a type that changes
    // through the document's notification and not only a choice made in the list.
    EXPECT_FALSE(widget.isRowShown(widget.angleEditor())) << "undone back to a point light";

    // A locked definition cannot be edited; unlocking enables the editors again.
    ASSERT_TRUE(dawn::setLocked(document(), point, true));
    // The widget follows the lock without another call of setEntity() and before any events are
    // run.
    EXPECT_FALSE(widget.intensityBox()->isEnabled());
    ASSERT_TRUE(dawn::setLocked(document(), point, false));
    EXPECT_TRUE(widget.intensityBox()->isEnabled());
}

// Every text a label or a button of the widget shows.
QStringList shownTextsOf(const QWidget& widget) {
    // Gathers the labels and the rows of the combo boxes, including rows that are not chosen.
    // findChildren() searches the whole tree below the widget and finds hidden children too, so
    // the widget need not be shown first.
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const QComboBox* box : widget.findChildren<QComboBox*>()) {
        for (int row = 0; row < box->count(); ++row) {
            texts << box->itemText(row);
        }
    }
    return texts;
}

// The model names and the section titles read as a user writes them, not as code names.
TEST_F(MaterialEditors, ModelsAndSectionsAreNamedInWordsNotCodeNames) {
    ModelWidget model(nullptr, &document(), false);
    RealisticMaterialWidget realisticEditor(&document(), nullptr, false, models.get());
    WaterMaterialWidget waterEditor(&document(), nullptr, false, models.get());
    const struct {
        const char* name;
        const QWidget* widget;
        QString shown;
        QString codeName;
    } cases[] = {
        {"model selector", &model, QStringLiteral("PBR metallic"), QStringLiteral("PbrMetallic")},
        {"realistic editor", &realisticEditor, QStringLiteral("IOR"), QStringLiteral("Ior")},
        {"water editor", &waterEditor, QStringLiteral("IOR"), QStringLiteral("Ior")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // contains() compares whole strings and minds the case, so "IOR" and "Ior" are different
        // entries and a longer text that merely includes the code name does not match.
        const QStringList texts = shownTextsOf(*each.widget);
        EXPECT_TRUE(texts.contains(each.shown)) << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains(each.codeName));
    }
}

// A row of the list is not the number of its model: row 0 stands for model 1, Realistic, and row 3
// for model 4, Water. Showing the material announces nothing, so the record starts with the user's
// choice.
TEST_F(MaterialEditors, TheModelSelectorEditsTheModelAndAnnouncesEveryChange) {
    ModelWidget widget(nullptr, &document(), false);
    showAtInspectorWidth(&widget);
    std::vector<int> announced;
    QObject::connect(&widget, qOverload<MaterialModel>(&ModelWidget::modelChanged),
                     [&](MaterialModel m) { announced.push_back(int(m)); });
    widget.setMaterial(realistic);
    EXPECT_EQ(widget.comboBox()->currentText(), "Realistic");
    EXPECT_TRUE(widget.visibilityWidget()->isHidden()) << "standard form";
    chooseFromList(widget.comboBox(), 3);
    EXPECT_EQ(steps(), m_steps + 1);
    EXPECT_EQ(announced, std::vector<int>{4});
    EXPECT_EQ(widget.comboBox()->currentText(), "Water");
    undo();
    // The undo is announced like a choice: 4 for the change to water, then 1 for the way back.
    // Whoever swaps the editors on this signal thereby follows the undo as well.
    EXPECT_EQ(announced, (std::vector<int>{4, 1}));
    EXPECT_EQ(widget.comboBox()->currentText(), "Realistic");
    EXPECT_EQ(steps(), m_steps);
    EXPECT_EQ(entries(), m_steps + 1) << "the undone model showed no new step";
    // Row 0 is the current one after the undo, so choosing it leaves the record at its two
    // entries.
    chooseFromList(widget.comboBox(), 0);
    EXPECT_EQ(announced.size(), 2U) << "the current item again changes nothing";

    ModelWidget adminWidget(nullptr, &document(), true);
    adminWidget.setMaterial(realistic);
    showAtInspectorWidth(&adminWidget);
    expectOneStep(
        "model section made private",
        [&] { QTest::mouseClick(adminWidget.visibilityWidget()->publicSwitch(), Qt::LeftButton); },
        [&] { return std::to_string(int(dawn::Material(realistic, &document()).visibility(0))); },
        [&] { return std::to_string(int(adminWidget.visibilityWidget()->value())); });
}

TEST_F(MaterialEditors, TheTextureSettingsShowTheScaleAsSizeAndSymmetry) {
    dawn::Material oak(realistic, &document());
    // Despite its name, setTextureSize() takes the scale that textureScale() reads back. The size
    // shown is the inverse of its absolute value and a negative sign shows as mirroring: (-0.5, 2)
    // becomes the size (2.00, 0.50) with U ticked.
    ASSERT_TRUE(oak.setTextureSize({-0.5f, 2.0f}));
    ASSERT_TRUE(oak.setTextureRotation({10.0f, 20.0f, 30.0f}));
    m_steps = steps();
    TextureSettingsWidget widget(nullptr, &document(), false);
    showAtInspectorWidth(&widget);
    widget.setMaterial(realistic, false, oak.visibility(1));
    EXPECT_EQ(text(widget.sizeEditor()->value()), "(2.00, 0.50)");
    EXPECT_TRUE(widget.symmetryBoxes()->checkBox(0)->isChecked());
    EXPECT_FALSE(widget.symmetryBoxes()->checkBox(1)->isChecked());
    EXPECT_TRUE(widget.visibilitySection()->isHidden()) << "standard form";
    EXPECT_EQ(steps(), m_steps);

    expectOneStep(
        "V mirrored", [&] { clickCheckBox(widget.symmetryBoxes()->checkBox(1)); },
        [&] { return text(oak.textureScale()); },
        [&] {
            // Rebuilds the scale from what the widget shows: the sign from the mirror box, divided
            // by the size. With both boxes ticked and the size (2, 0.5) this gives (-0.5, -2).
            const glm::vec2 size = widget.sizeEditor()->value();
            const glm::bvec2 mirror = widget.symmetryBoxes()->value();
            return text(glm::vec2((mirror.x ? -1.0f : 1.0f) / size.x, (mirror.y ? -1.0f : 1.0f) / size.y));
        });
    nextEdit();
    // The same click again, since expectOneStep() only compares the stored value with the shown
    // one. Here the result is checked against fixed numbers.
    clickCheckBox(widget.symmetryBoxes()->checkBox(1));
    EXPECT_EQ(text(oak.textureScale()), "(-0.50, -2.00)") << "U stays mirrored, V now too";
    undo();

    // A rotation typed is written on Return only, and keeps the first two components.
    nextEdit();
    // The box edits the third component, which was set to 30 above. The other two, 10 and 20, have
    // no box here and must pass through the edit unchanged.
    const std::size_t before = steps();
    widget.rotationBox()->setFocus();
    widget.rotationBox()->selectAll();
    QTest::keyClicks(widget.rotationBox(), "45");
    EXPECT_EQ(steps(), before) << "typing alone writes nothing";
    QTest::keyClick(widget.rotationBox(), Qt::Key_Return);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(text(oak.textureRotation()), "(10.00, 20.00, 45.00)");
    undo();
    EXPECT_EQ(text(widget.rotationBox()->value()), "30.00");

    expectOneStep(
        "wrap U unticked", [&] { clickCheckBox(widget.wrapBoxes()->checkBox(0)); },
        [&] { return std::string(oak.textureWrap().x ? "wrap" : "clamp"); },
        [&] { return std::string(widget.wrapBoxes()->value().x ? "wrap" : "clamp"); });
    // The edits above, undone ones included, leave the offset box in agreement with the material.
    EXPECT_EQ(widget.offsetEditor()->value().x, oak.textureOffset().x);
}

// Mirroring flips the sign of one texture scale and a size typed changes that axis alone, from the
// material's exact scale rather than the sizes shown at two decimals and within 0.01 to 100.
TEST_F(MaterialEditors, MirroringOrSizingOneTextureAxisKeepsTheOtherScale) {
    // The scales are picked so that a round trip through the shown size would lose them. A scale
    // of 3 has the size 0.33, which would come back as 3.03; a scale of 200 has the size 0.005,
    // below the smallest size; and 0.005 has the size 200, above the largest.
    dawn::Material oak(realistic, &document());
    TextureSettingsWidget widget(nullptr, &document(), false);
    showAtInspectorWidth(&widget);
    enum class Gesture { MirrorU, TypeU, TypeV };
    struct Case {
        const char* what;
        glm::vec2 scale;
        // With the lock on, the other axis follows by the same factor. Typing the size 2 for U
        // turns its scale from 3 into 1/2, a factor of 1/6, so V goes from 7 to 7/6. Without the
        // lock V stays at its exact value.
        bool locked;
        Gesture gesture;
        const char* typed;
        glm::vec2 expected;
    } const cases[] = {
        {"U mirrored at (3, 3)", {3.0f, 3.0f}, false, Gesture::MirrorU, "", {-3.0f, 3.0f}},
        {"U mirrored at (200, 1)", {200.0f, 1.0f}, false, Gesture::MirrorU, "", {-200.0f, 1.0f}},
        {"U mirrored at (0.005, 1)", {0.005f, 1.0f}, false, Gesture::MirrorU, "", {-0.005f, 1.0f}},
        {"U unmirrored at (-3, 7)", {-3.0f, 7.0f}, false, Gesture::MirrorU, "", {3.0f, 7.0f}},
        {"U typed at (3, 3)", {3.0f, 3.0f}, false, Gesture::TypeU, "2", {0.5f, 3.0f}},
        {"V typed at (-3, 7)", {-3.0f, 7.0f}, false, Gesture::TypeV, "4", {-3.0f, 0.25f}},
        {"U typed, locked, at (3, 7)", {3.0f, 7.0f}, true, Gesture::TypeU, "2", {0.5f, 7.0f / 6.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This write makes a step of its own, so the count is read after it, and the clock moves
        // on first so that the gesture cannot merge with it.
        ASSERT_TRUE(oak.setTextureSize(c.scale));
        widget.setMaterial(realistic, false, oak.visibility(1));
        // The lock button toggles, and the widget serves all the cases, so it is clicked only if
        // its state differs from what the case needs.
        if (widget.sizeEditor()->isLocked() != c.locked) {
            QTest::mouseClick(widget.sizeEditor()->lockButton(), Qt::LeftButton, Qt::NoModifier);
        }
        ASSERT_EQ(widget.sizeEditor()->isLocked(), c.locked);
        nextEdit();
        const std::size_t before = steps();
        switch (c.gesture) {
        case Gesture::MirrorU:
            clickCheckBox(widget.symmetryBoxes()->checkBox(0));
            break;
        case Gesture::TypeU:
            typeAndReturn(widget.sizeEditor()->spinBoxes()->spinBox(0), c.typed);
            break;
        case Gesture::TypeV:
            typeAndReturn(widget.sizeEditor()->spinBoxes()->spinBox(1), c.typed);
            break;
        }
        // EXPECT_FLOAT_EQ allows only a few units in the last place, far less than the error of a
        // scale worked out from a size of two decimals.
        EXPECT_FLOAT_EQ(oak.textureScale().x, c.expected.x);
        EXPECT_FLOAT_EQ(oak.textureScale().y, c.expected.y);
        EXPECT_EQ(steps(), before + 1);
        // The boxes must agree with the signs of the new scale: ticked exactly where a component
        // is below zero.
        EXPECT_EQ(widget.symmetryBoxes()->value(), glm::lessThan(c.expected, glm::vec2(0.0f)));
    }
}

// Builds every editor in both forms, the model selector, the texture settings and a light widget.
struct AllEditors {
    // The loop fixes the meaning of the indices in the vectors: 0 is the standard form and 1 the
    // admin form. The tests below pick their editor by that index.
    AllEditors(dawn::Document* document, AssetManagerModel* model) {
        for (const bool admin : {false, true}) {
            realistic.push_back(std::make_unique<RealisticMaterialWidget>(document, nullptr, admin, model));
            pbr.push_back(std::make_unique<PbrMetallicMaterialWidget>(document, nullptr, admin, model));
            emissive.push_back(std::make_unique<EmissiveMaterialWidget>(document, nullptr, admin, model));
            water.push_back(std::make_unique<WaterMaterialWidget>(document, nullptr, admin, model));
            overlay.push_back(std::make_unique<OverlayMaterialWidget>(document, nullptr, admin));
            models.push_back(std::make_unique<ModelWidget>(nullptr, document, admin));
            settings.push_back(std::make_unique<TextureSettingsWidget>(nullptr, document, admin));
        }
        light = std::make_unique<LightDefinitionWidget>(document);
    }

    // Gives the material to both forms of every material editor whatever its model, so the water
    // editor is also shown Oak. An editor that met a material of another model by writing defaults
    // into it would show up as a step.
    void show(dawn::Document* document, entt::entity material) {
        const dawn::Material handle(material, document);
        for (std::size_t i = 0; i < 2; ++i) {
            realistic[i]->setMaterial(material);
            pbr[i]->setMaterial(material);
            emissive[i]->setMaterial(material);
            water[i]->setMaterial(material);
            overlay[i]->setMaterial(material);
            models[i]->setMaterial(material);
            settings[i]->setMaterial(material, i == 1, handle.visibility(1));
        }
    }

    std::vector<std::unique_ptr<RealisticMaterialWidget>> realistic;
    std::vector<std::unique_ptr<PbrMetallicMaterialWidget>> pbr;
    std::vector<std::unique_ptr<EmissiveMaterialWidget>> emissive;
    std::vector<std::unique_ptr<WaterMaterialWidget>> water;
    std::vector<std::unique_ptr<OverlayMaterialWidget>> overlay;
    std::vector<std::unique_ptr<ModelWidget>> models;
    std::vector<std::unique_ptr<TextureSettingsWidget>> settings;
    std::unique_ptr<LightDefinitionWidget> light;
};

// Covers the two ways in which a texture in use can drop out of a picker's list, a search and the
// interface level. A picker that took "not in the list" for "nothing chosen" would clear the
// channel just by being shown.
TEST_F(MaterialEditors, ShowingEveryMaterialAndLightInTurnNeverEdits) {
    AllEditors editors(&document(), models.get());
    // A search typed in a picker hides the textures it does not match from its list; at the
    // standard level the lists hide the private textures that are not in use.
    for (const auto& editor : editors.realistic) {
        // Oak has Stone on its bump channel, and "zzz" matches no such name, so the search hides
        // the very texture that the channel holds.
        editors.show(&document(), realistic);
        auto* search =
            editor->sections().bump->widget()->valueWidget()->picker()->content()->findChild<QLineEdit*>();
        ASSERT_NE(search, nullptr);
        QTest::keyClicks(search, "zzz");
    }
    for (int round = 0; round < 2; ++round) {
        // Oak comes first and last, so each round also returns to a textured material after others
        // without its textures.
        for (const entt::entity each : {realistic, pbr, emissive, water, overlay, restricted, realistic}) {
            editors.show(&document(), each);
        }
        editors.light->setEntity(point);
        editors.light->setEntity(spot);
        // Raised at the end of the first round, so the materials are shown once at the standard
        // level and once at level 1, and the change itself happens while materials are on show.
        models->setInterfaceLevel(1);
    }
    EXPECT_EQ(steps(), m_steps) << "showing never edits";
    dawn::RealisticMaterial locked(restricted, &document());
    // The optional must hold a value before it is dereferenced on the next line, hence an ASSERT.
    ASSERT_TRUE(locked.texture(5).has_value()) << "a private texture the picker does not list stays";
    EXPECT_EQ(locked.texture(5)->entity(), secret);
    dawn::RealisticMaterial oak(realistic, &document());
    EXPECT_EQ(oak.texture(0)->entity(), brick);
    ASSERT_TRUE(oak.texture(5).has_value()) << "a texture a search filtered out stays";
    EXPECT_EQ(oak.texture(5)->entity(), stone);
}

// The editors are never shown on screen here, so isVisible() would be false for every section.
// isHidden() tells only whether a widget was hidden on its own account, which is the question.
TEST_F(MaterialEditors, ChannelsShowWhatTheirVisibilityAllows) {
    AllEditors editors(&document(), models.get());
    editors.show(&document(), restricted);
    const auto& standard = editors.realistic[0]->sections();
    const auto& admin = editors.realistic[1]->sections();
    const struct {
        const char* name;
        QWidget* section;
        bool hidden;
    } sections[] = {
        {"standard glossiness, private", standard.glossiness, true},
        {"standard diffuse", standard.diffuse, false},
        {"standard bump", standard.bump, false},
        {"admin glossiness, private", admin.glossiness, false},
    };
    for (const auto& each : sections) {
        EXPECT_EQ(each.section->isHidden(), each.hidden) << each.name;
    }
    EXPECT_TRUE(standard.diffuse->widget()->visibilityWidget()->isHidden())
        << "no visibility editor when standard";
    EXPECT_FALSE(admin.diffuse->widget()->visibilityWidget()->isHidden());

    // Hidden texture on a colour: the colour keeps its segments, the texture segment goes.
    auto* diffuse = standard.diffuse->widget()->valueWidget();
    // With its texture segment gone the diffuse colour still has two pages to choose between, so
    // the segments stay. A number without its texture has a single page left and drops the whole
    // control.
    EXPECT_FALSE(diffuse->control()->isSegmentVisible(diffuse->textureSegment()));
    EXPECT_FALSE(diffuse->control()->isHidden()) << "the two colour segments stay";
    // Hidden texture on a number: no segment control at all; only presets hides the free editor.
    auto* reflectance = standard.reflectance->widget()->valueWidget();
    EXPECT_TRUE(reflectance->control()->isHidden());
    EXPECT_TRUE(reflectance->presetsEditor()->editor()->isHidden());
    auto* transmission = standard.transmission->widget()->valueWidget();
    EXPECT_FALSE(transmission->control()->isHidden()) << "value and texture segments";

    // A texture shows its page with the value segments disabled.
    editors.show(&document(), realistic);
    // The same widgets now show Oak, whose channels have no such limits, so the texture segment
    // hidden for the material before must be back and current. While a texture is set the colour
    // segments cannot be used.
    auto* oakDiffuse = standard.diffuse->widget()->valueWidget();
    EXPECT_EQ(oakDiffuse->currentIndex(), oakDiffuse->textureSegment());
    EXPECT_FALSE(oakDiffuse->control()->button(0)->isEnabled());
    EXPECT_EQ(oakDiffuse->textureWidget()->texture(), brick);
    EXPECT_EQ(standard.bump->widget()->valueWidget()->texture(), stone);
    EXPECT_EQ(steps(), m_steps);
}

// A material without a texture shown after a textured one opens on its value, not on an empty
// texture page; the textured one opens on its texture again. Showing edits nothing.
TEST_F(MaterialEditors, EachMaterialOpensItsChannelsOnWhatItHolds) {
    const entt::entity plaster = material("Plaster", MaterialModel::Realistic);
    ASSERT_TRUE(dawn::RealisticMaterial(plaster, &document()).setValue(1, 0.27));
    // Read after Plaster exists and before Oak gets its second texture. The later check that the
    // count rose in between shows that an edit does move it, which gives the unchanged count at
    // the end its meaning.
    const std::size_t before = steps();
    AllEditors editors(&document(), models.get());
    const auto& sections = editors.realistic[0]->sections();
    auto* diffuse = sections.diffuse->widget()->valueWidget();
    auto* transmission = sections.transmission->widget()->valueWidget();
    ASSERT_TRUE(dawn::RealisticMaterial(realistic, &document()).setTexture(1, stone));
    const std::size_t textured = steps();
    // The two materials alternate twice, so both the change from textured to plain and the change
    // back are seen, the second time on widgets that have already shown both.
    for (const entt::entity shown : {realistic, plaster, realistic, plaster}) {
        editors.show(&document(), shown);
        const bool hasTexture = shown == realistic;
        // The two channels are editors of different classes, so the loop holds them as plain
        // widgets and picks the typed one again by comparing pointers.
        for (auto* channel : {static_cast<QWidget*>(diffuse), static_cast<QWidget*>(transmission)}) {
            SCOPED_TRACE(channel == diffuse ? "diffuse" : "transmission");
            const int current = channel == diffuse ? diffuse->currentIndex() : transmission->currentIndex();
            const int texturePage = channel == diffuse ? diffuse->textureSegment() : transmission->textureSegment();
            EXPECT_EQ(current == texturePage, hasTexture) << (hasTexture ? "Oak" : "Plaster");
        }
        EXPECT_TRUE(diffuse->control()->button(diffuse->currentIndex())->isEnabled());
    }
    // Plaster was shown last, so nothing of Oak's texture may be left in the slot.
    EXPECT_EQ(diffuse->textureWidget()->texture(), entt::null);
    EXPECT_GT(textured, before);
    EXPECT_EQ(steps(), textured) << "showing a material edits nothing";
}

// At the standard level a picker hides private textures, but never the one the channel uses: an
// imported material's own texture is listed and named on the button.
TEST_F(MaterialEditors, APickerListsTheTextureInUseWhateverItsLevel) {
    const entt::entity hidden = texture("Hidden", {90, 90, 200}, ArchetypeLevel::Private);
    ASSERT_EQ(models->interfaceLevel(), 0);
    const std::size_t before = steps();
    RealisticMaterialWidget editor(&document(), nullptr, false, models.get());
    auto* picker = editor.sections().bump->widget()->valueWidget()->picker();
    // Reads the ids from the picker's own list, after its filtering. Rows that stand for no entity
    // are passed over.
    const auto listed = [picker] {
        std::vector<entt::entity> rows;
        const QAbstractItemModel* list = picker->content()->listView()->model();
        for (int row = 0; row < list->rowCount(); ++row) {
            if (const std::optional<dawn::Id> id = entityOf(list->index(row, 0))) {
                rows.push_back(*id);
            }
        }
        return rows;
    };
    const auto has = [](const std::vector<entt::entity>& rows, entt::entity entity) {
        return std::find(rows.begin(), rows.end(), entity) != rows.end();
    };
    // Two private textures exist, Secret and Hidden. The material uses only the first, so being
    // private is enough to keep Hidden out and being in use is enough to bring Secret in.
    editor.setMaterial(restricted);
    std::vector<entt::entity> rows = listed();
    EXPECT_TRUE(has(rows, secret)) << "the texture in use";
    EXPECT_FALSE(has(rows, hidden)) << "another private texture";
    EXPECT_EQ(entityOf(picker->content()->listView()->currentIndex()), std::optional<dawn::Id>(secret));
    EXPECT_EQ(picker->toolTip(), "Secret");

    // The exception for the texture in use belongs to the material shown. With Oak, which has
    // Stone on this channel, Secret must leave the list again.
    editor.setMaterial(realistic);
    rows = listed();
    EXPECT_TRUE(has(rows, stone));
    EXPECT_FALSE(has(rows, secret)) << "no longer in use here";
    EXPECT_EQ(steps(), before) << "showing edits nothing";
}

// The admin form is used because the standard form hides the visibility editor that one of the
// edits clicks. Each edit is undone before the next, so most of them start from Oak as the fixture
// made it.
TEST_F(MaterialEditors, EveryRealisticChannelEditIsOneStepThatUndoShowsBack) {
    RealisticMaterialWidget editor(&document(), nullptr, true, models.get());
    showAtInspectorWidth(&editor);
    editor.setMaterial(realistic);
    const auto& s = editor.sections();
    dawn::RealisticMaterial oak(realistic, &document());

    auto* transmission = s.transmission->widget()->valueWidget();
    expectOneStep(
        "transmission preset Medium",
        [&] { chooseFromList(transmission->presetsEditor()->presetsComboBox(), 3); },
        [&] { return text(oak.value(1)); }, [&] { return text(transmission->value()); });
    // Chosen a second time to check the number itself: the stored value must be the preset's 0.55
    // as a double and not a copy rounded on its way through the editor.
    nextEdit();
    chooseFromList(transmission->presetsEditor()->presetsComboBox(), 3);
    EXPECT_DOUBLE_EQ(oak.value(1), 0.55) << "the preset's exact value";
    undo();

    auto* glossiness = s.glossiness->widget()->valueWidget();
    expectOneStep(
        "glossiness typed", [&] { typeAndReturn(glossiness->presetsEditor()->editor()->spinBox(), "0.8"); },
        [&] { return text(oak.value(4)); }, [&] { return text(glossiness->value()); });

    auto* ior = s.ior->widget()->valueWidget();
    expectOneStep(
        "ior preset Glass", [&] { chooseFromList(ior->presetsEditor()->presetsComboBox(), 6); },
        [&] { return text(oak.value(3)); }, [&] { return text(ior->value()); });

    auto* visibility = s.reflectance->widget()->visibilityWidget();
    expectOneStep(
        "reflectance made private", [&] { QTest::mouseClick(visibility->publicSwitch(), Qt::LeftButton); },
        [&] { return std::to_string(int(oak.visibility(2))); },
        [&] { return std::to_string(int(visibility->value())); });

    // The diffuse texture removed with the delete button enables the colour at once.
    auto* diffuse = s.diffuse->widget()->valueWidget();
    expectOneStep(
        "diffuse texture deleted",
        [&] {
            // The check inside the gesture runs before expectOneStep() processes any events, so
            // the colour has to become usable during the click.
            QTest::mouseClick(diffuse->textureWidget()->deleteButton(), Qt::LeftButton);
            EXPECT_TRUE(diffuse->control()->button(0)->isEnabled()) << "the colour is usable at once";
        },
        [&] {
            // A channel without a texture is written as 0xffffffff, the number that entt::null
            // converts to for a 32-bit entity. The widget's side converts its null entity
            // directly, so the two texts agree.
            return std::to_string(oak.texture(0) ? std::uint32_t(oak.texture(0)->entity()) : 0xffffffffU);
        },
        [&] { return std::to_string(std::uint32_t(diffuse->textureWidget()->texture())); });
    EXPECT_FALSE(diffuse->control()->button(0)->isEnabled()) << "the texture is back";

    // A colour typed on the RGB page once the texture is gone.
    ASSERT_TRUE(oak.setTexture(0, entt::null));
    m_steps = steps();
    clickSegment(diffuse, 0);
    expectOneStep(
        "diffuse red typed", [&] { typeAndReturn(diffuse->rgbEditor()->editor(0)->spinBox(), "0.25"); },
        [&] { return text(oak.diffuse()); }, [&] { return text(diffuse->value()); });

    // A texture picked disables the colour at once; the notification selects the texture page.
    auto* glossTexture = glossiness->textureWidget();
    // The channel has no texture yet, so its texture page must be opened by hand before its picker
    // can be clicked.
    clickSegment(glossiness, glossiness->textureSegment());
    expectOneStep(
        "glossiness texture picked",
        [&] {
            pickInPopover(glossTexture->picker(), brick);
            EXPECT_FALSE(glossiness->control()->button(0)->isEnabled()) << "the value is disabled at once";
        },
        [&] {
            return std::to_string(oak.texture(4) ? std::uint32_t(oak.texture(4)->entity()) : 0xffffffffU);
        },
        [&] { return std::to_string(std::uint32_t(glossTexture->texture())); });
    EXPECT_TRUE(glossiness->control()->button(0)->isEnabled()) << "the value is usable again after undo";

    // Notifications of another material or channel change nothing shown.
    const std::string shown = text(glossiness->value());
    // The first write is to the same channel of another material, the second to another channel of
    // the same material. The editor must check both the material and the channel of a
    // notification; checking one alone would let one of these through.
    ASSERT_TRUE(dawn::RealisticMaterial(restricted, &document()).setValue(4, 0.123));
    ASSERT_TRUE(oak.setValue(2, 0.777));
    EXPECT_EQ(text(glossiness->value()), shown);
}

// One or two edits for each of the other models. The shared parts, such as presets, pickers and
// undo of textures, are worked through in the test of the realistic channels.
TEST_F(MaterialEditors, TheOtherModelsEditTheirChannels) {
    PbrMetallicMaterialWidget pbrEditor(&document(), nullptr, false, models.get());
    EmissiveMaterialWidget emissiveEditor(&document(), nullptr, false, models.get());
    WaterMaterialWidget waterEditor(&document(), nullptr, false, models.get());
    OverlayMaterialWidget overlayEditor(&document(), nullptr, false);
    // The four editors have different classes, so the list names their common base for the loop to
    // accept them.
    for (QWidget* w :
         std::initializer_list<QWidget*>{&pbrEditor, &emissiveEditor, &waterEditor, &overlayEditor}) {
        showAtInspectorWidth(w);
    }
    pbrEditor.setMaterial(pbr);
    emissiveEditor.setMaterial(emissive);
    waterEditor.setMaterial(water);
    overlayEditor.setMaterial(overlay);
    EXPECT_EQ(steps(), m_steps);

    dawn::PbrMetallicMaterial steel(pbr, &document());
    auto* roughness = pbrEditor.sections().roughness->widget()->valueWidget();
    expectOneStep(
        "roughness preset High", [&] { chooseFromList(roughness->presetsEditor()->presetsComboBox(), 4); },
        [&] { return text(steel.value(1)); }, [&] { return text(roughness->value()); });
    auto* metalness = pbrEditor.sections().metalness->widget()->valueWidget();
    // The texture that the fixture put on channel 2.
    EXPECT_EQ(metalness->textureWidget()->texture(), stone);

    dawn::EmissiveMaterial lamp(emissive, &document());
    auto* intensity = emissiveEditor.sections().intensity->widget()->valueWidget();
    expectOneStep(
        "intensity at its top", [&] { typeAndReturn(intensity->editor()->spinBox(), "10000"); },
        [&] { return text(lamp.intensity(1)); }, [&] { return text(intensity->value()); });

    dawn::WaterMaterial pond(water, &document());
    auto* transmittance = waterEditor.sections().transmittance->widget()->valueWidget();
    EXPECT_TRUE(transmittance->control()->isHidden()) << "no texture segment on water values";
    expectOneStep(
        "transmittance typed",
        [&] { typeAndReturn(transmittance->presetsEditor()->editor()->spinBox(), "0.4"); },
        [&] { return text(pond.value(1)); }, [&] { return text(transmittance->value()); });

    // The overlay colour is written without an undo step, and shown from its notification.
    dawn::OverlayMaterial glass(overlay, &document());
    auto* colour = overlayEditor.sections().color->widget()->valueWidget();
    nextEdit();
    // expectOneStep() cannot serve here because it demands a new step, so the count is compared by
    // hand and has to stay the same. The editor with index 1 is the green one, stored in the
    // colour's y.
    const std::size_t before = steps();
    typeAndReturn(colour->rgbEditor()->editor(1)->spinBox(), "0.5");
    EXPECT_EQ(steps(), before);
    EXPECT_NEAR(glass.value(0).y, 0.5f, 0.001f);
    EXPECT_EQ(text(colour->value()), text(glass.value(0)));
}

// Column 0 holds the slot names and column 1 the materials. The three signals write into one
// record, so comparing it with the expected list also catches a signal that should not have come.
TEST_F(MaterialEditors, TheSlotListNamesSlotsHoversRowsAndOffersTheUvMenu) {
    MaterialListWidget list(&document(), models.get());
    std::vector<std::string> heard;
    QObject::connect(&list, &MaterialListWidget::materialHovered,
                     [&](int slot) { heard.push_back("hover " + std::to_string(slot)); });
    QObject::connect(&list, &MaterialListWidget::slotNameChanged, [&](int slot, const QString& name) {
        heard.push_back("name " + std::to_string(slot) + " " + name.toStdString());
    });
    QObject::connect(&list, &MaterialListWidget::materialChanged, [&](int slot, dawn::Id id) {
        heard.push_back("material " + std::to_string(slot) + " " + std::to_string(std::uint32_t(id)));
    });
    // The list is shown and laid out first, since the positions of its rows are needed for the
    // mouse.
    list.resize(kInspectorWidth, 400);
    list.show();
    QApplication::processEvents();
    const Ids materials = dawn::objectDefinitionMaterials(document(), definition);
    list.setMaterials(materials, mesh);
    list.setSlotNames({"Frame", "Handle", "Glass"});
    // One name for three rows: the call is ignored as a whole, so the first row keeps its name
    // too. The typing below relies on that when it finds "Frame" unchanged.
    list.setSlotNames({"Only one"});
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.item(2, 0)->text(), "Glass") << "a list of another length changes nothing";

    const QPoint onRow1 = list.visualItemRect(list.item(1, 1)).center();
    // Hovering does two things: it announces the row, and it opens the picker in that row's
    // material cell.
    QTest::mouseMove(list.viewport(), onRow1);
    EXPECT_EQ(heard, std::vector<std::string>{"hover 1"});
    ASSERT_EQ(list.openEditorItem(), list.item(1, 1)) << "the hovered row's picker is open";
    list.setMaterials(materials, mesh);
    EXPECT_EQ(list.openEditorItem(), list.item(1, 1)) << "the same materials keep the open picker";
    // The leave event is sent by hand. The row -1 tells listeners that no row is hovered any more.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list, &leave);
    EXPECT_EQ(heard.back(), "hover -1");

    // The picker of the open row picks another material for its slot.
    heard.clear();
    // The mouse has left the list and the row's picker is still there, so a user can move into its
    // popover without losing it.
    auto* picker = qobject_cast<ArchetypePopoverWidget*>(list.indexWidget(list.model()->index(1, 1)));
    ASSERT_NE(picker, nullptr);
    pickInPopover(picker, emissive);
    EXPECT_EQ(heard, std::vector<std::string>{"material 1 " + std::to_string(std::uint32_t(emissive))});

    // A name typed unchanged emits nothing; a new one is announced.
    heard.clear();
    for (const QString& typed : {QStringLiteral("Frame"), QStringLiteral("Door")}) {
        QTableWidgetItem* name = list.item(0, 0);
        list.editItem(name);
        QLineEdit* line = nullptr;
        // The editor of a cell is a direct child of the viewport. Searching deeper could find a
        // line edit that belongs to something else, such as the picker still open in row 1.
        for (QLineEdit* candidate :
             list.viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            line = candidate;
        }
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Two names were confirmed with Return and one signal came, for the name that differs from the
    // old one.
    EXPECT_EQ(heard, std::vector<std::string>{"name 0 Door"});

    // "Restore UV" only for a part with generated coordinates.
    for (const int row : {0, 1}) {
        // The test owns the menu it gets. The position decides which row, and so which part of the
        // mesh, the menu is for.
        std::unique_ptr<QMenu> menu(list.createUvMenu(list.visualItemRect(list.item(row, 0)).center()));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 3);
        EXPECT_EQ(menu->actions().at(2)->text(), "Restore UV");
        EXPECT_EQ(menu->actions().at(2)->isEnabled(), row == 1) << "row " << row;
    }
    // Chosen from the menu opened by a right click: the part shows its own coordinates again.
    const std::size_t before = steps();
    // The timer is started before the right click because sending that event does not return until
    // the menu is closed. The timer fires inside the menu's own event loop, triggers the third
    // entry and closes the menu, without which the test would hang.
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions().at(2)->trigger();
            menu->close();
        }
    });
    const QPoint onName = list.visualItemRect(list.item(1, 0)).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onName, list.viewport()->mapToGlobal(onName));
    QApplication::sendEvent(list.viewport(), &rightClick);
    EXPECT_FALSE(dawn::Mesh(mesh, &document()).hasGeneratedUv(1));
    EXPECT_EQ(steps(), before + 1);
}

// The cases run in order on one slot, so what is heard depends on the texture left by the case
// before. An id that is not a texture counts as no texture: after Brick the material announces
// 0xFFFFFFFF, the number of the null entity.
TEST_F(MaterialEditors, TheTextureSlotAnnouncesOnlyChangesOfItsTexture) {
    TextureWidget slot(nullptr, &document(), models.get());
    showAtInspectorWidth(&slot);
    std::vector<std::uint32_t> announced;
    QObject::connect(&slot, &TextureWidget::textureChanged,
                     [&](dawn::Id id) { announced.push_back(std::uint32_t(id)); });
    const struct {
        const char* name;
        entt::entity shown;
        std::vector<std::uint32_t> heard;
        bool deletable;
    } cases[] = {
        {"none on an empty slot", entt::null, {}, false},
        {"a texture", brick, {std::uint32_t(brick)}, true},
        {"the same texture", brick, {}, true},
        {"a material, no texture", realistic, {0xFFFFFFFFU}, false},
        {"a private texture", secret, {std::uint32_t(secret)}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        announced.clear();
        // Setting a texture from code is announced just as a user's choice is, but only if the
        // texture differs from the one held.
        slot.setTexture(each.shown);
        EXPECT_EQ(announced, each.heard);
        EXPECT_EQ(slot.deleteButton()->isEnabled(), each.deletable);
        EXPECT_EQ(slot.descriptionLabel()->text().isEmpty(), !each.deletable);
    }
    announced.clear();
    // The last case left the private texture in the slot, so the button is enabled and there is
    // something to remove.
    QTest::mouseClick(slot.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(announced, std::vector<std::uint32_t>{0xFFFFFFFFU});
    EXPECT_TRUE(slot.preview()->pixmap().isNull());
    announced.clear();
    pickInPopover(slot.picker(), stone);
    EXPECT_EQ(announced, std::vector<std::uint32_t>{std::uint32_t(stone)});
    EXPECT_FALSE(slot.preview()->pixmap().isNull()) << "the preview shows the picked texture";
}

// Hover is taken up on entering and only while the thumbnail is clickable, so the enter event is
// sent once before and once after setClickable(). The first click must go unannounced, the second
// must be counted once.
TEST_F(MaterialEditors, AClickableThumbnailShowsItsUpdateIconAndAsksOnce) {
    ThumbnailWidget thumbnail;
    thumbnail.resize(72, 72);
    thumbnail.show();
    int clicks = 0;
    QObject::connect(&thumbnail, &ThumbnailWidget::clicked, [&] { ++clicks; });
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&thumbnail, &enter);
    QTest::mouseClick(&thumbnail, Qt::LeftButton);
    EXPECT_FALSE(thumbnail.isHovered());
    EXPECT_EQ(clicks, 0) << "not clickable";
    thumbnail.setClickable(true);
    QApplication::sendEvent(&thumbnail, &enter);
    EXPECT_TRUE(thumbnail.isHovered());
    QTest::mouseClick(&thumbnail, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    thumbnail.setPixmap(QPixmap());
    EXPECT_TRUE(thumbnail.pixmap().isNull());
}

// Writes the picture of the widget at the inspector's width and answers it.
QImage savePicture(QWidget* widget, const std::string& name, int height = -1) {
    widget->setAutoFillBackground(true);
    // A height of -1 takes the widget's own hint but at least 40 pixels, so a hint of 12 gives 40,
    // while a given height of 400 is used as it is. The width is the same for all pictures.
    widget->resize(kInspectorWidth, height > 0 ? height : std::max(widget->sizeHint().height(), 40));
    widget->show();
    QApplication::processEvents();
    // Layout requests still queued are delivered and the layout is applied before the widget is
    // drawn, so the picture has the final positions and not those from before the resize.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (widget->layout() != nullptr) {
        widget->layout()->activate();
    }
    QApplication::processEvents();
    // All pictures get one pixel format, because images of different formats compare as unequal
    // whatever they show.
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto path = test::testOutputDir("ui/material") / (name + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string()))) << name;
    return picture;
}

// Draws each widget once per theme and compares the two pictures. The widgets are built anew
// inside the loop, after the theme is set, so nothing is carried over from the other theme.
TEST_F(MaterialEditors, PicturesOfTheEditorsUnderBothThemes) {
    noon::NoonStyle* style = test::installToolkitStyle();
    const auto themes = test::bothThemes();
    std::map<std::string, std::vector<QImage>> pictures;
    for (const auto& theme : themes) {
        style->setTheme(noon::Theme(theme.file));
        const std::string suffix = std::string("-") + theme.name;
        for (const bool admin : {false, true}) {
            const std::string form = admin ? "-admin" : "-standard";
            const auto shoot = [&](QWidget* widget, const std::string& name) {
                // The key in the map leaves out the theme and the file name includes it. So
                // "realistic-standard" collects two pictures, one per theme, which are saved under
                // two names.
                pictures[name + form].push_back(savePicture(widget, name + form + suffix));
            };
            RealisticMaterialWidget realisticEditor(&document(), nullptr, admin, models.get());
            realisticEditor.setMaterial(realistic);
            shoot(&realisticEditor, "realistic");
            PbrMetallicMaterialWidget pbrEditor(&document(), nullptr, admin, models.get());
            pbrEditor.setMaterial(pbr);
            shoot(&pbrEditor, "pbr-metallic");
            EmissiveMaterialWidget emissiveEditor(&document(), nullptr, admin, models.get());
            emissiveEditor.setMaterial(emissive);
            shoot(&emissiveEditor, "emissive");
            WaterMaterialWidget waterEditor(&document(), nullptr, admin, models.get());
            waterEditor.setMaterial(water);
            shoot(&waterEditor, "water");
            OverlayMaterialWidget overlayEditor(&document(), nullptr, admin);
            overlayEditor.setMaterial(overlay);
            shoot(&overlayEditor, "overlay");
            // The page is on the stack and declared first; the two widgets made with `new` are its
            // children and are deleted with it.
            QWidget settingsPage;
            auto* settingsLayout = new QVBoxLayout(&settingsPage);
            auto* model = new ModelWidget(&settingsPage, &document(), admin);
            auto* settings = new TextureSettingsWidget(&settingsPage, &document(), admin);
            settingsLayout->addWidget(model);
            settingsLayout->addWidget(settings);
            model->setMaterial(restricted);
            settings->setMaterial(restricted, admin, dawn::Material(restricted, &document()).visibility(1));
            shoot(&settingsPage, "model-and-texture-settings");
        }
        // One channel on its texture page, with the texture's preview.
        ValueTextureWidget<ColorSegmentedWidget> channel(nullptr, &document(), models.get());
        // No material is involved: the texture is set on the widget directly, which brings up its
        // texture page.
        channel.setTexture(brick);
        pictures["texture-channel"].push_back(savePicture(&channel, "texture-channel" + suffix));
        // The slot list with the picker of its second row open.
        MaterialListWidget list(&document(), models.get());
        list.setMaterials(dawn::objectDefinitionMaterials(document(), definition), mesh);
        list.setSlotNames({"Frame", "Handle", "Glass"});
        list.resize(kInspectorWidth, 400);
        list.show();
        QApplication::processEvents();
        // The hover opens the picker before the picture is taken. The picture then uses the same
        // size of 400 that the list already has, so the rows do not move away from under it.
        QTest::mouseMove(list.viewport(), list.visualItemRect(list.item(1, 1)).center());
        pictures["slot-list"].push_back(savePicture(&list, "slot-list" + suffix, 400));
        for (const entt::entity light : {point, spot}) {
            LightDefinitionWidget widget(&document());
            widget.setEntity(light);
            const std::string name = light == point ? "light-point" : "light-spot";
            pictures[name].push_back(savePicture(&widget, name + suffix));
        }
        SelectionController controller(&document());
        InspectorSidebarWidget sidebar(&controller);
        pictures["sidebar-empty"].push_back(savePicture(&sidebar, "sidebar-empty" + suffix, 120));
        // The label is made current by hand, which gives its picture without a selection that
        // matches no page.
        sidebar.setCurrentWidget(sidebar.unmatchedLabel());
        pictures["sidebar-unknown"].push_back(savePicture(&sidebar, "sidebar-unknown" + suffix, 120));
    }
    for (const auto& [name, images] : pictures) {
        // Must stop the test on failure, because the lines below read both entries.
        ASSERT_EQ(images.size(), 2U) << name;
        EXPECT_EQ(images[0].width(), kInspectorWidth) << name;
        EXPECT_NE(images[0], images[1]) << name << ": the themes draw differently";
    }
    EXPECT_EQ(steps(), m_steps) << "drawing never edits";
}

} // namespace
} // namespace quorin::dusk
