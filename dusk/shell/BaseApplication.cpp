#include "dusk/shell/BaseApplication.h"

#include <QApplication>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// The bundles are compiled into the interface library; naming them here keeps them in a
// program that links the library statically. The build lists every bundle file of the resources.
static void initDuskResources() {
    Q_INIT_RESOURCE(themes);
#include "DuskResourceList.inc"
}

namespace quorin::dusk {

namespace {

// Under the leak checker, the allocations the platform plugin makes with the application (Qt's
// offscreen plugin never frees its screen) are left out; every later one counts.
class LeakCheckPause {
public:
#if defined(__SANITIZE_ADDRESS__)
    LeakCheckPause() {
        __lsan_disable();
    }
    void end() {
        if (m_paused) {
            __lsan_enable();
            m_paused = false;
        }
    }
    ~LeakCheckPause() {
        end();
    }

private:
    bool m_paused = true;
#else
    void end() {}
#endif
};

} // namespace

struct BaseApplication::Impl {
    Impl(int& argc, char** argv) : application(argc, argv), arguments(QCoreApplication::arguments()) {
        pause.end();
    }

    LeakCheckPause pause;
    QApplication application;
    QStringList arguments;
};

BaseApplication::BaseApplication(int& argc, char** argv) : m_impl(std::make_unique<Impl>(argc, argv)) {
    registerResources();
    connect(&m_impl->application, &QCoreApplication::aboutToQuit, this, &BaseApplication::aboutToQuit);
}

BaseApplication::~BaseApplication() = default;

const QStringList& BaseApplication::arguments() const {
    return m_impl->arguments;
}

void BaseApplication::registerResources() {
    initDuskResources();
}

} // namespace quorin::dusk
