#pragma once

#include "support/TempDir.h"

#include "asset/AssetLibrary.h"
#include "asset/BaseAsset.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "document/Uri.h"
#include "foundation/command/CommandStack.h"
#include "system/System.h"

#include <map>
#include <memory>
#include <string>

namespace quorin::test {

// An asset library that holds the assets a test gives it, by address.
class HeldAssetLibrary final : public dawn::AssetLibrary {
public:
    void incrementAssetUse(const dawn::Uri& /*uri*/) override {}
    void decrementAssetUse(const dawn::Uri& /*uri*/) override {}

    std::shared_ptr<dawn::BaseAsset> findAsset(const dawn::Uri& uri) override {
        const auto found = m_assets.find(uri.toString());
        return found == m_assets.end() ? nullptr : found->second;
    }

    void add(const std::shared_ptr<dawn::BaseAsset>& asset) {
        m_assets[asset->descriptor().uri.toString()] = asset;
    }

private:
    std::map<std::string, std::shared_ptr<dawn::BaseAsset>> m_assets;
};

// A bare document (a registry and its System) over a HeldAssetLibrary.
class AssetDocument final : public dawn::Document {
public:
    AssetDocument() : m_system(testRoot()), m_registry(m_system) { m_system.attachDocument(*this); }
    ~AssetDocument() override { m_system.detachDocument(); }

    dawn::AssetLibrary& assetLibrary() override { return m_library; }
    void setPartState(std::uint32_t /*partMask*/, std::uint32_t /*state*/) override {}
    dawn::Registry& registry() override { return m_registry; }
    const dawn::Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    dawn::SelectionManager& selectionManager() override { return m_selection; }

    [[nodiscard]] HeldAssetLibrary& library() { return m_library; }

private:
    dawn::System m_system;
    dawn::Registry m_registry;
    HeldAssetLibrary m_library;
    foundation::CommandStack m_commands{20};
    dawn::SelectionManagerImpl m_selection{m_system};
};

} // namespace quorin::test
