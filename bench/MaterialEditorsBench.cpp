// The material editor at the size of a large project: 10,000 assets in the document (half of
// them textures) and the editors of both inspector forms built, every texture page holding a
// picker with its own proxy over the asset model. Times switching the shown material, 1,000 new
// assets reaching every proxy, opening a texture picker over 10,000 textures and filling the slot
// list of a definition with 200 slots. Runs offscreen over the real headless System.
#include "dusk/core/AssetManagerModel.h"
#include "dusk/inspectors/EmissiveMaterialWidget.h"
#include "dusk/inspectors/MaterialListWidget.h"
#include "dusk/inspectors/ModelWidget.h"
#include "dusk/inspectors/OverlayMaterialWidget.h"
#include "dusk/inspectors/PbrMetallicMaterialWidget.h"
#include "dusk/inspectors/RealisticMaterialWidget.h"
#include "dusk/inspectors/TextureSettingsWidget.h"
#include "dusk/inspectors/TextureWidget.h"
#include "dusk/inspectors/WaterMaterialWidget.h"
#include "dusk/widgets/ArchetypePopoverWidget.h"
#include "storage/support/DocumentSystem.h"

#include "api/Archetype.h"
#include "api/Material.h"
#include "document/DocumentImpl.h"
#include "document/Material.h"
#include "document/Texture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// The icons of the editors live in the interface library's resources, which a static library
// registers only when asked.
static void initialiseIcons() {
    // Q_INIT_RESOURCE declares an external function, so it can't be used inside a namespace; that
    // is why this function stands ahead of the anonymous one.
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(inspector_icons);
    Q_INIT_RESOURCE(material_icons);
}

namespace {

using namespace quorin;
using Type = dawn::Archetype::Type;
using dawn::MaterialModel;

// Builds the application on the first call; later calls do nothing, so each entry point may call
// it freely. It must run before a QWidget is constructed.
void ensureApplication() {
    static QApplication* application = [] {
        // Qt picks its platform plugin while QApplication is constructed, so the variable has to
        // be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
        // are static and not locals of the lambda.
        static int argc = 1;
        static char name[] = "MaterialEditorsBench";
        static char* argv[] = {name, nullptr};
        initialiseIcons();
        return new QApplication(argc, argv);
    }();
    static_cast<void>(application);
}

// The document of 10,000 assets with the editors of both forms, made once for the run.
struct Project {
    // The members are constructed before this body runs, so `system` exists before the application
    // does, but it is started only afterwards. The widgets need the application and are made last.
    Project() {
        ensureApplication();
        system.start();
        static_cast<void>(system.settle());
        dawn::DocumentImpl& document = system.document();
        const MaterialModel kinds[] = {MaterialModel::Realistic, MaterialModel::PbrMetallic,
                                       MaterialModel::Emissive, MaterialModel::Water, MaterialModel::Overlay};
        // Each pass adds one texture and one material, 10,000 assets in all. The material's model
        // follows index % 5: material 7 gets kinds[2], Emissive. Each model thus has 1,000
        // materials, and neighbours in `materials` never share one.
        for (int index = 0; index < 5000; ++index) {
            const dawn::Id texture = dawn::createTexture(document, dawn::ArchetypeLevel::Public);
            static_cast<void>(
                dawn::Archetype(texture, &document).setName("Texture " + std::to_string(index)));
            textures.push_back(texture);
            const dawn::Id material = dawn::createMaterial(document, dawn::ArchetypeLevel::Public);
            static_cast<void>(
                dawn::Archetype(material, &document).setName("Material " + std::to_string(index)));
            static_cast<void>(dawn::setMaterialModel(document, material, kinds[index % 5]));
            materials.push_back(material);
        }
        // Made once the assets exist, and before the editors, which are handed a plain pointer to
        // it.
        model = std::make_unique<dusk::AssetManagerModel>(&document);
        // The order fixes the indices that `show` relies on: 0 is the form built with admin false,
        // 1 the one with admin true.
        for (const bool admin : {false, true}) {
            auto* page = new QWidget;
            // Only the page is held by a unique_ptr. The editor vectors hold plain pointers and
            // free nothing.
            pages.emplace_back(page);
            realistic.push_back(new dusk::RealisticMaterialWidget(&document, page, admin, model.get()));
            pbr.push_back(new dusk::PbrMetallicMaterialWidget(&document, page, admin, model.get()));
            emissive.push_back(new dusk::EmissiveMaterialWidget(&document, page, admin, model.get()));
            water.push_back(new dusk::WaterMaterialWidget(&document, page, admin, model.get()));
            overlay.push_back(new dusk::OverlayMaterialWidget(&document, page, admin));
            models.push_back(new dusk::ModelWidget(page, &document, admin));
            settings.push_back(new dusk::TextureSettingsWidget(page, &document, admin));
        }
    }

    // Shows the material in every editor, as the inspector shows the editor of its model.
    void show(dawn::Id material) {
        dawn::DocumentImpl& document = system.document();
        const dawn::Material handle(material, &document);
        // The bound matches the two passes of the constructor's loop, and `i == 1` repeats that
        // pass's admin flag. Only the editor of the material's own model is updated; the other
        // four keep what they showed before.
        for (std::size_t i = 0; i < 2; ++i) {
            models[i]->setMaterial(material);
            settings[i]->setMaterial(material, i == 1, handle.visibility(1));
            switch (handle.model()) {
            case MaterialModel::Realistic:
                realistic[i]->setMaterial(material);
                break;
            case MaterialModel::PbrMetallic:
                pbr[i]->setMaterial(material);
                break;
            case MaterialModel::Emissive:
                emissive[i]->setMaterial(material);
                break;
            case MaterialModel::Water:
                water[i]->setMaterial(material);
                break;
            // Takes Overlay, and would take a model not listed above as well.
            default:
                overlay[i]->setMaterial(material);
                break;
            }
        }
    }

