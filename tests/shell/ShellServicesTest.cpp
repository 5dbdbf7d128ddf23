// The shell's services that need no System: settings, command line, command manager, the
// translations and the identity, with the program's English texts and a test translation.
#include "dusk/core/AppInfo.h"
#include "dusk/core/CommandLineParser.h"
#include "dusk/core/CommandManager.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/core/Settings.h"
#include "dusk/core/Translate.h"
#include "dusk/core/TranslationManager.h"
#include "dusk/core/jsonrpc/JsonRpcLocalEndpoint.h"
#include "dusk/core/jsonrpc/JsonRpcRequestHandler.h"
#include "dusk/core/jsonrpc/RpcManager.h"
#include "dusk/shell/BaseApplication.h"
#include "support/QStringPrinter.h"

#include "engine/Engine.h"

#include "noon/widgets/Action.h"

#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;

// The settings store the program's groups use, emptied before and after each case.
class SettingsTest : public ::testing::Test {
protected:
    // The handle is a static shared by the cases of this process, and TranslationsTest derives
    // from this fixture, so a value left by one case would be read as a stored setting by the
    // next. Clearing first as well removes what an interrupted earlier run left in the user's
    // store.
    void SetUp() override { store().clear(); }
    void TearDown() override { store().clear(); }

    // Built at the first call and kept until the process ends. The organization and application
    // names have to match those the settings groups use, or put() would write to a store that the
    // code under test does not read.
    static QSettings& store() {
        static QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
        return settings;
    }
    // setValue alone leaves the write to a later moment of Qt's choosing. The explicit sync has
    // the value in the file before the caller constructs the Settings that is to read it.
    static void put(const QString& key, const QVariant& value) {
        store().setValue(key, value);
        store().sync();
    }
};

// SetUp has emptied the store, so the getters must answer from their built-in defaults. Two of
// these come back in later cases: 5 is what an unreadable interval falls back to, and en_US is the
// language the translation manager asks for first.
TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    Settings settings(nullptr);
    EXPECT_FALSE(settings.generalSettings().autoSave());
    EXPECT_EQ(settings.generalSettings().autoSaveEvery(), 5);
    EXPECT_EQ(settings.interfaceSettings().theme(), "Light");
    EXPECT_EQ(settings.interfaceSettings().language(), "en_US");
    EXPECT_EQ(settings.interfaceSettings().level(), InterfaceLevel::Standard);
    EXPECT_EQ(settings.interfaceSettings().focalUnit(), FocalUnit::Degrees);
    EXPECT_TRUE(settings.fileSettings().recentFiles().isEmpty());
    EXPECT_EQ(settings.generalSettings().actionMode(), ActionMode::Rotate);
}

// Each row is one round trip: the value is stored under the key, a new Settings is built, `read`
// takes one property from it, and the answer is compared as a QVariant. A new property needs a
// reader lambda and its rows.
TEST_F(SettingsTest, ReadsStoredValuesByTheKeyTable) {
    struct Case {
        const char* key;
        QVariant stored;
        std::function<QVariant(Settings&)> read;
        QVariant expected;
    };
    // The enumeration is turned into an int so that the variant compares with the plain numbers of
    // the table; a variant holding the enumeration itself would be of another type.
    const auto level = [](Settings& s) {
        return QVariant(static_cast<int>(s.interfaceSettings().level()));
    };
    const auto every = [](Settings& s) {
        return QVariant(s.generalSettings().autoSaveEvery());
    };
    const auto autoSave = [](Settings& s) {
        return QVariant(s.generalSettings().autoSave());
    };
    const auto unit = [](Settings& s) {
        return QVariant(static_cast<int>(s.interfaceSettings().focalUnit()));
    };
    // An unknown level name ("Expert") and a bare number (2) both read as 0, since levels are
    // stored by name. For the interval, text that is no number gives the default 5, while a number
    // out of range is clamped: " -30 " becomes 1. The shift by 40 gives 1099511627776, whose low
    // 32 bits are zero, so a narrowing read would end at 1 instead of the largest int.
    const std::vector<Case> cases = {
        {"interface/level", "Debug", level, 3},
        {"interface/level", "Administrator", level, 1},
        {"interface/level", "Expert", level, 0},
        {"interface/level", 2, level, 0},
        {"interface/focalUnit", "Millimeters", unit, 1},
        {"interface/focalUnit", "Inches", unit, 0},
        // The INI store of this platform hands numbers back as text: "10" is ten minutes.
        {"general/autoSaveEvery", 10, every, 10},
        {"general/autoSaveEvery", "10", every, 10},
        {"general/autoSaveEvery", "ten", every, 5},
        {"general/autoSaveEvery", QStringList{"1", "2"}, every, 5},
        // A hand-edited file: no interval below a minute, and no wrap-around of a huge one.
        {"general/autoSaveEvery", 0, every, 1},
        {"general/autoSaveEvery", -1, every, 1},
        {"general/autoSaveEvery", "0", every, 1},
        {"general/autoSaveEvery", " -30 ", every, 1},
        {"general/autoSaveEvery", qlonglong(1) << 40, every, std::numeric_limits<int>::max()},
        {"general/autoSaveEvery", "1099511627776", every, std::numeric_limits<int>::max()},
        {"general/autoSave", "true", autoSave, true},
        {"general/autoSave", true, autoSave, true},
        {"general/autoSave", "false", autoSave, false},
    };
    for (const Case& c : cases) {
        // The value goes in before Settings is constructed, so the row holds whether the groups
        // read at construction or at the call.
        put(c.key, c.stored);
        Settings settings(nullptr);
        EXPECT_EQ(c.read(settings), c.expected) << c.key << " = " << c.stored.toString().toStdString();
        // Taken out again so that the next row, which may test another key, starts from an empty
        // store.
        store().remove(c.key);
    }
}

// The general keys read from the file by a fresh parse, as the next run reads them: the section
// as QSettings itself writes the group "general" ("[%General]") and as a person writes it by hand.
TEST_F(SettingsTest, ReadsTheAutoSaveKeysFromTheFileInEachSpellingOfTheGeneralSection) {
    // The three spellings must lead to the same group. The file is written as plain text here
    // because setValue would produce just the spelling that QSettings itself chooses.
    for (const char* section : {"[%General]", "[general]", "[General]"}) {
        // Emptied first: a file of another size is parsed again, not taken from Qt's cache.
        store().clear();
        // The clearing has to reach the file before the text is written; a change still pending in
        // this handle could otherwise be merged into the handwritten section later.
        store().sync();
        // The stream is a temporary, destroyed at the end of the statement, which flushes and
        // closes the file before Settings opens it. The values differ from the defaults (false and
        // 5), so a section that is not recognised shows up as a failure.
        std::ofstream(store().fileName().toStdString()) << section << "\nautoSave=true\nautoSaveEvery=7\n";
        Settings settings(nullptr);
        EXPECT_TRUE(settings.generalSettings().autoSave()) << section;
        EXPECT_EQ(settings.generalSettings().autoSaveEvery(), 7) << section;
    }
}

