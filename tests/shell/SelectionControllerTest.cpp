// The selection controller's emission rules, its views kept in step both ways with the
// document's selection manager, the searchable proxy, the row finder and the small helpers of
// forms and settings, over the real headless System.
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/ModelController.h"
#include "dusk/core/SearchProxyModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/widgets/WidgetHelpers.h"
#include "storage/support/DocumentSystem.h"
#include "support/TempDir.h"

#include "api/Archetype.h"
#include "document/DocumentImpl.h"
#include "document/SelectionManager.h"

#include <QAbstractItemModelTester>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

using dawn::Archetype;
using Type = dawn::Archetype::Type;
using Context = SelectionController::Context;
using Ids = std::vector<dawn::Id>;
using Events = std::vector<std::string>;

// Writes down every emission of the controller as text: "popped", "ids:<context>:<change>:<n>",
// "uids:...", "uris:...", "media:...".
class Emissions {
public:
    explicit Emissions(SelectionController& controller) {
        QObject::connect(&controller, &SelectionController::statePopped, [this] { events.emplace_back("popped"); });
        record<dawn::Id>(controller, "ids");
        record<foundation::Uid>(controller, "uids");
        record<dawn::Uri>(controller, "uris");
        record<dawn::MediaId>(controller, "media");
    }

    // The emissions of `selected` only.
    [[nodiscard]] Events selections() const {
        Events out;
        for (const std::string& each : events) {
            if (each != "popped") {
                out.push_back(each);
            }
        }
        return out;
    }

    Events events;
    Ids lastIds;

private:
    template <typename T> void record(SelectionController& controller, const char* kind) {
        using Signal = void (SelectionController::*)(Context, SelectionController::Change, std::vector<T>);
        QObject::connect(&controller, static_cast<Signal>(&SelectionController::selected),
                         [this, kind](Context context, SelectionController::Change change, const std::vector<T>& list) {
                             events.push_back(std::string(kind) + ":" + std::to_string(context) + ":" +
                                              std::to_string(change) + ":" + std::to_string(list.size()));
                             if constexpr (std::is_same_v<T, dawn::Id>) {
                                 lastIds = list;
                             }
                         });
    }
};

class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        m_system.start();
        ASSERT_TRUE(m_system.settle());
    }

    [[nodiscard]] dawn::DocumentImpl& document() { return m_system.document(); }

    test::DocumentSystem m_system;
};

constexpr Context kLibrary = SelectionController::LibraryContext;
constexpr Context kCamera = SelectionController::CameraContext;

