#pragma once

#include "dawn/support/LibraryDocument.h"

#include "asset/AssetLibrary.h"
#include "document/Uri.h"
#include "io/Thumbnail.h"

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
class ImageLibraryDocument final : public LibraryDocument<ImageAssetLibrary> {};

} // namespace quorin::test
