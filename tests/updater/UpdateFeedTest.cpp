/*
 * Checks the update feed format and the copy of an update kept on disk. Bytes, mostly built by
 * feed(), go through UpdateJson::fromJson into an UpdateInfo, which adds the changelog and
 * installer files. QtUpdater::Impl then saves that as a JSON file, and readLocalUpdate finds it
 * again through a path kept in the settings, together with the two downloads lying beside it.
 * LocalUpdateTest gives each test its own settings and an own folder, and the tests write the
 * files themselves, so no server is involved.
 */
#include "updater/QtUpdaterImpl.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdateJson.h"

#include "updater/support/UpdaterTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vintra::test {
namespace {

namespace fs = std::filesystem;
using quorin::test::TempDir;

// Only the form matters: 32 hex digits fit MD5 and 40 fit SHA-1.
const std::string kMd5(32, 'a');
const std::string kSha1(40, 'b');

// Pastes its arguments in unescaped, so they must not contain quotes or backslashes. Both
// addresses are always written, which is why cases with missing fields or wrong JSON types spell
// out their own text. The local-copy tests rely on the file names notes.md and setup.exe at the
// ends of these addresses.
std::string feed(const std::string& version, const std::string& checksum, const std::string& type,
                 const std::string& date) {
    return R"({"version":")" + version + R"(","changelogUrl":"https://updates.example/notes.md",)" +
           R"("installerUrl":"https://updates.example/setup.exe","checksum":")" + checksum +
           R"(","checksumType":")" + type + R"(","date":")" + date + R"("})";
}

TEST(UpdateFeed, ParsesAndValidatesATableOfFeeds) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // Version and date are required and must be strings, and the date must be a real day written
    // day/month/year. A digest must have the length of its type, whose case does not matter:
    // kMd5.substr(1) has 31 digits and fails. An unknown type counts as no digest, so even
    // "whatever" passes. Addresses are optional, and one of the wrong JSON type does not spoil the
    // feed.
    const std::vector<Case> cases{
        {"complete md5 feed", feed("1.0.2", kMd5, "md5", "24/07/2023"), true},
        {"complete sha1 feed, type in mixed case", feed("1.0.2", kSha1, "Sha1", "24/07/2023"), true},
        {"md5 digest of 31 digits", feed("1.0.2", kMd5.substr(1), "md5", "24/07/2023"), false},
        {"sha1 type with an md5-sized digest", feed("1.0.2", kMd5, "SHA1", "24/07/2023"), false},
        {"md5 type without digest", feed("1.0.2", "", "MD5", "24/07/2023"), false},
        {"unknown digest type reads as none", feed("1.0.2", "whatever", "sha256", "24/07/2023"), true},
        {"date in another format", feed("1.0.2", kMd5, "md5", "2023-07-24"), false},
        {"impossible date", feed("1.0.2", kMd5, "md5", "31/02/2023"), false},
        {"version that is not a number", feed("next", kMd5, "md5", "24/07/2023"), false},
        {"no version",
         R"({"installerUrl":"https://u/setup.exe","checksum":")" + kMd5 +
             R"(","checksumType":"md5","date":"24/07/2023"})",
         false},
        {"no date", R"({"version":"1.0.2"})", false},
        {"version only and date: no addresses, no digest", R"({"version":"1.0.2","date":"24/07/2023"})",
         true},
        {"version as a number", R"({"version":1.2,"date":"24/07/2023"})", false},
        {"date as a number", R"({"version":"1.0.2","date":20230724})", false},
        {"checksum as a number",
         R"({"version":"1.0.2","date":"24/07/2023","checksumType":"md5","checksum":12})", false},
        {"installer address as an object", R"({"version":"1.0.2","date":"24/07/2023","installerUrl":{}})",
         true},
        {"empty object", "{}", false},
        {"array", R"(["1.0.2"])", false},
        {"not JSON", "<html>gateway error</html>", false},
        {"empty body", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unusable bytes, even an empty body, still give an object; isValid() is what tells them
        // apart.
        const UpdateJson parsed = UpdateJson::fromJson(QByteArray::fromStdString(c.bytes));
        EXPECT_EQ(parsed.isValid(), c.valid);
    }
}

