// The left sidebar of the main window over the real shell: an AppController over a System in
// temporary folders whose engine carries the windows tests' render engine (empty targets). Its
// sections in their order, the exclusive choice with the "2D view" toggle beside it, contexts made
// current from outside, the project settings, the debug-only sections against the interface
// level and the badges of the media store and the task manager. Pictures of every section under
// both themes go to test-output/ui/main-window/. Then a browser composed with the right sidebar:
// a material edited from the resource tree opens in the administrator's inspector.
#include "windows/support/Pictures.h"
#include "windows/support/ShellFixture.h"

#include "dusk/browsers/AssetLibraryTreeWidget.h"
#include "dusk/browsers/AssetManagerListWidget.h"
#include "dusk/browsers/BrowserServices.h"
#include "dusk/browsers/EntityListWidgets.h"
#include "dusk/browsers/ResourceManagerTreeWidget.h"
#include "dusk/browsers/SceneGraphTreeWidget.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"
#include "dusk/inspectors/MaterialInspectorWidget.h"
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"
#include "dusk/inspectors/RealisticMaterialWidget.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/store/MediaStoreWidget.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/windows/AuxiliaryWindowView.h"
#include "dusk/windows/ListItemWidget.h"
#include "dusk/windows/MainWindowView.h"
#include "dusk/windows/ProgressItemWidget.h"
#include "dusk/windows/SidebarWidgets.h"
#include "dusk/windows/TaskManagerWidget.h"

#include "noon/widgets/Action.h"

#include "api/BoundingBox3.h"
#include "api/ProjectSettings.h"
#include "document/Document.h"
#include "document/DocumentImpl.h"
#include "document/Material.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "online/MediaManager.h"
#include "system/SystemImpl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

using C = SelectionController;
constexpr C::Context kProjectSettingsContext = 0x8000000;

// One section as the sidebar must offer it.
struct Section {
    const char* name;  // the pictures' name
    C::Context context;
    const char* toolTip;
    int group;
    bool debugOnly;
    // Whether the page is the section's browser; null for a section without page.
    std::function<bool(QWidget*)> isPage;
};

template <typename T>
std::function<bool(QWidget*)> pageOf() {
    return [](QWidget* page) { return qobject_cast<T*>(page) != nullptr; };
}

const std::vector<Section>& sections() {
    static const std::vector<Section> table = {
        {"scene-graph", C::SceneGraphContext, "Scene graph", 0, false, pageOf<SceneGraphTreeWidget>()},
        {"camera", C::CameraContext, "Camera", 0, false, pageOf<CameraListWidget>()},
        {"environment", C::EnvironmentContext, "Environment", 0, false, pageOf<EnvironmentListWidget>()},
        {"media-store", C::MediaStoreContext, "Media store", 0, false, pageOf<MediaStoreWidget>()},
        {"resource", C::ResourceContext, "Resource", 0, false, pageOf<ResourceManagerTreeWidget>()},
        {"visibility-config", C::VisibilityConfigContext, "Visibility config", 0, true,
         pageOf<VisibilityConfigListWidget>()},
        {"in-this-project", C::ProjectAssetsContext, "In this project", 0, true, pageOf<AssetManagerListWidget>()},
        {"2d-view", C::AuxiliaryContext, "2D view", 1, false, nullptr},
        {"library", C::LibraryContext, "Library", 1, false, pageOf<AssetLibraryTreeWidget>()},
        {"project-settings", kProjectSettingsContext, "Project settings", 1, false, nullptr},
        {"task-manager", C::ActivityContext, "Task manager", 1, false, pageOf<TaskManagerWidget>()},
    };
    return table;
}

class LeftSidebar : public test::ShellFixture {
protected:
    void SetUp() override {
        test::ShellFixture::SetUp();
        registerMessageStatus();
        windows().showMainWindowAction()->trigger();
        ASSERT_NE(windows().mainWindow(), nullptr);
        ASSERT_NE(windows().auxiliaryWindow(), nullptr);
        // Room for both sidebars and the viewport (the offscreen screen is small).
        windows().mainWindow()->showNormal();
        windows().mainWindow()->resize(1600, 900);
        QApplication::processEvents();
    }

