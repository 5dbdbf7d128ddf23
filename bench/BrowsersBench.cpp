// The browser pages at the size of a large project: 10,000 object instances in 500 groups, each
// placing a definition of three material slots (40,500 rows): the scene graph page built, a
// search keystroke, a screenful of rows painted, 1,000 instances selected in the viewport and
// mirrored into the tree; a delete of 2,000 instances with the page shown, its undo and its redo; and
// the material popover over 10,000 textures opened and filtered.
// Runs offscreen over the real headless System, with the application's style and light theme.
#include "dusk/browsers/BrowserServices.h"
#include "dusk/browsers/SceneGraphTreeWidget.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/SceneGraphModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/widgets/ArchetypePopoverWidget.h"
#include "storage/support/DocumentSystem.h"

#include "api/Archetype.h"
#include "api/SceneGraphItem.h"
#include "document/DocumentImpl.h"
#include "document/ObjectDefinition.h"
#include "document/SelectionManager.h"

#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

void initBenchThemes() {
    Q_INIT_RESOURCE(themes);
}

namespace {

using namespace quorin;
using Type = dawn::Archetype::Type;

void ensureApplication() {
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "BrowsersBench";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        initBenchThemes();
        auto* style = new noon::NoonStyle;
        style->setAnimationsEnabled(false);
        QApplication::setStyle(style);
        style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/light.json")));
        return made;
    }();
    static_cast<void>(application);
}

// The System started and settled, with the application made; its document.
dawn::DocumentImpl& startedDocument(test::DocumentSystem& system) {
    ensureApplication();
    system.start();
    static_cast<void>(system.settle());
    return system.document();
}

// An object definition whose three slots hold three materials of their own.
dawn::Id definitionOfThreeSlots(dawn::DocumentImpl& document) {
    std::vector<dawn::Id> materials;
    for (int index = 0; index < 3; ++index) {
        materials.push_back(document.createArchetype(Type::Material));
    }
    const dawn::Id definition = document.createArchetype(Type::ObjectDefinition);
    static_cast<void>(dawn::setObjectDefinitionMaterials(document, definition, materials));
    return definition;
}

// The large scene, made once: 500 groups of 20 instances of one definition with three slots.
struct LargeScene {
    LargeScene() {
        dawn::DocumentImpl& document = startedDocument(system);
        const dawn::Id definition = definitionOfThreeSlots(document);
        for (int group = 0; group < 500; ++group) {
            const dawn::Id parent = document.createArchetype(Type::GroupInstance);
            static_cast<void>(dawn::Archetype(parent, &document).setName("Group " + std::to_string(group)));
            for (int item = 0; item < 20; ++item) {
                const auto instance =
                    document.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), parent);
                if (instance) {
                    instances.push_back(*instance);
                    static_cast<void>(
                        dawn::Archetype(*instance, &document)
                            .setName("Chair " + std::to_string(group) + "." + std::to_string(item)));
                }
            }
            document.commandStack().clear();
        }
        selection = std::make_unique<dusk::SelectionController>(&document);
        assets = std::make_unique<dusk::AssetManagerModel>(&document);
    }

    dusk::BrowserServices services() {
        dusk::BrowserServices made;
        made.document = &system.document();
        made.selection = selection.get();
        made.assets = assets.get();
        return made;
    }

    test::DocumentSystem system;
    std::vector<dawn::Id> instances;
    std::unique_ptr<dusk::SelectionController> selection;
    std::unique_ptr<dusk::AssetManagerModel> assets;
};

LargeScene& largeScene() {
    static LargeScene scene;
    return scene;
}

// The page over the large scene, built once for the benchmarks that use a standing page.
struct StandingPage {
    StandingPage() : model(&largeScene().system.document()), page(largeScene().services(), &model) {
        page.resize(340, 900);
        page.show();
        // Every group open: a screenful shows instances and their material rows.
        page.view()->expandAll();
        QApplication::processEvents();
    }
    dusk::SceneGraphModel model;
    dusk::SceneGraphTreeWidget page;
};

StandingPage& standingPage() {
    static StandingPage page;
    return page;
}