TEST_F(Selection, EmissionRulesOfSelectClearAndCurrentContext) {
    SelectionController controller(&document());
    Emissions heard(controller);
    const std::string lib = std::to_string(kLibrary);
    const dawn::Uri a("importer", "x", "a");
    const dawn::Uri b("importer", "x", "b");

    // An empty selection on a context with nothing stored is announced once, in its kind.
    controller.select(kLibrary, std::vector<dawn::Uri>{});
    EXPECT_EQ(heard.events, (Events{"popped", "uris:" + lib + ":1:0"}));
    // Clearing a context whose selection is empty emits nothing but the popped state.
    heard.events.clear();
    controller.clearSelection(kLibrary);
    EXPECT_EQ(heard.events, Events{"popped"});

    // The same list twice is announced once; the same identifiers in another kind again.
    heard.events.clear();
    controller.select(kLibrary, std::vector<dawn::Uri>{a, b});
    controller.select(kLibrary, std::vector<dawn::Uri>{a, b});
    controller.select(kLibrary, std::vector<dawn::MediaId>{dawn::MediaId("a")});
    EXPECT_EQ(heard.selections(), (Events{"uris:" + lib + ":1:2", "media:" + lib + ":1:1"}));
    std::vector<dawn::Uri> uris;
    EXPECT_FALSE(controller.selectedUris(kLibrary, uris)) << "the media ids replaced the addresses";
    std::vector<dawn::MediaId> media;
    ASSERT_TRUE(controller.selectedMediaIds(kLibrary, media));
    EXPECT_EQ(media, std::vector<dawn::MediaId>{dawn::MediaId("a")});
    Ids ids;
    EXPECT_FALSE(controller.selectedIds(kLibrary, ids));
    EXPECT_FALSE(controller.selectedIds(SelectionController::ResourceContext, ids)) << "never named";

    // Clearing a selection announces the empty one in the four kinds, in order.
    heard.events.clear();
    controller.clearSelection(kLibrary);
    EXPECT_EQ(heard.selections(),
              (Events{"ids:" + lib + ":1:0", "uids:" + lib + ":1:0", "uris:" + lib + ":1:0", "media:" + lib + ":1:0"}));

    // The current context: the same one emits only the popped state; one holding ids announces
    // them once; an empty one announces the four kinds.
    heard.events.clear();
    controller.setCurrentContext(SelectionController::InitialContext);
    EXPECT_EQ(heard.events, Events{"popped"});
    const Ids entities = document().entitiesOfType(Type::Camera);
    ASSERT_FALSE(entities.empty());
    controller.select(SelectionController::EditContext, entities);
    heard.events.clear();
    controller.setCurrentContext(SelectionController::EditContext);
    const std::string edit = std::to_string(SelectionController::EditContext);
    EXPECT_EQ(heard.selections(), (Events{"ids:" + edit + ":2:" + std::to_string(entities.size())}));
    EXPECT_EQ(controller.currentContext(), SelectionController::EditContext);
    heard.events.clear();
    controller.setCurrentContext(kLibrary);
    EXPECT_EQ(heard.selections(),
              (Events{"ids:" + lib + ":2:0", "uids:" + lib + ":2:0", "uris:" + lib + ":2:0", "media:" + lib + ":2:0"}));

    // A cleared document empties every context; the one that held entities of the replaced
    // content is announced empty at once, in the four kinds, so that no view or page shows them
    // on. The current context stays. What is heard afterwards is the new document's own
    // selections coming in.
    heard.events.clear();
    document().newDocument();
    const Events emptied{"ids:" + edit + ":1:0", "uids:" + edit + ":1:0", "uris:" + edit + ":1:0",
                         "media:" + edit + ":1:0"};
    EXPECT_EQ(heard.selections(), emptied) << "the clearing is announced before the new content comes";
    heard.events.clear();
    ASSERT_TRUE(m_system.settle());
    EXPECT_FALSE(controller.selectedIds(SelectionController::EditContext, ids));
    EXPECT_EQ(controller.currentContext(), kLibrary);
    for (const std::string& each : heard.selections()) {
        EXPECT_EQ(each.rfind("ids:", 0), 0U) << each;
        EXPECT_EQ(each.find(edit), std::string::npos) << each;
        EXPECT_EQ(each.find(lib), std::string::npos) << each;
    }
    EXPECT_FALSE(controller.hasPushedState());
    heard.events.clear();
    controller.popState();
    EXPECT_TRUE(heard.events.empty());
}

// Pushed states come back last first, each with its context made current and its selection
// selected again; any selection or context change empties the stack.
TEST_F(Selection, PushedStatesComeBackLastFirst) {
    SelectionController controller(&document());
    QSignalSpy pushed(&controller, &SelectionController::statePushed);
    const Ids cameras = document().entitiesOfType(Type::Camera);
    ASSERT_FALSE(cameras.empty());
    controller.select(kCamera, Ids{cameras.front()});
    controller.setCurrentContext(kCamera);
    controller.setCurrentContext(kLibrary);
    controller.pushState(kCamera);
    controller.pushState(kLibrary);
    EXPECT_EQ(pushed.count(), 2);
    controller.setCurrentContext(SelectionController::EditContext);
    EXPECT_FALSE(controller.hasPushedState()) << "a context change empties the stack";

    controller.pushState(kCamera);
    controller.pushState(kLibrary);
    controller.popState();
    EXPECT_EQ(controller.currentContext(), kLibrary);
    EXPECT_TRUE(controller.hasPushedState());
    controller.popState();
    EXPECT_EQ(controller.currentContext(), kCamera);
    Ids stored;
    ASSERT_TRUE(controller.selectedIds(kCamera, stored));
    EXPECT_EQ(stored, Ids{cameras.front()});
    EXPECT_FALSE(controller.hasPushedState());
}

TEST_F(Selection, DocumentChangesComeBackOnlyForTheSixContexts) {
    SelectionController controller(&document());
    Emissions heard(controller);
    const Ids cameras = document().entitiesOfType(Type::Camera);
    ASSERT_FALSE(cameras.empty());
    ASSERT_TRUE(document().selectionManager().select({cameras.front()}, kCamera, 0));
    EXPECT_EQ(heard.selections(), (Events{"ids:32:1:1"}));
    EXPECT_EQ(heard.lastIds, Ids{cameras.front()});
    Ids stored;
    ASSERT_TRUE(controller.selectedIds(kCamera, stored));
    EXPECT_EQ(stored, Ids{cameras.front()});
    // The same change again, and the controller's own push of it, emit nothing more.
    static_cast<void>(document().selectionManager().select({cameras.front()}, kCamera, 0));
    controller.select(kCamera, Ids{cameras.front()});
    EXPECT_EQ(heard.selections().size(), 1U);
}