    WindowMenuController& windows() { return *app->menuBarManager()->windowMenuController(); }
    LeftSidebarWidget& left() { return *windows().mainWindow()->editingPage()->leftSidebar(); }
    SelectorButtonWidget& button(C::Context context) { return *left().selector()->button(left().sectionOf(context)); }
    // The one section checked in the exclusive choice; the section count when none is.
    std::size_t checkedSection() {
        std::size_t found = left().selector()->count();
        for (std::size_t index = 0; index < left().selector()->count(); ++index) {
            SelectorButtonWidget* candidate = left().selector()->button(index);
            if (!candidate->isStandalone() && candidate->isChecked()) {
                EXPECT_EQ(found, left().selector()->count()) << "two sections checked";
                found = index;
            }
        }
        return found;
    }
    void setLevel(InterfaceLevel level, const char* stored) {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
        store.setValue("interface/level", stored);
        store.sync();
        emit app->settings().interfaceSettings().levelChanged(level);
    }
    void tellStore(auto operation, const auto&... arguments) {
        system().mediaManager().notify(operation, std::ref(system().mediaManager()), arguments...);
    }
};

TEST_F(LeftSidebar, EverySectionInItsOrderWithItsPageTextGroupAndContext) {
    setLevel(InterfaceLevel::Debug, "Debug");
    ASSERT_EQ(left().selector()->count(), sections().size());
    QWidget* top = left().selector()->button(0)->parentWidget();
    QWidget* bottom = button(C::AuxiliaryContext).parentWidget();
    ASSERT_NE(top, bottom);
    for (std::size_t index = 0; index < sections().size(); ++index) {
        const Section& section = sections()[index];
        SCOPED_TRACE(section.toolTip);
        EXPECT_EQ(left().sectionOf(section.context), index);
        SelectorButtonWidget& chosen = *left().selector()->button(index);
        EXPECT_EQ(chosen.toolTip(), section.toolTip);
        EXPECT_EQ(chosen.parentWidget(), section.group == 0 ? top : bottom);
        EXPECT_EQ(chosen.isStandalone(), section.context == C::AuxiliaryContext);
        QWidget* page = left().page(index);
        EXPECT_EQ(page != nullptr, static_cast<bool>(section.isPage));
        if (section.isPage) {
            EXPECT_TRUE(section.isPage(page));
        }
    }
    // A space as high as the column is wide parts the always-shown sections from the debug ones.
    const int resourceBottom = button(C::ResourceContext).geometry().bottom();
    EXPECT_EQ(button(C::VisibilityConfigContext).geometry().top() - resourceBottom - 1, 40);

    // Pictures: each section checked (the debug ones included), with a count on the store and
    // the error mark on the task manager.
    left().setSectionCount(left().sectionOf(C::MediaStoreContext), 3, 3);
    left().setSectionStatus(left().sectionOf(C::ActivityContext), 4);
    for (const Section& section : sections()) {
        if (section.context == C::AuxiliaryContext) {
            continue;
        }
        left().setSectionChecked(left().sectionOf(section.context), true);
        EXPECT_TRUE(test::saveThemedPictures(left(), app->themeManager(),
                                             QStringLiteral("sidebar-%1").arg(QLatin1String(section.name)),
                                             QStringLiteral("main-window")));
    }
}

