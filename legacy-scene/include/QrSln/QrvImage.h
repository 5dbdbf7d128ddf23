#pragma once

// The library's small image model: an intrusive reference count (shared with its meshes), the
// holder that passes references around, and 8-bit RGBA images.
#include "QrSln/SlnExport.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace Qrv {

using qrv_float = float;

// Intrusive reference count: 0 after construction; whoever creates an object takes the first
// reference; the release that drops the count to 0 deletes the object.
class SLN_EXPORT qrv_reference {
public:
    qrv_reference() = default;
    qrv_reference(const qrv_reference&) : qrv_reference() {}
    qrv_reference& operator=(const qrv_reference&) { return *this; }

    virtual void addRef();
    virtual void release();
    virtual ~qrv_reference();

    [[nodiscard]] uint32_t referenceCount() const { return m_references.load(); }

private:
    std::atomic<uint32_t> m_references{0};
};

// Holds at most one reference on an object of a qrv_reference class.
template <typename T> class qrv_autoptr {
public:
    qrv_autoptr() = default;
    // Takes a reference of its own on the object.
    explicit qrv_autoptr(T* object) : m_object(object) {
        if (m_object)
            m_object->addRef();
    }
    qrv_autoptr(const qrv_autoptr& other) : qrv_autoptr(other.m_object) {}
    qrv_autoptr(qrv_autoptr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    qrv_autoptr& operator=(qrv_autoptr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~qrv_autoptr() { reset(); }

    void reset() {
        if (m_object)
            std::exchange(m_object, nullptr)->release();
    }
    [[nodiscard]] T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

template <typename T> struct qrv_generic_RGBA {
    T r{};
    T g{};
    T b{};
    T a{};
    friend bool operator==(const qrv_generic_RGBA&, const qrv_generic_RGBA&) = default;
};
using qrv_RGBAn8 = qrv_generic_RGBA<unsigned char>;

// An image of pixels of type T, row after row (pixel (x, y) at x + y × width).
template <typename T> class qrv_timage : public qrv_reference {
public:
    using pixel_type = T;

    // Adopts a buffer of width × height pixels (allocated with new[] when owned).
    qrv_timage(uint32_t width, uint32_t height, T* buffer, bool owns, uint64_t tag)
        : m_width(width), m_height(height), m_pixels(buffer), m_owns(owns), m_tag(tag) {}
    // A zero-filled image; when the buffer cannot be had the image is 0 × 0.
    qrv_timage(uint32_t width, uint32_t height, bool owns, uint64_t tag) : m_tag(tag) { resize(width, height, owns); }
    explicit qrv_timage(uint64_t tag = 0) : m_tag(tag) {}
    qrv_timage(const qrv_timage&) = delete;
    qrv_timage& operator=(const qrv_timage&) = delete;
    ~qrv_timage() override { freePixels(); }

    // Conversions to and from RGBA and the weighted average of four pixels; not defined for the
    // template itself. (The RGBA-from-pixel conversion has a name of its own: for RGBA pixels the
    // two would have one signature.)
    virtual void convert_from(const qrv_RGBAn8& from, T& to) const;
    virtual void convert_to_RGBA(const T& from, qrv_RGBAn8& to) const;
    virtual void average(const T& p0, qrv_float w0, const T& p1, qrv_float w1, const T& p2, qrv_float w2,
                         const T& p3, qrv_float w3, T& out) const;

    // The same size keeps the pixels; any other size gets zeroed pixels. False (image unchanged)
    // when width × height does not fit in 32 bits or cannot be allocated.
    bool resize(uint32_t width, uint32_t height, bool owns);

    [[nodiscard]] uint32_t width() const { return m_width; }
    [[nodiscard]] uint32_t height() const { return m_height; }
    [[nodiscard]] T* pixels() const { return m_pixels; }
    [[nodiscard]] bool ownsPixels() const { return m_owns; }
    [[nodiscard]] uint8_t attribute() const { return m_attribute; }
    void setAttribute(uint8_t attribute) { m_attribute = attribute; }
    [[nodiscard]] uint64_t tag() const { return m_tag; }
    // Pixel (x, y), unchecked.
    [[nodiscard]] T& at(uint32_t x, uint32_t y) const { return m_pixels[x + static_cast<uint64_t>(y) * m_width]; }
    [[nodiscard]] uint64_t pixelCount() const { return static_cast<uint64_t>(m_width) * m_height; }

private:
    void freePixels() {
        if (m_owns)
            delete[] m_pixels;
        m_pixels = nullptr;
    }

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    T* m_pixels = nullptr;
    bool m_owns = true;
    uint8_t m_attribute = 0;
    uint64_t m_tag = 0;
};


template <typename T> inline void qrv_timage<T>::convert_from(const qrv_RGBAn8&, T&) const {
    throw std::runtime_error("qrv_timage< _T >::convert_from ( const qrv_RGBAn8 &, _T & ) not defined");
}

template <typename T> inline void qrv_timage<T>::convert_to_RGBA(const T&, qrv_RGBAn8&) const {
    throw std::runtime_error("qrv_timage< _T >::convert_from ( const _T &, qrv_RGBAn8 & ) not defined");
}

template <typename T>
inline void qrv_timage<T>::average(const T&, qrv_float, const T&, qrv_float, const T&, qrv_float, const T&, qrv_float,
                            T&) const {
    throw std::runtime_error("qrv_timage< _T >::average(const _T&,qrv_float,const _T&,qrv_float,const _T&,"
                             "qrv_float,const _T&,qrv_float) not defined");
}

template <typename T> inline bool qrv_timage<T>::resize(uint32_t width, uint32_t height, bool owns) {
    if (width == m_width && height == m_height)
        return true;
    const uint64_t count = static_cast<uint64_t>(width) * height;
    if (count > UINT32_MAX)
        return false;
    T* buffer = nullptr;
    if (count > 0) {
        buffer = new (std::nothrow) T[count]();
        if (!buffer)
            return false;
    }
    freePixels();
    m_width = width;
    m_height = height;
    m_pixels = buffer;
    m_owns = owns;
    return true;
}

// The 8-bit RGBA image the library uses.
class SLN_EXPORT qrv_image_RGBAn8 : public qrv_timage<qrv_RGBAn8> {
public:
    using qrv_timage<qrv_RGBAn8>::qrv_timage;

    void convert_from(const qrv_RGBAn8& from, qrv_RGBAn8& to) const override;
    void convert_to_RGBA(const qrv_RGBAn8& from, qrv_RGBAn8& to) const override;
    // Component by component, (c0 w0 + c1 w1 + c2 w2 + c3 w3) / (w0 + w1 + w2 + w3) in unsigned
    // 32-bit integers; weights summing to zero give zero.
    void average(const qrv_RGBAn8& p0, qrv_float w0, const qrv_RGBAn8& p1, qrv_float w1, const qrv_RGBAn8& p2,
                 qrv_float w2, const qrv_RGBAn8& p3, qrv_float w3, qrv_RGBAn8& out) const override;

    void setAlpha(unsigned char alpha);
    // A new image (one reference, for the caller) of the same size with a copy of the pixels and
    // the same attribute flag; null when the pixels cannot be had.
    [[nodiscard]] static qrv_image_RGBAn8* copyImage(const qrv_image_RGBAn8& image);
};

} // namespace Qrv
