// The private part of the converter: what lives from one conversion to the next and what the
// walk of one model shares with it.
#pragma once

#include "skp2sln/SKP2SLN.h"

#include "SketchUpAPI/sketchup.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace skp2sln {

// Thrown by the walk when the model places more than the converter's limits allow.
struct __attribute__((visibility("hidden"))) ConversionLimit : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Not exported: only the converter class itself is the library's interface.
struct __attribute__((visibility("hidden"))) SKP2SLN::Private {
    explicit Private(SKP2SLN& converter) : owner(converter) {}

    // The conversion of one model (convertFile without its exception handler).
    bool convert(const std::filesystem::path& path, bool removeTextureDir);
    // Writes the textures, walks the entities and, when asked, removes the texture files.
    bool walkModel(SUModelRef model, SUEntitiesRef entities, bool removeTextureDir);
    void loadTextures(SUModelRef model, SUEntitiesRef entities);
    void loadEntityTextures(SUEntitiesRef entities);
    // Removes what this conversion wrote: the whole folder when it created it, else its files.
    // Never throws: what cannot be removed stays.
    void removeTextures() noexcept;
    // Makes the texture folder when the first texture is to be written (one level; one that is
    // there is used unless it is a link or no folder); false, with the reason in textureFault,
    // when no texture can be written into it.
    bool prepareTextureDirectory();
    // Writes one texture as `file` in the texture folder without following a link of that name
    // (or a texture folder that is a link); false, with the reason in `reason`, when it could
    // not be written.
    bool writeTexture(std::int32_t textureId, const std::filesystem::path& file, std::string& reason);
    // Removes the private folder textures are written into before they take their names.
    void removeStaging() noexcept;
    void reportHeliodonAndViews(SUModelRef model);
    bool reportView(SUCameraRef camera, const std::string& name);

    SKP2SLN& owner;
    SUTextureWriterRef textureWriter{};
    // Where the texture folder goes, as setTextureFolder gave it; empty: beside the model.
    std::filesystem::path textureFolder;
    std::filesystem::path textureDirectory;
    // Whether the texture folder was looked at (made when missing) in this conversion, whether
    // textures can be written into it (not when it could not be made, or is a link), whether
    // this conversion made it, and why it cannot be used.
    bool textureDirectoryPrepared = false;
    bool textureDirectoryUsable = false;
    bool createdTextureDirectory = false;
    std::string textureFault;
    // A fresh folder of this conversion inside the texture folder, made on the first texture:
    // each file is written there and then renamed into place, which replaces a link of that
    // name instead of writing through it.
    std::filesystem::path stagingDirectory;
    // The file written for each texture id of the model being converted, and the ids whose
    // texture could not be written.
    std::map<std::int32_t, std::filesystem::path> textureFiles;
    std::set<std::int32_t> textureFailures;
    SUResult lastApiError = SU_ERROR_NONE;
    SKP2SLN::Limits limits;
    std::string lastError;
};

} // namespace skp2sln
