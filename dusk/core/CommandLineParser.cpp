/*
 * Registers the program's options with the QCommandLineParser in Impl and reads a command line
 * through it. asksForTextOnly parses with an instance of its own and gives only a yes or no;
 * process logs text and fills a Result. Both call parse(), which reports a malformed line by its
 * return value, where Qt's process() would end the program.
 */
#include "dusk/core/CommandLineParser.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(commandLineCategory, "dusk.cmdLineParser")

struct CommandLineParser::Impl {
    QCommandLineParser parser;
    QCommandLineOption scriptOption{
        {QStringLiteral("s"), QStringLiteral("script")},
        QStringLiteral("Executes the Lua script <script> after having started the GUI."),
        QStringLiteral("script")};
    QCommandLineOption ciOption{{QStringLiteral("g"), QStringLiteral("gitlab-ci-launch")},
                                QStringLiteral("Gitlab CI: Launches and quits the app.")};
    // QCommandLineOption has no default constructor, so these two start with a bare name until the
    // constructor assigns the options Qt returns.
    QCommandLineOption helpOption{QStringLiteral("h")};
    QCommandLineOption versionOption{QStringLiteral("v")};

    // Qt's help option comes with "help-all", the help with Qt's own options, which only Qt's
    // parser can print.
    [[nodiscard]] bool asksForAllHelp() const { return parser.isSet(QStringLiteral("help-all")); }
};

CommandLineParser::CommandLineParser(QObject* parent) : QObject(parent), m_impl(std::make_unique<Impl>()) {
    m_impl->parser.setApplicationDescription(QStringLiteral("Photorealistic rendering application"));
    m_impl->helpOption = m_impl->parser.addHelpOption();
    m_impl->versionOption = m_impl->parser.addVersionOption();
    m_impl->parser.addOption(m_impl->scriptOption);
    m_impl->parser.addOption(m_impl->ciOption);
}

CommandLineParser::~CommandLineParser() = default;

bool CommandLineParser::asksForTextOnly(const QStringList& arguments) {
    CommandLineParser reader;
    QCommandLineParser& parser = reader.m_impl->parser;
    // A line that fails to parse gives false even with a help option in it, as in "-h --bogus".
    return !arguments.isEmpty() && parser.parse(arguments) &&
           (parser.isSet(reader.m_impl->versionOption) || parser.isSet(reader.m_impl->helpOption) ||
            reader.m_impl->asksForAllHelp());
}

CommandLineParser::Result CommandLineParser::process(const QStringList& arguments) {
    QCommandLineParser& parser = m_impl->parser;
    if (arguments.isEmpty() || !parser.parse(arguments)) {
        const QString error = arguments.isEmpty() ? QStringLiteral("no arguments") : parser.errorText();
        // The "%s" format keeps a percent sign in the user's text from being read as a directive.
        // The empty Result leaves exitCode unset.
        qCWarning(commandLineCategory, "%s", error.toLocal8Bit().constData());
        return {};
    }
    // Version is tested first: "-v -h" logs the version alone.
    if (parser.isSet(m_impl->versionOption)) {
        qInfo().noquote() << QGuiApplication::applicationDisplayName() + QLatin1Char(' ') +
                                 QCoreApplication::applicationVersion();
        return {.script = std::nullopt, .ciLaunch = std::nullopt, .exitCode = 0};
    }
    if (parser.isSet(m_impl->helpOption)) {
        qInfo().noquote() << parser.helpText();
        return {.script = std::nullopt, .ciLaunch = std::nullopt, .exitCode = 0};
    }
    if (m_impl->asksForAllHelp()) {
        // Qt's parser prints the help with Qt's options and ends the process with code 0.
        parser.process(arguments);
    }
    Result result;
    // value() is empty without the option and the last one given if repeated: "-s a.lua -s b.lua"
    // yields b.lua.
    const QString script = parser.value(m_impl->scriptOption);
    if (!script.isEmpty()) {
        result.script = script;
    }
    // ciLaunch is either true or unset, never false.
    if (parser.isSet(m_impl->ciOption)) {
        result.ciLaunch = true;
    }
    return result;
}

} // namespace quorin::dusk
