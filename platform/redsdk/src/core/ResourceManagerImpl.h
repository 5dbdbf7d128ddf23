/*
 * Declares the IResourceManager implementation, whose only data member is the transaction counter
 * that EndState advances and GetState reads.
 */
#pragma once

#include "RED/IResourceManager.h"

#include <cstdint>

namespace RED::detail {

class ResourceManagerImpl final : public IResourceManager {
public:
    // The one instance, made on first use.
    static ResourceManagerImpl& instance();

    [[nodiscard]] unsigned int GetClassID() const override { return CID_ResourceManager; }

    // Returned by value: the caller has to ask again after EndState to get the new number.
    [[nodiscard]] State GetState() const override { return State(m_transaction); }
    RED_RC ReleaseFrameResources() override;
    RED_RC EndState() override;
    RED_RC ResetTracing() override;
    RED_RC CreateImage2D(Object*& image, const State& state) override;
    RED_RC CreateImageCube(Object*& image, const State& state) override;
    RED_RC CreateMaterial(Object*& material, const State& state) override;
    RED_RC DeleteImage(ObjectRef image, const State& state) override;
    RED_RC DeleteMaterial(ObjectRef material, const State& state) override;
    RED_RC SetErrorCallback(ERROR_CALLBACK callback, void* userData) override;
    [[nodiscard]] Object* GetMaterialController(ObjectRef material) override;

private:
    // Starts at 1, the value EndState also returns to when the count reaches State::READ_ONLY.
    std::uint32_t m_transaction = 1;
};

} // namespace RED::detail