int countRows(const QAbstractItemModel& model, const QModelIndex& parent) {
    int rows = model.rowCount(parent);
    for (int row = 0; row < model.rowCount(parent); ++row) {
        rows += countRows(model, model.index(row, 0, parent));
    }
    return rows;
}

void BM_SceneGraphPageOf40000Rows(benchmark::State& state) {
    LargeScene& scene = largeScene();
    for (auto _ : state) {
        dusk::SceneGraphModel model(&scene.system.document());
        dusk::SceneGraphTreeWidget page(scene.services(), &model);
        page.resize(340, 900);
        page.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(page.view()->model()->rowCount());
        state.counters["rows"] = static_cast<double>(countRows(model, {}));
    }
}
BENCHMARK(BM_SceneGraphPageOf40000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchKeystrokeOver40000Rows(benchmark::State& state) {
    StandingPage& standing = standingPage();
    const QString texts[] = {QStringLiteral("chair 42"), QStringLiteral("chair 4")};
    int next = 0;
    for (auto _ : state) {
        standing.page.proxy()->setSearchText(texts[next++ % 2]);
        QApplication::processEvents();
    }
    standing.page.proxy()->setSearchText({});
}
BENCHMARK(BM_SearchKeystrokeOver40000Rows)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PaintAScreenfulOfRows(benchmark::State& state) {
    StandingPage& standing = standingPage();
    QWidget* viewport = standing.page.view()->viewport();
    QImage canvas(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        viewport->render(&painter);
    }
}
BENCHMARK(BM_PaintAScreenfulOfRows)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Mirror1000SelectedInstancesIntoTheTree(benchmark::State& state) {
    StandingPage& standing = standingPage();
    LargeScene& scene = largeScene();
    std::vector<dawn::Id> first(scene.instances.begin(), scene.instances.begin() + 1000);
    std::vector<dawn::Id> second(scene.instances.begin() + 1000, scene.instances.begin() + 2000);
    int next = 0;
    for (auto _ : state) {
        // As the viewport selects: through the document's selection manager.
        const std::vector<dawn::Id>& ids = next++ % 2 == 0 ? first : second;
        static_cast<void>(scene.system.document().selectionManager().select(
            ids, dusk::SelectionController::SceneGraphContext, dawn::SelectionManager::Replace));
        benchmark::DoNotOptimize(standing.page.view()->selectionModel()->currentIndex());
    }
}
BENCHMARK(BM_Mirror1000SelectedInstancesIntoTheTree)->Unit(benchmark::kMillisecond)->Iterations(20);

// 2,000 instances of one definition with three slots at the scene's root, shown in a standing
// page with every row open, all selected and deleted as one undo step (as Delete in the viewport
// does). The benchmarks time a new delete from the tree, and the undo and the redo of that step,
// until the page has taken them in.
struct DeletedInstances {
    DeletedInstances() {
        dawn::DocumentImpl& document = startedDocument(system);
        const dawn::Id definition = definitionOfThreeSlots(document);
        for (int item = 0; item < 2000; ++item) {
            const auto instance =
                document.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
            if (instance) {
                instances.push_back(*instance);
                static_cast<void>(dawn::Archetype(*instance, &document).setName("Chair " + std::to_string(item)));
            }
        }
        document.commandStack().clear();
        selection = std::make_unique<dusk::SelectionController>(&document);
        assets = std::make_unique<dusk::AssetManagerModel>(&document);
        dusk::BrowserServices services;
        services.document = &document;
        services.selection = selection.get();
        services.assets = assets.get();
        model = std::make_unique<dusk::SceneGraphModel>(&document);
        page = std::make_unique<dusk::SceneGraphTreeWidget>(services, model.get());
        page->resize(340, 900);
        page->show();
        page->view()->expandAll();
        QApplication::processEvents();
        // Every instance selected, as a whole-list Shift+click selects them, then deleted.
        static_cast<void>(document.selectionManager().select(instances, dusk::SelectionController::SceneGraphContext,
                                                             dawn::SelectionManager::Replace));
        QApplication::processEvents();
        {
            const foundation::CommandBatch batch(document.commandStack(), true);
            for (const dawn::Id instance : instances) {
                document.destroy(Type::ObjectInstance, instance);
            }
        }
        QApplication::processEvents();
    }
    // The step undone or redone at the System's next tick, and the page brought up to date.
    void undo() {
        system.document().undo();
        system.tick();
        QApplication::processEvents();
    }
    void redo() {
        system.document().redo();
        system.tick();
        QApplication::processEvents();
    }
    // Every instance selected, as the viewport or a whole-list Shift+click selects them.
    void selectAll() {
        static_cast<void>(system.document().selectionManager().select(
            instances, dusk::SelectionController::SceneGraphContext, dawn::SelectionManager::Replace));
        QApplication::processEvents();
    }
    // Delete pressed in the tree, and the page brought up to date.
    void pressDelete() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(page->view(), &press);
        QApplication::processEvents();
    }
    [[nodiscard]] int rows() const { return page->view()->model()->rowCount(); }

    test::DocumentSystem system;
    std::vector<dawn::Id> instances;
    std::unique_ptr<dusk::SelectionController> selection;
    std::unique_ptr<dusk::AssetManagerModel> assets;
    std::unique_ptr<dusk::SceneGraphModel> model;
    std::unique_ptr<dusk::SceneGraphTreeWidget> page;
};

