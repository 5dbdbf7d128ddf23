/*
 * Holds the document-and-engine layer together and runs its clock. Construction builds the System
 * and then the observer and controllers that work on it, but leaves the timer off. After start(),
 * each timer event runs one update between two signals, until stop() or the destructor ends it.
 * The document's clearing travels the other way, through the observer and out as signals.
 */
#include "dusk/core/SystemController.h"

#include "dusk/core/EngineController.h"
#include "dusk/core/FilePaths.h"
#include "dusk/core/ImporterController.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/Settings.h"

#include "document/observers/DocumentObserver.h"
#include "system/SystemImpl.h"

#include "foundation/system/KnownFolders.h"
#include "foundation/time/SteadyClock.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace quorin::dusk {

namespace system {

// Relays the document's clearing to the controller's signals; as a SystemObserver it only keeps
// its place in the System's list.
class Observer final : public dawn::SystemObserver, public dawn::DocumentObserver {
public:
    Observer(SystemController& controller, dawn::System& system)
        : SystemObserver(system), DocumentObserver(system.document()), m_controller(controller) {}

    void clearing() override { emit m_controller.documentClearing(); }
    void cleared() override { emit m_controller.documentCleared(); }

private:
    // The controller owns this observer through its Impl, so the reference stays valid for the
    // observer's life.
    SystemController& m_controller;
};

} // namespace system

struct SystemController::Impl {
    Impl(SystemController& controller, Settings* settings, const SystemFactory& makeSystem)
        : system(makeSystem(SystemController::dataFolder())), observer(controller, *system),
          accountController(&system->idManager()), engineController(system->engine()),
          mediaController(&accountController, system.get(),
                          settings != nullptr ? settings->interfaceSettings().language()
                                              : QStringLiteral("en_US")),
          importerController(system.get()), lastTick(foundation::steadyNanoseconds()) {}

    // The order of these members matters: the System is made first, because the initializers below
    // it dereference it, and destroyed last, after everything that was given a part of it. The
    // account controller likewise precedes the media controller, which takes its address.
    std::unique_ptr<dawn::System> system;
    system::Observer observer;
    QuorinIdController accountController;
    EngineController engineController;
    MediaController mediaController;
    ImporterController importerController;
    // In steady-clock nanoseconds; until the first tick it holds the time of construction.
    std::int64_t lastTick;
    // Zero means stopped, since Qt gives a running timer a non-zero id; isRunning() reads nothing
    // else.
    int timerId = 0;
    // A tick that starts while another runs (a modal dialog opened inside a tick spins its own
    // event loop, and the timer keeps firing) returns at once.
    bool ticking = false;
};

SystemController::SystemController(Settings* settings, QObject* parent)
    : SystemController(settings, &SystemController::makeApplicationSystem, parent) {}

SystemController::SystemController(Settings* settings, const SystemFactory& makeSystem, QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>(*this, settings, makeSystem)) {}

SystemController::~SystemController() {
    // Stops while m_impl is still whole, so receivers of the stop signals can still reach the
    // System.
    stop();
}

std::filesystem::path SystemController::dataFolder() {
    QString organization = QCoreApplication::organizationName();
    // An organization named "Two Words" gets the folder "TwoWords". The name must be set on the
    // application before the controller is built.
    organization.remove(QLatin1Char(' '));
    return std::filesystem::path(foundation::localAppDataPath()) / toFilePath(organization);
}

std::unique_ptr<dawn::System>
SystemController::makeApplicationSystem(const std::filesystem::path& dataFolder) {
    return dawn::System::create(dataFolder);
}

void SystemController::start() {
    if (isRunning()) {
        return;
    }
    emit beforeStart();
    // The id is stored between the two signals: receivers of beforeStart still find isRunning()
    // false.
    m_impl->timerId = startTimer(1, Qt::CoarseTimer);
    emit afterStart();
    emit isRunningChanged();
}

void SystemController::stop() {
    if (!isRunning()) {
        return;
    }
    emit beforeStop();
    killTimer(m_impl->timerId);
    // Cleared before afterStop, so that its receivers find isRunning() false.
    m_impl->timerId = 0;
    emit afterStop();
    emit isRunningChanged();
}

bool SystemController::isRunning() const {
    return m_impl->timerId != 0;
}

dawn::System& SystemController::system() const {
    return *m_impl->system;
}

dawn::Document& SystemController::document() const {
    return m_impl->system->document();
}

EngineController& SystemController::engineController() const {
    return m_impl->engineController;
}

QuorinIdController& SystemController::accountController() const {
    return m_impl->accountController;
}

MediaController& SystemController::mediaController() const {
    return m_impl->mediaController;
}

ImporterController& SystemController::importerController() const {
    return m_impl->importerController;
}

void SystemController::timerEvent(QTimerEvent* /*event*/) {
    if (m_impl->ticking) {
        return;
    }
    m_impl->ticking = true;
    // Clears the flag however the tick ends, also when the update throws; a flag left set would
    // make every later tick return at once.
    struct TickEnd {
        bool& ticking;
        ~TickEnd() { ticking = false; }
    } const tickEnd{m_impl->ticking};
    const std::int64_t now = foundation::steadyNanoseconds();
    // Nanoseconds become seconds: 16,000,000 gives a delta of 0.016.
    const double delta = static_cast<double>(foundation::steadyNanoseconds() - m_impl->lastTick) / 1e9;
    emit beforeUpdate(delta);
    m_impl->system->update(delta);
    emit afterUpdate(delta);
    // Stores the time read before the update, not after it, so the time the update itself took
    // counts in the next delta.
    m_impl->lastTick = now;
}

} // namespace quorin::dusk
