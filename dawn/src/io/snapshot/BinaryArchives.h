#pragma once

// The binary archives of the project's chunks: the registry snapshot, the thumbnail blob and the
// binary forms of assets and importers. Both are cereal binary archives over the program's byte
// buffers; numbers go in as their raw little-endian bytes, with no padding and no type tags.

#include "foundation/buffer/DataBuffer.h"
#include "foundation/buffer/DataBufferInputStream.h"
#include "foundation/buffer/DataBufferOutputStream.h"

#include <cereal/archives/binary.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quorin::dawn {

static_assert(std::endian::native == std::endian::little,
              "the binary archives write numbers in the machine's order, which files expect little-endian");

template <typename T>
concept ArchiveNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// Appends values to a buffer.
class OutputArchive {
public:
    explicit OutputArchive(foundation::DataBuffer& target) : m_stream(target), m_archive(m_stream) {}
    OutputArchive(const OutputArchive&) = delete;
    OutputArchive& operator=(const OutputArchive&) = delete;

    template <ArchiveNumber T> void write(T value) { m_archive(value); }
    // One byte, 0 or 1.
    void writeBool(bool value) { write(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void writeBytes(const void* data, std::size_t size) {
        m_archive.saveBinary(data, static_cast<std::streamsize>(size));
    }

private:
    foundation::DataBufferOutputStream m_stream;
    cereal::BinaryOutputArchive m_archive;
};

// Reads values from a buffer from its first byte on. It knows how many bytes are left, so that
// counts taken from the data are checked against the data before anything is sized by them.
//
// Every read that runs out of data throws cereal::Exception ("Failed to read ..."); so does a
// count larger than the rest of the data and, when versions are strict, a version word other
// than 1.
class InputArchive {
public:
    // Lenient: a value whose version word is not 1 is skipped after its version word, as the
    // format's readers have always done. Strict: such a value is an error, so that nothing is
    // read out of step (the registry snapshot reads strictly).
    enum class Versions { Lenient, Strict };

    // Reads the buffer in place: it must outlive the archive.
    explicit InputArchive(const foundation::DataBuffer& source, Versions versions = Versions::Lenient)
        : m_stream(source), m_archive(m_stream), m_versions(versions) {}
    InputArchive(foundation::DataBuffer&& source, Versions versions = Versions::Lenient) = delete;
    InputArchive(const InputArchive&) = delete;
    InputArchive& operator=(const InputArchive&) = delete;

    template <ArchiveNumber T> void read(T& value) { m_archive(value); }
    template <ArchiveNumber T> [[nodiscard]] T read() {
        T value{};
        read(value);
        return value;
    }
    // One byte; any value other than 0 reads as true.
    [[nodiscard]] bool readBool() { return read<std::uint8_t>() != 0; }
    void readBytes(void* data, std::size_t size) {
        m_archive.loadBinary(data, static_cast<std::streamsize>(size));
    }

    // The bytes not read yet.
    [[nodiscard]] std::uint64_t remaining();
    // Throws unless `count` elements of at least `elementBytes` bytes each fit in the rest of the
    // data.
    void requireRoom(std::uint64_t count, std::uint64_t elementBytes);

    [[nodiscard]] Versions versions() const noexcept { return m_versions; }

private:
    foundation::DataBufferInputStream m_stream;
    cereal::BinaryInputArchive m_archive;
    Versions m_versions;
};

} // namespace quorin::dawn
