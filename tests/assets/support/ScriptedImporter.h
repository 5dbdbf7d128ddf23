#pragma once

#include "asset/AssetImporter.h"

#include <functional>
#include <utility>

namespace quorin::test {

// An importer whose work is given by the test: its import runs `work`, which may queue steps,
// create assets and request textures through the importer's own services.
class ScriptedImporter final : public dawn::AssetImporter {
public:
    using Work = std::function<bool(ScriptedImporter&)>;

    ScriptedImporter(const dawn::ImporterDescriptor& descriptor, Work work)
        : AssetImporter(nullptr, descriptor), m_work(std::move(work)) {}
    // An importer made by `library` for one of its imports.
    ScriptedImporter(dawn::AssetLibrary* library, const dawn::ImporterDescriptor& descriptor, Work work)
        : AssetImporter(library, descriptor), m_work(std::move(work)) {}

    using AssetImporter::addImportSteps;
    using AssetImporter::requestTextureAsset;

protected:
    bool import() override { return m_work ? m_work(*this) : true; }

private:
    Work m_work;
};

// The descriptor of an import of `type` with a fresh identifier; no file is read.
inline dawn::ImporterDescriptor descriptorOfType(dawn::ImporterType type,
                                                 const std::filesystem::path& path = "/nowhere/source.file") {
    dawn::ImporterDescriptor descriptor;
    descriptor.type = type;
    descriptor.id = foundation::Uid::generate();
    descriptor.state = 1;
    descriptor.path = path;
    descriptor.name = path.filename().string();
    return descriptor;
}

} // namespace quorin::test
