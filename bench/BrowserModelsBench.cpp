// The interface's shared models and controllers at the sizes of a large project: the asset
// manager model of 10,000 assets, a search keystroke over it, an entity created or renamed
// reaching its row, 1,000 ids selected and mirrored into a 10,000-row view, the asset library
// model of 1,000 imports of 10 assets, and 300 store pages of 30 records. Runs offscreen over
// the real headless System.
#include "dusk/core/AssetLibraryModel.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/ModelController.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/SearchProxyModel.h"
#include "dusk/core/SelectionController.h"
#include "storage/support/DocumentSystem.h"

#include "api/Archetype.h"
#include "asset/AssetLibrary.h"
#include "document/DocumentImpl.h"
#include "online/MediaManager.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorin;
using Type = dawn::Archetype::Type;

// The Qt application every model needs, made once, offscreen.
void ensureApplication() {
    // The lambda runs on the first call only, so later calls cost one check. The application is
    // never deleted, so its destructor does not run at exit, when the cached Systems are torn
    // down.
    static QApplication* application = [] {
        // Qt picks its platform plugin while QApplication is constructed, so the variable has to
        // be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for its whole life, so both are
        // static and not locals of the lambda.
        static int argc = 1;
        static char name[] = "BrowserModelsBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    static_cast<void>(application);
}

// A started headless System whose document holds `count` more materials, kept for the run.
test::DocumentSystem& systemWithMaterials(int count) {
    // Keyed by count: benchmarks that ask for the same count share one document, and whatever one
    // of them creates is still there for the next. A count such as 10,000 is therefore the
    // starting size, not a fixed one.
    static std::map<int, std::unique_ptr<test::DocumentSystem>> systems;
    // Indexing inserts a null pointer for a count not seen before, which is what the test below
    // takes as "not built yet".
    auto& made = systems[count];
    if (!made) {
        ensureApplication();
        made = std::make_unique<test::DocumentSystem>();
        made->start();
        static_cast<void>(made->settle());
        // For 10,000 the names run from "Material 0" to "Material 9999". A count of 0 skips the
        // loop and leaves the document as it settled.
        for (int index = 0; index < count; ++index) {
            const dawn::Id id = made->document().createArchetype(Type::Material);
            static_cast<void>(dawn::Archetype(id, &made->document()).setName("Material " + std::to_string(index)));
        }
    }
    return *made;
}

void BM_AssetManagerModelOf10000Assets(benchmark::State& state) {
    dawn::DocumentImpl& document = systemWithMaterials(10000).document();
    for (auto _ : state) {
        // The model is built and destroyed inside the loop, so both are part of the measured time.
        dusk::AssetManagerModel model(&document);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_AssetManagerModelOf10000Assets)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchKeystrokeOver10000Rows(benchmark::State& state) {
    dawn::DocumentImpl& document = systemWithMaterials(10000).document();
    // Model, proxy and view are declared in this order so that they are destroyed in reverse, each
    // user going before what it points to.
    dusk::AssetManagerModel model(&document);
    dusk::SearchProxyModel proxy(&model);
    QListView view;
    view.setModel(&proxy);
    const QString texts[] = {QStringLiteral("material 12"), QStringLiteral("material 123")};
    int keystroke = 0;
    for (auto _ : state) {
        // The texts alternate, "material 12" on even rounds and "material 123" on odd ones, so no
        // two consecutive rounds set the same search.
        proxy.setSearchText(texts[keystroke++ % 2]);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_SearchKeystrokeOver10000Rows)->Unit(benchmark::kMillisecond);

void BM_EntityCreatedReachesItsRow(benchmark::State& state) {
    dawn::DocumentImpl& document = systemWithMaterials(10000).document();
    dusk::AssetManagerModel model(&document);
    dusk::SearchProxyModel proxy(&model);
    // The sort is requested before the view is attached and outside the loop, so its first run is
    // not timed.
    proxy.sort(0);
    QListView view;
    view.setModel(&proxy);
    for (auto _ : state) {
        // Each round adds a material that is not removed, so the shared document grows by one per
        // iteration.
        const dawn::Id id = document.createArchetype(Type::Material);
        benchmark::DoNotOptimize(id);
    }
    // Counts the source model's rows, not the proxy's, and includes the materials just added.
    state.counters["rows"] = model.rowCount();
}
// The fixed 200 iterations bound the growth: left to choose, the library could run many more and
// enlarge the document for later benchmarks.
BENCHMARK(BM_EntityCreatedReachesItsRow)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_EntityRenamedReachesItsRow(benchmark::State& state) {
    dawn::DocumentImpl& document = systemWithMaterials(10000).document();
    dusk::AssetManagerModel model(&document);
    dusk::SearchProxyModel proxy(&model);
    proxy.sort(0);
    QListView view;
    view.setModel(&proxy);
    // One more material stays in the shared document each time this function is entered, which the
    // library may do several times while it settles on an iteration count.
    const dawn::Id id = document.createArchetype(Type::Material);
    int round = 0;
    for (auto _ : state) {
        // Alternating two names makes every round a real change; setting one name repeatedly would
        // change nothing after the first.
        const bool renamed = dawn::Archetype(id, &document).setName(round++ % 2 == 0 ? "Renamed a" : "Renamed b");
        if (!renamed) {
            // SkipWithError only marks the run as failed, so the break is still needed to leave
            // the loop.
            state.SkipWithError("the rename was refused");
            break;
        }
    }
}
BENCHMARK(BM_EntityRenamedReachesItsRow)->Unit(benchmark::kMicrosecond);

void BM_Select1000IdsIntoA10000RowView(benchmark::State& state) {
    dawn::DocumentImpl& document = systemWithMaterials(10000).document();
    dusk::AssetManagerModel model(&document);
    dusk::SearchProxyModel proxy(&model);
    dusk::ModelController finder(&document, &proxy);
    QListView view;
    view.setModel(&proxy);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    dusk::SelectionController controller(&document);
    // Bound after setModel, because a view gets a new selection model whenever its model is set,
    // and an earlier pointer would be to the old one.
    controller.bindSelectionModel(dusk::SelectionController::ProjectAssetsContext, view.selectionModel(), &finder);
    const std::vector<dawn::Id> materials = document.entitiesOfType(Type::Material);
    // The first and last 1,000 of at least 10,000 ids share no id, so each round selects a set
    // disjoint from the one before.
    const std::vector<dawn::Id> first(materials.begin(), materials.begin() + 1000);
    const std::vector<dawn::Id> second(materials.end() - 1000, materials.end());
    int round = 0;
    for (auto _ : state) {
        controller.select(dusk::SelectionController::ProjectAssetsContext, round++ % 2 == 0 ? first : second);
    }
}
BENCHMARK(BM_Select1000IdsIntoA10000RowView)->Unit(benchmark::kMillisecond);

// A library of `imports` imports of `assets` assets each, every asset depending on the one
// before it within its import.
class BenchLibrary final : public dawn::AssetLibrary {
public:
    BenchLibrary(int imports, int assets) {
        for (int i = 0; i < imports; ++i) {
            dawn::ImporterDescriptor import;
            import.id = foundation::Uid::generate();
            import.name = "import " + std::to_string(i) + ".obj";
            import.type = dawn::ImporterType::WavefrontObj;
            m_imports.emplace(import.id.toString(), import);
            // The maps are ordered by their string keys, so the order of creation is kept
            // separately here.
            m_order.push_back(import.id);
            for (int a = 0; a < assets; ++a) {
                const dawn::Uri uri("importer", import.id.toString(), "asset" + std::to_string(a));
                m_descriptors.emplace(uri.toString(), dawn::AssetDescriptor(dawn::AssetType::Material, uri,
                                                                            "asset " + std::to_string(a), import.id,
                                                                            false));
                m_assets[import.id.toString()].push_back(uri);
                // Asset 0 has no dependency, asset 3 depends on asset 2, and so on: ten assets
                // give a chain of nine links.
                if (a > 0) {
                    m_dependencies[uri.toString()].push_back(
                        dawn::Uri("importer", import.id.toString(), "asset" + std::to_string(a - 1)));
                }
            }
        }
    }
    std::vector<foundation::Uid> importers() const override { return m_order; }
    std::vector<dawn::Uri> importerAssets(const foundation::Uid& id) const override {
        // The id must be one that importers() returned, since at() throws for any other. The two
        // descriptor lookups below have the same precondition, so their optionals are never empty.
        return m_assets.at(id.toString());
    }
    std::optional<dawn::ImporterDescriptor> importerDescriptor(const foundation::Uid& id) const override {
        return m_imports.at(id.toString());
    }
    std::optional<dawn::AssetDescriptor> assetDescriptor(const dawn::Uri& uri) const override {
        return m_descriptors.at(uri.toString());
    }
    std::vector<dawn::Uri> assetDependencies(const dawn::Uri& uri) const override {
        // Uses find, unlike the lookups above, because the first asset of each import has no
        // entry; it yields an empty list.
        const auto found = m_dependencies.find(uri.toString());
        return found != m_dependencies.end() ? found->second : std::vector<dawn::Uri>{};
    }
    // Use counts are ignored, so building and destroying models leaves the library as it was for
    // the next iteration.
    void incrementAssetUse(const dawn::Uri&) override {}
    void decrementAssetUse(const dawn::Uri&) override {}

private:
    std::map<std::string, dawn::ImporterDescriptor> m_imports;
    std::vector<foundation::Uid> m_order;
    std::map<std::string, std::vector<dawn::Uri>> m_assets;
    std::map<std::string, dawn::AssetDescriptor> m_descriptors;
    std::map<std::string, std::vector<dawn::Uri>> m_dependencies;
};

// The real document in everything but its asset library.
class LibraryDocument final : public dawn::Document {
public:
    // Holds the real document by reference, so that document must outlive this one. Everything but
    // the asset library is forwarded, so changes made through it reach the shared document.
    LibraryDocument(dawn::DocumentImpl& real, int imports, int assets) : library(imports, assets), m_real(real) {}
    dawn::AssetLibrary& assetLibrary() override { return library; }
    void setPartState(std::uint32_t mask, std::uint32_t state) override { m_real.setPartState(mask, state); }
    dawn::Registry& registry() override { return m_real.registry(); }
    const dawn::Registry& registry() const override { return m_real.registry(); }
    foundation::CommandStack& commandStack() override { return m_real.commandStack(); }
    dawn::SelectionManager& selectionManager() override { return m_real.selectionManager(); }

    BenchLibrary library;

private:
    dawn::DocumentImpl& m_real;
};

void BM_AssetLibraryModelOf1000ImportsOf10Assets(benchmark::State& state) {
    // The library of 1,000 x 10 = 10,000 assets is generated once here, outside the timed loop.
    LibraryDocument document(systemWithMaterials(0).document(), 1000, 10);
    for (auto _ : state) {
        dusk::AssetLibraryModel model(&document);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_AssetLibraryModelOf1000ImportsOf10Assets)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_300StorePagesOf30(benchmark::State& state) {
    test::DocumentSystem& system = systemWithMaterials(0);
    dusk::QuorinIdController account(&system.system().idManager());
    // Sized up front so that pages[page] is valid below. The records are prepared before timing
    // starts.
    std::vector<std::vector<dawn::MediaInfo>> pages(300);
    for (int page = 0; page < 300; ++page) {
        for (int index = 0; index < 30; ++index) {
            dawn::MediaInfo info;
            // Page and index together keep ids distinct over all 9,000 records, such as
            // "media-2-5", while the chair names repeat on every page.
            info.id = dawn::MediaId("media-" + std::to_string(page) + "-" + std::to_string(index));
            info.translations["en"] = {"Chair " + std::to_string(index), ""};
            pages[page].push_back(info);
        }
    }
    dawn::MediaManager& manager = system.system().mediaManager();
    for (auto _ : state) {
        // Made anew each round, and before the notifications, so that it is there to receive them.
        dusk::MediaController controller(&account, &system.system(), QStringLiteral("en_US"));
        for (const auto& page : pages) {
            // Hands the prepared page straight to the manager's observers, with no request made
            // for it. std::ref passes the manager itself by reference instead of a copy.
            manager.notify(&dawn::MediaManagerObserver::nextPageDone, std::ref(manager), page);
        }
        benchmark::DoNotOptimize(controller.mediaStoreModel()->rowCount());
        state.PauseTiming();
        // The covers asked for end without a store; their answers are not part of the pages.
        system.tick();
        // Timing resumes before the controller leaves scope, so its destruction is measured.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_300StorePagesOf30)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