TEST_F(LeftSidebar, ChoosingIsExclusiveAndTheTwoDViewTogglesOnlyTheAuxiliaryWindow) {
    EXPECT_EQ(checkedSection(), left().sectionOf(app->selectionController().currentContext()))
        << "the new document's current context is followed from the start";
    for (const C::Context context : {C::MediaStoreContext, C::LibraryContext, C::ActivityContext, C::CameraContext,
                                     C::ResourceContext}) {
        SCOPED_TRACE(context);
        QTest::mouseClick(&button(context), Qt::LeftButton);
        EXPECT_EQ(checkedSection(), left().sectionOf(context));
        EXPECT_EQ(app->selectionController().currentContext(), context);
        EXPECT_FALSE(left().stack()->isHidden());
        EXPECT_EQ(left().stack()->currentWidget(), left().page(left().sectionOf(context)));
    }

    // "2D view" opens the auxiliary window and leaves the choice, the page and the context alone.
    AuxiliaryWindowView& auxiliary = *windows().auxiliaryWindow();
    EXPECT_TRUE(auxiliary.isHidden());
    QTest::mouseClick(&button(C::AuxiliaryContext), Qt::LeftButton);
    EXPECT_TRUE(button(C::AuxiliaryContext).isChecked());
    EXPECT_TRUE(auxiliary.isVisible());
    EXPECT_EQ(checkedSection(), left().sectionOf(C::ResourceContext));
    EXPECT_EQ(left().stack()->currentWidget(), left().page(left().sectionOf(C::ResourceContext)));
    EXPECT_EQ(app->selectionController().currentContext(), C::ResourceContext);

    // Closing the window unchecks the button; the other section stays checked.
    auxiliary.close();
    EXPECT_TRUE(auxiliary.isHidden());
    EXPECT_FALSE(button(C::AuxiliaryContext).isChecked());
    EXPECT_EQ(checkedSection(), left().sectionOf(C::ResourceContext));
    EXPECT_FALSE(left().stack()->isHidden());

    // Unchecking the button hides the window again.
    QTest::mouseClick(&button(C::AuxiliaryContext), Qt::LeftButton);
    ASSERT_TRUE(auxiliary.isVisible());
    QTest::mouseClick(&button(C::AuxiliaryContext), Qt::LeftButton);
    EXPECT_TRUE(auxiliary.isHidden());
    EXPECT_FALSE(button(C::AuxiliaryContext).isChecked());
}

TEST_F(LeftSidebar, AContextMadeCurrentElsewhereChecksItsSectionEvenWithThePagesCollapsed) {
    SelectionController& selection = app->selectionController();
    for (const C::Context context : {C::CameraContext, C::EnvironmentContext, C::MediaStoreContext,
                                     C::ResourceContext, C::LibraryContext, C::ActivityContext}) {
        SCOPED_TRACE(context);
        selection.setCurrentContext(context);
        EXPECT_EQ(checkedSection(), left().sectionOf(context));
        EXPECT_FALSE(left().stack()->isHidden());
        EXPECT_EQ(left().stack()->currentWidget(), left().page(left().sectionOf(context)));
    }
    // The 2D view's context checks nothing.
    selection.setCurrentContext(C::AuxiliaryContext);
    EXPECT_FALSE(button(C::AuxiliaryContext).isChecked());
    EXPECT_EQ(checkedSection(), left().sectionOf(C::ActivityContext));

    // The checked section clicked again collapses the page area, also while another context (the
    // 2D view's) is current: its own context becoming current does not open it again.
    QTest::mouseClick(&button(C::ActivityContext), Qt::LeftButton);
    ASSERT_TRUE(left().stack()->isHidden());
    EXPECT_EQ(selection.currentContext(), C::ActivityContext);
    // Collapsed, an entity clicked in the viewport (its selection in the scene graph's context,
    // made current) brings the scene graph back.
    const dawn::Id camera = app->document().entitiesOfType(dawn::Archetype::Type::Camera).front();
    selection.select(C::SceneGraphContext, std::vector<dawn::Id>{camera});
    selection.setCurrentContext(C::SceneGraphContext);
    EXPECT_EQ(checkedSection(), left().sectionOf(C::SceneGraphContext));
    EXPECT_FALSE(left().stack()->isHidden());
    EXPECT_EQ(left().stack()->currentWidget(), left().page(left().sectionOf(C::SceneGraphContext)));
}

TEST_F(LeftSidebar, ProjectSettingsClosesThePageAreaAndShowsTheirInspector) {
    QTest::mouseClick(&button(C::MediaStoreContext), Qt::LeftButton);
    ASSERT_FALSE(left().stack()->isHidden());
    QTest::mouseClick(&button(kProjectSettingsContext), Qt::LeftButton);
    EXPECT_TRUE(left().stack()->isHidden());
    EXPECT_EQ(checkedSection(), left().sectionOf(kProjectSettingsContext));
    SelectionController& selection = app->selectionController();
    EXPECT_EQ(selection.currentContext(), kProjectSettingsContext);
    std::vector<dawn::Id> ids;
    static_cast<void>(selection.selectedIds(kProjectSettingsContext, ids));
    ASSERT_EQ(ids.size(), 1U);
    EXPECT_EQ(ids.front(), dawn::Id{app->document().projectSettings().entity()});
    InspectorSidebarWidget& inspectors = *windows().mainWindow()->editingPage()->rightSidebar()->inspectorSidebar();
    QWidget* shown = inspectors.currentWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(qobject_cast<ProjectSettingsInspectorWidget*>(shown) != nullptr ||
                shown->findChild<ProjectSettingsInspectorWidget*>() != nullptr);
}

