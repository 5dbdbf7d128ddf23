/*
 * Runs a downloader against a scripted local HTTPS server and checks how each download ends, what
 * it reports as progress and which files it leaves behind. A test first scripts the server's
 * replies, then starts a download whose callbacks write into a local Outcome, and runs the event
 * loop until that Outcome holds a result code. Refused requests and cancellation are checked
 * without running the loop, because their callbacks have to come during the call itself. The
 * checksum test at the end needs neither server nor event loop, since the function it calls is
 * static and works on a file on disk.
 */
#include "updater/QtDownloader.h"

#include "updater/support/UpdaterTestSupport.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace vintra::test {
namespace {

namespace fs = std::filesystem;
using quorin::test::Reply;
using quorin::test::TempDir;
using quorin::test::UpdateServer;

// TolerantMode accepts text such as "not a url", where strict parsing would reject the spaces. It
// therefore reaches the downloader as a relative URL without a scheme, and the downloader has to
// refuse it itself.
QUrl qurl(const std::string& text) {
    return QUrl(QString::fromStdString(text), QUrl::TolerantMode);
}

// What one download ended with, and the progress it reported.
struct Outcome {
    // Empty until the completion callback has run; ended() relies on that, so nothing else may set
    // it.
    std::optional<QtDownloader::ErrorCode> code;
    QByteArray data;
    QString path;
    std::vector<int> progress;
    // Counts completion callbacks, so that a download reporting its end twice is noticed. Only
    // toMemory() and toFile() fill it; tests that pass their own callbacks leave it at 0.
    int calls = 0;
};

// Adds a downloader and two start helpers to the server fixture. Both helpers return at once and
// capture the Outcome by reference, so it has to stay alive until the download has ended.
class DownloaderTest : public UpdateServerTest {
protected:
    void toMemory(const std::string& path, Outcome& outcome, int timeoutMs = 10000) {
        m_downloader.downloadToMemory(
            qurl(m_server.baseUrl() + path),
            [&outcome](QtDownloader::ErrorCode code, const QByteArray& data) {
                outcome.code = code;
                outcome.data = data;
                ++outcome.calls;
            },
            [&outcome](int p) { outcome.progress.push_back(p); }, timeoutMs);
    }

    // Takes a whole URL, unlike toMemory(), so that tests can also pass addresses that do not
    // belong to the server. The time-out is fixed at 10000 ms; a test that needs a shorter one
    // calls the downloader directly.
    void toFile(const QUrl& url, const fs::path& folder, Outcome& outcome) {
        m_downloader.downloadToFile(
            url, qpath(folder),
            [&outcome](QtDownloader::ErrorCode code, const QString& path) {
                outcome.code = code;
                outcome.path = path;
                ++outcome.calls;
            },
            [&outcome](int p) { outcome.progress.push_back(p); }, 10000);
    }

    [[nodiscard]] static bool ended(const Outcome& outcome) { return outcome.code.has_value(); }

    // GoogleTest builds a new fixture for each test, so size limits or a running download do not
    // carry over to the next one.
    QtDownloader m_downloader;
};

TEST_F(DownloaderTest, ReportsProgressStepsOnlyForAnnouncedBodiesOfAtLeast1000Bytes) {
    Reply large{200, std::string(2000, 'x'), "application/octet-stream"};
    // Splits the 2000 bytes into two parts, and the second waits for release(). That holds
    // progress at 1000 of 2000, which is 50, long enough to be observed.
    large.partSize = 1000;
    m_server.route("GET", "/large", large);
    Outcome outcome;
    toMemory("/large", outcome);
    // Half the body is all the server lets go at first.
    ASSERT_TRUE(runUntil([&] { return outcome.progress.back() == 50; }));
    EXPECT_EQ(outcome.progress.front(), 0);
    EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));
    m_server.release();
    ASSERT_TRUE(runUntil([&] { return ended(outcome); }));
    EXPECT_EQ(*outcome.code, QtDownloader::NoError);
    EXPECT_EQ(outcome.data, QByteArray(2000, 'x'));
    EXPECT_EQ(outcome.progress.front(), 0);
    EXPECT_EQ(outcome.progress.back(), 100);
    EXPECT_EQ(outcome.calls, 1);

    // The 500 bytes are below the threshold of 1000, so just the start and end values 0 and 100
    // are expected, with no steps between.
    m_server.route("GET", "/small", Reply{200, std::string(500, 'y'), "application/octet-stream"});
    Outcome small;
    toMemory("/small", small);
    ASSERT_TRUE(runUntil([&] { return ended(small); }));
    EXPECT_EQ(*small.code, QtDownloader::NoError);
    EXPECT_EQ(small.data.size(), 500);
    EXPECT_EQ(small.progress, (std::vector<int>{0, 100}));
}

