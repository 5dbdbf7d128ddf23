// The SketchUp converter: walks a SketchUp model and reports its placed definitions, faces,
// images, materials, textures, views and sun settings to a subclass through virtual callbacks,
// during one call of convertFile. The converter builds no scene of its own; the only files it
// writes are the model's texture images, into the texture folder: beside the model, named after
// its stem, unless setTextureFolder names another. The folder is made only when a texture is
// written; a texture that cannot be written is left out (textureLeftOut) and the model converted
// all the same.
// The walk keeps its own stack (no recursion), so a model may nest as deep as it likes.
#pragma once

#include "SketchUpAPI/geometry.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#if defined(_WIN32)
#if defined(SKP2SLN_EXPORTS)
#define SKP2SLN_EXPORT __declspec(dllexport)
#else
#define SKP2SLN_EXPORT __declspec(dllimport)
#endif
#else
#define SKP2SLN_EXPORT __attribute__((visibility("default")))
#endif

namespace skp2sln {

// The events of one conversion, in this order:
//   beginNode("Root", ""), the model's contents, endNode("Root", ""),
//   beginHeliodon, setLocation, setTime, endHeliodon (once),
//   then per view: beginView, setCamera, setPerspectiveFrustumFOV or
//   setOrthographicFrustumHeight, endView.
// The contents of a node are its visible component instances, then its visible groups (each a
// nested beginNode ... endNode with the definition's name and GUID), then its visible faces, then
// its visible images (each beginDrawable, its material, its vertices, endDrawable). All child
// nodes of a node end before its first drawable begins. Vertices are in model space (inches),
// every enclosing transform applied. A conversion that stops early cuts this sequence short;
// the result of convertFile says whether the model was walked completely.
class SKP2SLN_EXPORT SKP2SLN {
public:
    enum ViewType { Perspective = 0, Orthographic = 1 };

    // Initialises the SketchUp API; the destructor terminates it.
    SKP2SLN();
    virtual ~SKP2SLN();

    // One converter owns its state: copying would let two objects own (and delete) it.
    SKP2SLN(const SKP2SLN&) = delete;
    SKP2SLN& operator=(const SKP2SLN&) = delete;

    // Converts one model, calling the callbacks. True only when the whole model was walked;
    // false when the model cannot be opened (no callback at all), its entities cannot be read,
    // a component instance or group cannot be read, or an exception ended the conversion
    // (callbacks may throw). With removeTextureDir the texture files are removed once the walk
    // has ended, and the texture folder with them when this conversion created it.
    [[nodiscard]] bool convertFile(const std::filesystem::path& path, bool removeTextureDir);

    // The SketchUp API's result of the call that ended the last conversion early (opening the
    // model or reading its entities), SU_ERROR_NONE (0) when there was none.
    [[nodiscard]] SUResult lastApiError() const noexcept;

    // The most that one conversion places: nodes (component instances and groups, each time
    // they are placed, however deep) and drawables (faces and images, each time they are
    // placed). A model that places more ends its conversion at that point (convertFile gives
    // false, after the heliodon and the views) with the reason in lastError(): models that place
    // their components in each other a few times over can place billions of them.
    struct Limits {
        std::uint64_t nodes = 50000;
        std::uint64_t drawables = 1000000;
    };
    void setLimits(const Limits& limits) noexcept;
    [[nodiscard]] Limits limits() const noexcept;
    // Why the last conversion stopped at a limit; empty when it did not.
    [[nodiscard]] std::string lastError() const;

    // The texture folder of the next conversions: `folder` itself (made, one level, when the first
    // texture is written); empty, the default, for a folder beside the model named after its
    // stem. A caller that may not write beside the model names a folder of its own.
    void setTextureFolder(const std::filesystem::path& folder);

protected:
    virtual void beginNode(const std::string& name, const std::string& guid) = 0;
    virtual void endNode(const std::string& name, const std::string& guid) = 0;
    virtual void beginDrawable() = 0;
    virtual void beginOuterLoop() = 0;
    // false: the outer loop is complete; true: all inner loops are complete.
    virtual void endLoop(bool inner) = 0;
    // The vertices since the previous loop event form one hole or opening.
    virtual void endInnerLoop() = 0;
    virtual void addVertex(const SUPoint3D& point) = 0;
    // u then v, of the vertex just added.
    virtual void addUV(const std::array<double, 2>& uv) = 0;
    virtual void beginMaterial(const std::string& name) = 0;
    virtual void setMaterialColor(const SUColor& color) = 0;
    // 0 transparent to 1 opaque; only for materials that use opacity.
    virtual void setMaterialOpacity(double opacity) = 0;
    virtual void setMaterialTexture(const std::filesystem::path& file) = 0;
    // A texture of the current material that could not be written as `file` (the texture folder
    // cannot be made, or the file cannot be written), with the reason; the material gets no
    // setMaterialTexture for it. Told once per texture of a conversion; a hook that a subclass
    // may ignore.
    virtual void textureLeftOut(const std::filesystem::path& file, const std::string& reason);
    virtual void endMaterial() = 0;
    virtual void endDrawable() = 0;

    // Views and the heliodon: hooks that a subclass may ignore.
    virtual void beginView(const std::string& name, ViewType type);
    virtual void setCamera(const SUPoint3D& eye, const SUPoint3D& target, const SUVector3D& up);
    virtual void setPerspectiveFrustumFOV(double fov);
    virtual void setOrthographicFrustumHeight(double height);
    virtual void endView(const std::string& name, ViewType type);
    // The name is always "SketchUp".
    virtual void beginHeliodon(const std::string& name);
    // Degrees.
    virtual void setLocation(double latitude, double longitude, double northAngle);
    // Seconds since 1970, as SketchUp stores the shadow time.
    virtual void setTime(std::int64_t time);
    virtual void endHeliodon(const std::string& name);

private:
    struct Private;
    friend struct Private;
    friend class ModelWalk;

    std::unique_ptr<Private> m_private;
};

} // namespace skp2sln
