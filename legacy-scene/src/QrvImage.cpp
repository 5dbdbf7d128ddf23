// Reference counting and RGBA images.
#include "QrSln/QrvImage.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace Qrv {

void qrv_reference::addRef() {
    // The increment publishes no data, so it needs no ordering; the ordering that destruction
    // relies on is in release().
    m_references.fetch_add(1, std::memory_order_relaxed);
}

void qrv_reference::release() {
    // fetch_sub returns the count from before the decrement, so 1 means that this call gave up the
    // last reference. Acquire-release ordering makes what other threads wrote before their own
    // release() visible before the delete.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

qrv_reference::~qrv_reference() = default;


void qrv_image_RGBAn8::convert_from(const qrv_RGBAn8& from, qrv_RGBAn8& to) const {
    to = from;
}

void qrv_image_RGBAn8::convert_to_RGBA(const qrv_RGBAn8& from, qrv_RGBAn8& to) const {
    to = from;
}

void qrv_image_RGBAn8::average(const qrv_RGBAn8& p0, qrv_float w0, const qrv_RGBAn8& p1, qrv_float w1,
                               const qrv_RGBAn8& p2, qrv_float w2, const qrv_RGBAn8& p3, qrv_float w3,
                               qrv_RGBAn8& out) const {
    // The weights are cut to whole numbers before use: 1.9 counts as 1, and four weights below 1
    // give a sum of 0, for which mix returns 0.
    const uint32_t w[4] = {static_cast<uint32_t>(w0), static_cast<uint32_t>(w1), static_cast<uint32_t>(w2),
                           static_cast<uint32_t>(w3)};
    const uint32_t sum = w[0] + w[1] + w[2] + w[3];
    const auto mix = [&](unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
        if (sum == 0)
            return static_cast<unsigned char>(0);
        // Integer division rounds down: 10, 20, 30 and 41 with a weight of 1 each give 101 / 4 =
        // 25.
        return static_cast<unsigned char>((a * w[0] + b * w[1] + c * w[2] + d * w[3]) / sum);
    };
    out.r = mix(p0.r, p1.r, p2.r, p3.r);
    out.g = mix(p0.g, p1.g, p2.g, p3.g);
    out.b = mix(p0.b, p1.b, p2.b, p3.b);
    out.a = mix(p0.a, p1.a, p2.a, p3.a);
}

void qrv_image_RGBAn8::setAlpha(unsigned char alpha) {
    for (uint64_t i = 0; i < pixelCount(); ++i)
        pixels()[i].a = alpha;
}

// The caller owns the reference taken here and gives it up with release(). A failed resize returns
// null, after the unfinished copy has been released.
qrv_image_RGBAn8* qrv_image_RGBAn8::copyImage(const qrv_image_RGBAn8& image) {
    auto* copy = new qrv_image_RGBAn8(image.tag());
    copy->addRef();
    if (!copy->resize(image.width(), image.height(), true)) {
        copy->release();
        return nullptr;
    }
    // memcpy must not be given null pointers even for a size of zero, so an image without pixels
    // skips it.
    if (image.pixelCount() > 0)
        std::memcpy(copy->pixels(), image.pixels(), image.pixelCount() * sizeof(qrv_RGBAn8));
    copy->setAttribute(image.attribute());
    return copy;
}

} // namespace Qrv
