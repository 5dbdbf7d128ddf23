// The open and save dialogs, driven by a presenter of the test, and the default presenter with a
// stand-in for the desktop's file chooser.
#include "QrSln/CSlnFileDialog.h"
#include "support/ErrorText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

using namespace QrSln;
using quorin::test::messageOf;

namespace {

// Installs a presenter that records the request and answers with the given path (nothing: the
// user cancels), and puts the previous presenter back when it goes.
class ScriptedDialog {
public:
    explicit ScriptedDialog(std::optional<std::wstring> answer) : m_answer(std::move(answer)) {
        // The presenter captures this object, so the object must stay in place until its
        // destructor has put the previous presenter back.
        m_previous = CSlnFileDialog::setPresenter(
            [this](const CSlnFileDialog::Request& request, std::wstring& chosen) {
                ++calls;
                last = request;
                // The path is written only when there is an answer. A cancel is told by the return
                // value alone.
                if (m_answer)
                    chosen = *m_answer;
                return m_answer.has_value();
            });
    }
    // Dialogs that overlap in one test are destroyed in reverse order, so each puts back the
    // presenter it found and the first one restores the default.
    ~ScriptedDialog() { CSlnFileDialog::setPresenter(std::move(m_previous)); }

    int calls = 0;
    CSlnFileDialog::Request last;

private:
    std::optional<std::wstring> m_answer;
    CSlnFileDialog::Presenter m_previous;
};

std::string destFor(const std::string& suggestion) {
    // Returns a copy of the text, made before the temporary result of the call goes away.
    return CSlnFileDialog::askDestFile(suggestion.c_str()).c_str();
}

// Points PATH at one folder while it lives.
class PathOverride {
public:
    explicit PathOverride(const std::filesystem::path& folder) {
        const char* path = std::getenv("PATH");
        // Copied, because the pointer from getenv may become invalid once setenv changes the
        // variable. A PATH that was not set comes back as an empty one.
        m_previous = path ? path : "";
        setenv("PATH", folder.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", m_previous.c_str(), 1); }

private:
    std::string m_previous;
};

} // namespace

TEST(CSlnFileDialog, AsksForASourceFile) {
    ScriptedDialog dialog(L"/home/me/sc\u00e8nes/h\u00f4tel.slna");
    // The wide path comes back as UTF-8: U+00E8 becomes C3 A8 and U+00F4 becomes C3 B4.
    EXPECT_STREQ(CSlnFileDialog::askSrcFile().c_str(), "/home/me/sc\xC3\xA8nes/h\xC3\xB4tel.slna");
    EXPECT_FALSE(dialog.last.save);
    EXPECT_EQ(dialog.last.title, L"Open SLN File");
    ASSERT_EQ(dialog.last.filters.size(), 3u);
    EXPECT_EQ(dialog.last.filters[0].text, L"SLN");
    EXPECT_EQ(dialog.last.filters[0].pattern, L"*.sln");
    EXPECT_EQ(dialog.last.filters[1].text, L"SLN Archive");
    EXPECT_EQ(dialog.last.filters[1].pattern, L"*.slna");
    EXPECT_EQ(dialog.last.filters[2].text, L"Brellix Solvane");
    EXPECT_EQ(dialog.last.filters[2].pattern, L"*.bsx");
    EXPECT_TRUE(dialog.last.fileName.empty());
    EXPECT_TRUE(dialog.last.defaultExtension.empty());
}

TEST(CSlnFileDialog, AsksForADestinationProposingTheSuggestion) {
    ScriptedDialog dialog(L"/tmp/out/house.sln");
    EXPECT_EQ(destFor("house"), "/tmp/out/house.sln");
    EXPECT_TRUE(dialog.last.save);
    EXPECT_EQ(dialog.last.title, L"Save SLN File");
    ASSERT_EQ(dialog.last.filters.size(), 1u);
    EXPECT_EQ(dialog.last.filters[0].pattern, L"*.sln");
    EXPECT_EQ(dialog.last.fileName, L"house.sln");
    EXPECT_EQ(dialog.last.defaultExtension, L"sln");

    destFor("house.sln");
    EXPECT_EQ(dialog.last.fileName, L"house.sln.sln") << "the extension is added whatever the name ends with";
}

TEST(CSlnFileDialog, GivesAChosenDestinationTheDefaultExtension) {
    // Only the last part of the path decides: the dot in the folder "out.d" is no extension, so
    // .sln is added, while a file that already has one keeps it.
    const struct {
        const wchar_t* chosen;
        const char* result;
    } cases[] = {
        {L"/tmp/out/house", "/tmp/out/house.sln"},
        {L"/tmp/out.d/house", "/tmp/out.d/house.sln"},
        {L"/tmp/out/house.slna", "/tmp/out/house.slna"},
    };
    for (const auto& c : cases) {
        ScriptedDialog dialog(c.chosen);
        EXPECT_EQ(destFor("x"), c.result);
    }
    // A source path is returned as chosen, without an added extension.
    ScriptedDialog source(L"/tmp/out/house");
    EXPECT_STREQ(CSlnFileDialog::askSrcFile().c_str(), "/tmp/out/house");
}

TEST(CSlnFileDialog, ThrowsWhenNothingIsChosen) {
    ScriptedDialog cancelled(std::nullopt);
    EXPECT_EQ(messageOf<std::runtime_error>([] { CSlnFileDialog::askSrcFile(); }),
              "User don't choose source file");
    EXPECT_EQ(messageOf<std::runtime_error>([] { destFor("a"); }), "User don't choose destination file");

    // 1 + 1023 = 1024 characters are too many for a chosen path, and this is reported just like a
    // cancel.
    ScriptedDialog tooLong(L"/" + std::wstring(1023, L'a'));
    EXPECT_EQ(messageOf<std::runtime_error>([] { CSlnFileDialog::askSrcFile(); }),
              "User don't choose source file");
}

TEST(CSlnFileDialog, RefusesASuggestionThatDoesNotFitTheBuffer) {
    // The limit counts UTF-16 units, not bytes: 509 of these make 1018 units, so one more letter
    // gives 1019 and fits, and two give 1020. The 1019 units, ".sln" and a final zero add up to
    // 1024.
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    std::string halfEmoji;
    for (int i = 0; i < 509; ++i)
        halfEmoji += emoji;
    const struct {
        std::string suggestion;
        bool fits;
    } cases[] = {
        {std::string(1019, 'a'), true},
        {std::string(1020, 'a'), false},
        {halfEmoji + "a", true},
        {halfEmoji + "ab", false},
    };
    for (const auto& c : cases) {
        ScriptedDialog dialog(L"/tmp/a.sln");
        const std::string message = messageOf<std::runtime_error>([&] { destFor(c.suggestion); });
        EXPECT_EQ(message, c.fits ? "<no exception>" : "suggested filepath too big") << c.suggestion.size();
        // A suggestion that is too long is refused before any dialog is shown.
        EXPECT_EQ(dialog.calls, c.fits ? 1 : 0);
    }
    // The byte C3 starts a two-byte UTF-8 sequence that has no second byte here.
    EXPECT_THROW(destFor("bad \xC3"), std::runtime_error);
}

TEST(CSlnFileDialog, RunsTheDesktopChooserWithAnArgumentVector) {
    quorin::test::TempDir dir;
    const auto script = dir.path() / "zenity";
    const auto arguments = dir.path() / "arguments";
    {
        std::ofstream out(script);
        // The script writes its arguments one to a line, exits with 1 if the file "cancel" exists,
        // and otherwise prints a path with a space and an apostrophe. It needs no other program
        // from PATH where the shell has printf and [ built in. The stream must be closed before
        // the script is run, hence the scope.
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << arguments.string() << "'\n"
            << "[ -f '" << (dir.path() / "cancel").string() << "' ] && exit 1\n"
            << "printf '/tmp/chosen dir/it'\\''s here\\n'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    PathOverride path(dir.path());

    // The suggestion is full of shell syntax and must arrive as one unchanged argument. The line
    // break after the printed path is dropped, and the path gets the default extension.
    EXPECT_EQ(destFor("my $(house); rm -rf x"), "/tmp/chosen dir/it's here.sln");
    std::ifstream written(arguments);
    std::string all((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "--file-selection\n--title=Save SLN File\n--save\n--confirm-overwrite\n"
                   "--filename=my $(house); rm -rf x.sln\n--file-filter=SLN | *.sln\n");

    // From here on the script exits with 1, which counts as a cancel by the user.
    std::ofstream(dir.path() / "cancel").put('x');
    EXPECT_EQ(messageOf<std::runtime_error>([] { CSlnFileDialog::askSrcFile(); }),
              "User don't choose source file");
}

TEST(CSlnFileDialog, WithoutADesktopChooserNothingIsChosen) {
    quorin::test::TempDir empty;
    // PATH holds one empty folder, so no chooser can be started. The caller sees the same message
    // as after a cancel.
    PathOverride path(empty.path());
    EXPECT_EQ(messageOf<std::runtime_error>([] { CSlnFileDialog::askSrcFile(); }),
              "User don't choose source file");
}
