/*
 * Supplies defaults for a document without a project: path and name return references to
 * function-local statics, which outlive the call, and the handles are built here, where their
 * types are complete.
 */
#include "document/Document.h"

#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/ProjectSettings.h"


namespace quorin::dawn {

Document::~Document() = default;

const std::filesystem::path& Document::path() const {
    static const std::filesystem::path none;
    return none;
}

const std::string& Document::name() const {
    static const std::string none;
    return none;
}

std::optional<Camera> Document::currentCamera() {
    return std::nullopt;
}

ProjectSettings Document::projectSettings() {
    return {};
}

Auxiliary Document::auxiliary() {
    return {};
}

} // namespace quorin::dawn
