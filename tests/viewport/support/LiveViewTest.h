#pragma once

#include "dusk/app/AppController.h"

#include "support/TempDir.h"

#include "entt/entity/entity.hpp"

#include <QPoint>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace quorin::dusk {

class RenderTargetWidget;

// Runs xdotool against this program's X server; false when it fails or takes too long.
bool xdotool(const QStringList& arguments);

// A test of a view over the program's own controller: a real System in temporary folders, whose
// ticks the test drives itself with fixed deltas, and one render-target view on this program's X
// server, driven with real input.
class LiveViewTest : public ::testing::Test {
protected:
    // Clears the user's settings and starts the controller and its engine; false when the engine
    // does not start.
    [[nodiscard]] bool startApp();
    void TearDown() override;

    // One engine tick as the host runs it: input and view update, System update, present.
    void frame(float delta = 0.05f);
    void frames(int count);
    // Ticks until `done` holds; false when it still does not after `seconds`.
    bool runUntil(const std::function<bool()>& done, int seconds = 60);
    // Runs the System until the document's and the asset library's tasks are done.
    void settle();

    // The first object instance that shows `definition`; null when none does.
    [[nodiscard]] entt::entity instanceShowing(entt::entity definition);

    // A point of the driven view on the screen, as xdotool's coordinates.
    [[nodiscard]] QStringList at(const QPoint& point) const;
    // The whole X screen under both themes, written as test-output/ui/<area>/<name>-<theme>.png.
    void screenshot(const std::string& area, const std::string& name);

    test::TempDir data;
    test::TempDir temporary;
    test::TempDir files;
    std::unique_ptr<AppController> app;
    // The view whose ticks frame() runs and whose points at() places.
    RenderTargetWidget* drivenView = nullptr;
};

} // namespace quorin::dusk