// A list view of one kind over the asset manager model, with its row finder, bound to a context.
struct BoundView {
    BoundView(dawn::Document& document, AssetManagerModel& source, SelectionController& controller, Context context)
        : proxy(&source), finder(&document, &proxy) {
        view.setModel(&proxy);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        proxy.setFilterRole(TypeRole);
        controller.bindSelectionModel(context, view.selectionModel(), &finder);
    }

    [[nodiscard]] Ids shown() const {
        Ids ids;
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) {
            ids.push_back(*identifierOf<dawn::Id>(index.data(ArchetypeIdRole)));
        }
        return ids;
    }
    [[nodiscard]] std::optional<dawn::Id> current() const {
        return identifierOf<dawn::Id>(view.selectionModel()->currentIndex().data(ArchetypeIdRole));
    }

    SearchProxyModel proxy;
    ModelController finder;
    QListView view;
};

TEST_F(Selection, BindingAViewAnnouncesTheDocumentSelectionAndMirrorsTheLastElement) {
    const Ids cameras{document().createArchetype(Type::Camera), document().createArchetype(Type::Camera),
                      document().createArchetype(Type::Camera)};
    ASSERT_TRUE(document().selectionManager().select({cameras[1]}, kCamera, 0));
    AssetManagerModel source(&document());
    SelectionController controller(&document());
    Emissions heard(controller);
    BoundView view(document(), source, controller, kCamera);
    // Binding announces the document's selection of the context and shows it.
    EXPECT_EQ(heard.selections(), (Events{"ids:32:1:1"}));
    EXPECT_EQ(view.shown(), Ids{cameras[1]});

    // A list of three mirrored into the view leaves only the third selected and current.
    BoundView other(document(), source, controller, SelectionController::EditContext);
    controller.select(SelectionController::EditContext, cameras);
    EXPECT_EQ(other.shown(), Ids{cameras[2]});
    EXPECT_EQ(other.current(), cameras[2]);
    Ids stored;
    ASSERT_TRUE(controller.selectedIds(SelectionController::EditContext, stored));
    EXPECT_EQ(stored, cameras) << "the view's own change does not come back as a selection";

    // An id the view's proxy hides leaves no selected and no current row.
    other.proxy.setSearchText(QStringLiteral("no such row"));
    controller.select(SelectionController::EditContext, Ids{cameras[0]});
    EXPECT_TRUE(other.shown().empty());
    EXPECT_FALSE(other.current());
}

TEST_F(Selection, TheUsersSelectionReachesTheDocumentAndARefusalTakesTheRowBack) {
    const dawn::Id camera = document().createArchetype(Type::Camera);
    AssetManagerModel source(&document());
    SelectionController controller(&document());
    BoundView view(document(), source, controller, kCamera);
    Emissions heard(controller);

    const QModelIndex row = view.finder.indexOf(camera);
    ASSERT_TRUE(row.isValid());
    view.view.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(document().selectionManager().selection(kCamera), Ids{camera});
    Ids stored;
    ASSERT_TRUE(controller.selectedIds(kCamera, stored));
    EXPECT_EQ(stored, Ids{camera});
    EXPECT_EQ(heard.selections(), (Events{"ids:32:1:1"}));

    // Deselecting the only camera: the document refuses an empty camera selection, the
    // controller takes the camera back, which it already holds, so nothing is announced.
    heard.events.clear();
    view.view.selectionModel()->select(row, QItemSelectionModel::Deselect);
    EXPECT_TRUE(heard.selections().empty());
    EXPECT_EQ(document().selectionManager().selection(kCamera), Ids{camera});
    EXPECT_TRUE(view.shown().empty());
    ASSERT_TRUE(controller.selectedIds(kCamera, stored));
    EXPECT_EQ(stored, Ids{camera});
}

// Mirroring a list into a view bound to a document context selects each element in the view in
// turn; the view's notifications of those steps must not be taken for the user's selections,
// which would push one element after the other to the document and end with the last alone.
TEST_F(Selection, MirroringIntoADocumentContextKeepsTheWholeList) {
    const Context assets = SelectionController::ProjectAssetsContext;
    const Ids materials{document().createArchetype(Type::Material), document().createArchetype(Type::Material),
                        document().createArchetype(Type::Material)};
    AssetManagerModel source(&document());
    SelectionController controller(&document());
    BoundView view(document(), source, controller, assets);
    Emissions heard(controller);

    controller.select(assets, materials);
    EXPECT_EQ(document().selectionManager().selection(static_cast<std::uint64_t>(assets)), materials);
    Ids stored;
    ASSERT_TRUE(controller.selectedIds(assets, stored));
    EXPECT_EQ(stored, materials);
    EXPECT_EQ(heard.selections(), (Events{"ids:" + std::to_string(assets) + ":1:3"}));
    EXPECT_EQ(view.shown(), Ids{materials[2]});
}

// --- the searchable proxy and the row finder ------------------------------------------------