TEST(UpdateFeed, ReadsEachFieldAndRoundTripsThroughToJson) {
    // The digest is 6 capitals plus 26 digits, still 32 in all, and shows that its case is kept.
    // The type is given in mixed case to show that reading accepts it and writing brings it to
    // lower case.
    const UpdateJson parsed = UpdateJson::fromJson(
        QByteArray::fromStdString(feed("1.0.2", "ABCDEF" + kMd5.substr(6), "Md5", "24/07/2023")));
    ASSERT_TRUE(parsed.isValid());
    EXPECT_EQ(parsed.version, QVersionNumber(1, 0, 2));
    EXPECT_EQ(parsed.installerUrl, QUrl(QStringLiteral("https://updates.example/setup.exe")));
    EXPECT_EQ(parsed.changelogUrl, QUrl(QStringLiteral("https://updates.example/notes.md")));
    EXPECT_EQ(parsed.checksum, QByteArray::fromStdString("ABCDEF" + kMd5.substr(6)));
    EXPECT_EQ(parsed.checksumType, QtDownloader::MD5);
    // The feed carries only a day, which is read as midnight.
    EXPECT_EQ(parsed.date, QDateTime(QDate(2023, 7, 24), QTime(0, 0)));

    const TempDir folder;
    writeFile(folder.path() / "copy.json", parsed.toJson().toStdString());
    const std::string stored = readFile(folder.path() / "copy.json");
    EXPECT_NE(stored.find(R"("checksumType":"md5")"), std::string::npos);
    // None of the values contains a space, so finding none means that the JSON is written in
    // compact form.
    EXPECT_EQ(stored.find(' '), std::string::npos);
    EXPECT_EQ(UpdateJson::fromJson(QByteArray::fromStdString(stored)), parsed);

    // An invalid object is written as nothing at all, not as an empty JSON object.
    EXPECT_TRUE(UpdateJson().toJson().isEmpty());
}

TEST(UpdateFeed, ChangelogTextIsReadOnceAsUtf8) {
    const TempDir folder;
    const fs::path notes = folder.path() / "notes.md";
    // Characters outside ASCII would come out garbled if the file were read in any encoding other
    // than UTF-8.
    const std::string text = "# Änderungen — 1.0.2\n\n* Schnellere Bilder ✓\n";
    writeFile(notes, text);
    // The object carries no feed data: reading the changelog needs only the file to be set.
    UpdateInfo info;
    info.changelogFile = QFileInfo(qpath(notes));
    EXPECT_EQ(info.changelogText(), QString::fromUtf8(text.c_str()));
    writeFile(notes, "changed on disk");
    // The first call keeps the text, so the change on disk goes unnoticed as long as the same file
    // is set.
    EXPECT_EQ(info.changelogText(), QString::fromUtf8(text.c_str()));
    // Another file is read anew.
    const fs::path other = folder.path() / "other.md";
    writeFile(other, "other");
    info.changelogFile = QFileInfo(qpath(other));
    EXPECT_EQ(info.changelogText(), QStringLiteral("other"));
    EXPECT_TRUE(UpdateInfo().changelogText().isEmpty());
}

TEST(UpdateFeed, AnInstallerIsReadyOnlyWithADigestToCheckItBy) {
    const TempDir folder;
    const fs::path installer = folder.path() / "setup.exe";
    writeFile(installer, "binary");
    UpdateInfo withDigest(
        UpdateJson::fromJson(QByteArray::fromStdString(feed("1.0.2", kMd5, "md5", "24/07/2023"))));
    // The unknown type leaves the update valid but without a digest, so only the missing digest
    // can explain the different result of hasInstaller() below.
    UpdateInfo withoutDigest(
        UpdateJson::fromJson(QByteArray::fromStdString(feed("1.0.2", "", "sha256", "24/07/2023"))));
    ASSERT_TRUE(withoutDigest.isValid());
    // A digest alone is not enough; no file has been set yet.
    EXPECT_FALSE(withDigest.hasInstaller());
    withDigest.installerFile = QFileInfo(qpath(installer));
    withoutDigest.installerFile = QFileInfo(qpath(installer));
    EXPECT_TRUE(withDigest.hasInstaller());
    EXPECT_FALSE(withoutDigest.hasInstaller());
    // A path that exists but is a folder does not count as an installer.
    withDigest.installerFile = QFileInfo(qpath(folder.path()));
    EXPECT_FALSE(withDigest.hasInstaller());
}