// The setters compare with the current value first. A second call with the same value therefore
// emits nothing, and setting the default on an empty store does not even create the key.
TEST_F(SettingsTest, SettersWriteAndSignalOnlyAChange) {
    Settings settings(nullptr);
    InterfaceSettings& interface = settings.interfaceSettings();
    QSignalSpy themes(&interface, &InterfaceSettings::themeChanged);
    QSignalSpy languages(&interface, &InterfaceSettings::languageChanged);
    QSignalSpy units(&interface, &InterfaceSettings::focalUnitChanged);

    interface.setTheme("Light"); // the default, nothing written
    EXPECT_EQ(themes.count(), 0);
    EXPECT_FALSE(store().contains("interface/theme"));
    interface.setTheme("Dark");
    interface.setTheme("Dark");
    EXPECT_EQ(themes.count(), 1);
    interface.setLanguage("fr_FR");
    interface.setLanguage("fr_FR");
    EXPECT_EQ(languages.count(), 1);
    interface.setFocalUnit(FocalUnit::Millimeters);
    interface.setFocalUnit(FocalUnit::Millimeters);
    // An assertion rather than an expectation, because the next line indexes the first recorded
    // signal and would read out of bounds on an empty spy.
    ASSERT_EQ(units.count(), 1);
    EXPECT_EQ(units.at(0).at(0).value<FocalUnit>(), FocalUnit::Millimeters);

    // Written by name, seen by another handle on the store.
    store().sync();
    // The unit is stored as the text "Millimeters", the same spelling the reading table above
    // accepts, so the numeric order of the enumeration does not enter the file.
    EXPECT_EQ(store().value("interface/theme").toString(), "Dark");
    EXPECT_EQ(store().value("interface/language").toString(), "fr_FR");
    EXPECT_EQ(store().value("interface/focalUnit").toString(), "Millimeters");
    Settings other(nullptr);
    EXPECT_EQ(other.interfaceSettings().focalUnit(), FocalUnit::Millimeters);

    // Deliberately not in alphabetical order: the list of recent files has to come back in the
    // order it was given.
    const QStringList recent = {"/b.slnx", "/a.slnx"};
    settings.fileSettings().setRecentFiles(recent);
    // `other` was constructed before the list was set, so this holds just if its getter looks at
    // the store when called. A copy taken at construction would still be empty.
    EXPECT_EQ(other.fileSettings().recentFiles(), recent);
}

// Two modes are kept side by side, and the temporary one wins while it is set. Setting the chosen
// mode underneath is remembered but not announced; clearing the temporary mode then announces what
// has become visible.
TEST_F(SettingsTest, TemporaryActionModeHidesTheChosenOne) {
    GeneralSettings general;
    QSignalSpy modes(&general, &GeneralSettings::actionModeChanged);
    general.setActionMode(ActionMode::Orbit);
    general.setActionMode(ActionMode::Orbit); // the same mode is announced again
    general.setTemporaryActionMode(ActionMode::Zoom);
    general.setActionMode(ActionMode::Pan); // hidden by the temporary mode
    EXPECT_EQ(general.actionMode(), ActionMode::Zoom);
    general.clearTemporaryActionMode();
    EXPECT_EQ(general.actionMode(), ActionMode::Pan);
    std::vector<ActionMode> seen;
    // Each recorded signal is a list of its arguments, the first being the mode that took effect.
    for (const QList<QVariant>& signal : modes) {
        seen.push_back(signal.at(0).value<ActionMode>());
    }
    // Traced: Orbit is announced twice, then Zoom as the temporary mode; Pan is silent when set,
    // because Zoom hides it, and is announced when Zoom is cleared. That makes four signals for
    // five calls.
    EXPECT_EQ(seen, (std::vector{ActionMode::Orbit, ActionMode::Orbit, ActionMode::Zoom, ActionMode::Pan}));
}

// A window that counts the events that reach it.
class CountingWindow : public QWidget {
public:
    int reached = 0;

protected:
    // Qt runs event filters before event(), and a filter that returns true stops the event there.
    // The counter therefore rises just for events the filter has let through.
    bool event(QEvent* event) override {
        ++reached;
        return QWidget::event(event);
    }
};

TEST_F(SettingsTest, FollowsTheWindowItWatchesWithoutTakingItsEvents) {
    Settings settings(nullptr);
    CountingWindow window;
    // Settings is an event filter on the window: it sees the window's events first and turns show,
    // hide and the activation changes into its own signals.
    window.installEventFilter(&settings);
    QSignalSpy opened(&settings, &Settings::settingsWindowOpenedChanged);
    QSignalSpy activation(&settings, &Settings::settingsWindowActivationChanged);
    window.show();
    window.hide();
    // Read after show and hide, since the number of events those two deliver depends on the
    // platform. From here on, exactly the three events sent below are counted.
    const int before = window.reached;
    // The font change is the control: it must pass through to the window like the others but raise
    // no activation signal, which gives two signals for three events.
    for (const QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate, QEvent::FontChange}) {
        QEvent event(type);
        // sendEvent delivers at once, before it returns, so the event may live on the stack and
        // the counts can be checked right after the loop.
        QCoreApplication::sendEvent(&window, &event);
    }
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(activation.count(), 2);
    EXPECT_EQ(window.reached, before + 3);
}

TEST(CommandLine, ReadsTheTableOfOptions) {
    struct Case {
        QStringList arguments;
        std::optional<QString> script;
        std::optional<bool> ciLaunch;
    };
    // An unset optional means that the option was not given. "--script=" has an empty value and
    // counts as not given, so no script with an empty path reaches the start. In the row with
    // "--bogus" the valid -g is dropped too, because one malformed word discards the whole command
    // line.
    const std::vector<Case> cases = {
        {{"solvanenox"}, std::nullopt, std::nullopt},
        {{"solvanenox", "--script", "/tmp/a.lua"}, "/tmp/a.lua", std::nullopt},
        {{"solvanenox", "-s", "/tmp/a.lua", "-g"}, "/tmp/a.lua", true},
        {{"solvanenox", "--gitlab-ci-launch"}, std::nullopt, true},
        {{"solvanenox", "--script="}, std::nullopt, std::nullopt},
        // A positional argument is accepted and ignored.
        {{"solvanenox", "/tmp/project.slnx"}, std::nullopt, std::nullopt},
        // Malformed: a warning, and nothing of the command line is used.
        {{"solvanenox", "--bogus", "-g"}, std::nullopt, std::nullopt},
        {{"solvanenox", "--script"}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A parser of its own for each row, so that no option set by an earlier command line can
        // show up in a later one.
        CommandLineParser parser;
        const CommandLineParser::Result result = parser.process(c.arguments);
        const std::string which = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.script, c.script) << which;
        EXPECT_EQ(result.ciLaunch, c.ciLaunch) << which;
        // An exit code that is unset tells the caller to go on starting; this holds for the
        // malformed rows as well.
        EXPECT_FALSE(result.exitCode) << which;
    }
}

TEST(CommandLine, HelpAndVersionEndTheRunWithCodeZero) {
    for (const char* option : {"--help", "-h", "--version", "-v"}) {
        CommandLineParser parser;
        // The optional has to be set and to hold 0: an unset one does not compare equal to 0, so
        // the check also tells "end with success" from "go on starting".
        EXPECT_EQ(parser.process({"solvanenox", option}).exitCode, 0) << option;
    }
}