// The ground picked in the view (a click selects it in the scene graph's context) shows the
// project settings, whose page edits the ground's height, rather than "Unknown selection".
TEST_F(LeftSidebar, TheGroundPickedInTheViewShowsTheProjectSettings) {
    SelectionController& selection = app->selectionController();
    const std::optional<dawn::Ground> ground = app->document().projectSettings().ground();
    ASSERT_TRUE(ground.has_value());
    selection.select(C::SceneGraphContext, std::vector<dawn::Id>{ground->entity()});
    selection.setCurrentContext(C::SceneGraphContext);
    QApplication::processEvents();
    InspectorSidebarWidget& inspectors = *windows().mainWindow()->editingPage()->rightSidebar()->inspectorSidebar();
    QWidget* shown = inspectors.currentWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->findChild<ProjectSettingsInspectorWidget*>(), nullptr)
        << "shown: " << shown->metaObject()->className();
}

// The right sidebar's header, with its back button beside "Back", shows only while a selection
// state is pushed; a press on the button returns to that context and selection.
TEST_F(LeftSidebar, TheRightSidebarsBackButtonReturnsToThePushedState) {
    RightSidebarWidget& right = *windows().mainWindow()->editingPage()->rightSidebar();
    SelectionController& selection = app->selectionController();
    QWidget* header = right.header();
    InspectorBackButtonWidget* back = right.backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->parentWidget(), header);
    EXPECT_EQ(back->size(), QSize(40, 40));
    auto* title = header->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Back");
    EXPECT_FALSE(header->isVisible());

    const std::vector<dawn::Id> settings{dawn::Id{app->document().projectSettings().entity()}};
    selection.select(kProjectSettingsContext, settings);
    selection.setCurrentContext(kProjectSettingsContext);
    selection.setCurrentContext(C::CameraContext);
    selection.pushState(kProjectSettingsContext);
    EXPECT_TRUE(selection.hasPushedState());
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(test::saveThemedPictures(right, app->themeManager(), "right-sidebar-back", "main-window"));
    EXPECT_LT(back->geometry().right(), title->geometry().left()) << "the button stands left of \"Back\"";

    // Hovering changes the button's colour; leaving restores it.
    QImage plain = back->grab().toImage();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(back, &enter);
    EXPECT_TRUE(back->isHovered());
    EXPECT_NE(back->grab().toImage(), plain);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(back, &leave);
    EXPECT_FALSE(back->isHovered());
    EXPECT_EQ(back->grab().toImage(), plain);

    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(selection.currentContext(), kProjectSettingsContext);
    std::vector<dawn::Id> ids;
    EXPECT_TRUE(selection.selectedIds(kProjectSettingsContext, ids));
    EXPECT_EQ(ids, settings);
    EXPECT_FALSE(selection.hasPushedState());
    EXPECT_FALSE(header->isVisible());
}

TEST_F(LeftSidebar, DebugSectionsFollowTheInterfaceLevelAtOnce) {
    struct Step {
        InterfaceLevel level;
        const char* stored;
        bool shown;
    };
    const Step steps[] = {{InterfaceLevel::Standard, "Standard", false},
                          {InterfaceLevel::Administrator, "Administrator", false},
                          {InterfaceLevel::Debug, "Debug", true},
                          {InterfaceLevel::Standard, "Standard", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.stored);
        setLevel(step.level, step.stored);
        for (const C::Context context : {C::VisibilityConfigContext, C::ProjectAssetsContext}) {
            EXPECT_EQ(button(context).isVisible(), step.shown) << context;
            EXPECT_EQ(button(context).isEnabled(), step.shown) << context;
        }
        // A hidden section cannot be chosen; a shown one opens its page.
        const std::size_t before = checkedSection();
        left().setSectionChecked(left().sectionOf(C::ProjectAssetsContext), true);
        EXPECT_EQ(checkedSection(), step.shown ? left().sectionOf(C::ProjectAssetsContext) : before);
        if (step.shown) {
            EXPECT_EQ(app->selectionController().currentContext(), C::ProjectAssetsContext);
            EXPECT_EQ(left().stack()->currentWidget(), left().page(left().sectionOf(C::ProjectAssetsContext)));
            left().setSectionChecked(left().sectionOf(C::SceneGraphContext), true);
        }
    }
}

