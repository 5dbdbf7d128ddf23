/*
 * Starts, stops and steps the world behind the static zavovi::World calls, and keeps beside it an
 * origin and a budget of frames still to draw. A start that succeeds adds frames, and update
 * spends one per step. When a document is replaced, restart drops the atlas; documentReady,
 * finding none, loads an empty one and starts the world again.
 */
#include "render/RealTimeWorld.h"

#include "render/zavovi/World.h"

#include "ART/ART.h"

namespace quorin::dawn {

namespace {

constexpr std::uint32_t kFramesAfterStart = 10;

// Whether the earth has ground or an environment to show.
bool earthHasScenery() {
    if (zavovi::World::hasAtlas()) {
        return true;
    }
    // A null at any step of this chain counts as no scenery, and startWorld then loads an empty
    // atlas.
    RED::Object* world = ART::Factory::CreateInstance(ART::CID_World);
    auto* iWorld = world != nullptr ? world->As<ART::IWorld>() : nullptr;
    RED::Object* planet = iWorld != nullptr ? iWorld->GetPlanet(ART::PID_EARTH) : nullptr;
    const auto* earth = planet != nullptr ? planet->As<ART::IPlanet>() : nullptr;
    return earth != nullptr && earth->GetEnvironment() != nullptr;
}

} // namespace

RealTimeWorld::~RealTimeWorld() {
    stopWorld();
}

bool RealTimeWorld::startWorld(RED::IWindow* window) {
    zavovi::World::setupEarthSystem();
    m_origin = zavovi::World::worldOrigin();
    if (!earthHasScenery()) {
        m_origin = zavovi::World::loadEmptyAtlas();
    }
    if (!zavovi::World::start(window)) {
        return false;
    }
    addFrames(kFramesAfterStart);
    return true;
}

void RealTimeWorld::stopWorld() {
    if (!zavovi::World::isStarted()) {
        return;
    }
    // Read before the shutdown, so that origin() still answers for the stopped world.
    m_origin = zavovi::World::worldOrigin();
    zavovi::World::shutdown();
}

void RealTimeWorld::restart(RED::IWindow* window) {
    if (!zavovi::World::hasAtlas()) {
        return;
    }
    stopWorld();
    zavovi::World::clearAtlas();
    startWorldAndRebuild(window);
}

void RealTimeWorld::documentReady(RED::IWindow* window) {
    if (zavovi::World::hasAtlas()) {
        return;
    }
    stopWorld();
    m_origin = zavovi::World::loadEmptyAtlas();
    startWorldAndRebuild(window);
}

bool RealTimeWorld::startWorldAndRebuild(RED::IWindow* window) {
    if (!zavovi::World::start(window)) {
        return false;
    }
    addFrames(kFramesAfterStart);
    return true;
}

void RealTimeWorld::update(bool force) {
    if (!zavovi::World::isStarted()) {
        return;
    }
    // Forced at a budget of 0, it becomes 2: this step passes false and leaves 1, and the next
    // unforced step passes false and leaves 0.
    if (force) {
        m_frameBudget += 2;
    }
    zavovi::World::update(m_frameBudget == 0);
    if (m_frameBudget > 0) {
        --m_frameBudget;
    }
}

bool RealTimeWorld::isStarted() const {
    return zavovi::World::isStarted();
}

} // namespace quorin::dawn