TEST_F(DownloaderTest, FileDownloadReplacesTheOldFileThroughAPartialFile) {
    // The old content differs from the served bytes, so the final comparison proves a replacement
    // and not a leftover.
    writeFile(m_folder.path() / "setup.exe", "old installer");
    Reply reply{200, std::string(3000, 'n'), "application/octet-stream"};
    reply.partSize = 1000;
    m_server.route("GET", "/downloads/setup.exe", reply);
    Outcome outcome;
    toFile(qurl(m_server.downloadUrl("setup.exe")), m_folder.path(), outcome);
    // The old file is gone before the transfer, and the data goes to the partial file first.
    EXPECT_FALSE(fs::exists(m_folder.path() / "setup.exe"));
    // The event loop has not run since toFile(), so the downloader must remove the old file and
    // create the partial one inside the call, before any data arrives.
    EXPECT_TRUE(fs::exists(m_folder.path() / "setup.exe.part"));
    m_server.openAll();
    ASSERT_TRUE(runUntil([&] { return ended(outcome); }));
    EXPECT_EQ(*outcome.code, QtDownloader::NoError);
    // The callback reports an absolute path, whatever form the folder was passed in.
    EXPECT_EQ(outcome.path, qpath(fs::absolute(m_folder.path() / "setup.exe")));
    EXPECT_EQ(readFile(m_folder.path() / "setup.exe"), std::string(3000, 'n'));
    EXPECT_FALSE(fs::exists(m_folder.path() / "setup.exe.part"));
}

TEST_F(DownloaderTest, ASecondRequestWhileOneRunsIsRefusedAndTheFirstGoesOn) {
    // Held keeps the first download unfinished until release(), so the second request is sure to
    // meet a running one.
    m_server.route("GET", "/held", Reply{200, "first", "text/plain", Reply::Timing::Held});
    Outcome first;
    toMemory("/held", first);
    Outcome second;
    toMemory("/held", second);
    // Checked without runUntil(): the refusal must arrive before the second call returns. The
    // first download's Outcome must stay untouched by it.
    ASSERT_TRUE(ended(second));
    EXPECT_EQ(*second.code, QtDownloader::AlreadyDownloading);
    EXPECT_TRUE(second.progress.empty());
    m_server.release();
    ASSERT_TRUE(runUntil([&] { return ended(first); }));
    EXPECT_EQ(*first.code, QtDownloader::NoError);
    EXPECT_EQ(first.data, QByteArray("first"));
    // One request in total shows that the refused call never reached the server.
    EXPECT_EQ(m_server.count("GET", "/held"), 1u);
}