// The store's badge as its events arrive through the media manager: the count of running
// downloads, the error mark of a failed purchase or download, kept while any item of the store is
// still failed, and gone with the failed items when the list is searched again or the user signs
// out.
TEST_F(LeftSidebar, TheMediaStoreBadgeFollowsDownloadsAndFailures) {
    MediaStoreModel& model = *app->mediaController().mediaStoreModel();
    const auto list = [&] {
        for (const char* id : {"a", "b", "x"}) {
            dawn::MediaInfo info;
            info.id = dawn::MediaId(id);
            info.owned = true;
            model.addItem(info, QPixmap());
        }
    };
    list();
    SelectorButtonWidget& store = button(C::MediaStoreContext);
    using O = dawn::MediaManagerObserver;
    const auto refused = foundation::HttpError(402);
    struct Step {
        const char* what;
        std::function<void()> event;
        QString count;
        bool error;
    };
    const std::vector<Step> steps = {
        {"download a starts", [&] { tellStore(&O::downloadStarted, std::string("a")); }, "1", false},
        {"download b starts", [&] { tellStore(&O::downloadStarted, std::string("b")); }, "2", false},
        {"buying x fails", [&] { tellStore(&O::buyFailed, refused, std::string("x")); }, "2", true},
        {"download b fails", [&] { tellStore(&O::downloadFailed, refused, std::string("b")); }, "1", true},
        {"a arrives, b and x still failed", [&] { tellStore(&O::mediaDownloaded, std::string("a")); }, "",
         true},
        {"x bought, b still failed", [&] { tellStore(&O::mediaBought, std::string("x")); }, "", true},
        {"download b starts again", [&] { tellStore(&O::downloadStarted, std::string("b")); }, "1", true},
        {"b arrives: nothing failed", [&] { tellStore(&O::mediaDownloaded, std::string("b")); }, "", false},
        {"buying x fails again", [&] { tellStore(&O::buyFailed, refused, std::string("x")); }, "", true},
        {"x bought: its failure is over", [&] { tellStore(&O::mediaBought, std::string("x")); }, "", false},
        {"download a fails",
         [&] {
             tellStore(&O::downloadStarted, std::string("a"));
             tellStore(&O::downloadFailed, refused, std::string("a"));
         },
         "", true},
        {"the list is searched again: no item of it failed", [&] { app->mediaController().search(); }, "",
         false},
        {"download b starts in the new list",
         [&] {
             list();
             tellStore(&O::downloadStarted, std::string("b"));
         },
         "1", false},
        {"buying x fails", [&] { tellStore(&O::buyFailed, refused, std::string("x")); }, "1", true},
        {"the user signs out", [&] { system().idManager().logOut(); }, "", false},
        {"the signed-out user's download of b ends abandoned",
         [&] {
             list();
             tellStore(&O::downloadFailed, foundation::HttpError::NoReply, std::string("b"));
         },
         "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.event();
        EXPECT_EQ(store.countText(), step.count);
        EXPECT_EQ(store.errorShown(), step.error);
    }
}

// The task manager's badge: the error mark while a row failed, else the count of running rows;
// opening another document clears every badge.
TEST_F(LeftSidebar, TheTaskBadgeFollowsItsRowsAndAnotherDocumentClearsEveryBadge) {
    auto& tasks = static_cast<TaskManagerWidget&>(*left().page(left().sectionOf(C::ActivityContext)));
    SelectorButtonWidget& badge = button(C::ActivityContext);
    ListItemWidget* first = tasks.addRow(new ProgressItemWidget);
    EXPECT_EQ(badge.countText(), "1");
    ListItemWidget* second = tasks.addRow(new ProgressItemWidget);
    EXPECT_EQ(badge.countText(), "2");
    EXPECT_FALSE(badge.errorShown());
    tasks.replaceRow(second, new ListItemWidget(new QLabel("failed"), MessageStatus::Error));
    EXPECT_TRUE(badge.errorShown());
    tasks.replaceRow(first, new ListItemWidget(new QLabel("done"), MessageStatus::Success));
    EXPECT_TRUE(badge.errorShown()) << "the failed row is still there";

    left().setSectionCount(left().sectionOf(C::MediaStoreContext), 4, 3);
    left().setSectionStatus(left().sectionOf(C::LibraryContext), 4);
    app->menuBarManager()->fileMenuController()->newAction()->trigger();
    ASSERT_TRUE(settle());
    for (std::size_t index = 0; index < left().selector()->count(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(left().selector()->button(index)->countText(), "");
        EXPECT_FALSE(left().selector()->button(index)->errorShown());
    }
}

// --- A browser beside the inspector sidebar ----------------------------------------------------

constexpr int kInspectorWidth = 338;

// The resource tree and the inspector sidebar composed as the windows compose them, over the
// shell's document with a selection controller and an asset model of their own: a definition of
// a flat mesh (2 x 0 x 1) with a water, an overlay and a realistic material in three named slots,
// placed once.
class ResourceTreeAndInspectors : public test::ShellFixture {
protected:
    using Type = dawn::Archetype::Type;

    void SetUp() override {
        test::ShellFixture::SetUp();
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
        ASSERT_TRUE(settle());
    }

    void TearDown() override {
        // The model and the controller watch the document, which goes with the shell.
        assets.reset();
        selection.reset();
        test::ShellFixture::TearDown();
    }

    [[nodiscard]] dawn::DocumentImpl& document() { return system().documentImpl(); }

    entt::entity create(Type type) {
        const entt::entity entity = document().createArchetype(type);
        EXPECT_TRUE(document().isOfType(type, entity));
        return entity;
    }

    std::unique_ptr<SelectionController> selection;
    std::unique_ptr<AssetManagerModel> assets;
    entt::entity definition{}, instance{}, water{}, overlay{}, realistic{};
};

// The first index below `parent`, depth first, whose row names the entity.
QModelIndex findRow(const QAbstractItemModel& model, dawn::Id id, const QModelIndex& parent = {}) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (identifierOf<dawn::Id>(index.data(ArchetypeIdRole)) == id) {
            return index;
        }
        if (const QModelIndex below = findRow(model, id, index); below.isValid()) {
            return below;
        }
    }
    return {};
}