DeletedInstances& deletedInstances() {
    static DeletedInstances scene;
    return scene;
}

void BM_DeleteOf2000InstancesWithThePageShown(benchmark::State& state) {
    DeletedInstances& scene = deletedInstances();
    for (auto _ : state) {
        state.PauseTiming();
        scene.undo();
        scene.selectAll();
        state.ResumeTiming();
        scene.pressDelete();
        state.PauseTiming();
        state.counters["rows"] = scene.rows();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteOf2000InstancesWithThePageShown)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoADeleteOf2000InstancesWithThePageShown(benchmark::State& state) {
    DeletedInstances& scene = deletedInstances();
    for (auto _ : state) {
        scene.undo();
        state.PauseTiming();
        state.counters["rows"] = scene.rows();
        scene.redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoADeleteOf2000InstancesWithThePageShown)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RedoADeleteOf2000InstancesWithThePageShown(benchmark::State& state) {
    DeletedInstances& scene = deletedInstances();
    for (auto _ : state) {
        state.PauseTiming();
        scene.undo();
        state.ResumeTiming();
        scene.redo();
        state.PauseTiming();
        state.counters["rows"] = scene.rows();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RedoADeleteOf2000InstancesWithThePageShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000 textures in the asset manager model, made once.
struct TexturesScene {
    TexturesScene() {
        ensureApplication();
        system.start();
        static_cast<void>(system.settle());
        dawn::DocumentImpl& document = system.document();
        for (int index = 0; index < 10000; ++index) {
            const dawn::Id id = document.createArchetype(Type::Texture);
            static_cast<void>(dawn::Archetype(id, &document).setName("Texture " + std::to_string(index)));
        }
        document.commandStack().clear();
        model = std::make_unique<dusk::AssetManagerModel>(&document);
    }
    test::DocumentSystem system;
    std::unique_ptr<dusk::AssetManagerModel> model;
};

TexturesScene& texturesScene() {
    static TexturesScene scene;
    return scene;
}

void BM_PopoverOver10000TexturesOpens(benchmark::State& state) {
    TexturesScene& scene = texturesScene();
    for (auto _ : state) {
        dusk::ArchetypePopoverWidget popover(&scene.system.document(), scene.model.get(),
                                             static_cast<std::uint64_t>(Type::Texture), 0);
        popover.show();
        popover.setPopoverOpened(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(popover.content()->listView()->model()->rowCount());
    }
}
BENCHMARK(BM_PopoverOver10000TexturesOpens)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PopoverOver10000TexturesFilters(benchmark::State& state) {
    TexturesScene& scene = texturesScene();
    dusk::ArchetypePopoverWidget popover(&scene.system.document(), scene.model.get(),
                                         static_cast<std::uint64_t>(Type::Texture), 0);
    popover.show();
    popover.setPopoverOpened(true);
    QApplication::processEvents();
    const QString texts[] = {QStringLiteral("texture 12"), QStringLiteral("texture 1")};
    int next = 0;
    for (auto _ : state) {
        popover.proxy()->setSearchText(texts[next++ % 2]);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PopoverOver10000TexturesFilters)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
