#pragma once

#include "RED/Matrix.h"
#include "RED/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quorin::dawn::zavovi {

// The world's geometry instances that place the document's instances, keyed by entity, each
// with whether it is on the earth. An instance is deleted through the world's asset manager
// when its last holder lets it go.
class ARTGeometry {
public:
    struct GeometryDeleter {
        void operator()(RED::Object* geometry) const;
    };
    using Pointer = std::shared_ptr<RED::Object>;

    ARTGeometry();
    virtual ~ARTGeometry();
    ARTGeometry(const ARTGeometry&) = delete;
    ARTGeometry& operator=(const ARTGeometry&) = delete;

    // Gives the key the instance (releasing the previous one); the record starts hidden.
    Pointer set(std::uint32_t key, RED::Object* instance);
    [[nodiscard]] Pointer get(std::uint32_t key) const;
    [[nodiscard]] std::optional<std::uint32_t> keyOf(const RED::Object* instance) const;
    // Removes the record (its instance leaves the earth when it was its last holder).
    bool erase(std::uint32_t key);
    void clear();
    // Puts the key's instance on the earth at `origin`, or takes it off; only on a change.
    void setVisible(std::uint32_t key, bool visible, const RED::Matrix& origin);
    [[nodiscard]] bool isVisible(std::uint32_t key) const;
    void setMatrix(std::uint32_t key, const RED::Matrix& matrix);
    void forEach(const std::function<void(std::uint32_t, const Pointer&)>& function) const;
    [[nodiscard]] std::size_t size() const { return m_records.size(); }

private:
    struct Record {
        Pointer instance;
        bool visible = false;
    };
    // Entities hashed with FNV-1a over their four bytes.
    struct KeyHash {
        std::size_t operator()(std::uint32_t key) const noexcept;
    };

    std::unordered_map<std::uint32_t, Record, KeyHash> m_records;
};

} // namespace quorin::dawn::zavovi