TEST_F(ResourceTreeAndInspectors, EditOnAMaterialOfTheResourceTreeShowsTheAdministratorsEditor) {
    assets->setInterfaceLevel(1);
    BrowserServices services;
    services.document = &document();
    services.selection = selection.get();
    services.assets = assets.get();
    ResourceManagerTreeWidget tree(services);
    tree.resize(kInspectorWidth, 500);
    tree.show();
    InspectorSidebarWidget sidebar(selection.get());
    auto* standard = new MaterialStandardInspectorWidget(&document(), assets.get(), &sidebar);
    auto* admin = new MaterialAdminInspectorWidget(&document(), assets.get(), &sidebar);
    sidebar.registerStandardInspector(Type::Material, sidebar.addInspector(standard));
    auto* adminPage = sidebar.addInspector(admin);
    sidebar.registerAdminInspector(Type::Material, adminPage);
    sidebar.resize(kInspectorWidth, 800);
    sidebar.show();

    tree.view()->expandAll();
    const QModelIndex row = findRow(*tree.view()->model(), realistic);
    ASSERT_TRUE(row.isValid()) << "the material used by the definition is listed";
    const QPoint at = tree.view()->visualRect(row).center();
    std::unique_ptr<QMenu> menu(tree.makeContextMenu(at));
    ASSERT_NE(menu, nullptr);
    QAction* edit = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "Edit") {
            edit = action;
        }
    }
    ASSERT_NE(edit, nullptr) << "an administrator is offered \"Edit\"";
    edit->trigger();
    EXPECT_EQ(sidebar.currentContext(), SelectionController::EditContext);
    EXPECT_EQ(sidebar.currentWidget(), adminPage);
    EXPECT_EQ(admin->shownEditor(), static_cast<QWidget*>(admin->realisticEditor()));
    EXPECT_EQ(admin->nameEdit()->text(),
              QString::fromStdString(dawn::Archetype(realistic, &document()).name()));
}

} // namespace
} // namespace quorin::dusk
