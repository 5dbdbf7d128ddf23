// The store's widgets and the project's asset grid at the sizes of a large catalogue and project:
// 10,000 store rows painted as tiles (a full view, a one-page scroll, one spinner step with 60
// downloading tiles in view), 10,000 project assets filtered, switched between levels and
// scrolled, and 100 tag chips added to a row. Runs offscreen over the real headless System.
#include "dusk/browsers/AssetManagerListWidget.h"
#include "dusk/browsers/BrowserServices.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/SelectionController.h"
#include "dusk/store/MediaStoreWidget.h"
#include "dusk/store/TagsWidget.h"
#include "dusk/widgets/ActivityIndicator.h"
#include "dusk/widgets/CatalogItemDelegate.h"
#include "storage/support/DocumentSystem.h"

#include "api/Archetype.h"
#include "document/DocumentImpl.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorin;
using Type = dawn::Archetype::Type;

// Builds the application once, in the initializer of a function static, so later calls do nothing.
// It must run before a widget or pixmap is made, since Qt needs the application first. The object
// is never deleted, so it outlives the fixtures and the cached systems.
void ensureApplication() {
    static QApplication* application = [] {
        // Qt picks its platform plugin while the QApplication is constructed, so the variable has
        // to be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for its whole life, so these are
        // static rather than locals of the lambda.
        static int argc = 1;
        static char name[] = "StoreWidgetsBench";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        auto* style = new noon::NoonStyle();
        style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/light.json")));
        QApplication::setStyle(style);
        return made;
    }();
    static_cast<void>(application);
}

// Keeps one started system per material count, so the 10,000 materials are made once and shared by
// the fixtures that ask for that count. A change one benchmark makes to the document is therefore
// still there for the next. The returned reference stays valid because the map entry is never
// removed.
test::DocumentSystem& systemWithMaterials(int count) {
    static std::map<int, std::unique_ptr<test::DocumentSystem>> systems;
    // The subscript inserts a null pointer for a count not seen before, and that null is what
    // marks the system as still to be built.
    auto& made = systems[count];
    if (!made) {
        ensureApplication();
        made = std::make_unique<test::DocumentSystem>();
        made->start();
        static_cast<void>(made->settle());
        for (int index = 0; index < count; ++index) {
            const dawn::Id id = made->document().createArchetype(Type::Material);
            static_cast<void>(dawn::Archetype(id, &made->document()).setName("Material " + std::to_string(index)));
        }
    }
    return *made;
}

// The store's controller holding 10,000 rows, every third with a cover, some owned.
struct StoreFixture {
    // Members initialize in declaration order: the system call also creates the application, then
    // the account is made, and the controller takes pointers to both. Reordering the fields would
    // break this.
    StoreFixture() : system(systemWithMaterials(0)), account(&system.system().idManager()),
                     controller(&account, &system.system(), QStringLiteral("en_US")) {
        std::vector<dawn::MediaInfo> rows;
        for (int index = 0; index < 10000; ++index) {
            dawn::MediaInfo info;
            info.id = dawn::MediaId("media-" + std::to_string(index));
            info.translations["en"] = {"Chair " + std::to_string(index), ""};
            // Cycles through the values 1, 2 and 3 by row, so the types are evenly mixed.
            info.type = static_cast<dawn::MediaType>(1 + index % 3);
            // Every fourth row costs 0, and so do the other multiples of 50: row 7 costs 7, row 53
            // costs 3, row 50 costs 0. The highest price is 49.
            info.price = index % 4 == 0 ? 0 : index % 50;
            info.owned = index % 5 == 0;
            rows.push_back(info);
        }
        controller.mediaStoreModel()->addItems(rows);
        QPixmap cover(200, 200);
        cover.fill(QColor(180, 120, 60));
        // Rows 0, 3, 6 and so on up to 9999 get the cover, 3,334 in all. They share one pixmap's
        // pixels, as QPixmap copies are implicitly shared.
        for (int index = 0; index < 10000; index += 3) {
            controller.mediaStoreModel()->setCover(dawn::MediaId("media-" + std::to_string(index)), cover);
        }
    }
    test::DocumentSystem& system;
    dusk::QuorinIdController account;
    dusk::MediaController controller;
};

// Paints the list's viewport as a frame would.
void paintViewport(QAbstractItemView& view, QImage& frame) {
    // Rendering straight into the image paints at once, without waiting for a paint event, so the
    // timed loop measures the painting itself.
    QPainter painter(&frame);
    view.viewport()->render(&painter);
}

void BM_StoreFullViewOfTiles(benchmark::State& state) {
    StoreFixture fixture;
    dusk::MediaStoreListWidget list(&fixture.controller, nullptr);
    list.resize(1100, 860);
    list.show();
    QApplication::processEvents();
    // Taken after show and processEvents, so that the viewport has its laid-out size. QPainter's
    // raster engine draws fastest on premultiplied ARGB32.
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paintViewport(list, frame);
    }
}
BENCHMARK(BM_StoreFullViewOfTiles)->Unit(benchmark::kMillisecond);

