#include "document/Uri.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <unordered_set>

namespace quorin::dawn {
namespace {

const std::string kImportId = "{0f8fad5b-d9cb-469f-a165-70867728950e}";

// "text" is the expected toString() of both the composed and the parsed address. "location"
// applies to the composed one alone, which leaves out the "#" when the fragment is empty.
struct ComposeCase {
    std::string scheme;
    std::string path;
    std::string fragment;
    Uri::Parameters parameters;
    std::string text;
    std::string location;
};

TEST(Uri, ComposesItsTextAndParsesItBack) {
    // The noise row gives w before h and expects "h=4&w=16": parameters are written in key order,
    // not in the order given.
    const ComposeCase cases[] = {
        {"importer", kImportId, "7", {}, "importer://" + kImportId + "#7", kImportId + "#7"},
        {"procedural", "ground", "", {}, "procedural://ground", "ground"},
        {"procedural",
         "checkerboard",
         "material",
         {{"w", "16"}},
         "procedural://checkerboard#material?w=16",
         "checkerboard#material"},
        {"procedural",
         "noise",
         "mesh",
         {{"w", "16"}, {"h", "4"}},
         "procedural://noise#mesh?h=4&w=16",
         "noise#mesh"},
        {"storage", "a1b2c3", "", {}, "storage://a1b2c3", "a1b2c3"},
        {"overlay", "grid", "", {}, "overlay://grid", "grid"},
    };
    for (const ComposeCase& row : cases) {
        SCOPED_TRACE(row.text);
        const Uri composed(row.scheme, row.path, row.fragment, row.parameters);
        EXPECT_EQ(composed.toString(), row.text);
        EXPECT_EQ(composed.location(), row.location);
        EXPECT_TRUE(composed.isValid());

        const std::optional<Uri> parsed = Uri::parse(composed.toString());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->scheme(), row.scheme);
        EXPECT_EQ(parsed->path(), row.path);
        EXPECT_EQ(parsed->fragment(), row.fragment);
        EXPECT_EQ(parsed->parameters(), row.parameters);
        // A parsed address always joins path and fragment with "#".
        EXPECT_EQ(parsed->location(), row.path + "#" + row.fragment);
        EXPECT_EQ(parsed->toString(), row.text);
        EXPECT_EQ(*parsed, composed);
    }
}

struct ParseCase {
    std::string text;
    std::string scheme;
    std::string path;
    std::string fragment;
    Uri::Parameters parameters;
};

TEST(Uri, ParsesTheLastWorkableSchemeThePathUpToHashAndParametersOnlyAfterAFragment) {
    // A query yields its name=value pairs of word characters and skips the rest: "?w=16&h&=3&k="
    // gives only w, and "a-b=1" gives b because "-" cannot belong to a name. A repeated name keeps
    // its last value, so "x=1&y=2&x=3" leaves x at 3.
    const ParseCase cases[] = {
        // Without a fragment a "?" belongs to the path.
        {"procedural://checkerboard?w=16", "procedural", "checkerboard?w=16", "", {}},
        {"k#m://p#q", "k#m", "p", "q", {}},
        {"a://b://c", "a://b", "c", {}, {}},
        // The last "://" leaves an empty path, so the one before it is taken.
        {"a://b://", "a", "b://", "", {}},
        {"x://p#f?x=1&y=2&x=3", "x", "p", "f", {{"x", "3"}, {"y", "2"}}},
        {"x://p#f?a-b=1", "x", "p", "f", {{"b", "1"}}},
        {"x://p#f?w=16&h&=3&k=", "x", "p", "f", {{"w", "16"}}},
        {"x://p#f?q?r_1=A9", "x", "p", "f", {{"r_1", "A9"}}},
        {"x://p#f#g", "x", "p", "f#g", {}},
        {"x://p?#f", "x", "p?", "f", {}},
        {"x://p q\n#f\r", "x", "p q\n", "f\r", {}},
    };
    for (const ParseCase& row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<Uri> uri = Uri::parse(row.text);
        ASSERT_TRUE(uri.has_value());
        EXPECT_EQ(uri->scheme(), row.scheme);
        EXPECT_EQ(uri->path(), row.path);
        EXPECT_EQ(uri->fragment(), row.fragment);
        EXPECT_EQ(uri->parameters(), row.parameters);
        // The text must come back whole even where the parameters keep less of it, as with the
        // dropped "x=1", so it cannot be rebuilt from the parsed parts.
        EXPECT_EQ(uri->toString(), row.text);
    }
}

TEST(Uri, RejectsTextThatIsNoAddress) {
    // The rows cover a missing separator, an empty scheme, path or fragment, and a line break in
    // the scheme or the query. In a path or fragment a line break is allowed, as the parse table
    // shows.
    const std::string texts[] = {
        "",
        "procedural",
        "procedural:/ground",
        "://ground",
        "procedural://",
        "procedural://#mesh",
        "procedural://ground#",
        "procedural://ground#?w=1",
        "proce\ndural://ground",
        "procedural://ground#mesh?w=1\n",
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(Uri::parse(text).has_value()) << testing::PrintToString(text);
    }
}

TEST(Uri, ParsesVeryLongTextInOnePass) {
    const std::string longPath(1 << 20, 'p');
    const std::optional<Uri> uri = Uri::parse("s://" + longPath + "#f?w=16");
    ASSERT_TRUE(uri.has_value());
    EXPECT_EQ(uri->path(), longPath);
    EXPECT_EQ(uri->parameter("w", "8"), "16");

    // Every separator has to be tried and each one fails.
    std::string separators = "a";
    // Builds 600,001 characters. With "#" appended the fragment is empty wherever the scheme ends,
    // so a parser that scanned the rest again for each separator would do quadratic work.
    for (int i = 0; i < 200000; ++i) {
        separators += "://";
    }
    EXPECT_FALSE(Uri::parse(separators + "#").has_value());
    EXPECT_FALSE(Uri::parse(separators + "p#f?\n").has_value());
}

// The address grammar is defined by the pattern below; the parser must agree with a
// backtracking match of it on every text.
TEST(Uri, AgreesWithTheDefiningPatternOnArbitraryShortTexts) {
    // Groups 1, 2, 4 and 5 are scheme, path, fragment and query. The first is greedy, which makes
    // the last workable "://" win, and "." matches no line break while the bracketed classes do.
    const std::regex address("(.+)://([^#]+)(#([^\\?]+)(.+)?)?");
    const std::regex pair("(\\w+)=(\\w+)");
    // Every character the grammar treats specially, a few ordinary ones, and a NUL.
    const std::string alphabet(":/#?=&-_aZ9 \n\r\0", 15);
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> length(0, 14);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);

