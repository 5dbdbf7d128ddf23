// The inspector pages at the sizes that matter to a user: one drag step of the zoomed world map
// repainted at the sidebar's width, the page of a group of 10,000 instances shown, and one slider
// step of a light's cone angle (the edit, its notification and the refresh of every open page).
// Runs offscreen over the real headless System.
#include "dusk/inspectors/GroupInspectorWidget.h"
#include "dusk/inspectors/LightDefinitionInspectorWidget.h"
#include "dusk/inspectors/LightDefinitionWidget.h"
#include "dusk/inspectors/LightInstanceInspectorWidget.h"
#include "dusk/inspectors/WorldMapWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "storage/support/DocumentSystem.h"

#include "api/Archetype.h"
#include "api/BoundingBox3.h"
#include "document/DocumentImpl.h"
#include "document/LightDefinition.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QSlider>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quorin;
using Type = dawn::Archetype::Type;

constexpr int kInspectorWidth = 338;

void ensureApplication() {
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "InspectorPagesBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    static_cast<void>(application);
}

// One drag step over the map zoomed in twice, then its repaint, as the user sees it.
void WorldMapDragStep(benchmark::State& state) {
    ensureApplication();
    dusk::WorldMapWidget map;
    map.show();
    map.resize(kInspectorWidth, 10);
    const QPoint centre = map.rect().center();
    for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent wheel(QPointF(centre), QPointF(map.mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&map, &wheel);
    }
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), QPointF(map.mapToGlobal(centre)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &press);
    QApplication::processEvents();
    // The paint is drawn into a picture of the widget's size, as its window's backing store would be.
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    map.render(&frame);
    int step = 0;
    for (auto _ : state) {
        const QPoint at = centre + QPoint((step++ % 2 == 0) ? 3 : -3, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(map.mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&map, &move);
        map.render(&frame);
    }
    state.counters["zoom"] = map.view().zoom;
    state.counters["offsetX"] = map.view().offsetX;
}
BENCHMARK(WorldMapDragStep)->Unit(benchmark::kMillisecond);

// What a drag step would cost if the visible part were scaled from the full picture at every paint.
void WorldMapRescaleEveryPaint(benchmark::State& state) {
    ensureApplication();
    const QPixmap map = QIcon(dusk::WorldMapWidget::kMapPath).pixmap(QSize(2500, 1250));
    const QSize widget(kInspectorWidth, kInspectorWidth / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            map.copy(QRect(900, 300, 625, 312))
                .scaled(widget, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
}
BENCHMARK(WorldMapRescaleEveryPaint)->Unit(benchmark::kMillisecond);

// A document with a group of `count` instances of a definition of a 1 x 1 x 1 mesh.
struct GroupScene {
    explicit GroupScene(int count) {
        system.start();
        static_cast<void>(system.settle());
        dawn::DocumentImpl& doc = system.document();
        const entt::entity mesh = dawn::createMesh(doc, dawn::ArchetypeLevel::Public);
        dawn::BoundingBox3 box;
        box.min = glm::vec3(0.0f);
        box.max = glm::vec3(1.0f);
        dawn::setMeshBoundingBox(doc, mesh, box);
        const entt::entity definition = doc.createArchetype(Type::ObjectDefinition);
        dawn::setObjectDefinitionMesh(doc, definition, mesh);
        group = doc.createArchetype(Type::GroupInstance);
        for (int index = 0; index < count; ++index) {
            static_cast<void>(doc.instantiate(definition, dawn::ArchetypeLevel::Public,
                                              glm::vec3(float(index % 100), 0.0f, float(index / 100)),
                                              group));
        }
        doc.commandStack().clear();
    }
    test::DocumentSystem system;
    entt::entity group{};
};

// Selecting the group shows its page: name, placement and the size from the box of its subtree.
void GroupPageOf10000Instances(benchmark::State& state) {
    ensureApplication();
    static GroupScene scene(10000);
    dusk::GroupInspectorWidget page(&scene.system.document());
    page.resize(kInspectorWidth, 600);
    page.show();
    for (auto _ : state) {
        page.setSelection({});
        page.setSelection({scene.group});
        QApplication::processEvents();
    }
}
BENCHMARK(GroupPageOf10000Instances)->Unit(benchmark::kMillisecond);

// One step of the cone angle's slider while the light's instance and definition pages are open.
void LightSliderStep(benchmark::State& state) {
    ensureApplication();
    test::DocumentSystem system;
    system.start();
    static_cast<void>(system.settle());
    dawn::DocumentImpl& doc = system.document();
    const entt::entity definition = doc.createArchetype(Type::LightDefinition);
    dawn::setLightDefinitionType(doc, definition, dawn::LightType::Spot);
    const entt::entity light =
        *doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f, 3.0f, 0.0f), entt::null);
    dusk::LightInstanceInspectorWidget instancePage(&doc);
    dusk::LightDefinitionInspectorWidget definitionPage(&doc);
    for (QWidget* page : {static_cast<QWidget*>(&instancePage), static_cast<QWidget*>(&definitionPage)}) {
        page->resize(kInspectorWidth, 700);
        page->show();
    }
    instancePage.setSelection({light});
    definitionPage.setSelection({definition});
    QSlider* angle = nullptr;
    for (dusk::DoubleEditWidget* editor : instancePage.settings()->findChildren<dusk::DoubleEditWidget*>()) {
        if (editor->slider()->maximum() > 100) {
            angle = editor->slider();
        }
    }
    if (angle == nullptr) {
        state.SkipWithError("no angle slider");
        return;
    }
    const int start = angle->value();
    int step = 0;
    for (auto _ : state) {
        angle->setValue(start + ((step++ % 2 == 0) ? 1 : -1));
    }
    state.counters["edits"] = double(doc.commandStack().history().size());
    doc.commandStack().clear();
}
BENCHMARK(LightSliderStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