class LocalUpdateTest : public ::testing::Test {
protected:
    LocalUpdateTest() {
        // Both names are global to the process and form part of the default folder that a test
        // below checks.
        QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
        QCoreApplication::setApplicationName(QStringLiteral("solvanenox"));
        // The test's own name serves as the application name, so no test reads a path that another
        // one stored.
        m_parameters = {
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TessaryTest"),
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())};
        // These settings are a file in the user's profile that outlives the run, so what an
        // earlier run stored is removed before each test.
        QSettings(m_parameters.format, m_parameters.scope, m_parameters.organization,
                  m_parameters.application)
            .clear();
    }

    UpdateInfo validUpdate() const {
        return UpdateInfo(
            UpdateJson::fromJson(QByteArray::fromStdString(feed("1.0.2", kMd5, "md5", "24/07/2023"))));
    }

    QtUpdater::SettingsParameters m_parameters;
    TempDir m_folder;
};

TEST_F(LocalUpdateTest, TheCopyIsNamedAfterTheInstallerAndReadBackWithBothDownloads) {
    const std::optional<QString> saved =
        QtUpdater::Impl::saveLocalUpdate(validUpdate(), qpath(m_folder.path()));
    ASSERT_TRUE(saved);
    // The copy takes the installer's base name, so setup.exe gives setup.json in the same folder.
    EXPECT_EQ(*saved, qpath(m_folder.path() / "setup.json"));
    // An invalid update is refused with an empty optional.
    EXPECT_FALSE(QtUpdater::Impl::saveLocalUpdate(UpdateInfo(), qpath(m_folder.path())));

    QtUpdater::Impl impl(nullptr, m_parameters);
    impl.temporaryDirectoryPath = qpath(m_folder.path());
    // saveLocalUpdate only returns the path. readLocalUpdate starts from this setting, so without
    // this line it would not find the copy.
    impl.writeSetting(QtUpdater::Impl::kLastUpdateJsonKey, *saved);
    // The names must match the last parts of the addresses in the feed, since that is how the
    // downloads are found again.
    writeFile(m_folder.path() / "notes.md", "notes");
    writeFile(m_folder.path() / "setup.exe", "installer");
    const UpdateInfo read = impl.readLocalUpdate();
    ASSERT_TRUE(read.isValid());
    // Compared as UpdateJson, because the update read back also carries its two files, which the
    // fresh one lacks.
    EXPECT_EQ(static_cast<const UpdateJson&>(read), static_cast<const UpdateJson&>(validUpdate()));
    EXPECT_EQ(read.installerFile.absoluteFilePath(), qpath(m_folder.path() / "setup.exe"));
    EXPECT_EQ(read.changelogText(), QStringLiteral("notes"));
}

TEST_F(LocalUpdateTest, AnIncompleteCopyEmptiesTheFolderAndGivesNothing) {
    const std::optional<QString> saved =
        QtUpdater::Impl::saveLocalUpdate(validUpdate(), qpath(m_folder.path()));
    ASSERT_TRUE(saved);
    QtUpdater::Impl impl(nullptr, m_parameters);
    impl.temporaryDirectoryPath = qpath(m_folder.path());
    impl.writeSetting(QtUpdater::Impl::kLastUpdateJsonKey, *saved);
    // notes.md is left out on purpose: the installer alone does not make the copy complete.
    writeFile(m_folder.path() / "setup.exe", "installer");
    EXPECT_FALSE(impl.readLocalUpdate().isValid());
    // Reading has a side effect: one missing download makes it delete the JSON copy and the
    // installer as well.
    EXPECT_TRUE(fs::is_empty(m_folder.path()));
    // With the copy gone, nothing is found either.
    EXPECT_FALSE(impl.readLocalUpdate().isValid());
}