    int matched = 0;
    for (int i = 0; i < 20000; ++i) {
        // Random characters seldom form "://" by themselves, so every other text starts with a
        // scheme.
        std::string text = i % 2 == 0 ? "s://" : "";
        for (std::size_t n = length(random); n > 0; --n) {
            text += alphabet[pick(random)];
        }
        SCOPED_TRACE(testing::PrintToString(text));
        std::smatch match;
        const bool expected = std::regex_match(text, match, address);
        const std::optional<Uri> uri = Uri::parse(text);
        ASSERT_EQ(uri.has_value(), expected);
        if (!expected) {
            continue;
        }
        ++matched;
        EXPECT_EQ(uri->scheme(), match.str(1));
        EXPECT_EQ(uri->path(), match.str(2));
        EXPECT_EQ(uri->fragment(), match[4].matched ? match.str(4) : "");
        Uri::Parameters parameters;
        if (match[5].matched) {
            // Named because the regex iterators point into this string; a temporary would be gone
            // before the loop ran.
            const std::string query = match.str(5);
            for (auto it = std::sregex_iterator(query.begin(), query.end(), pair);
                 it != std::sregex_iterator(); ++it) {
                // Assignment lets a later pair replace an earlier one of the same name, the rule
                // the parser must follow.
                parameters[it->str(1)] = it->str(2);
            }
        }
        EXPECT_EQ(uri->parameters(), parameters);
    }
    // Enough of the texts are addresses for the comparison to mean something.
    EXPECT_GT(matched, 2000);
}

TEST(Uri, ReadsAParameterOrItsFallback) {
    const Uri plain("procedural", "checkerboard", "texture");
    EXPECT_EQ(plain.parameter("h", "8"), "8");
    const Uri sized("procedural", "checkerboard", "texture", {{"w", "16"}});
    EXPECT_EQ(sized.parameter("w", "8"), "16");
    EXPECT_EQ(sized.parameter("h", "8"), "8");
}

TEST(Uri, IsEqualAndHashedByItsTextAlone) {
    const Uri empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty, Uri());
    EXPECT_TRUE(empty.toString().empty());

    // The composed and the parsed address differ in their location but share their text.
    const Uri composed("procedural", "ground");
    const Uri parsed = Uri::parse("procedural://ground").value();
    // The locations are "ground" and "ground#", yet neither equality nor the hash may take notice
    // of that.
    EXPECT_NE(composed.location(), parsed.location());
    EXPECT_EQ(composed, parsed);
    EXPECT_EQ(std::hash<Uri>{}(composed), std::hash<Uri>{}(parsed));
    EXPECT_EQ(std::hash<Uri>{}(composed), std::hash<std::string>{}("procedural://ground"));

    EXPECT_NE(composed, Uri("procedural", "Ground"));
    EXPECT_NE(composed, Uri("procedural", "ground", "mesh"));
    EXPECT_NE(composed, empty);

    std::unordered_set<Uri> cache{composed, Uri("procedural", "noise"), Uri("importer", kImportId, "1")};
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(cache.contains(parsed));
    EXPECT_TRUE(cache.contains(Uri::parse("importer://" + kImportId + "#1").value()));
    EXPECT_FALSE(cache.contains(Uri::parse("importer://" + kImportId + "#2").value()));
}

} // namespace
} // namespace quorin::dawn