TEST(CommandManager, KeepsRegistrationOrderAndAnnouncesPositions) {
    // The menu controllers register the actions' type; this manager has none beside it.
    qRegisterMetaType<noon::Action*>();
    CommandManager manager;
    noon::Action a("A", nullptr);
    noon::Action b("B", nullptr);
    // The spies record the arguments as QVariants. The pointer type must be registered before
    // that, or the action could not be read back from the recorded signal.
    QSignalSpy added(&manager, &CommandManager::actionAdded);
    QSignalSpy removed(&manager, &CommandManager::actionRemoved);
    manager.addAction(&a);
    manager.addAction(&b);
    // The same action is registered a second time on purpose: the manager keeps duplicates, and
    // this one is announced at position 2, after a at 0 and b at 1.
    manager.addAction(&a);
    ASSERT_EQ(added.count(), 3);
    EXPECT_EQ(added.at(2).at(0).value<noon::Action*>(), &a);
    EXPECT_EQ(added.at(2).at(1).toInt(), 2);
    // One removal takes out both entries of a from the list a, b, a and announces it once, with
    // the position of the first, 0. What is left is b, so the second removal further down finds
    // nothing and stays silent.
    manager.removeAction(&a);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(manager.actions(), std::vector<noon::Action*>{&b});
    manager.removeAction(&a);
    EXPECT_EQ(removed.count(), 1);
}

// A folder of translation files copied from the program's English one and the test's French one.
class TranslationsTest : public SettingsTest {
protected:
    // copy_file throws when the source is missing or the name is already there, so a broken set-up
    // ends the case here instead of showing later as a missing language.
    void addFile(const std::string& name, const fs::path& source) {
        fs::copy_file(source, folder.path() / name);
    }
    static fs::path english() { return fs::path(SOLVANE_TRANSLATIONS_DIR) / "en_US.qm"; }
    static fs::path french() { return fs::path(SOLVANE_TEST_TRANSLATIONS_DIR) / "fr_FR.qm"; }

    test::TempDir folder;
};

TEST_F(TranslationsTest, ListsLanguagesButNotQtsOwnFiles) {
    // The five files have the same content, a valid translation, so it is the name alone that
    // decides. The text file falls out by its extension and the two qtbase files by their prefix.
    for (const char* name : {"fr_FR.qm", "de_DE.qm", "qtbase_de.qm", "qtbase_fr.qm", "notes.txt"}) {
        addFile(name, english());
    }
    InterfaceSettings settings;
    TranslationManager manager(settings);
    // Attached before the folder is set, so that it watches the model while it is being filled. In
    // this mode a wrong row signal or index ends the test process at once.
    QAbstractItemModelTester tester(&manager, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy available(&manager, &TranslationManager::availableTranslationsChanged);
    manager.setSourceDirectory(QString::fromStdString(folder.path().string()));
    // The codes come sorted, although fr_FR was added to the folder before de_DE.
    EXPECT_EQ(manager.availableTranslations(), (QStringList{"de_DE", "fr_FR"}));
    EXPECT_EQ(available.count(), 1);
    ASSERT_EQ(manager.rowCount(), 2);
    // The translation role gives the code, for the program to work with, and the display role the
    // language's name in that language, for the list shown to users. A role the model does not
    // serve must give an invalid variant rather than an empty text.
    EXPECT_EQ(manager.data(manager.index(1), TranslationManager::TranslationRole).toString(), "fr_FR");
    EXPECT_EQ(manager.data(manager.index(1), Qt::DisplayRole).toString(),
              QLocale("fr_FR").nativeLanguageName());
    EXPECT_FALSE(manager.data(manager.index(1), Qt::ToolTipRole).isValid());
    EXPECT_EQ(static_cast<int>(manager.flags(manager.index(0))), 161);
    EXPECT_EQ(manager.roleNames().value(257), "translation");
    // The setting en_US is not available and the system locale (C) neither: the first code.
    EXPECT_EQ(manager.currentTranslation(), "de_DE");
    // The choice is written back to the settings: en_US was asked for, de_DE is in use, and the
    // two must not disagree afterwards.
    EXPECT_EQ(settings.language(), "de_DE");
}

TEST_F(TranslationsTest, BestTranslationRule) {
    addFile("de_DE.qm", english());
    addFile("en_US.qm", english());
    // Stored before InterfaceSettings is built, so that the manager starts from a language for
    // which the folder has no file.
    put("interface/language", "it_IT");
    InterfaceSettings settings;
    TranslationManager manager(settings);
    manager.setSourceDirectory(QString::fromStdString(folder.path().string()));
    // A code with a file is taken as it is. For it_IT, which has none, en_US is chosen although
    // de_DE sorts before it, so the first code in the list is a later resort than English here.
    EXPECT_EQ(manager.bestTranslation("de_DE"), "de_DE");
    EXPECT_EQ(manager.bestTranslation("it_IT"), "en_US");
    EXPECT_EQ(manager.currentTranslation(), "en_US");

    // With an empty folder there is nothing to fall back to. The rule then answers with an empty
    // code instead of keeping a language that cannot be loaded.
    InterfaceSettings empty;
    TranslationManager none(empty);
    const test::TempDir nothing;
    none.setSourceDirectory(QString::fromStdString(nothing.path().string()));
    EXPECT_EQ(none.bestTranslation("en_US"), "");
    EXPECT_EQ(none.currentTranslation(), "");
}

TEST_F(TranslationsTest, SwitchingLanguageTranslatesAndUnknownKeysFallBackToEnglish) {
    addFile("en_US.qm", english());
    addFile("fr_FR.qm", french());
    // The name makes this file count as an available language, while its content fails to load.
    // Both are needed for the last step of this case, where the switch fails after the code has
    // been accepted.
    std::ofstream(folder.path() / "it_IT.qm") << "not a translation";
    InterfaceSettings settings;
    TranslationManager manager(settings);
    manager.setSourceDirectory(QString::fromStdString(folder.path().string()));
    ASSERT_EQ(manager.currentTranslation(), "en_US");
    EXPECT_EQ(messageStatusText(1), "Already imported into the application");

    QSignalSpy changed(&manager, &TranslationManager::currentTranslationChanged);
    // One call has to do three things together: load the texts, store the code in the settings and
    // emit the signal a single time.
    manager.setCurrentTranslation("fr_FR");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(settings.language(), "fr_FR");
    EXPECT_EQ(messageStatusText(1), QString::fromUtf8("Déjà importé dans l'application"));
    // A key the French file lacks shows in English, never as "TXT_…".
    EXPECT_EQ(messageStatusText(12), "Unsupported format");
    // Neither file holds this key, so the English text given in the call is the last step of the
    // fallback: the current language, then the English file, then the text in the code.
    EXPECT_EQ(translate("Notification", "TXT_NotInAnyFile", "Plain English"), "Plain English");

    // Three requests that must change nothing: the language already in use, an empty code, and a
    // code with no file in the folder. The count of signals stays at one.
    for (const QString& ignored : {QString("fr_FR"), QString(), QString("es_ES")}) {
        manager.setCurrentTranslation(ignored);
    }
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.currentTranslation(), "fr_FR");

    // A language whose file cannot be read changes nothing: the French texts stay.
    manager.setCurrentTranslation("it_IT");
    EXPECT_EQ(manager.currentTranslation(), "fr_FR");
    EXPECT_EQ(messageStatusText(1), QString::fromUtf8("Déjà importé dans l'application"));
}

