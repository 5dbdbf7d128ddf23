/*
 * Exercises a pair of standard streams that work directly on a byte buffer: the output stream
 * appends to a buffer owned by the caller, and the input stream reads one from its start. Neither
 * supports seeking, so position queries give -1 and seeks set the failure state. The last test
 * joins the two, sending formatted text through one buffer.
 */
#include "foundation/buffer/DataBufferInputStream.h"
#include "foundation/buffer/DataBufferOutputStream.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace quorin::foundation {

namespace {

TEST(DataBufferOutputStream, AppendsAfterTheBytesAlreadyHeld) {
    DataBuffer buffer = {0x01, 0x02};
    DataBufferOutputStream stream(buffer);
    const char bytes[] = {'\x03', '\x04', '\xff'};
    stream.write(bytes, 3);
    EXPECT_TRUE(stream.good());
    // The buffer is compared while the stream is still open and without a flush, so written bytes
    // have to reach it at once.
    EXPECT_EQ(buffer, (DataBuffer{0x01, 0x02, 0x03, 0x04, 0xff}));
}

TEST(DataBufferOutputStream, SingleCharactersAndFormattedOutputAppendInOrder) {
    DataBuffer buffer;
    DataBufferOutputStream stream(buffer);
    stream.put('a');
    stream << 42 << std::string("bc");
    stream.put('\x80');
    EXPECT_EQ(buffer, (DataBuffer{'a', '4', '2', 'b', 'c', 0x80}));
}

TEST(DataBufferOutputStream, HasNoPosition) {
    DataBuffer buffer = {0x01};
    DataBufferOutputStream stream(buffer);
    EXPECT_EQ(stream.tellp(), std::streampos(-1));
    // The refused seek sets failbit, and the byte already held must survive it.
    stream.seekp(0);
    EXPECT_TRUE(stream.fail());
    EXPECT_EQ(buffer, DataBuffer{0x01});
}

TEST(DataBufferInputStream, ReadsEveryByteValueUnchanged) {
    const DataBuffer buffer = {0xff, 0x00, 0x80, 0x7f};
    DataBufferInputStream stream(buffer);
    EXPECT_EQ(stream.peek(), 0xff); // a high byte must not read as end-of-file
    EXPECT_EQ(stream.get(), 0xff);
    EXPECT_EQ(stream.get(), 0x00);
    std::array<char, 2> rest{};
    // Reading exactly the two bytes left keeps the stream good; only the peek after them meets the
    // end.
    stream.read(rest.data(), rest.size());
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(static_cast<std::uint8_t>(rest[0]), 0x80);
    EXPECT_EQ(static_cast<std::uint8_t>(rest[1]), 0x7f);
    EXPECT_EQ(stream.peek(), std::char_traits<char>::eof());
}

TEST(DataBufferInputStream, ReadingPastTheEndSetsTheFailureState) {
    const DataBuffer buffer = {1, 2, 3};
    DataBufferInputStream stream(buffer);
    std::array<char, 4> bytes{};
    stream.read(bytes.data(), bytes.size());
    // Asking for 4 bytes of 3 still delivers the 3, and sets failbit together with eofbit.
    EXPECT_EQ(stream.gcount(), 3);
    EXPECT_TRUE(stream.fail());
    EXPECT_TRUE(stream.eof());
}

TEST(DataBufferInputStream, EmptyBufferGivesEndOfFile) {
    const DataBuffer buffer;
    DataBufferInputStream stream(buffer);
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(stream.fail());
}

TEST(DataBufferInputStream, ReportsTheBytesLeftAndHasNoPosition) {
    const DataBuffer buffer = {1, 2, 3, 4, 5};
    DataBufferInputStream stream(buffer);
    stream.get();
    std::array<char, 8> bytes{};
    // One of five bytes was taken by get(), so readsome finds 4 available although 8 were asked
    // for.
    EXPECT_EQ(stream.readsome(bytes.data(), bytes.size()), 4);
    EXPECT_EQ(stream.tellg(), std::streampos(-1));
    stream.seekg(0);
    EXPECT_TRUE(stream.fail());
}

TEST(DataBufferStreams, WhatOneWritesTheOtherReadsBack) {
    DataBuffer buffer;
    {
        DataBufferOutputStream output(buffer);
        output << "pi " << 3.25 << ' ' << -17;
    }
    DataBufferInputStream input(buffer);
    std::string word;
    double number = 0;
    int integer = 0;
    // The spaces written between the values are what lets extraction split them again; without
    // them "3.25-17" would depend on where number parsing stops.
    input >> word >> number >> integer;
    EXPECT_FALSE(input.fail());
    EXPECT_EQ(word, "pi");
    EXPECT_EQ(number, 3.25);
    EXPECT_EQ(integer, -17);
}

} // namespace
} // namespace quorin::foundation