TEST_F(DownloaderTest, CancelHalfwayLeavesNoFileAndEndsWithCancelled) {
    Reply reply{200, std::string(4000, 'c'), "application/octet-stream"};
    reply.partSize = 1000;
    m_server.route("GET", "/downloads/setup.exe", reply);
    Outcome outcome;
    toFile(qurl(m_server.downloadUrl("setup.exe")), m_folder.path(), outcome);
    m_server.release();
    m_server.release();
    // Two of the four 1000-byte parts make 50 percent. The body must still be incomplete when
    // cancel() comes, or the download would end with NoError instead.
    ASSERT_TRUE(runUntil([&] { return !outcome.progress.empty() && outcome.progress.back() >= 50; }));
    m_downloader.cancel();
    // The callback has run inside cancel().
    ASSERT_TRUE(ended(outcome));
    EXPECT_EQ(*outcome.code, QtDownloader::Cancelled);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_FALSE(fs::exists(m_folder.path() / "setup.exe"));
    EXPECT_FALSE(fs::exists(m_folder.path() / "setup.exe.part"));
    EXPECT_FALSE(m_downloader.isDownloading());
    m_server.openAll();
}

TEST_F(DownloaderTest, FailuresOfThePeerEndAsNetworkErrorWithoutLeavingAFile) {
    struct Case {
        const char* name;
        Reply reply;
    };
    // Two replies carry an error status and one never comes. All three must look the same to the
    // caller: NetworkError, an empty path and an empty folder.
    const std::vector<Case> cases{
        {"server error", Reply{500, "broken", "text/plain"}},
        {"not found", Reply{404, "", "text/plain"}},
        {"no answer within the time-out", Reply{200, "late", "text/plain", Reply::Timing::Never}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.route("GET", "/downloads/setup.exe", c.reply);
        Outcome outcome;
        // Called directly because toFile() would wait 10000 ms in the case without an answer; 300
        // ms keeps that round short. The empty braces pass no progress callback, which the
        // downloader has to accept.
        m_downloader.downloadToFile(
            qurl(m_server.downloadUrl("setup.exe")), qpath(m_folder.path()),
            [&outcome](QtDownloader::ErrorCode code, const QString& path) {
                outcome.code = code;
                outcome.path = path;
            },
            {}, 300);
        ASSERT_TRUE(runUntil([&] { return ended(outcome); }));
        EXPECT_EQ(*outcome.code, QtDownloader::NetworkError);
        EXPECT_TRUE(outcome.path.isEmpty());
        // An empty folder rules out a leftover partial file as well as an error body saved under
        // the installer's name.
        EXPECT_TRUE(fs::is_empty(m_folder.path()));
    }
}

TEST_F(DownloaderTest, TheServerCertificateIsVerified) {
    struct Case {
        const char* name;
        fs::path certificate;
    };
    for (const Case& c : {Case{"certificate of another host", m_certificates.elsewherePath()},
                          Case{"expired certificate", m_certificates.expiredPath()},
                          Case{"self-signed certificate", m_certificates.selfSignedPath()}}) {
        SCOPED_TRACE(c.name);
        // Each round starts its own server with one unacceptable certificate. The key is the same
        // for all three, so the certificate is what differs between rounds.
        UpdateServer impostor(c.certificate, m_certificates.keyPath());
        // Without this check a server that failed to start would also give NetworkError, and the
        // test would pass for the wrong reason.
        ASSERT_TRUE(impostor.isRunning());
        impostor.route("GET", "/feed", Reply{200, "{}"});
        Outcome outcome;
        m_downloader.downloadToMemory(
            qurl(impostor.baseUrl() + "/feed"),
            [&outcome](QtDownloader::ErrorCode code, const QByteArray& data) {
                outcome.code = code;
                outcome.data = data;
            },
            {}, 10000);
        ASSERT_TRUE(runUntil([&] { return ended(outcome); }));
        EXPECT_EQ(*outcome.code, QtDownloader::NetworkError);
        EXPECT_TRUE(outcome.data.isEmpty());
        // No request may be counted: the connection has to fail during the TLS handshake, before
        // the client sends its HTTP request.
        EXPECT_EQ(impostor.count("GET", "/feed"), 0u);
    }
}

TEST_F(DownloaderTest, AddressesThatAreNotHttpsAreRefusedBeforeAnyTraffic) {
    for (const char* address : {"", "not a url", "http://127.0.0.1:9/feed.json", "ftp://127.0.0.1/setup.exe",
                                "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        Outcome memory;
        m_downloader.downloadToMemory(
            qurl(address), [&memory](QtDownloader::ErrorCode code, const QByteArray&) { memory.code = code; },
            {}, 1000);
        // The refusal has to come inside the call, so the loop is not run here. The same holds for
        // the file download below.
        ASSERT_TRUE(ended(memory));
        EXPECT_EQ(*memory.code, QtDownloader::UrlIsInvalid);
        Outcome file;
        toFile(qurl(address), m_folder.path(), file);
        ASSERT_TRUE(ended(file));
        EXPECT_EQ(*file.code, QtDownloader::UrlIsInvalid);
        EXPECT_TRUE(file.progress.empty());
        EXPECT_TRUE(fs::is_empty(m_folder.path()));
        EXPECT_FALSE(m_downloader.isDownloading());
    }
    EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST_F(DownloaderTest, FileNamesFromTheAddressCannotLeaveTheFolder) {
    const TempDir outer;
    // The target is nested one level down, so that a name climbing out with ".." would land in the
    // outer folder, where the test can see it.
    const fs::path folder = outer.path() / "Update";
    fs::create_directories(folder);
    // Percent-encoding hides the dangerous characters: %2E is a dot, %2F a slash, %5C a backslash
    // and %00 a null character. "/downloads/..%2fevil.exe" has a harmless-looking last segment
    // that decodes to "../evil.exe", so names must be judged after decoding. The remaining entries
    // yield no name at all or a dot name.
    const std::vector<std::string> hostile{
        "/downloads/..",
        "/downloads/%2E%2E",
        "/downloads/..%2F..%2Fevil.exe",
        "/downloads/..%2fevil.exe",
        "/downloads/a%5Cb.exe",
        "/downloads/C:%5Cevil.exe",
        "/downloads/",
        "/downloads/.",
        "/downloads/evil%00.exe",
        "/downloads/%2Fetc%2Fpasswd",
    };
    for (const std::string& path : hostile) {
        SCOPED_TRACE(path);
        const QUrl url = qurl(m_server.baseUrl() + path);
        // An empty result means that no usable name exists; downloadToFile() must answer the same
        // address with UrlIsInvalid.
        EXPECT_TRUE(QtDownloader::localFileName(url).isEmpty());
        Outcome outcome;
        toFile(url, folder, outcome);
        ASSERT_TRUE(ended(outcome));
        EXPECT_EQ(*outcome.code, QtDownloader::UrlIsInvalid);
        EXPECT_TRUE(fs::is_empty(folder));
        // Counts the entries of the outer folder. The single one expected is "Update" itself, so a
        // second would be a file that escaped.
        EXPECT_EQ(std::distance(fs::directory_iterator(outer.path()), fs::directory_iterator()), 1);
    }
    // The addresses point at the running server, so a count of zero shows that the name is checked
    // before anything is sent.
    EXPECT_EQ(m_server.requestCount(), 0u);
    // An ordinary encoded name is decoded.
    EXPECT_EQ(QtDownloader::localFileName(qurl(m_server.baseUrl() + "/downloads/setup%201.0.2.exe")),
              QStringLiteral("setup 1.0.2.exe"));
}

TEST_F(DownloaderTest, RedirectsAreFollowedOnlyToTheSameSchemeAndOnlyAFewTimes) {
    const auto redirect = [](const std::string& to) {
        Reply reply{302, "", "text/plain"};
        reply.headers.emplace("Location", to);
        return reply;
    };
    m_server.route("GET", "/moved", redirect(m_server.baseUrl() + "/feed.json"));
    m_server.route("GET", "/feed.json", Reply{200, "{\"version\":\"1.0.2\"}"});
    Outcome followed;
    toMemory("/moved", followed);
    ASSERT_TRUE(runUntil([&] { return ended(followed); }));
    EXPECT_EQ(*followed.code, QtDownloader::NoError);
    EXPECT_EQ(followed.data, QByteArray("{\"version\":\"1.0.2\"}"));

    // A file keeps the name asked for; the redirect's own body is no part of it.
    Reply toStore = redirect(m_server.baseUrl() + "/store/blob");
    toStore.body = "moved";
    m_server.route("GET", "/downloads/setup.exe", toStore);
    m_server.route("GET", "/store/blob", Reply{200, std::string(3000, 's'), "application/octet-stream"});
    Outcome file;
    toFile(qurl(m_server.downloadUrl("setup.exe")), m_folder.path(), file);
    ASSERT_TRUE(runUntil([&] { return ended(file); }));
    EXPECT_EQ(*file.code, QtDownloader::NoError);
    // Exactly 3000 bytes: had the redirect's body "moved" been written too, the file would hold
    // 3005.
    EXPECT_EQ(readFile(m_folder.path() / "setup.exe"), std::string(3000, 's'));
    EXPECT_EQ(file.progress.front(), 0);
    EXPECT_EQ(file.progress.back(), 100);

    // A second server without TLS serves as the redirect target. Its own request count shows
    // whether the downloader refused the downgrade before contacting it or only afterwards.
    quorin::test::ScriptedServer plain;
    plain.route("GET", "/feed.json", Reply{200, "{\"version\":\"9.9\"}"});
    m_server.route("GET", "/downgrade", redirect(plain.baseUrl() + "/feed.json"));
    Outcome downgraded;
    toMemory("/downgrade", downgraded);
    ASSERT_TRUE(runUntil([&] { return ended(downgraded); }));
    EXPECT_EQ(*downgraded.code, QtDownloader::NetworkError);
    EXPECT_EQ(plain.requestCount(), 0u);

    // A server that redirects forever: the download still ends, as a failure.
    m_server.route("GET", "/loop", redirect(m_server.baseUrl() + "/loop"));
    Outcome looped;
    toMemory("/loop", looped);
    ASSERT_TRUE(runUntil([&] { return ended(looped); }));
    EXPECT_EQ(*looped.code, QtDownloader::NetworkError);
    // The original request plus one for each redirect followed; the redirect after the last
    // permitted one is not requested.
    EXPECT_EQ(m_server.count("GET", "/loop"), static_cast<std::size_t>(QtDownloader::kMaxRedirects + 1));
}

TEST_F(DownloaderTest, BodiesAboveTheLimitAreAbortedAndLeaveNoFile) {
    // The first limit applies to downloads into memory, the second to files. The 5000-byte body
    // used below exceeds both.
    m_downloader.setSizeLimits(1000, 3000);
    struct Case {
        const char* name;
        bool chunked;
    };
    for (const Case& c : {Case{"announced length", false}, Case{"chunked without length", true}}) {
        SCOPED_TRACE(c.name);
        Reply reply{200, std::string(5000, 'b'), "application/octet-stream"};
        reply.chunked = c.chunked;
        // Without an announced length the downloader has to count what arrives. In pieces of 500
        // bytes, the memory limit is passed by the third (1500 over 1000) and the file limit by
        // the seventh (3500 over 3000).
        reply.partSize = c.chunked ? 500 : 0;
        m_server.route("GET", "/feed.json", reply);
        m_server.route("GET", "/downloads/big.exe", reply);
        Outcome memory;
        toMemory("/feed.json", memory);
        ASSERT_TRUE(runUntil([&] { return ended(memory); }));
        EXPECT_EQ(*memory.code, QtDownloader::NetworkError);
        EXPECT_LE(memory.data.size(), 1000);

        Outcome file;
        toFile(qurl(m_server.downloadUrl("big.exe")), m_folder.path(), file);
        ASSERT_TRUE(runUntil([&] { return ended(file); }));
        EXPECT_EQ(*file.code, QtDownloader::NetworkError);
        EXPECT_TRUE(fs::is_empty(m_folder.path()));
    }
    // Within the limits the same bodies pass.
    m_downloader.setSizeLimits(10000, 10000);
    Outcome fits;
    // The route is still the one set by the last round, so this is the chunked 5000-byte body, now
    // under a limit of 10000.
    toFile(qurl(m_server.downloadUrl("big.exe")), m_folder.path(), fits);
    ASSERT_TRUE(runUntil([&] { return ended(fits); }));
    EXPECT_EQ(*fits.code, QtDownloader::NoError);
}

TEST(Checksum, VerifiesMd5AndSha1AndRemovesOnlyWhenAsked) {
    const TempDir folder;
    const fs::path file = folder.path() / "setup.exe";
    const std::string content = "installer content";
    const std::string md5 = UpdateServer::digestHex(content, "md5");
    const std::string sha1 = UpdateServer::digestHex(content, "sha1");
    std::string upperMd5 = md5;
    // Hex digests may be written in either case, so the comparison must ignore it.
    std::transform(upperMd5.begin(), upperMd5.end(), upperMd5.begin(), ::toupper);
    struct Case {
        const char* name;
        std::string checksum;
        QtDownloader::ChecksumType type;
        QtDownloader::InvalidChecksumBehavior behavior;
        bool matches;
        // Whether the file is still there after the call, which is independent of the result: a
        // mismatch removes it only under RemoveFile.
        bool kept;
    };
    // A prefix of 16 of the 32 digits counts as a mismatch, so the file is removed. An empty
    // checksum also fails, yet the file stays even under RemoveFile. "mismatch kept" replaces the
    // last of 40 digits with 0, so it needs content whose SHA-1 digest does not already end in 0.
    const std::vector<Case> cases{
        {"md5", md5, QtDownloader::MD5, QtDownloader::RemoveFile, true, true},
        {"md5 in upper case", upperMd5, QtDownloader::MD5, QtDownloader::RemoveFile, true, true},
        {"sha1", sha1, QtDownloader::SHA1, QtDownloader::RemoveFile, true, true},
        {"md5 digest given as sha1", md5, QtDownloader::SHA1, QtDownloader::KeepFile, false, true},
        {"mismatch kept", sha1.substr(0, 39) + "0", QtDownloader::SHA1, QtDownloader::KeepFile, false, true},
        {"mismatch removed", std::string(32, '0'), QtDownloader::MD5, QtDownloader::RemoveFile, false, false},
        {"prefix of the digest", md5.substr(0, 16), QtDownloader::MD5, QtDownloader::RemoveFile, false,
         false},
        {"empty checksum", "", QtDownloader::MD5, QtDownloader::RemoveFile, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, because an earlier case may have removed it.
        writeFile(file, content);
        EXPECT_EQ(
            QtDownloader::verifyChecksum(qpath(file), QString::fromStdString(c.checksum), c.type, c.behavior),
            c.matches);
        EXPECT_EQ(fs::exists(file), c.kept);
    }
    // NoChecksum succeeds without needing the file, so even a missing one passes.
    EXPECT_TRUE(QtDownloader::verifyChecksum(qpath(folder.path() / "missing.exe"), QString(),
                                             QtDownloader::NoChecksum, QtDownloader::RemoveFile));
    // With a real checksum type a missing file fails, although the digest passed is a well-formed
    // one.
    EXPECT_FALSE(QtDownloader::verifyChecksum(qpath(folder.path() / "missing.exe"),
                                              QString::fromStdString(md5), QtDownloader::MD5,
                                              QtDownloader::RemoveFile));
}

} // namespace
} // namespace vintra::test