TEST(EnglishTexts, TheProgramsFileHoldsTheKeysOfEveryContext) {
    QTranslator english;
    ASSERT_TRUE(
        english.load(QString::fromStdString((fs::path(SOLVANE_TRANSLATIONS_DIR) / "en_US.qm").string())));
    const std::vector<std::array<const char*, 3>> samples = {
        {"MainWindow", "TXT_HasBackupQuestion", "Do you want to load it?"},
        {"Notification", "TXT_ImportFinished", "Import finished"},
        {"Notification", "TXT_InitFileFailed",
         "Something went wrong during the parsing of the file.\nMaybe the file is corrupted"},
        {"Progress", "TXT_ReadMesh", "Reading meshes"},
        {"MediaStore", "TXT_MediaDownloadFailed", "Something wrong happened. No media downloaded."},
    };
    // The text goes in twice, as the disambiguation of the lookup and as the expected answer. A
    // key missing from the file gives a null string, which differs from each sample, so a renamed
    // key or context fails here.
    for (const auto& [context, key, text] : samples) {
        EXPECT_EQ(english.translate(context, key, text), QString::fromUtf8(text)) << key;
    }
}

// Whether a text shown to users carries a note meant for translators in brackets: one glued to a
// placeholder ("Used in %1(number)"), one that opens with "to", an article or a stand-in ("Render
// All (to render all)", "Move in (XXX group)"), or one that restates the word before it ("Height
// (infinite ground's height)"). Brackets that are part of the text ("Name (A to Z)", "%1 task(s)")
// are not notes.
bool holdsTranslatorsNote(const QString& text) {
    // Case matters here: "(a render)" is a note, but "(A to Z)" is not, since a capital A is not
    // in the list. The white space after the word is needed too, or "(total)" would match through
    // its "to". In "%1 task(s)" the bracket does not follow the digit directly, so the first half
    // stays quiet.
    static const QRegularExpression marked(QStringLiteral(R"(%\d\(|\((?:to|a|an|the|The|XXX)\s)"));
    if (marked.match(text).hasMatch()) {
        return true;
    }
    // The second rule takes the word before a bracket and looks for it inside. In "Height
    // (infinite ground's height)" the word is "Height" and is found, so it is a note; in "Delete
    // (Used by 2 renders)" it is not. White space is required before the bracket, which leaves out
    // "task(s)".
    static const QRegularExpression bracketed(QStringLiteral(R"((\w+)\s+\(([^()]*)\))"));
    for (auto each = bracketed.globalMatch(text); each.hasNext();) {
        const QRegularExpressionMatch match = each.next();
        // The word boundaries ask for the whole word: "Render" before the bracket is not found in
        // "two renders". Case is ignored because the first word of a label is usually a capital
        // one.
        const QRegularExpression word(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(match.captured(1))),
            QRegularExpression::CaseInsensitiveOption);
        if (word.match(match.captured(2)).hasMatch()) {
            return true;
        }
    }
    return false;
}

