// The in-memory pipe between a writing and a reading thread: waiting on either side, the end of
// the data, a reader that stops, and stepping back within the kept bytes.
#include "QrSln/CSlnPipeStream.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace QrSln;

namespace {

// Since 256 * 31 is a multiple of 256, the first term alone would repeat every 256 bytes. The
// second shifts each block by one, so byte 0 is 0 and byte 256 is 1, and a block that lands in the
// wrong place is noticed.
std::vector<unsigned char> pattern(size_t size) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + i / 256);
    return bytes;
}

} // namespace

TEST(CSlnPipeStream, CarriesEveryByteFromWriterToReaderAcrossTheRing) {
    // The pieces lie below, at and above the 32768 bytes the ring holds, on the writing and on the
    // reading side.
    const struct {
        size_t writePiece;
        size_t readPiece;
    } cases[] = {{40000, 5000}, {7000, 32768}, {1, 65536}, {200000, 3}};
    const std::vector<unsigned char> sent = pattern(200000);
    for (const auto& c : cases) {
        CSlnPipeStream pipe;
        // The writer needs its own thread: the data exceeds the ring, so write waits until the
        // loop below has made room.
        auto writer = std::async(std::launch::async, [&] {
            for (size_t done = 0; done < sent.size(); done += c.writePiece)
                pipe.write(sent.data() + done, std::min(c.writePiece, sent.size() - done));
            pipe.writingIsDone();
        });
        std::vector<unsigned char> received;
        std::vector<unsigned char> piece(c.readPiece);
        for (;;) {
            const size_t got = pipe.read(piece.data(), piece.size());
            received.insert(received.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
            // Only the end of the data makes a read short. This also holds for an exact multiple:
            // 40 full reads of 5000 are followed by one of 0.
            if (got < piece.size())
                break;
        }
        writer.get();
        EXPECT_EQ(received, sent) << c.writePiece << "/" << c.readPiece;
        EXPECT_EQ(pipe.getPosition(), 200000);
    }
}

TEST(CSlnPipeStream, AReadWaitsForBytesAndStopsShortOnlyAtTheEnd) {
    CSlnPipeStream pipe;
    auto reader = std::async(std::launch::async, [&] {
        std::string text(10, '\0');
        // make_pair takes text by reference and copies it inside the call, so the copy is made
        // after read has filled it, whichever argument is evaluated first.
        return std::make_pair(pipe.read(text.data(), 10), text);
    });
    pipe.write("0123456789", 10);
    const auto [count, text] = reader.get();
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(text, "0123456789");
    EXPECT_EQ(pipe.getPosition(), 10);

    const std::vector<unsigned char> sixty = pattern(60);
    pipe.write(sixty.data(), 60);
    pipe.writingIsDone();
    EXPECT_TRUE(pipe.isWritingDone());
    std::vector<unsigned char> buffer(100);
    EXPECT_EQ(pipe.read(buffer.data(), 100), 60u);
    EXPECT_TRUE(std::equal(sixty.begin(), sixty.end(), buffer.begin()));
    EXPECT_EQ(pipe.read(buffer.data(), 100), 0u);
    EXPECT_EQ(pipe.read(buffer.data(), 0), 0u);
}

TEST(CSlnPipeStream, AWriterDropsWhatDoesNotFitOnceTheReaderStopped) {
    CSlnPipeStream pipe;
    pipe.readingIsDone();
    EXPECT_TRUE(pipe.isReadingDone());
    const std::vector<unsigned char> sent = pattern(40000);
    // No reading thread is needed here. With the reader stopped, write keeps the first 32768
    // bytes, drops the other 7232 and returns instead of waiting.
    pipe.write(sent.data(), sent.size());
    pipe.writingIsDone();
    std::vector<unsigned char> received(40000);
    ASSERT_EQ(pipe.read(received.data(), received.size()), 32768u);
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 32768, received.begin()));
}

TEST(CSlnPipeStream, AStoppingReaderReleasesAWaitingWriter) {
    CSlnPipeStream pipe;
    const std::vector<unsigned char> sent = pattern(100000);
    // After the 1000 bytes read below, far more than the ring can hold is still unwritten, so only
    // readingIsDone lets this call return.
    auto writer = std::async(std::launch::async, [&] { pipe.write(sent.data(), sent.size()); });
    std::vector<unsigned char> first(1000);
    ASSERT_EQ(pipe.read(first.data(), first.size()), 1000u);
    pipe.readingIsDone();
    writer.get();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), sent.begin()));
}

TEST(CSlnPipeStream, StepsBackOnlyWithinTheKeptBytes) {
    CSlnPipeStream pipe;
    const std::vector<unsigned char> sent = pattern(6000);
    pipe.write(sent.data(), sent.size());
    std::vector<unsigned char> buffer(5000);
    ASSERT_EQ(pipe.read(buffer.data(), 5000), 5000u);

    // From 5000 this is exactly 1024 bytes back, the furthest step that is accepted.
    pipe.setPosition(3976);
    EXPECT_EQ(pipe.getPosition(), 3976);
    unsigned char byte = 0;
    ASSERT_EQ(pipe.read(&byte, 1), 1u);
    EXPECT_EQ(byte, sent[3976]);

    // One below the kept bytes, one past the 6000 written, and a negative position. Each is
    // refused with a message and the position stays at 3977. Having stepped back does not move the
    // lower limit.
    for (const int64_t refused : {int64_t{3975}, int64_t{6001}, int64_t{-1}}) {
        testing::internal::CaptureStdout();
        pipe.setPosition(refused);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CSlnPipeStream::setPosition (Can't set pos)")
            << refused;
        EXPECT_EQ(pipe.getPosition(), 3977) << refused;
    }
    pipe.setPosition(6000);
    EXPECT_EQ(pipe.getPosition(), 6000);
}

TEST(CSlnPipeStream, SaysWhenItGoes) {
    // destroy also runs the destructor, so it is for objects made with new; the local one prints
    // the destructor's line only.
    testing::internal::CaptureStdout();
    (new CSlnPipeStream())->destroy();
    { CSlnPipeStream pipe; }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CSlnPipeStream::destroy - called\nCSlnPipeStream::~CSlnPipeStream called\n"
              "CSlnPipeStream::~CSlnPipeStream called\n");
}
