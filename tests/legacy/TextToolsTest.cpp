// The legacy library's string handle, stack arrays, UTF-8/wide and code-page conversions, and its
// file streams.
#include "QrSln/CSlnFileReadStream.h"
#include "QrSln/CSlnFileWriteStream.h"
#include "QrSln/CSlnSimpleString.h"
#include "QrSln/CSlnUtf8Transcoder.h"
#include "QrSln/CSlnUtfTool.h"
#include "QrSln/TSlnStackArray.h"
#include "support/ErrorText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace QrSln;
using quorin::test::messageOf;

namespace {

std::string readTextFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
    // gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(CSlnSimpleString, DistinguishesTheNullStringFromTheEmptyOne) {
    // The cast selects the constructor that takes a C string. Such an object hands out a null
    // pointer, so callers must test isNull() before they use c_str() as text.
    const CSlnSimpleString null(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.c_str(), nullptr);

    std::string source;
    const CSlnSimpleString empty(std::move(source));
    ASSERT_FALSE(empty.isNull());
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(CSlnSimpleString, TakesTheTextOfAStdStringAndLeavesItEmpty) {
    std::string source = "C:\\a.sln";
    const CSlnSimpleString s(std::move(source));
    EXPECT_STREQ(s.c_str(), "C:\\a.sln");
    // The standard leaves a moved-from std::string in an unspecified state; here it is a rule of
    // the class that the source ends up empty.
    EXPECT_TRUE(source.empty());
}

TEST(CSlnSimpleString, CopiesOwnTheirText) {
    CSlnSimpleString original("abc");
    const CSlnSimpleString copy(original);
    EXPECT_NE(copy.c_str(), original.c_str());
    // Assigning to the original replaces its text. If both objects shared one buffer, the copy
    // would change or dangle.
    original = CSlnSimpleString("xyz");
    EXPECT_STREQ(copy.c_str(), "abc");
    CSlnSimpleString moved(std::move(original));
    EXPECT_STREQ(moved.c_str(), "xyz");
}

TEST(CSlnSimpleString, OrdersTextsByUnsignedBytes) {
    // "\xC3\xA9" (é) has a high first byte: it sorts after every ASCII text.
    std::map<CSlnSimpleString, int> map{{CSlnSimpleString("\xC3\xA9"), 3},
                                        {CSlnSimpleString("z"), 2},
                                        {CSlnSimpleString("Z"), 1},
                                        {CSlnSimpleString(""), 0}};
    // The map is walked in key order, so the values must come out as 0, 1, 2, 3. With signed
    // characters 0xC3 would be -61 and sort before "Z".
    int expected = 0;
    for (const auto& [key, value] : map)
        EXPECT_EQ(value, expected++) << key.c_str();
    // Comparison treats null and empty as equal; isNull() is what tells them apart.
    EXPECT_TRUE(CSlnSimpleString(static_cast<const char*>(nullptr)) == CSlnSimpleString(""));
}

TEST(TSlnStackArray, KeepsSmallArraysInsideAndChecksEveryIndex) {
    // The template argument is the number of elements kept inside the object: 512 still fit, 513
    // go to the heap.
    TSlnStackArray<wchar_t, 512> small(512);
    EXPECT_FALSE(small.onHeap());
    TSlnStackArray<wchar_t, 512> large(513);
    EXPECT_TRUE(large.onHeap());
    large[512] = L'x';
    EXPECT_EQ(large[512], L'x');
    // The last valid index is 511, one below the size. Access past it throws instead of touching
    // foreign memory.
    EXPECT_EQ(messageOf<std::out_of_range>([&] { (void)small[512]; }), "TSlnStackArray: Index out of bound");
}

TEST(CSlnUtfTool, RoundTripsUtf8ThroughWideText) {
    // The cases cover sequences of one to four bytes. Wide text holds one code point per wchar_t,
    // so U+1F600 is a single element and not a surrogate pair, despite the name toUtf16. U+FFFF is
    // no assigned character but must still pass.
    const struct {
        const char* utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"plain ASCII", L"plain ASCII"},
        {"caf\xC3\xA9", L"caf\u00E9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"\u65E5\u672C\u8A9E"},
        {"\xF0\x9F\x98\x80 smile", std::wstring(1, static_cast<wchar_t>(0x1F600)) + L" smile"},
        {"\xEF\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0xFFFF))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSlnUtfTool::toUtf16(c.utf8), c.wide) << c.utf8;
        // The overload for a pointer returns a CSlnSimpleString, the one for std::wstring a result
        // that compares with ==. Both must agree.
        const CSlnSimpleString back = CSlnUtfTool::toUtf8(c.wide.c_str());
        ASSERT_FALSE(back.isNull());
        EXPECT_STREQ(back.c_str(), c.utf8);
        EXPECT_EQ(CSlnUtfTool::toUtf8(c.wide), c.utf8);
    }
}

TEST(CSlnUtfTool, ReportsInvalidUtf8InsteadOfReadingPastIt) {
    const char* invalid[] = {
        "\xC3",             // a two-byte sequence cut short by the end of the text
        "\xE6\x97",         // a three-byte sequence cut short
        "a\x80z",           // a stray continuation byte
        "\xC0\xAF",         // an overlong form of "/"
        "\xED\xA0\x80",     // a UTF-16 surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "ok\xFF",           // a byte that never occurs in UTF-8
    };
    // One bad byte makes the whole conversion fail: for "ok\xFF" no partial "ok" is returned.
    for (const char* text : invalid) {
        EXPECT_EQ(messageOf<std::runtime_error>([&] { (void)CSlnUtfTool::toUtf16(text); }),
                  "CSlnUtfTool::toUtf16 - Can't translate to utf-16");
    }
    // A null pointer is a mistake of the caller and has its own exception type.
    // std::invalid_argument is not derived from std::runtime_error, so a handler for bad text does
    // not catch it.
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [] { (void)CSlnUtfTool::toUtf16(static_cast<const char*>(nullptr)); }),
              "CSlnUtfTool::toUtf16 - inUtf8 is NULL");
}