TEST(EnglishTexts, NoTextShownHoldsANoteForTranslatorsInBrackets) {
    // The rule is tried on known texts first. Without this, finding no note in the program's texts
    // below could just as well mean that the rule matches nothing.
    const std::vector<std::pair<QString, bool>> samples = {
        {"Used in %1(number) %2(type)", true},
        {"Render (a render)", true},
        {"&Render (to render)", true},
        {"Move in (XXX group)", true},
        {"Root (The Scenegraph's root)", true},
        {"Height (infinite ground's height)", true},
        {"Name (A to Z)", false},
        {"%1 task(s)", false},
        {"Hours east of Greenwich of the site's standard time (no daylight saving)", false},
        {"Delete (Used by 2 renders)", false},
    };
    for (const auto& [text, note] : samples) {
        EXPECT_EQ(holdsTranslatorsNote(text), note) << text.toStdString();
    }

    // The program's English file: the texts shown (its translations) and the English texts the
    // code gives beside each key (its disambiguations). Notes go to <extracomment>.
    QFile file(QStringLiteral(SOLVANE_SOURCE_DIR "/dusk/translations/en_US.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int texts = 0;
    while (!xml.atEnd()) {
        // readNext moves on by one token and has to stay first in the condition. Names are
        // compared in full, so an extracomment element, where the notes belong, is not taken for a
        // comment.
        const bool shown =
            xml.readNext() == QXmlStreamReader::StartElement &&
            (xml.name() == QLatin1String("translation") || xml.name() == QLatin1String("comment"));
        if (shown) {
            // Reads up to the element's end tag. A child element inside would raise an error in
            // the reader, which ends the loop and is caught by the check after it.
            const QString text = xml.readElementText();
            ++texts;
            EXPECT_FALSE(holdsTranslatorsNote(text)) << xml.lineNumber() << ": " << text.toStdString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // A lower bound, so that a file that is empty or has changed its element names cannot pass by
    // offering no text to check. It has to be lowered if the program ever shows fewer texts.
    EXPECT_GT(texts, 600);

    // The English texts the interface's code gives beside its keys, which show when no
    // translation holds the key.
    static const QRegularExpression keyed(
        QStringLiteral(R"re("(TXT_[^"]*)"\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
    int keys = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SOLVANE_SOURCE_DIR) / "dusk")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") {
            continue;
        }
        QFile source(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << entry.path();
        // Read as a whole, because a key and its English text may stand on different lines, and
        // the pattern's white space runs over line ends.
        const QString code = QString::fromUtf8(source.readAll());
        // The first capture is the key. The second is the run of adjacent string literals after
        // the comma, still with their quotes and escapes, so a text split over several literals is
        // checked in one go.
        for (auto each = keyed.globalMatch(code); each.hasNext();) {
            const QRegularExpressionMatch match = each.next();
            ++keys;
            EXPECT_FALSE(holdsTranslatorsNote(match.captured(2)))
                << entry.path().filename() << " " << match.captured(1).toStdString() << ": "
                << match.captured(2).toStdString();
        }
    }
    // Guards against a pattern that no longer fits the way the code writes its keys, which would
    // otherwise pass with nothing found.
    EXPECT_GT(keys, 400);
}

TEST_F(TranslationsTest, EitherTranslatorLoadingSwitchesTheLanguageAndNeitherChangesNothing) {
    addFile("en_US.qm", english());
    std::ofstream(folder.path() / "de_DE.qm") << "not a translation";
    std::ofstream(folder.path() / "it_IT.qm") << "not a translation";
    // The program's own file for German is unreadable, but Qt's loads. The French content does not
    // matter, since the file just has to be a valid translation. There is no such file for
    // Italian, which makes it the case where both fail.
    addFile("qtbase_de.qm", french()); // Qt's own texts for German load
    InterfaceSettings settings;
    TranslationManager manager(settings);
    manager.setSourceDirectory(QString::fromStdString(folder.path().string()));
    ASSERT_EQ(manager.currentTranslation(), "en_US");
    QSignalSpy changed(&manager, &TranslationManager::currentTranslationChanged);

    // A failed switch leaves no trace: no signal, the old language still current, and the setting
    // not overwritten with a code that could not be loaded.
    manager.setCurrentTranslation("it_IT"); // neither file loads
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(manager.currentTranslation(), "en_US");
    EXPECT_EQ(settings.language(), "en_US");

    // One of the two files is enough. The switch counts as done and is announced and stored like a
    // complete one.
    manager.setCurrentTranslation("de_DE"); // only Qt's file loads
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.currentTranslation(), "de_DE");
    EXPECT_EQ(settings.language(), "de_DE");
}

TEST(MessageStatusText, TableOfImportOutcomes) {
    // Codes with no text of their own, here 0, 3 and 18, share the unknown-error text, and 2 and 4
    // share one as well. Code 18 lies just past the last known one, so adding an outcome there
    // means changing this row.
    const std::vector<std::pair<int, QString>> cases = {
        {0, "An unknown error has been detected"},
        {1, "Already imported into the application"},
        {2, "An error occurred during the loading progress"},
        {3, "An unknown error has been detected"},
        {4, "An error occurred during the loading progress"},
        {7, "Something went wrong during the parsing of the file.\nMaybe the file is corrupted"},
        {13, "No transformation matrix found or created"},
        {14, "The image's size exceeds the limit"},
        {15, "The file holds no geometry or is not an OBJ file"},
        {16, "The file is a device or a FIFO, not a file that can be imported"},
        {17, "The image's data ends before its last pixel: the file is cut short"},
        {18, "An unknown error has been detected"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(messageStatusText(code), text) << code;
    }
}

TEST(AppInfo, IdentityAndInformationTable) {
    // The information table belongs to the whole process, so this holds just while nothing has
    // called initAppInfo before. Another case that fills it must not run ahead of this one in the
    // same process.
    EXPECT_EQ(app::appVersion(), "");
    EXPECT_FALSE(app::appInfo(42).isValid());
    app::initAppInfo();
    // Two forms of the version are kept: the short one for appInfo's readers, and the one with
    // four parts that is set on the application and printed by the version option.
    EXPECT_EQ(app::appVersion(), "1.0.1");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.0.1.65535");
    EXPECT_EQ(QCoreApplication::organizationName(), "Tessary");
    EXPECT_EQ(app::appInfo(app::AppInfoProjectExtension).toString(), "slnx");
    // An entry can be replaced after the initialisation. Nothing here puts the old value back, so
    // the year stays "2024" for the rest of the process.
    app::setAppInfo(app::AppInfoYear, "2024");
    EXPECT_EQ(app::appInfo(app::AppInfoYear).toString(), "2024");
}

TEST(Resources, BundlesHoldWhatTheProgramNames) {
    BaseApplication::registerResources();
    BaseApplication::registerResources(); // registering again is harmless
    for (const char* path :
         {":/dusk/resources/themes/light.json", ":/dusk/resources/themes/dark.json",
          ":/dusk/resources/json/ListCity.json", ":/dusk/resources/logos/square/SolvaneNox.svg",
          ":/dusk/resources/logos/full/SolvaneNox.svg", ":/dusk/resources/flags/language/en_US.svg",
          ":/dusk/resources/cursors/tool/Orbit.svg", ":/dusk/resources/wip/images/Placeholder.svg",
          ":/quorin/dusk/License.html", ":/app_icon.ico"}) {
        EXPECT_TRUE(QFile::exists(path)) << path;
    }
    const QIcon icon(":/app_icon.ico");
    const QList<QSize> sizes = icon.availableSizes();
    // Three sizes must be in the one icon file, so that a small icon is not merely a scaled large
    // one.
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) {
        EXPECT_TRUE(sizes.contains(size)) << size.width();
    }
    // The middle of the 32 by 32 picture must not be fully transparent; an icon with the right
    // sizes but blank pictures would pass the check above.
    EXPECT_FALSE(icon.pixmap(32, 32).toImage().pixelColor(16, 16).alpha() == 0);
    QFile cities(":/dusk/resources/json/ListCity.json");
    ASSERT_TRUE(cities.open(QIODevice::ReadOnly));
    const QJsonDocument list = QJsonDocument::fromJson(cities.readAll());
    ASSERT_TRUE(list.isObject());
    // A missing or renamed "cities" member gives an empty array, so the size also checks the name.
    EXPECT_EQ(list.object().value("cities").toArray().size(), 10);
}

// An engine whose render engine cannot start, counting its initialisations.
class FailingEngine final : public dawn::Engine {
public:
    // Counts the call and reports failure as long as `startable` is false. It leaves `started`
    // alone, so the test decides separately when the engine counts as running.
    bool initialize() override {
        ++attempts;
        return startable;
    }
    bool isInitialized() const override { return started; }
    void shutdown() override {}
    void update(double) override {}
    void newDocument() override {}
    // A reference cannot stand for "none", so the two engines throw. A controller that reached for
    // them after a failed start would be noticed by the exception.
    dawn::RenderEngine& renderEngine() override { throw std::logic_error("no render engine"); }
    dawn::LuaEngine& luaEngine() override { throw std::logic_error("no script state"); }

    bool startable = false;
    bool started = false;
    int attempts = 0;
};

TEST(EngineController, AFailedStartEndsTheEventLoopWithCodeOneWithoutAborting) {
    FailingEngine engine;
    EngineController controller(engine);
    // Starts as true, so that the later check for false also proves that the timer's function has
    // run.
    bool answer = true;
    QEventLoop loop;
    // The start is made from inside the running loop, because the exit code it sets can end just a
    // loop that is already turning. The delay of zero makes it one of the first things the loop
    // does.
    QTimer::singleShot(0, &loop, [&] { answer = controller.initialize(); });
    EXPECT_EQ(loop.exec(), 1);
    EXPECT_FALSE(answer);
    EXPECT_EQ(engine.attempts, 1);
    // QCoreApplication::exit leaves every later nested event loop of this process ending at once
    // until the application's own loop runs: run it for one turn.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    // Now the engine says it is up: initialize() must answer true from that alone, without another
    // call of the engine's own.
    engine.started = true;
    EXPECT_TRUE(controller.initialize());
    EXPECT_EQ(engine.attempts, 1); // already up: not started again
}

TEST(HomeOption, IsTakenOutOfTheArguments) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> kept;
        std::optional<std::string> folder;
        bool error;
    };
    const std::vector<Case> cases = {
        {{"p", "--home", "/tmp/h", "-g"}, {"p", "-g"}, "/tmp/h", false},
        {{"p", "--home=/tmp/h/../k"}, {"p"}, "/tmp/k", false},
        {{"p", "-s", "x.lua"}, {"p", "-s", "x.lua"}, std::nullopt, false},
        {{"p", "--home"}, {"p"}, std::nullopt, true},
        {{"p", "--home="}, {"p"}, std::nullopt, true},
    };
    // A copy of the row, because argv holds pointers into the words themselves and the function
    // may rearrange them.
    for (Case c : cases) {
        std::vector<char*> argv;
        for (std::string& word : c.words) {
            argv.push_back(word.data());
        }
        // main's argv ends with a null pointer after the last word, and the function must keep it
        // so: the check below reads argv[argc] with the reduced count.
        argv.push_back(nullptr);
        int argc = static_cast<int>(c.words.size());
        // Works in place on both arguments. For "p --home /tmp/h -g" the count falls from 4 to 2,
        // the words left are "p" and "-g", and the null pointer moves to index 2.
        const HomeOption option = takeHomeOption(argc, argv.data());
        std::vector<std::string> kept(argv.begin(), argv.begin() + argc);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(argv[argc], nullptr);
        EXPECT_EQ(option.error.has_value(), c.error);
        // The path comes back normalised, "/tmp/h/../k" as "/tmp/k". With a missing or empty value
        // there is no folder but an error, and the option is still removed, so the parser that
        // runs later does not meet it.
        EXPECT_EQ(option.folder ? std::optional(option.folder->string()) : std::nullopt, c.folder);
    }
}

// Turns the event loop a few times: the JSON-RPC component defers its sends and errors by
// zero-delay timers.
void turnEventLoop() {
    // A timer started during one turn may fire in the next one only, so a single turn would not be
    // enough for a deferred call that defers another. Without waiting events a turn returns at
    // once.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

TEST(JsonRpc, RequestsAreCompactJsonWithMembersInNameOrder) {
    jsonRpc::JsonRpcRequest request;
    request.id = 7;
    request.method = "printMessage";
    request.params = {"hi"};
    // Compared as exact text, so the order of members and the absence of spaces are part of what
    // is kept: id, jsonrpc, method, params.
    EXPECT_EQ(jsonRpc::requestToJson(request),
              R"({"id":7,"jsonrpc":"2.0","method":"printMessage","params":["hi"]})");
    // The types must survive: a number stays a number, a nested list becomes a nested array, and
    // true is not turned into text.
    request.params = {1.5, QVariantList{1, "a"}, true};
    EXPECT_EQ(jsonRpc::requestToJson(request),
              R"({"id":7,"jsonrpc":"2.0","method":"printMessage","params":[1.5,[1,"a"],true]})");
}

TEST(JsonRpc, ClientRequestsReachTheServerNumberedInTurn) {
    jsonRpc::JsonRpcLocalEndpoint server;
    jsonRpc::JsonRpcLocalEndpoint client(&server);
    EXPECT_EQ(server.clientCount(), 1);
    jsonRpc::JsonRpcService unattached;
    jsonRpc::JsonRpcService service;
    // The service does not create its endpoint but is handed one. Here both endpoints are declared
    // before the service and so outlive it; what happens when one goes first is tested further
    // down.
    service.requestService().setEndpoint(&client);
    jsonRpc::RpcManager manager(&service);
    EXPECT_EQ(manager.role(), jsonRpc::JsonRpcRole::Client);
    EXPECT_TRUE(manager.hasPeers());
    QSignalSpy received(&server, &jsonRpc::JsonRpcAbstractEndpoint::clientMessageReceived);

    jsonRpc::JsonRpcRequestHandler* first = manager.printMessage("hi");
    EXPECT_EQ(unattached.sendRequest("printMessage", {}), nullptr); // no endpoint: no number taken
    jsonRpc::JsonRpcRequestHandler* second = manager.addNumbers(1, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The numbers differ by exactly one although the unattached service was asked in between, so a
    // request that cannot be made leaves no gap.
    EXPECT_EQ(second->id(), first->id() + 1);
    EXPECT_TRUE(received.isEmpty()); // sent on a later turn, once the caller could connect
    EXPECT_FALSE(first->hasError());
    EXPECT_FALSE(first->hasResult());
    // Success means no error so far, not that an answer has come: a fresh handler has neither an
    // error nor a result and still counts as successful. Callers that need the answer have to ask
    // for the result.
    EXPECT_TRUE(first->isSuccess());

    turnEventLoop();
    ASSERT_EQ(received.count(), 2);
    // A message at the server carries the sender's endpoint id first and the raw bytes second; the
    // request's own number is inside the bytes.
    EXPECT_EQ(received.at(0).at(0).value<jsonRpc::JsonRpcEndpointId>(), client.id());
    EXPECT_EQ(received.at(0).at(1).toByteArray(),
              QStringLiteral(R"({"id":%1,"jsonrpc":"2.0","method":"printMessage","params":["hi"]})")
                  .arg(first->id())
                  .toUtf8());
}

TEST(JsonRpc, BroadcastAsClientAsksTheServerAndAsServerReachesEveryClient) {
    jsonRpc::JsonRpcLocalEndpoint server;
    jsonRpc::JsonRpcLocalEndpoint one(&server);
    jsonRpc::JsonRpcLocalEndpoint two(&server);
    jsonRpc::JsonRpcService clientService;
    clientService.requestService().setEndpoint(&one);
    jsonRpc::JsonRpcService serverService;
    serverService.requestService().setEndpoint(&server);
    QSignalSpy atServer(&server, &jsonRpc::JsonRpcAbstractEndpoint::clientMessageReceived);
    QSignalSpy atOne(&one, &jsonRpc::JsonRpcAbstractEndpoint::serverMessageReceived);
    QSignalSpy atTwo(&two, &jsonRpc::JsonRpcAbstractEndpoint::serverMessageReceived);

    jsonRpc::RpcManager clientManager(&clientService);
    // A client cannot reach the others itself. Its broadcast is one request to the server, whose
    // parameters are the method's name, that method's own parameters as a nested list, and the id
    // of the asking endpoint.
    jsonRpc::JsonRpcRequestHandler* asked = clientManager.broadcastPrintMessage("hello");
    jsonRpc::RpcManager serverManager(&serverService);
    EXPECT_TRUE(serverManager.hasPeers());
    serverManager.broadcastQuit();
    turnEventLoop();
    ASSERT_EQ(atServer.count(), 1);
    EXPECT_EQ(atServer.at(0).at(1).toByteArray(),
              QStringLiteral(
                  R"({"id":%1,"jsonrpc":"2.0","method":"broadcast","params":["printMessage",["hello"],%2]})")
                  .arg(asked->id())
                  .arg(one.id())
                  .toUtf8());
    // The server's quit goes to both clients, and the client's broadcast request has caused no
    // further message at either of them.
    ASSERT_EQ(atOne.count(), 1);
    ASSERT_EQ(atTwo.count(), 1);
    // Messages from the server have no sender id, so the bytes are the first argument here, not
    // the second as at the server.
    EXPECT_TRUE(atTwo.at(0).at(0).toByteArray().contains(R"("method":"quit","params":[])"));
}

TEST(JsonRpc, RequestsThatCannotBeSentGetOneDeferredError) {
    jsonRpc::JsonRpcLocalEndpoint server;
    // Held by a pointer so that the test can destroy the endpoint between the call and the
    // deferred send.
    auto client = std::make_unique<jsonRpc::JsonRpcLocalEndpoint>(&server);
    jsonRpc::JsonRpcService service;
    service.requestService().setEndpoint(client.get());
    QSignalSpy responses(&service.requestService(), &jsonRpc::JsonRpcRequestService::responseReceived);
    QSignalSpy atServer(&server, &jsonRpc::JsonRpcAbstractEndpoint::clientMessageReceived);

    // An empty method name is not refused at the call. The caller gets a handler like for a valid
    // request and hears of the error through it on a later turn, after it could connect.
    jsonRpc::JsonRpcRequestHandler* empty = service.sendRequest("", {});
    ASSERT_NE(empty, nullptr);
    QSignalSpy emptyAnswered(empty, &jsonRpc::JsonRpcRequestHandler::responseReceived);
    jsonRpc::JsonRpcRequestHandler* orphan = service.sendRequest("printMessage", {"x"});
    client.reset(); // the endpoint goes before the deferred send
    EXPECT_TRUE(responses.isEmpty());
    turnEventLoop();
    // One answer for each of the two requests, in the order they were made.
    ASSERT_EQ(responses.count(), 2);
    const auto first = responses.at(0).at(1).value<jsonRpc::JsonRpcResponse>();
    // Endpoint id 0 marks an answer that came from no peer: the service made it itself.
    EXPECT_EQ(responses.at(0).at(0).value<jsonRpc::JsonRpcEndpointId>(), 0u);
    EXPECT_EQ(first.id, empty->id());
    // The two failures are told apart: a request without a method is invalid in itself, while the
    // other was in order and failed because its endpoint was gone, which is an internal error.
    EXPECT_EQ(first.errorCode, jsonRpc::JsonRpcErrorCode::InvalidRequest);
    const auto second = responses.at(1).at(1).value<jsonRpc::JsonRpcResponse>();
    EXPECT_EQ(second.id, orphan->id());
    EXPECT_EQ(second.errorCode, jsonRpc::JsonRpcErrorCode::InternalError);
    EXPECT_TRUE(atServer.isEmpty());
    EXPECT_EQ(emptyAnswered.count(), 1);
    EXPECT_TRUE(empty->hasError());
    // An answered request leaves the list of pending ones, also when the answer is an error made
    // locally.
    EXPECT_EQ(service.pendingHandler(empty->id()), nullptr);
    // The service has noticed that its endpoint no longer exists. It now behaves like one that
    // never had any: no role, and no handler for a new request.
    EXPECT_EQ(service.role(), jsonRpc::JsonRpcRole::Unknown);
    EXPECT_EQ(service.sendRequest("printMessage", {}), nullptr);
}

TEST(JsonRpc, ErrorNamesComeFromTheEnumeration) {
    EXPECT_EQ(jsonRpc::RpcManager::errorToString(-32700), "ParseError");
    EXPECT_EQ(jsonRpc::RpcManager::errorToString(-32601), "MethodNotFound");
    EXPECT_EQ(jsonRpc::RpcManager::errorToString(5), "UnknownError");
    // A manager without a service must stay usable: requests give null, the role is unknown and
    // there are no peers, so its callers need to check the handler they get.
    jsonRpc::RpcManager without(nullptr);
    EXPECT_EQ(without.printMessage("x"), nullptr);
    EXPECT_EQ(without.role(), jsonRpc::JsonRpcRole::Unknown);
    EXPECT_FALSE(without.hasPeers());
}

using test::ProgramRun;

// A sandbox for the program's home and a decoy environment that points HOME, the XDG folders
// and the temporary folder elsewhere: with --home the program must write below the sandbox
// only.
class ProgramRunTest : public ::testing::Test {
protected:
    // `environment` is set besides the decoy.
    ProgramRun run(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {}) {
        // The home option goes in front of the case's own arguments, so a case can end with an
        // option that lacks its value without swallowing this one.
        std::vector<std::string> withHome = {"--home", home().string()};
        withHome.insert(withHome.end(), arguments.begin(), arguments.end());
        fs::create_directories(decoy.path() / "tmp");
        std::map<std::string, std::string> decoyEnvironment = {
            {"HOME", decoy.path().string()},
            {"XDG_DATA_HOME", (decoy.path() / "data").string()},
            {"XDG_CONFIG_HOME", (decoy.path() / "config").string()},
            {"XDG_CACHE_HOME", (decoy.path() / "cache").string()},
            {"TMPDIR", (decoy.path() / "tmp").string()},
        };
        // insert keeps a key that is already there, so a case can add variables such as DISPLAY
        // but cannot replace the decoy's HOME or XDG folders through this parameter.
        decoyEnvironment.insert(environment.begin(), environment.end());
        return test::runProgram(SOLVANE_PROGRAM_PATH, withHome, decoyEnvironment,
                                scratch.path() / "output.txt");
    }
    // The space in the name is intended: paths have to work unquoted and unsplit. The folder is
    // not created here, so the program starts with a home that does not exist yet.
    fs::path home() const { return sandbox.path() / "user home"; }

    test::TempDir sandbox;
    test::TempDir decoy;
    test::TempDir scratch;
};

// Leaks at exit inside libraries of the system are suppressed in every test process and in the
// programs the tests start: the entry names the file, a started program inherits it, and the file
// names only shared libraries outside the project, so a leak in the project's code still fails.
TEST(LeakSuppressions, StartedProgramsInheritThemAndTheyNameOnlyTheSystemsLibraries) {
    const char* options = std::getenv("LSAN_OPTIONS");
    // Has to stop the case here, since building a string from a null pointer is undefined.
    ASSERT_NE(options, nullptr) << "the test entry names the suppressions";
    const std::string given = options;
    // The match holds iterators into the text it was made from. It therefore searches `given` by
    // reference, and `given` must stay alive and unchanged while `named` is used. The value ends
    // at a colon, which separates the options: "suppressions=/a/b.txt:x=1" gives "/a/b.txt".
    const std::smatch named = [&given] {
        std::smatch match;
        std::regex_search(given, match, std::regex("suppressions=([^:]+)"));
        return match;
    }();
    ASSERT_FALSE(named.empty()) << given;
    std::ifstream file(named[1].str());
    ASSERT_TRUE(file) << named[1].str();
    // The whole line must be a single library name, such as "leak:libfoo.so.1". A wildcard or a
    // path is outside the permitted characters and fails.
    const std::regex library(R"(leak:[A-Za-z0-9_+-]+(\.so[.0-9-]*)?)");
    const std::regex ours("dawn|dusk|noon|foundation|quorin|solvane|QrSln|skp2sln|vintra|kit|Test",
                          std::regex::icase);
    int patterns = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        ++patterns;
        EXPECT_TRUE(std::regex_match(line, library)) << line << ": a shared library's name";
        EXPECT_FALSE(std::regex_search(line, ours)) << line << ": none of the project's own";
        // The pattern above would still accept a plain function name such as "leak:malloc", so a
        // line must also contain "lib" or ".so".
        EXPECT_TRUE(line.find("lib") != std::string::npos || line.find(".so") != std::string::npos) << line;
    }
    EXPECT_GE(patterns, 1);

    test::TempDir scratch;
    // Without arguments, env prints the environment it was given, which shows what a started
    // program inherits although just HOME is passed here.
    const ProgramRun run = test::runProgram("/usr/bin/env", {}, {{"HOME", scratch.path().string()}},
                                            scratch.path() / "environment.txt");
    ASSERT_EQ(run.exitCode, 0);
    // The line break put in front lets the variable be found on the first line too, and the one at
    // the end makes the value match in full rather than as a prefix.
    EXPECT_NE(("\n" + run.output).find("\nLSAN_OPTIONS=" + given + "\n"), std::string::npos) << run.output;
}

// Every entry below a folder, folders included, relative to it.
std::vector<std::string> entriesLeftBelow(const fs::path& folder) {
    std::vector<std::string> found;
    // The order of the walk is not specified, so a caller that expects more than one entry would
    // have to sort the result first.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        found.push_back(fs::relative(entry.path(), folder).string());
    }
    return found;
}

// Help and version only print their text: run in an empty home, with the XDG folders and the
// temporary folder below it, or with a home folder named on the command line, they leave no
// settings, log, identifier file, store folder or folder of any kind behind. The session's
// runtime folder exists, as the system makes it for every session.
TEST_F(ProgramRunTest, HelpAndVersionPrintTheirTextAndWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{"--version"}, "Solvane Nox 1.0.1.65535"},
        {{"-v"}, "Solvane Nox 1.0.1.65535"},
        {{"--help"}, "--gitlab-ci-launch"},
        {{"-h"}, "Photorealistic rendering application"},
        {{"--help-all"}, "-platform"},
        {{"--home", (scratch.path() / "named home").string(), "--version"}, "Solvane Nox 1.0.1.65535"},
    };
    const fs::path runtime = scratch.path() / "runtime";
    fs::create_directories(runtime);
    // The XDG rules ask for a runtime folder that its owner alone can access. Other permissions
    // could bring a complaint into the output that has nothing to do with this case.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        // A new folder for each row, so that something left behind is blamed on the option that
        // left it.
        test::TempDir empty;
        const fs::path home = empty.path() / "home";
        fs::create_directories(home);
        const std::map<std::string, std::string> environment = {
            {"HOME", home.string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()},
            {"XDG_RUNTIME_DIR", runtime.string()},
            {"TMPDIR", (home / "tmp").string()},
        };
        const ProgramRun result =
            test::runProgram(SOLVANE_PROGRAM_PATH, c.arguments, environment, scratch.path() / "output.txt");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
        // The home made above is the one entry permitted. Even the temporary folder named in the
        // environment, which does not exist, must not be created.
        EXPECT_EQ(entriesLeftBelow(empty.path()), std::vector<std::string>{"home"});
        EXPECT_FALSE(fs::exists(scratch.path() / "named home"));
    }
}

