#pragma once

// An RGBA image that an XML element holds as its CDATA block, written as hexadecimal text: the
// format word 1, the width and the height as big-endian 32-bit words, then alternating run and
// literal blocks (a count, then one pixel for a run or count pixels for a literal), each pixel as
// the bytes alpha, red, green, blue; every byte as two upper-case hexadecimal digits.
#include "QrSln/QrvImage.h"
#include "QrSln/SlnExport.h"
#include "QuorinXML/XMLTree.h"

#include <cstdint>

namespace Quorin {

class SLN_EXPORT XCXMLImage : public Qrv::qrv_image_RGBAn8, public QuorinXML::XIXMLData::IXMLCData {
public:
    // The largest image a CDATA text may state (width × height): a preview picture, never a
    // texture. Larger statements are refused before anything is allocated.
    static constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

    using Qrv::qrv_image_RGBAn8::qrv_image_RGBAn8;

    // Writes the hexadecimal text; false instead of throwing when anything fails. An image of
    // width or height 0 writes nothing.
    bool WriteCData(QuorinXML::XIXMLWriteStream& stream) override;
    void AddRef() override { addRef(); }
    void Release() override { release(); }

    // Reads the hexadecimal text into the image. The whole text is checked (digits, format,
    // counts adding up to exactly width × height, the size limit) before the image is resized,
    // so a damaged text leaves the image as it was. Throws Quorin::XCException:
    // "XCXMLImage::ReadHex - Invalid hex value", "XCXMLImage::ReadHex - Read stream error",
    // "Unknown format", "XCXMLImage::Read - Wrong data".
    void Read(QuorinXML::XIXMLReadStream& stream);
    // Throws "XCXMLImage::WriteHex - Write stream error" when the stream takes less.
    void Write(QuorinXML::XIXMLWriteStream& stream) const;

protected:
    ~XCXMLImage() override = default;
};

} // namespace Quorin