TEST(CSlnUtfTool, ReportsWideValuesThatAreNoCharacters) {
    // 0xD800 is the first surrogate, and 0x110000 is one past the last code point, 0x10FFFF. The
    // valid 'a' in front puts the failure in the middle of the text.
    for (const wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}) {
        const wchar_t text[] = {L'a', bad, L'\0'};
        EXPECT_EQ(messageOf<std::runtime_error>([&] { (void)CSlnUtfTool::toUtf8(text); }),
                  "CSlnUtfTool::toUtf8: Can't translate to utf-8");
    }
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [] { (void)CSlnUtfTool::toUtf8(static_cast<const wchar_t*>(nullptr)); }),
              "CSlnUtfTool::toUtf8 - inUtf16 is NULL");
}

TEST(CSlnUtf8Transcoder, ConvertsBetweenACodePageAndUtf8) {
    const CSlnUtf8Transcoder latin(1252);
    EXPECT_EQ(latin.toUtf8("\xE9"), "\xC3\xA9");
    EXPECT_EQ(latin.toOS("\xC3\xA9"), "\xE9");
    // This byte tells code page 1252 from ISO 8859-1, where 0x80 is a control character.
    EXPECT_EQ(latin.toUtf8("\x80"), "\xE2\x82\xAC"); // the euro sign of 1252
    const CSlnUtf8Transcoder japanese(932);
    // Two bytes form one character here: 93 FA becomes E6 97 A5 and 96 7B becomes E6 9C AC, so
    // four bytes grow to six.
    EXPECT_EQ(japanese.toUtf8("\x93\xFA\x96\x7B"), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(japanese.toOS("\xE6\x97\xA5\xE6\x9C\xAC"), "\x93\xFA\x96\x7B");
    // Code page 0, the system's code page, is UTF-8 here.
    EXPECT_EQ(CSlnUtf8Transcoder().toUtf8("\xE6\x97\xA5"), "\xE6\x97\xA5");
    EXPECT_EQ(latin.toUtf8(""), "");
    EXPECT_EQ(latin.toOS(std::string()), "");
}

TEST(CSlnUtf8Transcoder, ConvertsLongTextsLikeShortOnes) {
    std::string os;
    std::string utf8;
    // The 600 characters, half of them accented, take 600 bytes in the code page and 900 in UTF-8.
    // The size of the result can therefore not be taken from the size of the input.
    for (int i = 0; i < 600; ++i) {
        os += i % 2 ? "\xE9" : "a";
        utf8 += i % 2 ? "\xC3\xA9" : "a";
    }
    const CSlnUtf8Transcoder latin(1252);
    EXPECT_EQ(latin.toUtf8(os), utf8);
    EXPECT_EQ(latin.toOS(utf8), os);
}

TEST(CSlnUtf8Transcoder, ReportsWhatItCannotConvert) {
    const CSlnUtf8Transcoder latin(1252);
    const std::string toOS = "CSlnUtf8Transcoder: Can't translate to OS";
    const std::string toUnicode = "CSlnUtf8Transcoder: Can't translate to unicode";
    // Invalid UTF-8, and a character that code page 1252 does not have.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { (void)latin.toOS("caf\xC3"); }), toOS);
    // A valid character that is missing from the code page is an error too; it is not replaced by
    // a substitute such as "?".
    EXPECT_EQ(messageOf<std::runtime_error>([&] { (void)latin.toOS("\xE6\x97\xA5"); }), toOS);
    // A lead byte of Shift-JIS without its second byte; a code page that does not exist.
    EXPECT_EQ(messageOf<std::runtime_error>([] { (void)CSlnUtf8Transcoder(932).toUtf8("\x93"); }), toUnicode);
    EXPECT_EQ(messageOf<std::runtime_error>([] { (void)CSlnUtf8Transcoder(12345).toUtf8("a"); }), toUnicode);
    EXPECT_EQ(
        messageOf<std::invalid_argument>([&] { (void)latin.toUtf8(static_cast<const char*>(nullptr)); }),
        "CSlnUtf8Transcoder: inOS is NULL");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { (void)latin.toOS(static_cast<const char*>(nullptr)); }),
              "CSlnUtf8Transcoder: inUtf8 is NULL");
}

