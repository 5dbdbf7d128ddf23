/*
 * Runs a whole headless System for import tests and lets a test steer and watch its imports. The
 * test thread drives the System by ticking it, while a Gate can hold a worker's step at a known
 * point. ImportEvents turns each notification into a line of text in order of arrival and answers
 * questions about missing files from what the test has set.
 */
#include "assets/support/LibraryProject.h"

#include "engine/Engine.h"

#include "foundation/task/TaskList.h"

#include <sstream>
#include <thread>

namespace quorin::test {

// The folders are declared before m_system, so they exist when it is built and outlive it on
// destruction.
LibraryProject::LibraryProject()
    // The asset tests run without a display: an engine that renders nothing.
    : m_system(std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporary.path(),
                                                  &dawn::SystemImpl::makeHeadlessEngine)) {
    static_cast<void>(m_system->engine().initialize());
}

LibraryProject::~LibraryProject() = default;

bool LibraryProject::tickUntil(const std::function<bool()>& done) {
    // Import steps and project reading run on worker threads: yield to them between ticks.
    constexpr int kMaxTicks = 200000;
    // The condition is tested before each tick, so one that already holds costs no tick; the test
    // after the loop covers the last tick.
    for (int tick = 0; tick < kMaxTicks; ++tick) {
        if (done()) {
            return true;
        }
        m_system->update(0.0);
        std::this_thread::yield();
    }
    return done();
}

bool LibraryProject::settle() {
    // Both lists have to be empty in the same check; one running dry while the other still works
    // does not count.
    return tickUntil([this] { return document().tasks().empty() && library().tasks().empty(); });
}

// Announces the arrival before sleeping, so awaitArrivals can wake; the wait gives up the mutex
// meanwhile. The gate does not close again, so later steps pass straight through.
void Gate::pass() {
    std::unique_lock lock(m_mutex);
    ++m_arrivals;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
}

// Counts arrivals since the gate was made, and has no time limit.
void Gate::awaitArrivals(int count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this, count] { return m_arrivals >= count; });
}

bool Gate::reached(int count) {
    const std::lock_guard lock(m_mutex);
    return m_arrivals >= count;
}

// The flag changes under the mutex, so a step between testing it and falling asleep cannot miss
// the change. The lock is released before notifying, so woken steps need not wait for this thread.
void Gate::open() {
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_changed.notify_all();
}

void ImportEvents::add(const foundation::Uid& importer, std::string event) {
    m_last = importer;
    m_events.push_back(std::move(event));
}

void ImportEvents::importerAdded(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer) {
    add(importer, "importerAdded");
}

void ImportEvents::importerRemoved(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer) {
    add(importer, "importerRemoved");
}

void ImportEvents::assetAdded(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer,
                              const dawn::Uri& uri) {
    add(importer, "assetAdded:" + uri.toString());
}

void ImportEvents::assetRemoved(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer,
                                const dawn::Uri& uri) {
    add(importer, "assetRemoved:" + uri.toString());
}

void ImportEvents::importCancelled(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer) {
    add(importer, "importCancelled");
}

void ImportEvents::importStarted(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer) {
    add(importer, "importStarted");
}

void ImportEvents::importCancelling(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer) {
    add(importer, "importCancelling");
}

void ImportEvents::importFailed(const dawn::ImporterDescriptor& descriptor) {
    // Only the file name is kept, so that the text does not depend on the temporary folder.
    add(descriptor.id, "importFailed:" + descriptor.path.filename().string());
}

void ImportEvents::fileNotFound(const foundation::Uid& importer, const std::string& name,
                                std::vector<std::filesystem::path>& paths) {
    // Counted before the branch, so postponed questions are included.
    ++questions;
    add(importer, "fileNotFound:" + name);
    if (postpone) {
        // Returns without touching `paths` or using up an entry of `folders`.
        subject().postponeMissingFileAnswer();
        return;
    }
    if (!folders.empty()) {
        paths = folders.front();
        folders.pop_front();
    } else {
        paths = fallback;
    }
}

void ImportEvents::stepProgressed(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer,
                                  const double& progress, std::int32_t number, std::int32_t stepId) {
    // A stream writes 0.5 as "0.5", where std::to_string would write "0.500000".
    std::ostringstream text;
    text << "step:" << progress << ":" << number << ":" << stepId;
    add(importer, text.str());
}

void ImportEvents::importProgressed(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer,
                                    const double& progress) {
    std::ostringstream text;
    text << "import:" << progress;
    add(importer, text.str());
}

std::vector<std::string> ImportEvents::changes() const {
    std::vector<std::string> found;
    for (const std::string& event : m_events) {
        // rfind from position 0 tests the prefix alone. The colon matters: "importStarted" does
        // not begin with "import:" and is kept.
        if (event.rfind("step:", 0) != 0 && event.rfind("import:", 0) != 0) {
            found.push_back(event);
        }
    }
    return found;
}

// The exact complement of changes(): each event is in one of the two lists.
std::vector<std::string> ImportEvents::progress() const {
    std::vector<std::string> found;
    for (const std::string& event : m_events) {
        if (event.rfind("step:", 0) == 0 || event.rfind("import:", 0) == 0) {
            found.push_back(event);
        }
    }
    return found;
}

} // namespace quorin::test
