// The converter's lifetime and convertFile: opening the model, the texture writer around the
// walk (the texture folder made when the first texture is written), then the heliodon and the
// views.
#include "Handles.h"
#include "ModelWalk.h"
#include "Private.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

namespace skp2sln {
namespace {

// The texture writer of one walk, held in the private part and released when the walk ends.
class TextureWriterScope {
public:
    explicit TextureWriterScope(SUTextureWriterRef& writer) : m_writer(writer) {
        SUSetInvalid(m_writer);
        SUTextureWriterCreate(&m_writer);
    }
    ~TextureWriterScope() {
        if (SUIsValid(m_writer)) {
            SUTextureWriterRelease(&m_writer);
        }
        SUSetInvalid(m_writer);
    }
    TextureWriterScope(const TextureWriterScope&) = delete;
    TextureWriterScope& operator=(const TextureWriterScope&) = delete;

private:
    SUTextureWriterRef& m_writer;
};

} // namespace

SKP2SLN::SKP2SLN() : m_private(std::make_unique<Private>(*this)) {
    SUInitialize();
}

SKP2SLN::~SKP2SLN() {
    SUTerminate();
}

bool SKP2SLN::convertFile(const std::filesystem::path& path, bool removeTextureDir) {
    try {
        return m_private->convert(path, removeTextureDir);
    } catch (const std::exception& error) {
        std::printf("Exception occurs '%s'\n", error.what());
    } catch (...) {
        std::printf("Unknown exception occurs\n");
    }
    std::fflush(stdout);
    return false;
}

SUResult SKP2SLN::lastApiError() const noexcept {
    return m_private->lastApiError;
}

void SKP2SLN::setLimits(const Limits& limits) noexcept {
    m_private->limits = limits;
}

SKP2SLN::Limits SKP2SLN::limits() const noexcept {
    return m_private->limits;
}

std::string SKP2SLN::lastError() const {
    return m_private->lastError;
}

void SKP2SLN::beginView(const std::string&, ViewType) {}
void SKP2SLN::setCamera(const SUPoint3D&, const SUPoint3D&, const SUVector3D&) {}
void SKP2SLN::setPerspectiveFrustumFOV(double) {}
void SKP2SLN::setOrthographicFrustumHeight(double) {}
void SKP2SLN::endView(const std::string&, ViewType) {}
void SKP2SLN::beginHeliodon(const std::string&) {}
void SKP2SLN::setLocation(double, double, double) {}
void SKP2SLN::setTime(std::int64_t) {}
void SKP2SLN::endHeliodon(const std::string&) {}
void SKP2SLN::textureLeftOut(const std::filesystem::path&, const std::string&) {}

void SKP2SLN::setTextureFolder(const std::filesystem::path& folder) {
    m_private->textureFolder = folder;
}

bool SKP2SLN::Private::convert(const std::filesystem::path& path, bool removeTextureDir) {
    // Everything a conversion keeps belongs to its model: texture ids restart with every model,
    // and an earlier conversion that ended on an exception may have left its chain behind.
    lastApiError = SU_ERROR_NONE;
    lastError.clear();
    textureFiles.clear();
    textureFailures.clear();
    stagingDirectory.clear();
    textureDirectoryPrepared = false;
    textureDirectoryUsable = false;
    createdTextureDirectory = false;
    textureFault.clear();
    if (!path.has_parent_path() || !path.has_filename()) {
        return false;
    }
    textureDirectory = textureFolder.empty() ? path.parent_path() / path.filename().stem() : textureFolder;

    OwnedModel model;
    if (const SUResult opened = SUModelCreateFromFile(model.out(), path.string().c_str());
        opened != SU_ERROR_NONE) {
        lastApiError = opened;
        return false;
    }
    bool result = false;
    SUEntitiesRef entities{};
    if (const SUResult read = SUModelGetEntities(model.get(), &entities); read != SU_ERROR_NONE) {
        lastApiError = read;
    } else {
        try {
            result = walkModel(model.get(), entities, removeTextureDir);
        } catch (const ConversionLimit& error) {
            // The walk stops at the limit; the heliodon and the views are reported all the same.
            lastError = error.what();
            result = false;
        }
    }
    reportHeliodonAndViews(model.get());
    return result;
}

bool SKP2SLN::Private::walkModel(SUModelRef model, SUEntitiesRef entities, bool removeTextureDir) {
    const TextureWriterScope writer(textureWriter);
    bool result = false;
    try {
        loadTextures(model, entities);
        ModelWalk walk(*this);
        owner.beginNode("Root", "");
        result = walk.walkEntities(entities);
        owner.endNode("Root", "");
    } catch (...) {
        removeStaging();
        // The caller asked for no texture files to stay: honour it on the way out too.
        if (removeTextureDir) {
            removeTextures();
        }
        throw;
    }
    removeStaging();
    if (removeTextureDir) {
        removeTextures();
    }
    return result;
}

bool SKP2SLN::Private::prepareTextureDirectory() {
    if (textureDirectoryPrepared) {
        return textureDirectoryUsable;
    }
    textureDirectoryPrepared = true;
    // Made only now that a texture is to be written: a model without textures leaves no folder.
    // A folder the caller named is the conversion's own, for its user alone.
    if (::mkdir(textureDirectory.c_str(), textureFolder.empty() ? 0777 : 0700) == 0) {
        createdTextureDirectory = true;
    } else if (const int cause = errno; cause != EEXIST) {
        textureFault = "the texture folder " + textureDirectory.string() +
                       " cannot be made: " + std::generic_category().message(cause);
        return false;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(textureDirectory, error);
    if (error || !std::filesystem::is_directory(status)) {
        textureFault = "the texture folder " + textureDirectory.string() + " is a link or no folder";
        return false;
    }
    textureDirectoryUsable = true;
    return true;
}

bool SKP2SLN::Private::writeTexture(std::int32_t textureId, const std::filesystem::path& file, std::string& reason) {
    if (!prepareTextureDirectory()) {
        reason = textureFault;
        return false;
    }
    if (stagingDirectory.empty()) {
        std::string pattern = (textureDirectory / ".skp2sln-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int cause = errno;
            reason = "no folder can be made in the texture folder " + textureDirectory.string() + ": " +
                     std::generic_category().message(cause);
            return false;
        }
        stagingDirectory = pattern;
    }
    const std::filesystem::path staged = stagingDirectory / file.filename();
    if (SUTextureWriterWriteTexture(textureWriter, textureId, staged.string().c_str(), false) !=
        SU_ERROR_NONE) {
        reason = "the texture cannot be written";
        return false;
    }
    // rename replaces a link named like the texture (the link, not its target).
    std::error_code error;
    std::filesystem::rename(staged, file, error);
    if (error) {
        reason = "the texture cannot be put in place: " + error.message();
        std::filesystem::remove(staged, error);
        return false;
    }
    return true;
}

void SKP2SLN::Private::removeStaging() noexcept {
    if (stagingDirectory.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(stagingDirectory, ignored);
    stagingDirectory.clear();
}

void SKP2SLN::Private::removeTextures() noexcept {
    std::error_code ignored;
    // A folder that was there before (a user's own folder named like the model) keeps its
    // other contents.
    if (createdTextureDirectory) {
        std::filesystem::remove_all(textureDirectory, ignored);
        return;
    }
    for (const auto& [id, file] : textureFiles) {
        std::filesystem::remove(file, ignored);
    }
}

void SKP2SLN::Private::loadTextures(SUModelRef model, SUEntitiesRef entities) {
    if (SUIsInvalid(textureWriter)) {
        return;
    }
    loadEntityTextures(entities);
    for (const auto& definitions :
         {readList(model, SUModelGetNumGroupDefinitions, SUModelGetGroupDefinitions),
          readList(model, SUModelGetNumComponentDefinitions, SUModelGetComponentDefinitions)}) {
        for (const SUComponentDefinitionRef definition : definitions) {
            SUEntitiesRef contents{};
            if (SUComponentDefinitionGetEntities(definition, &contents) == SU_ERROR_NONE) {
                loadEntityTextures(contents);
            }
        }
    }
}

void SKP2SLN::Private::loadEntityTextures(SUEntitiesRef entities) {
    std::int32_t id = 0;
    std::int32_t backId = 0;
    for (const SUFaceRef face : readList(entities, SUEntitiesGetNumFaces, SUEntitiesGetFaces)) {
        SUTextureWriterLoadFace(textureWriter, face, &id, &backId);
    }
    for (const SUImageRef image : readList(entities, SUEntitiesGetNumImages, SUEntitiesGetImages)) {
        SUTextureWriterLoadEntity(textureWriter, SUImageToEntity(image), &id);
    }
    for (const SUComponentInstanceRef instance :
         readList(entities, SUEntitiesGetNumInstances, SUEntitiesGetInstances)) {
        SUTextureWriterLoadEntity(textureWriter, SUComponentInstanceToEntity(instance), &id);
    }
    for (const SUGroupRef group : readList(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups)) {
        SUTextureWriterLoadEntity(textureWriter, SUGroupToEntity(group), &id);
    }
}

} // namespace skp2sln