TEST(CSlnFileStreams, WriteAndReadAFileWithANonAsciiName) {
    const quorin::test::TempDir dir;
    const std::string path =
        (dir.path() / "\xE6\x97\xA5\xE6\x9C\xAC \xE3\x82\xB7\xE3\x83\xBC\xE3\x83\xB3 100%.sln").string();
    // The length is given because a plain C string would end at the inner zero. The 25 bytes are
    // the 24 characters written here plus the zero that ends the literal.
    const std::string bytes("line\r\nwith a zero \0 byte", 25);
    {
        // The inner block destroys the writer before the file is read back, so nothing can remain
        // in its buffer.
        CSlnFileWriteStream out(path.c_str());
        out.write(bytes.data(), bytes.size());
        EXPECT_FALSE(out.gotError());
    }
    EXPECT_EQ(readTextFile(path), bytes);

    CSlnFileReadStream in(path.c_str());
    EXPECT_EQ(in.getPosition(), 0);
    char buffer[64] = {};
    EXPECT_EQ(in.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "line");
    EXPECT_EQ(in.getPosition(), 4);
    // Position 6 lies just behind "line\r\n". Of the 64 bytes asked for next, 25 - 6 = 19 are
    // left, and the short count is how the end of the file shows.
    in.setPosition(6);
    EXPECT_EQ(in.read(buffer, sizeof buffer), bytes.size() - 6); // short at the end
    EXPECT_EQ(std::string(buffer, bytes.size() - 6), bytes.substr(6));
}

TEST(CSlnFileStreams, RefuseFilesTheyCannotOpen) {
    const quorin::test::TempDir dir;
    const std::string missing = (dir.path() / "missing.sln").string();
    EXPECT_EQ(messageOf<std::runtime_error>([&] { CSlnFileReadStream in(missing.c_str()); }),
              "Unable to open file");
    // On Linux fopen() can open a directory for reading and the failure comes with the first read,
    // so a successful open alone does not prove that there is a file.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { CSlnFileReadStream in(dir.path().c_str()); }),
              "Unable to open file");
    EXPECT_EQ(messageOf<std::runtime_error>([] { CSlnFileReadStream in(static_cast<FILE*>(nullptr)); }),
              "Unable to open file");
    const std::string inMissingFolder = (dir.path() / "no" / "a.sln").string();
    // Error 2 is ENOENT: the folder is missing, and the writer does not create it.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { CSlnFileWriteStream out(inMissingFolder.c_str()); }),
              "CSlnFileWriteStream::CSlnFileWriteStream: Unable to open file with wb permission - _wfopen_s "
              "returned error: 2");
    // The name is converted from UTF-8 before the file is opened, so a malformed name fails with
    // the converter's message and not with "Unable to open file".
    EXPECT_EQ(messageOf<std::runtime_error>([&] { CSlnFileReadStream in("bad\xC3"); }),
              "CSlnUtfTool::toUtf16 - Can't translate to utf-16");
}

TEST(CSlnFileStreams, SkipEveryWriteAfterAFailedOne) {
    // The full device accepts the bytes into the C library's buffer and fails when they reach it.
    CSlnFileWriteStream out("/dev/full");
    testing::internal::CaptureStdout();
    out.write("abc", 3);
    // Three bytes would fit into the C library's buffer, yet the error is expected at once, so
    // they must have been pushed to the device by now.
    EXPECT_TRUE(out.gotError());
    out.write("def", 3);
    // The temporary string lives until the end of the full expression, so its data stays valid
    // during the call.
    out.write(std::string(1 << 16, 'x').data(), 1 << 16);
    EXPECT_TRUE(out.gotError());
    // Three writes leave one message: after the first failure the others return without trying or
    // printing again, and gotError() stays true.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CSlnFileWriteStream::write - Unable to write in file\n");
}

TEST(CSlnFileStreams, ReportAPositionThatCannotBeTakenOnce) {
    // A pipe has no position.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[1]);
    FILE* file = fdopen(ends[0], "rb");
    ASSERT_NE(file, nullptr);
    testing::internal::CaptureStdout();
    CSlnFileReadStream in(file);
    // The first failure prints the message and returns -1. The second call returns -1 again, and
    // neither it nor setPosition() adds output, so the stream has to remember the failure.
    EXPECT_EQ(in.getPosition(), -1);
    EXPECT_EQ(in.getPosition(), -1);
    in.setPosition(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CSlnFileReadStream::getPosition (Can't get pos)");
}
