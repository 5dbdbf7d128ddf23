/*
 * Checks that a 16-byte identifier survives the way to text and back, and that its comparison,
 * hash and stream output fit that text. A fixed byte pattern gives exact strings to expect, while
 * generated identifiers, which differ from run to run, are checked for form, distinctness and
 * order.
 */
#include "foundation/id/Uid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace quorin::foundation {
namespace {

// All bytes differ, so a swapped or lost byte changes the expected text.
const Uid::Bytes kCountingBytes = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

TEST(Uid, NullIdentifierPrintsAllZeroGroups) {
    const Uid null;
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isValid());
    EXPECT_EQ(null.toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uid, PrintsBytesInTextOrderAsLowercaseGroups) {
    EXPECT_EQ(Uid(kCountingBytes).toString(), "00112233-4455-6677-8899-aabbccddeeff");
    // Bytes below 0x10 need their leading zero: 0x01 and 0x0a print as 010a, not 1a.
    const Uid::Bytes smallBytes = {0x01, 0x0a, 0, 0, 0, 0, 0, 0x0f, 0, 0, 0, 0, 0, 0, 0, 0x09};
    EXPECT_EQ(Uid(smallBytes).toString(), "010a0000-0000-000f-0000-000000000009");
}

TEST(Uid, ParsesTheAcceptedTextForms) {
    struct Case {
        const char* text;
        Uid expected;
    };
    // Letter case does not matter, and hyphens may be missing or stand in odd places, even at both
    // ends. The 32 digits count, and braces come as a pair.
    const Case cases[] = {
        {"00112233-4455-6677-8899-aabbccddeeff", Uid(kCountingBytes)},
        {"{00112233-4455-6677-8899-AABBCCDDEEFF}", Uid(kCountingBytes)},
        {"00112233445566778899aAbBcCdDeEfF", Uid(kCountingBytes)},
        {"0011-2233-4455-6677-8899-aabb-ccdd-eeff", Uid(kCountingBytes)},
        {"--0-0112233445566778899aabbccddeef-f--", Uid(kCountingBytes)},
        {"{00000000-0000-0000-0000-000000000000}", Uid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Uid::fromString(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(Uid, RejectsMalformedText) {
    const char* const cases[] = {
        "",
        "{",
        "{}",
        "----",
        "{00112233-4455-6677-8899-aabbccddeeff",
        "00112233-4455-6677-8899-aabbccddeeff}",
        "}00112233-4455-6677-8899-aabbccddeeff{",
        "{{00112233-4455-6677-8899-aabbccddeeff}}",
        "00112233-4455-6677-8899-aabbccddeef",   // 31 digits
        "00112233-4455-6677-8899-aabbccddeeff0", // 33 digits
        "00112233-4455-6677-8899-aabbccddeefg",
        "00112233-4455-6677-8899-aabbccdd eeff",
        "0x112233-4455-6677-8899-aabbccddeeff",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Uid::fromString(text).has_value());
    }
}

TEST(Uid, GeneratedIdentifiersAreDistinctVersionFourAndRoundTrip) {
    // The third group starts with 4, the version. The fourth starts with 8, 9, a or b, the digits
    // whose top two bits are 10, the variant.
    const std::regex version4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::unordered_set<Uid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uid uid = Uid::generate();
        const std::string text = uid.toString();
        EXPECT_TRUE(std::regex_match(text, version4)) << text;
        EXPECT_TRUE(uid.isValid());
        // Compares an optional with a plain Uid: an empty optional is unequal, so a failed parse
        // is reported without being dereferenced.
        EXPECT_EQ(Uid::fromString(text), uid);
        EXPECT_TRUE(seen.insert(uid).second) << text;
    }
}

TEST(Uid, EqualityAndOrderSeeEveryByte) {
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        Uid::Bytes bytes = kCountingBytes;
        // Flipping the lowest bit raises an even byte and lowers an odd one: 0x00 becomes 0x01,
        // 0x11 becomes 0x10. The order is thus tested in both directions.
        bytes[i] ^= 0x01;
        const Uid changed(bytes);
        EXPECT_NE(changed, Uid(kCountingBytes));
        EXPECT_NE(std::hash<Uid>{}(changed), std::hash<Uid>{}(Uid(kCountingBytes)));
        EXPECT_EQ(changed < Uid(kCountingBytes), changed.toString() < Uid(kCountingBytes).toString());
    }
}

TEST(Uid, OrdersAsItsTextAndKeysContainers) {
    std::vector<Uid> uids;
    for (int i = 0; i < 50; ++i) {
        uids.push_back(Uid::generate());
    }
    std::map<Uid, std::string> byUid;
    for (const Uid& uid : uids) {
        byUid[uid] = uid.toString();
    }
    std::vector<std::string> texts;
    for (const Uid& uid : uids) {
        texts.push_back(uid.toString());
    }
    std::sort(texts.begin(), texts.end());

    // Equal sizes also keep `text` in range below, as it advances once per map entry. A duplicate
    // Uid would shrink the map but not the texts.
    ASSERT_EQ(byUid.size(), texts.size());
    auto text = texts.begin();
    for (const auto& [uid, uidText] : byUid) {
        EXPECT_EQ(uidText, *text++);
    }
}

TEST(Uid, StreamOutputIgnoresAndKeepsTheStreamsFormat) {
    std::ostringstream stream;
    stream << std::hex << std::uppercase << std::setfill('*');
    // The width applies to 255 alone, which prints as **FF only if hex, uppercase and the fill are
    // still set after the Uid.
    stream << Uid(kCountingBytes) << ' ' << std::setw(4) << 255;
    EXPECT_EQ(stream.str(), "00112233-4455-6677-8899-aabbccddeeff **FF");
}

} // namespace
} // namespace quorin::foundation
