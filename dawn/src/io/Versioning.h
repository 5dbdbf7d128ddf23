#pragma once

#include <cstdint>

namespace quorin::dawn {

// The mix-in base of a class that archives itself as a chunk: it gives the class version that
// the chunk writes first, so that a reader can refuse a layout it does not know. `Derived` is the
// archiving class itself, which keeps the versions of different classes apart.
template <typename Derived, std::uint32_t Version = 1> class Versioning {
public:
    static constexpr std::uint32_t classVersion = Version;

protected:
    Versioning() = default;
    ~Versioning() = default;
};

} // namespace quorin::dawn
