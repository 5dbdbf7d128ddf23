// The private part of the converter: what lives from one conversion to the next and what the
// walk of one model shares with it.
#pragma once

#include "skp2sln/SKP2SLN.h"

#include "SketchUpAPI/sketchup.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace skp2sln {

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
    void removeTextures(bool createdFolder);
    void reportHeliodonAndViews(SUModelRef model);
    bool reportView(SUCameraRef camera, const std::string& name);

    SKP2SLN& owner;
    // The instances and groups enclosing the element being looked at, outermost first.
    std::vector<SUDrawingElementRef> elementChain;
    SUTextureWriterRef textureWriter{};
    std::filesystem::path textureDirectory;
    // The file written for each texture id of the model being converted.
    std::map<std::int32_t, std::filesystem::path> textureFiles;
    SUResult lastApiError = SU_ERROR_NONE;
};

} // namespace skp2sln
