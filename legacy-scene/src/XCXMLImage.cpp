// The hexadecimal CDATA form of RGBA images.
#include "QrSln/XCXMLImage.h"

#include "QuorinTools/QrThrow.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quorin {

namespace {

// Turns an image into hexadecimal text and back. The text is a row of 8-digit words: a format
// word, width, height, then blocks that alternate between a run (a count and one pixel) and a
// literal (a count and that many pixels). Write scans the pixels for these blocks and emits them
// through putWord and putPixel. Read decodes them with HexReader, whose position moves on with
// each word, so both sides must keep the same order.
constexpr char kDigits[] = "0123456789ABCDEF";

// Reads the words of a CDATA text held in memory.
class HexReader {
public:
    explicit HexReader(std::string_view text) : m_text(text) {}

    // One 32-bit word: the four bytes in text order, b0 first.
    void bytes(unsigned char out[4]) {
        // The position moves only after this check, so it cannot pass the end and the subtraction
        // cannot wrap.
        if (m_text.size() - m_at < 8)
            QrThrow::Signal("XCXMLImage::ReadHex - Read stream error");
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<unsigned char>(nibble(m_text[m_at + 2 * i]) << 4 | nibble(m_text[m_at + 2 * i + 1]));
        m_at += 8;
    }
    uint32_t word(bool bigEndian) {
        unsigned char b[4];
        bytes(b);
        // The digits 00000100 give 256 this way and 65536 in the other order. Pixels are read as
        // bytes, so the order does not touch them.
        if (bigEndian)
            return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
        return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
    }
    // A pixel written as alpha, red, green, blue.
    Qrv::qrv_RGBAn8 pixel() {
        unsigned char b[4];
        bytes(b);
        return {b[1], b[2], b[3], b[0]};
    }

private:
    static unsigned nibble(char c) {
        if (c >= '0' && c <= '9')
            return static_cast<unsigned>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<unsigned>(c - 'A' + 10);
        QrThrow::Signal("XCXMLImage::ReadHex - Invalid hex value");
    }

    std::string_view m_text;
    size_t m_at = 0;
};

void putWord(QuorinXML::XIXMLWriteStream& stream, const unsigned char b[4]) {
    char text[8];
    for (int i = 0; i < 4; ++i) {
        text[2 * i] = kDigits[b[i] >> 4];
        text[2 * i + 1] = kDigits[b[i] & 0xF];
    }
    if (stream.write(text, sizeof text) != sizeof text)
        QrThrow::Signal("XCXMLImage::WriteHex - Write stream error");
}

// Highest byte first, so the format word 1 becomes 00000001, from which Read recognises the
// big-endian order.
void putWord(QuorinXML::XIXMLWriteStream& stream, uint32_t value) {
    const unsigned char b[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    putWord(stream, b);
}

void putPixel(QuorinXML::XIXMLWriteStream& stream, const Qrv::qrv_RGBAn8& p) {
    const unsigned char b[4] = {p.a, p.r, p.g, p.b};
    putWord(stream, b);
}

// One block of the text: count pixels, all equal to the first for a run.
struct Block {
    uint32_t count;
    bool run;
    std::vector<Qrv::qrv_RGBAn8> pixels;
};

} // namespace

bool XCXMLImage::WriteCData(QuorinXML::XIXMLWriteStream& stream) {
    try {
        Write(stream);
        return true;
    } catch (...) {
        // Part of the text may already be in the stream when this is returned.
        return false;
    }
}

void XCXMLImage::Write(QuorinXML::XIXMLWriteStream& stream) const {
    if (width() == 0 || height() == 0)
        return;
    putWord(stream, 1u);
    putWord(stream, width());
    putWord(stream, height());
    const uint64_t n = pixelCount();
    const Qrv::qrv_RGBAn8* p = pixels();
    uint64_t i = 0;
    // The pixels A A B C C become run 2 of A, literal 2 with B and C, then run 1 of C. A literal
    // stops at the first pixel of an equal pair and includes it, so the run that follows starts at
    // the second.
    while (i < n) {
        uint64_t j = i + 1;
        while (j < n && p[j] == p[i])
            ++j;
        putWord(stream, static_cast<uint32_t>(j - i));
        putPixel(stream, p[i]);
        i = j;
        if (i == n)
            break;
        uint64_t k = i;
        while (k + 1 < n && !(p[k + 1] == p[k]))
            ++k;
        putWord(stream, static_cast<uint32_t>(k - i + 1));
        for (uint64_t m = i; m <= k; ++m)
            putPixel(stream, p[m]);
        i = k + 1;
    }
}

void XCXMLImage::Read(QuorinXML::XIXMLReadStream& stream) {
    // The block is text already held by the XML reader; take it whole, then decode it twice:
    // once to check it, once into the pixels.
    std::string text;
    char buffer[4096];
    for (size_t got; (got = stream.read(buffer, sizeof buffer)) > 0;)
        text.append(buffer, got > sizeof buffer ? sizeof buffer : got);

    if (text.empty())
        return; // what an image without pixels writes
    HexReader reader(text);
    unsigned char format[4];
    reader.bytes(format);
    bool bigEndian;
    if (format[0] == 0 && format[1] == 0 && format[2] == 0 && format[3] == 1)
        bigEndian = true;
    else if (format[0] == 1 && format[1] == 0 && format[2] == 0 && format[3] == 0)
        bigEndian = false;
    else
        QrThrow::Signal("Unknown format");
    const uint32_t w = reader.word(bigEndian);
    const uint32_t h = reader.word(bigEndian);
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 and pass the limits.
    const uint64_t total = static_cast<uint64_t>(w) * h;
    if (total > UINT32_MAX || total > kMaxPixels)
        QrThrow::Signal("XCXMLImage::Read - Wrong data");

    // Checking pass: every count within what remains, every digit valid, no allocation.
    const HexReader start = reader;
    // Counts of zero are accepted and leave the remainder as it is, yet a full round still
    // consumes at least 24 digits, so the loop ends at the latest when the text runs out.
    for (uint64_t left = total; left > 0;) {
        const uint32_t run = reader.word(bigEndian);
        if (run > left)
            QrThrow::Signal("XCXMLImage::Read - Wrong data");
        reader.pixel();
        left -= run;
        if (left == 0)
            break;
        const uint32_t literal = reader.word(bigEndian);
        if (literal > left)
            QrThrow::Signal("XCXMLImage::Read - Wrong data");
        for (uint32_t i = 0; i < literal; ++i)
            reader.pixel();
        left -= literal;
    }

    // Comes after the checking pass, so a text that fails there throws before the image is
    // resized.
    if (!resize(w, h, true))
        QrThrow::Signal("XCXMLImage::Read - Wrong data");
    // Goes back to the first run count; the copy holds only a view and a position, so text must
    // stay unchanged until the end.
    reader = start;
    Qrv::qrv_RGBAn8* p = pixels();
    for (uint64_t at = 0; at < total;) {
        const uint32_t run = reader.word(bigEndian);
        const Qrv::qrv_RGBAn8 value = reader.pixel();
        for (uint32_t i = 0; i < run; ++i)
            p[at++] = value;
        // Write leaves out the literal when a run completes the image, so no further count may be
        // read here.
        if (at == total)
            break;
        const uint32_t literal = reader.word(bigEndian);
        for (uint32_t i = 0; i < literal; ++i)
            p[at++] = reader.pixel();
    }
}

} // namespace Quorin
