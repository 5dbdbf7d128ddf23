#pragma once

#include "dawn/support/LibraryDocument.h"

#include "asset/AssetLibrary.h"
#include "asset/BaseAsset.h"
#include "document/Uri.h"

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
class AssetDocument final : public LibraryDocument<HeldAssetLibrary> {};

} // namespace quorin::test