    test::DocumentSystem system;
    std::vector<dawn::Id> textures;
    std::vector<dawn::Id> materials;
    std::unique_ptr<dusk::AssetManagerModel> model;
    std::vector<std::unique_ptr<QWidget>> pages;
    std::vector<dusk::RealisticMaterialWidget*> realistic;
    std::vector<dusk::PbrMetallicMaterialWidget*> pbr;
    std::vector<dusk::EmissiveMaterialWidget*> emissive;
    std::vector<dusk::WaterMaterialWidget*> water;
    std::vector<dusk::OverlayMaterialWidget*> overlay;
    std::vector<dusk::ModelWidget*> models;
    std::vector<dusk::TextureSettingsWidget*> settings;
};

// Built on the first call, which the benchmarks make ahead of their timed loops, and never
// deleted. The benchmarks share it, so assets added by one are still there for the next.
Project& project() {
    static Project* made = new Project;
    return *made;
}

// The 50 iterations show materials 0 to 49, ten of each model, and each step moves to a different
// model's editor. The pages are never shown and no events are processed here, so the time is that
// of the setMaterial calls themselves, without painting.
void BM_SwitchTheShownMaterial(benchmark::State& state) {
    Project& p = project();
    std::size_t next = 0;
    for (auto _ : state) {
        p.show(p.materials[next % p.materials.size()]);
        next += 1;
    }
}
BENCHMARK(BM_SwitchTheShownMaterial)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ThousandNewAssetsReachEveryPicker(benchmark::State& state) {
    Project& p = project();
    dawn::DocumentImpl& document = p.system.document();
    // Nothing is removed between iterations: the first starts from 1,000 fewer assets than the
    // second. The fixed count of 3 bounds that growth.
    for (auto _ : state) {
        for (int index = 0; index < 1000; ++index) {
            benchmark::DoNotOptimize(dawn::createTexture(document, dawn::ArchetypeLevel::Public));
        }
    }
}
BENCHMARK(BM_ThousandNewAssetsReachEveryPicker)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 1,000 new assets in a document of 10,000 assets shown only by the asset model: what the
// document and the model cost without any picker, to tell the pickers' share.
void BM_ThousandNewAssetsWithoutEditors(benchmark::State& state) {
    // Never deleted, so the document outlives the static model below, which is destroyed at exit
    // and points to it.
    static test::DocumentSystem* system = [] {
        ensureApplication();
        auto* made = new test::DocumentSystem;
        made->start();
        static_cast<void>(made->settle());
        // The same mix as in Project, but without names or chosen material models.
        for (int index = 0; index < 5000; ++index) {
            static_cast<void>(dawn::createTexture(made->document(), dawn::ArchetypeLevel::Public));
            static_cast<void>(dawn::createMaterial(made->document(), dawn::ArchetypeLevel::Public));
        }
        return made;
    }();
    static dusk::AssetManagerModel model(&system->document());
    for (auto _ : state) {
        for (int index = 0; index < 1000; ++index) {
            benchmark::DoNotOptimize(dawn::createTexture(system->document(), dawn::ArchetypeLevel::Public));
        }
    }
}
BENCHMARK(BM_ThousandNewAssetsWithoutEditors)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenATexturePicker(benchmark::State& state) {
    Project& p = project();
    dusk::TextureWidget slot(nullptr, &p.system.document(), p.model.get());
    slot.resize(338, 80);
    slot.show();
    // Tops the picker up to 10,000 rows, counting from those already listed: with 8,000 rows it
    // creates 2,000 textures. They stay in the shared document but are not added to `p.textures`.
    for (int more = slot.picker()->proxy()->rowCount(); more < 10000; ++more) {
        static_cast<void>(dawn::createTexture(p.system.document(), dawn::ArchetypeLevel::Public));
    }
    slot.setTexture(p.textures.front());
    // Handles the events left by the setup now, so that they don't fall into the first timed
    // opening.
    QApplication::processEvents();
    for (auto _ : state) {
        slot.picker()->setPopoverOpened(true);
        QApplication::processEvents();
        // Closing must happen before the next opening but is not part of the measurement, so the
        // clock stops for it and its events.
        state.PauseTiming();
        slot.picker()->setPopoverOpened(false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Reports the rows really listed, which can exceed 10,000 if the document already held more.
    state.counters["textures"] = double(slot.picker()->proxy()->rowCount());
}
BENCHMARK(BM_OpenATexturePicker)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FillTheSlotListOf200Slots(benchmark::State& state) {
    Project& p = project();
    dusk::MaterialListWidget list(&p.system.document(), p.model.get());
    list.resize(338, 400);
    list.show();
    std::vector<dawn::Id> lists[2];
    std::vector<std::string> names;
    // The second list is the first shifted by one: slot 0 alternates between materials 0 and 1,
    // slot 199 between 199 and 200. Each round therefore changes the material of every slot, and a
    // list that skipped unchanged slots would gain nothing.
    for (int slot = 0; slot < 200; ++slot) {
        lists[0].push_back(p.materials[std::size_t(slot)]);
        lists[1].push_back(p.materials[std::size_t(slot + 1)]);
        names.push_back("Part " + std::to_string(slot));
    }
    int round = 0;
    for (auto _ : state) {
        // The first round fills an empty list; the other 19 replace 200 slots with 200 others. The
        // names stay the same throughout.
        list.setMaterials(lists[round++ % 2], entt::null);
        list.setSlotNames(names);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FillTheSlotListOf200Slots)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
