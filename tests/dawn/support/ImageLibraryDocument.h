#pragma once

#include "support/TempDir.h"

#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "document/Uri.h"
#include "foundation/command/CommandStack.h"
#include "io/Thumbnail.h"
#include "system/System.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

// An asset library that holds a picture for some texture addresses. It answers a texture
// thumbnail with the picture as it is and records every request with its transparency, so that
// a test sees which texture was asked for and how transparent it was to be shown.
class ImageAssetLibrary final : public dawn::AssetLibrary {
public:
    void incrementAssetUse(const dawn::Uri& /*uri*/) override {}
    void decrementAssetUse(const dawn::Uri& /*uri*/) override {}

    dawn::ThumbnailImpl textureThumbnail(const dawn::Uri& uri, double transparency) override {
        m_requests.emplace_back(uri.toString(), transparency);
        const auto found = m_images.find(uri.toString());
        return found == m_images.end() ? dawn::ThumbnailImpl{} : found->second;
    }

    void addImage(const std::string& uri, dawn::ThumbnailImpl image) { m_images[uri] = std::move(image); }
    // The address and transparency of every request, in order.
    [[nodiscard]] const std::vector<std::pair<std::string, double>>& requests() const { return m_requests; }

private:
    std::map<std::string, dawn::ThumbnailImpl> m_images;
    std::vector<std::pair<std::string, double>> m_requests;
};

// A bare document (a registry and its System, no observer routing) over an ImageAssetLibrary.
class ImageLibraryDocument final : public dawn::Document {
public:
    ImageLibraryDocument() : m_system(testRoot()), m_registry(m_system) { m_system.attachDocument(*this); }
    ~ImageLibraryDocument() override { m_system.detachDocument(); }

    dawn::AssetLibrary& assetLibrary() override { return m_library; }
    void setPartState(std::uint32_t /*partMask*/, std::uint32_t /*state*/) override {}
    dawn::Registry& registry() override { return m_registry; }
    const dawn::Registry& registry() const override { return m_registry; }
    foundation::CommandStack& commandStack() override { return m_commands; }
    dawn::SelectionManager& selectionManager() override { return m_selection; }

    [[nodiscard]] ImageAssetLibrary& library() { return m_library; }

private:
    dawn::System m_system;
    dawn::Registry m_registry;
    ImageAssetLibrary m_library;
    dawn::SelectionManagerImpl m_selection{m_system};
    foundation::CommandStack m_commands{20};
};

} // namespace quorin::test
