// Paths and "file://" URLs convert into each other by one POSIX rule.
#include "QrSln/CSlnURLTool.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace QrSln;
using quorin::test::messageOf;

namespace {

// Paths are turned into file URLs and back, with the exact text or error message checked on both
// sides. Writing escapes the characters that would be misread later, and reading removes the host,
// cuts off the query and decodes the escapes. A query is parsed, and can be refused, only if the
// caller passes a parameter map; this helper passes null by default and returns the path as a
// std::string.
std::string toPath(const char* url, CSlnURLTool::Parameters* parameters = nullptr) {
    return CSlnURLTool::URL2Path(url, parameters).c_str();
}

} // namespace

TEST(CSlnURLTool, ConvertsPathsToUrlsAndBack) {
    // A percent sign must itself be escaped, or the name x%20y would come back with a space; it is
    // written x%2520y. A question mark would start a query. Colon, bar, hash and UTF-8 bytes stay
    // as they are.
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/home/me/My Files/a.sln", "file:///home/me/My%20Files/a.sln"},
        {"/tmp/100%/x%20y.sln", "file:///tmp/100%25/x%2520y.sln"},
        {"/tmp/what?.sln", "file:///tmp/what%3F.sln"},
        {"/tmp/back\\slash.sln", "file:///tmp/back%5Cslash.sln"},
        {"/tmp/C:|pipe#hash.sln", "file:///tmp/C:|pipe#hash.sln"},
        {"/tmp/\xE6\x97\xA5\xE6\x9C\xAC/caf\xC3\xA9 %41.slna",
         "file:///tmp/\xE6\x97\xA5\xE6\x9C\xAC/caf\xC3\xA9%20%2541.slna"},
        {"//server/share/a.sln", "file:////server/share/a.sln"},
        {"/", "file:///"},
        {"", "file://"},
    };
    for (const auto& c : cases) {
        const CSlnSimpleString url = CSlnURLTool::path2URL(c.path);
        EXPECT_STREQ(url.c_str(), c.url);
        EXPECT_EQ(toPath(url.c_str()), c.path);
    }
}

TEST(CSlnURLTool, RootsARelativePath) {
    // The missing leading slash is added, so the way back gives the rooted path and not the
    // relative one.
    EXPECT_STREQ(CSlnURLTool::path2URL("scenes/a b.sln").c_str(), "file:///scenes/a%20b.sln");
    EXPECT_EQ(toPath("file:///scenes/a%20b.sln"), "/scenes/a b.sln");
}

TEST(CSlnURLTool, DropsTheHostName) {
    EXPECT_EQ(toPath("file://server/dir/a.sln"), "/dir/a.sln");
    EXPECT_EQ(toPath("file://localhost/etc/a.sln"), "/etc/a.sln");
    // With no slash after the name there is no host to drop, and the whole rest is the path.
    EXPECT_EQ(toPath("file://a.sln"), "a.sln");
}

TEST(CSlnURLTool, DecodesHexEscapesInEitherLetterCase) {
    EXPECT_EQ(toPath("file:///caf%c3%a9/%C3%A9"), "/caf\xC3\xA9/\xC3\xA9");
}

TEST(CSlnURLTool, RefusesWhatIsNoFileUrl) {
    const std::string invalid = "CSlnURLTool::URL2Path : URL invalid";
    // The scheme is compared with regard to letter case.
    EXPECT_EQ(messageOf<std::invalid_argument>([] { toPath("File:///a.sln"); }), invalid);
    EXPECT_EQ(messageOf<std::invalid_argument>([] { toPath("http://host/a.sln"); }), invalid);
    EXPECT_EQ(messageOf<std::invalid_argument>([] { toPath(nullptr); }), invalid);
    // A zero byte would cut the path short ("a.sln%00.jpg" would open "a.sln").
    EXPECT_EQ(messageOf<std::invalid_argument>([] { toPath("file:///a.sln%00.jpg"); }), invalid);
    const std::string hex = "CSlnURLTool::Hex2Int: Invalid hex value";
    // In turn: one digit short, a letter that is not hexadecimal, no digits, and a second percent
    // sign where a digit belongs.
    for (const char* url : {"file:///a%2", "file:///a%G1", "file:///a%", "file:///%%41"})
        EXPECT_EQ(messageOf<std::runtime_error>([&] { toPath(url); }), hex) << url;
    EXPECT_EQ(messageOf<std::invalid_argument>([] { (void)CSlnURLTool::path2URL(nullptr); }),
              "CSlnURLTool::path2URL : path is NULL");
}

TEST(CSlnURLTool, ReadsQueryParameters) {
    CSlnURLTool::Parameters parameters;
    EXPECT_EQ(toPath("file:///a.sln?w=1&h=2", &parameters), "/a.sln");
    ASSERT_EQ(parameters.size(), 2u);
    // The map is ordered by key, so h comes before w although the URL names w first.
    auto it = parameters.begin();
    EXPECT_STREQ(it->first.c_str(), "h");
    EXPECT_STREQ(it->second.c_str(), "2");
    ++it;
    EXPECT_STREQ(it->first.c_str(), "w");
    EXPECT_STREQ(it->second.c_str(), "1");

    CSlnURLTool::Parameters repeated;
    // Four pairs give three entries: the first value of a repeated key stays, a pair splits at its
    // first equals sign, and an empty key is accepted.
    toPath("file:///a.sln?a=1&a=2&k=x=y&=3", &repeated);
    ASSERT_EQ(repeated.size(), 3u);
    EXPECT_STREQ(repeated.at(CSlnSimpleString("a")).c_str(), "1");
    EXPECT_STREQ(repeated.at(CSlnSimpleString("k")).c_str(), "x=y");
    EXPECT_STREQ(repeated.at(CSlnSimpleString("")).c_str(), "3");
}

TEST(CSlnURLTool, RefusesInvalidParametersOnlyWhenAskedForThem) {
    // Each query has a piece without an equals sign; a trailing or doubled ampersand and a bare
    // question mark leave an empty piece.
    for (const char* url :
         {"file:///a.sln?a", "file:///a.sln?a=1&", "file:///a.sln?", "file:///a.sln?a=1&&b=2"}) {
        CSlnURLTool::Parameters parameters;
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { toPath(url, &parameters); }),
                  "URL parameter is invalid")
            << url;
        EXPECT_NO_THROW(toPath(url)) << url;
    }
    EXPECT_EQ(toPath("file:///a.sln?anything"), "/a.sln");
}

TEST(CSlnURLTool, WritesParametersInKeyOrder) {
    CSlnURLTool::Parameters parameters;
    parameters.emplace(CSlnSimpleString("w"), CSlnSimpleString("1"));
    parameters.emplace(CSlnSimpleString("h"), CSlnSimpleString("2"));
    EXPECT_STREQ(CSlnURLTool::path2URL("/a b.sln", parameters).c_str(), "file:///a%20b.sln?h=2&w=1");
    // An empty map adds no question mark.
    EXPECT_STREQ(CSlnURLTool::path2URL("/a.sln", CSlnURLTool::Parameters{}).c_str(), "file:///a.sln");

    CSlnURLTool::Parameters back;
    EXPECT_EQ(toPath("file:///a%20b.sln?h=2&w=1", &back), "/a b.sln");
    EXPECT_EQ(back.size(), 2u);
}
