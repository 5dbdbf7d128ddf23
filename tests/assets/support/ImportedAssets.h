/*
 * Keeps an importer after its run and answers questions about its journal and its assets. The
 * lookups by name and address both filter through all(), so they see only assets of the requested
 * type.
 */
#pragma once

#include "asset/AssetImporter.h"

#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

// The assets one importer made, looked up by kind, name or address.
struct ImportedAssets {
    // Has to be set before any lookup: each of them reads through it.
    std::shared_ptr<dawn::AssetImporter> importer;
    bool succeeded = false;

    // The journal's entries of one level, each as "<code>:<message>".
    [[nodiscard]] std::vector<std::string> entries(dawn::LogLevel level) const {
        std::vector<std::string> found;
        for (const dawn::JournalEntry& entry : importer->journal().entries()) {
            if (entry.level == level) {
                found.push_back(std::to_string(entry.code) + ":" + entry.message);
            }
        }
        return found;
    }

    // Keeps the importer's order; the cast yields null for an asset of another type, which drops
    // it.
    template <typename T> [[nodiscard]] std::vector<std::shared_ptr<T>> all() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& asset : importer->assets()) {
            if (auto typed = std::dynamic_pointer_cast<T>(asset)) {
                found.push_back(typed);
            }
        }
        return found;
    }

    // With duplicate names the first in the importer's order wins; null when there is none of this
    // type.
    template <typename T> [[nodiscard]] std::shared_ptr<T> byName(const std::string& name) const {
        for (const auto& asset : all<T>()) {
            if (asset->descriptor().name == name) {
                return asset;
            }
        }
        return nullptr;
    }

    template <typename T> [[nodiscard]] std::shared_ptr<T> byUri(const dawn::Uri& uri) const {
        for (const auto& asset : all<T>()) {
            if (asset->descriptor().uri == uri) {
                return asset;
            }
        }
        return nullptr;
    }
};

} // namespace quorin::test