void BM_StoreScrollByOnePage(benchmark::State& state) {
    StoreFixture fixture;
    dusk::MediaStoreListWidget list(&fixture.controller, nullptr);
    list.resize(1100, 860);
    list.show();
    QApplication::processEvents();
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list.verticalScrollBar();
    for (auto _ : state) {
        // A step that would pass the end goes back to the top: with a maximum of 1000 and a page
        // of 300, the values run 0, 300, 600, 900, 0.
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        paintViewport(list, frame);
    }
}
BENCHMARK(BM_StoreScrollByOnePage)->Unit(benchmark::kMillisecond);

void BM_StoreSpinnerStepWith60Tiles(benchmark::State& state) {
    StoreFixture fixture;
    dusk::MediaStoreModel& model = *fixture.controller.mediaStoreModel();
    // Marks the first sixty rows, which are the ones in view since the list is never scrolled
    // here.
    for (int index = 0; index < 60; ++index) {
        dawn::MediaInfo info = model.mediaInfo(dawn::MediaId("media-" + std::to_string(index)));
        info.owned = true;
        model.updateMediaInfo(info);
        model.setItemState(info.id, dusk::MediaStoreModel::State::Downloading);
    }
    dusk::MediaStoreListWidget list(&fixture.controller, nullptr);
    // Ten columns by six rows of 108 by 140 cells.
    list.resize(1080 + list.verticalScrollBar()->sizeHint().width() + 4, 844);
    list.show();
    QApplication::processEvents();
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QVariantAnimation& animation = list.catalogDelegate()->indicator().animation();
    int time = 0;
    for (auto _ : state) {
        // Moves the animation by hand, 16 ms an iteration, and wraps at its duration. No events
        // are processed in the loop, so the step does not depend on real time.
        time = (time + 16) % dusk::ActivityIndicator::kDurationMs;
        animation.setCurrentTime(time);
        paintViewport(list, frame);
    }
}
BENCHMARK(BM_StoreSpinnerStepWith60Tiles)->Unit(benchmark::kMillisecond);

struct AssetFixture {
    // The services hold pointers to this fixture's own members, so a fixture must not be copied or
    // moved, and a page built on it must be destroyed first. Declaring the fixture before the page
    // ensures that.
    AssetFixture() : system(systemWithMaterials(10000)), selection(&system.document()), assets(&system.document()) {
        services.document = &system.document();
        services.selection = &selection;
        services.assets = &assets;
    }
    test::DocumentSystem& system;
    dusk::SelectionController selection;
    dusk::AssetManagerModel assets;
    dusk::BrowserServices services;
};

void BM_AssetGridFilterChange(benchmark::State& state) {
    AssetFixture fixture;
    dusk::AssetManagerListWidget page(fixture.services, nullptr);
    page.resize(420, 900);
    page.show();
    QApplication::processEvents();
    int index = 0;
    for (auto _ : state) {
        // Alternates between 1 and 0 because a combo box does not signal when set to the index it
        // already has; a fixed index would measure nothing after the first pass.
        index = index == 0 ? 1 : 0;
        page.filterCombo()->setCurrentIndex(index);
        // Part of the timed work, so that layout and repainting posted by the change are counted
        // too.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AssetGridFilterChange)->Unit(benchmark::kMillisecond);

void BM_AssetGridLevelChange(benchmark::State& state) {
    AssetFixture fixture;
    dusk::AssetManagerListWidget page(fixture.services, nullptr);
    page.resize(420, 900);
    page.show();
    QApplication::processEvents();
    int level = 0;
    for (auto _ : state) {
        // Flips the level on each pass so that the model is always given a different value from
        // the pass before.
        level = level == 0 ? 1 : 0;
        fixture.assets.setInterfaceLevel(level);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AssetGridLevelChange)->Unit(benchmark::kMillisecond);

void BM_AssetGridScrollFrame(benchmark::State& state) {
    AssetFixture fixture;
    dusk::AssetManagerListWidget page(fixture.services, nullptr);
    page.resize(420, 900);
    page.show();
    QApplication::processEvents();
    QImage frame(page.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = page.view()->verticalScrollBar();
    for (auto _ : state) {
        // Three single steps match one wheel notch at Qt's default setting.
        const int next = bar->value() + bar->singleStep() * 3;
        bar->setValue(next > bar->maximum() ? 0 : next);
        paintViewport(*page.view(), frame);
    }
}
BENCHMARK(BM_AssetGridScrollFrame)->Unit(benchmark::kMillisecond);

void BM_Add100Chips(benchmark::State& state) {
    ensureApplication();
    std::vector<dawn::TagInfo> tags;
    for (int index = 0; index < 100; ++index) {
        const std::string number = std::to_string(index);
        std::string label = "Tag ";
        label += number;
        std::string id = "t";
        id += number;
        dawn::TagInfo tag;
        tag.labels["en"] = label;
        tag.id = dawn::MediaId(id);
        tag.count = 1;
        tags.push_back(tag);
    }
    for (auto _ : state) {
        // A new row for each pass, so its construction, showing and destruction are timed along
        // with the hundred additions.
        dusk::TagsWidget row;
        row.resize(300, 40);
        row.show();
        for (const dawn::TagInfo& tag : tags) {
            row.addTag(tag, true);
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(row.tagCount());
    }
}
BENCHMARK(BM_Add100Chips)->Unit(benchmark::kMillisecond);

} // namespace