// Counts the filter's runs.
class CountingProxy : public SearchProxyModel {
public:
    using SearchProxyModel::SearchProxyModel;
    mutable int tests = 0;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        ++tests;
        return SearchProxyModel::filterAcceptsRow(row, parent);
    }
};

TEST(SearchProxy, EveryWordMustMatchTheRowOrADescendant) {
    QStandardItemModel model;
    auto* oak = new QStandardItem("Oak Floor");
    auto* group = new QStandardItem("Group");
    group->appendRow(new QStandardItem("floor of OAK"));
    auto* pine = new QStandardItem("Pine floor");
    model.appendRow(oak);
    model.appendRow(group);
    model.appendRow(pine);
    CountingProxy proxy(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&proxy, &SearchProxyModel::searchTextChanged);

    const auto visible = [&] {
        std::vector<std::string> rows;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            rows.push_back(proxy.index(row, 0).data().toString().toStdString());
        }
        return rows;
    };
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"  FLOOR   oak ", {"Oak Floor", "Group"}},
        {"pine", {"Pine floor"}},
        {"   ", {"Oak Floor", "Group", "Pine floor"}},
        {"oak pine", {}},
        {"", {"Oak Floor", "Group", "Pine floor"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        proxy.setSearchText(each.text);
        EXPECT_EQ(visible(), each.rows);
    }
    EXPECT_EQ(changed.count(), 5);

    // Blanks added around the same words: the text changes, the filter does not run again.
    proxy.setSearchText("oak");
    const int runs = proxy.tests;
    proxy.setSearchText("  oak ");
    EXPECT_EQ(proxy.tests, runs);
    EXPECT_EQ(changed.count(), 7);
    EXPECT_EQ(proxy.searchText(), "  oak ");
    // The same text again emits nothing.
    proxy.setSearchText("  oak ");
    EXPECT_EQ(changed.count(), 7);
}

TEST(RowFinder, FindsTheFirstRowDepthFirstAndNothingForAnAbsentId) {
    QStandardItemModel model;
    const auto id = [](std::uint32_t value) { return static_cast<dawn::Id>(value); };
    auto* parent = new QStandardItem("parent");
    auto* nested = new QStandardItem("nested");
    nested->setData(QVariant::fromValue(id(7)), ArchetypeIdRole);
    parent->appendRow(nested);
    auto* later = new QStandardItem("later");
    later->setData(QVariant::fromValue(id(7)), ArchetypeIdRole);
    auto* number = new QStandardItem("a plain number");
    number->setData(9, ArchetypeIdRole);
    auto* media = new QStandardItem("media");
    media->setData(QVariant::fromValue(dawn::MediaId("m-1")), ArchetypeIdRole);
    model.appendRow(parent);
    model.appendRow(later);
    model.appendRow(number);
    model.appendRow(media);
    ModelController finder(nullptr, &model);
    EXPECT_EQ(finder.indexOf(id(7)).data().toString(), "nested");
    EXPECT_FALSE(finder.indexOf(id(8)).isValid());
    EXPECT_FALSE(finder.indexOf(id(9)).isValid()) << "a number is no entity";
    EXPECT_EQ(finder.indexOf(dawn::MediaId("m-1")).data().toString(), "media");
    EXPECT_FALSE(finder.indexOf(dawn::Uri("importer", "x", "y")).isValid());
    EXPECT_FALSE(finder.indexOf(foundation::Uid::generate()).isValid());
}

TEST(WidgetHelpers, FormRowsFontsColoursAndSettingsLists) {
    QWidget form;
    auto* layout = new QFormLayout(&form);
    auto* field = new QLineEdit;
    layout->addRow("Name", field);
    form.show();
    setFormRowVisible(layout, field, false);
    EXPECT_FALSE(field->isVisible());
    EXPECT_FALSE(layout->labelForField(field)->isVisible());
    setFormRowVisible(layout, field, true);
    EXPECT_TRUE(layout->labelForField(field)->isVisible());
    setFontBold(field, true);
    EXPECT_TRUE(field->font().bold());
    setFormLabelTextColor(layout, field, Qt::red);
    const QPalette palette = layout->labelForField(field)->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(palette.color(group, QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(palette.color(group, QPalette::BrightText), QColor(Qt::red));
    }

    test::TempDir folder;
    QSettings settings(QString::fromStdString((folder.path() / "list.ini").string()), QSettings::IniFormat);
    EXPECT_EQ(readStringList(settings, "recent", {"fallback"}), QStringList{"fallback"});
    settings.setValue("recent", QStringList{"a.sln", "b.sln"});
    EXPECT_EQ(readStringList(settings, "recent", {"fallback"}), (QStringList{"a.sln", "b.sln"}));
}

} // namespace
} // namespace quorin::dusk
