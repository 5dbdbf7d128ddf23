#pragma once

#include "dusk/shell/BaseApplication.h"

#include <memory>
#include <optional>

namespace quorin::dusk {
class AppController;
}

namespace quorin::dusk::app {

// The application object of the program: the BaseApplication with the application controller,
// whose construction runs the whole start-up, and the window icon.
class GUIApplication : public BaseApplication {
public:
    GUIApplication(int& argc, char** argv);
    ~GUIApplication() override;

    // Runs the event loop until the program quits and gives the exit code: 1 when the services
    // could not be built (the reason reported), the code help or version asked for, else the
    // event loop's.
    int run();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk::app