TEST_F(LocalUpdateTest, EmptyingTheFolderRemovesEntriesButNeverFollowsALink) {
    const TempDir outside;
    writeFile(outside.path() / "keep.txt", "precious");
    fs::create_directories(m_folder.path() / "sub" / "deeper");
    writeFile(m_folder.path() / "sub" / "deeper" / "x", "x");
    writeFile(m_folder.path() / ".hidden", "h");
    writeFile(m_folder.path() / "setup.exe", "i");
    // Clearing must remove the link itself. Going through it would delete keep.txt in the other
    // folder.
    fs::create_directory_symlink(outside.path(), m_folder.path() / "link");

    // With a name filter only matching entries go, so setup.exe is removed and .hidden stays.
    QtUpdater::cleanTemporaryDirectory(qpath(m_folder.path()), {QStringLiteral("*.exe")});
    EXPECT_FALSE(fs::exists(m_folder.path() / "setup.exe"));
    EXPECT_TRUE(fs::exists(m_folder.path() / ".hidden"));

    // Without a filter everything goes, including hidden files, nested folders and the link.
    QtUpdater::cleanTemporaryDirectory(qpath(m_folder.path()));
    EXPECT_TRUE(fs::is_empty(m_folder.path()));
    EXPECT_EQ(readFile(outside.path() / "keep.txt"), "precious");
    // A folder that does not exist is accepted without an error.
    QtUpdater::cleanTemporaryDirectory(qpath(m_folder.path() / "missing"));
}

TEST_F(LocalUpdateTest, TheDefaultFolderIsTheUsersOwnNotTheSharedTemporaryFolder) {
    const QString path = QtUpdater::Impl::defaultTemporaryDirectoryPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Tessary/solvanenox/Update"))) << path.toStdString();
    // The same subfolder under the temporary path would be shared between users on some systems,
    // so the default must differ from it.
    EXPECT_NE(path, QDir::tempPath() + QStringLiteral("/Tessary/solvanenox/Update"));
    EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
}

TEST_F(LocalUpdateTest, HostileNamesInTheCopyFindNothingOutsideTheFolder) {
    const TempDir outside;
    writeFile(outside.path() / "notes.md", "notes");
    writeFile(outside.path() / "setup.exe", "installer");
    UpdateInfo hostile = validUpdate();
    // %2F is an encoded slash, so the last part of the address holds no real one. Decoded, it
    // reads as ../folder/notes.md, which would lead from m_folder to the other folder if both have
    // the same parent.
    const std::string escape = "https://updates.example/..%2F" + outside.path().filename().string() + "%2F";
    hostile.changelogUrl = QUrl(QString::fromStdString(escape + "notes.md"));
    hostile.installerUrl = QUrl(QString::fromStdString(escape + "setup.exe"));
    const std::optional<QString> saved = QtUpdater::Impl::saveLocalUpdate(hostile, qpath(m_folder.path()));
    ASSERT_TRUE(saved);
    // Saving succeeds, but the name taken from the installer address must not move the copy out of
    // the folder.
    EXPECT_EQ(QFileInfo(*saved).absolutePath(), qpath(m_folder.path()));
    QtUpdater::Impl impl(nullptr, m_parameters);
    impl.temporaryDirectoryPath = qpath(m_folder.path());
    impl.writeSetting(QtUpdater::Impl::kLastUpdateJsonKey, *saved);
    // Both files do exist outside, so a lookup that followed the decoded names would find a
    // complete update and return it as valid.
    EXPECT_FALSE(impl.readLocalUpdate().isValid());
    // The clearing that follows an incomplete copy must not reach the other folder either.
    EXPECT_EQ(readFile(outside.path() / "setup.exe"), "installer");
}

} // namespace
} // namespace vintra::test
