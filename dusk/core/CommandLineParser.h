#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorin::dusk {

// Reads the program's command line once at start-up: a Lua script to run after start, the
// self-test flag, and Qt's help and version options. A malformed command line is a warning
// (category "dusk.cmdLineParser") and is otherwise ignored.
class CommandLineParser : public QObject {
    Q_OBJECT

public:
    struct Result {
        std::optional<QString> script;
        std::optional<bool> ciLaunch;
        // Set when help or version was asked for: their text has been logged and the program
        // ends with this code, through its ordinary teardown.
        std::optional<int> exitCode;
    };

    explicit CommandLineParser(QObject* parent = nullptr);
    ~CommandLineParser() override;

    // `arguments` start with the program itself. The help with Qt's options ("--help-all") is
    // printed by Qt's own parser, which ends the process at once: the caller asks before it
    // builds anything that must be torn down.
    [[nodiscard]] Result process(const QStringList& arguments);

    // Whether the command line asks for a help or the version text, which ends the program
    // without a window. Needs no application object, so that it can be asked before one exists.
    [[nodiscard]] static bool asksForTextOnly(const QStringList& arguments);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