TEST_F(ProgramRunTest, HelpListsTheOptionsButNotTheTestOne) {
    // run() itself passes the home option, so the case also shows that using it does not bring it
    // into the text.
    const ProgramRun result = run({"--help"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* text : {"Photorealistic rendering application", "--script <script>",
                             "Executes the Lua script <script> after having started", "--gitlab-ci-launch"}) {
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    }
    EXPECT_EQ(result.output.find("--home"), std::string::npos) << result.output;
}

// Help and version only print a text: they answer on a console where no display can be opened,
// and with the platform the environment names left to its default.
TEST_F(ProgramRunTest, HelpAndVersionAnswerWithoutADisplay) {
    struct Case {
        const char* option;
        const char* expected;
    };
    // Set to empty rather than left out, so that the values of the test process, which may name a
    // display or a platform, do not reach the program.
    const std::map<std::string, std::string> console = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    for (const Case& c : {Case{"--help", "--gitlab-ci-launch"}, Case{"-v", "Solvane Nox 1.0.1.65535"}}) {
        const ProgramRun result = run({c.option}, console);
        EXPECT_EQ(result.exitCode, 0) << c.option << "\n" << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.option << "\n" << result.output;
    }
}

// Every option the help lists that only prints a text ("Displays ..."), "--help-all" among them,
// answers on a console and ends with 0; the help with Qt's options names the platform option.
TEST_F(ProgramRunTest, EveryTextOptionTheHelpListsAnswersWithoutADisplay) {
    const std::map<std::string, std::string> console = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    const ProgramRun help = run({"--help"}, console);
    ASSERT_EQ(help.exitCode, 0) << help.output;
    std::vector<std::string> options;
    std::istringstream lines(help.output);
    for (std::string line; std::getline(lines, line);) {
        // From a line such as "  -v, --version  Displays ..." this takes the long name: it starts
        // at the double dash and ends before the next space, giving "--version". Without a space
        // after it, substr simply runs to the end of the line.
        const std::size_t dash = line.find("--");
        if (line.starts_with("  -") && dash != std::string::npos &&
            line.find("Displays") != std::string::npos) {
            options.push_back(line.substr(dash, line.find(' ', dash) - dash));
        }
    }
    // The list is read from the program's own output, so these two checks keep a change in the
    // help's layout from leaving nothing to try.
    EXPECT_NE(std::find(options.begin(), options.end(), "--help-all"), options.end()) << help.output;
    EXPECT_GE(options.size(), 3U) << help.output;
    for (const std::string& option : options) {
        const ProgramRun result = run({option}, console);
        EXPECT_EQ(result.exitCode, 0) << option << "\n" << result.output;
        EXPECT_NE(
            result.output.find(option == "--version" ? "Solvane Nox 1.0.1.65535" : "--gitlab-ci-launch"),
            std::string::npos)
            << option << "\n"
            << result.output;
        if (option == "--help-all") {
            EXPECT_NE(result.output.find("-platform"), std::string::npos) << result.output;
        }
    }
}

// An unknown option is reported and the start goes on; without a display the program then says
// in one line that it needs one and ends with 1, never with an abort.
TEST_F(ProgramRunTest, WithoutADisplayAnUnknownOptionIsReportedAndTheProgramSaysItNeedsOne) {
    const std::map<std::string, std::string> console = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    // The second row joins a valid option with an unknown one: the whole command line is
    // discarded, so the version must not be printed and the start goes on. The empty row shows the
    // same end without a report of an option.
    const std::vector<std::vector<std::string>> commandLines = {{"--bogus"}, {"--version", "--bogus"}, {}};
    for (const std::vector<std::string>& arguments : commandLines) {
        std::string which;
        for (const std::string& word : arguments) {
            which += word + " ";
        }
        const ProgramRun result = run(arguments, console);
        EXPECT_EQ(result.exitCode, 1) << which << "\n" << result.output;
        // The rows with arguments are exactly those that contain the unknown option, so the report
        // is expected there and must be absent in the empty row.
        const bool bogus = !arguments.empty();
        EXPECT_EQ(result.output.find("Unknown option 'bogus'.") != std::string::npos, bogus) << which << "\n"
                                                                                             << result.output;
        const std::string needsDisplay = "Solvane Nox needs a display to start";
        const std::size_t first = result.output.find(needsDisplay);
        EXPECT_NE(first, std::string::npos) << which << "\n" << result.output;
        // Searched again from just after the first hit, so that a message printed twice fails as
        // well as a missing one.
        EXPECT_EQ(result.output.find(needsDisplay, first + 1), std::string::npos) << which << "\n"
                                                                                  << result.output;
        EXPECT_EQ(result.output.find("Solvane Nox 1.0.1.65535"), std::string::npos) << which << "\n"
                                                                                    << result.output;
    }
}

// A whole start of the program with the self-test flag, inside its sandbox, is the selftest
// label's test: the run lasts about 70 seconds and needs an X server for its main window.

} // namespace
} // namespace quorin::dusk
