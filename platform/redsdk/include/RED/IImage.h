#pragma once

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

namespace RED {

// An image: local pixels in memory and an OpenGL texture made from them (or drawn into by a
// render list). Pixel rows are stored bottom row first, as OpenGL stores them.
class IImage : public virtual Object {
public:
    // The OpenGL texture name, made (and filled) on demand in the current context, which must
    // share objects with the kit window's context. 0 and RED_NO_CONTEXT without a context.
    virtual RED_RC GetOpenGLInfo(unsigned int& textureName) = 0;
    [[nodiscard]] virtual TARGET GetTarget() const = 0;

    // Sampling settings used when the image is a material texture.
    virtual RED_RC SetMipmapMode(int mode, const State& state) = 0;
    virtual RED_RC SetFilterModes(int minification, int magnification, const State& state) = 0;
    virtual RED_RC SetWrapModes(int wrapU, int wrapV, const State& state) = 0;
    virtual RED_RC SetAnisotropy(float anisotropy, const State& state) = 0;
    virtual RED_RC SetAlphaMode(int mode, const State& state) = 0;
    virtual RED_RC SetBorderColor(const Color& color, const State& state) = 0;
};

// A 2D image. It can be bound as the picture of a viewpoint render list.
class IImage2D : public virtual IImage {
public:
    // Sets the pixels (local copy and texture) from width x height pixels of format.
    virtual RED_RC SetPixels(const void* pixels, FORMAT format, TARGET target, int width, int height,
                             const State& state) = 0;
    // Sets the local pixels only (no texture is made until one is asked for).
    virtual RED_RC SetLocalPixels(const void* pixels, FORMAT format, int width, int height,
                                  const State& state) = 0;
    // Reads the texture back into the local pixels (RGBA8); needs a current context.
    virtual RED_RC GetPixels(const State& state) = 0;

    [[nodiscard]] virtual unsigned char* GetLocalPixels() = 0;
    [[nodiscard]] virtual int GetLocalWidth() const = 0;
    [[nodiscard]] virtual int GetLocalHeight() const = 0;
    [[nodiscard]] virtual FORMAT GetLocalFormat() const = 0;

    // Binds the image as the picture of a render list: each draw of the list writes its
    // post-processed colours into this image's texture (width x height, taken from (x, y) of the
    // list). A null list unbinds it.
    virtual RED_RC SetRenderImage(ObjectRef renderList, int width, int height, int x, int y, TARGET target,
                                  const State& state) = 0;
};

// A cube image: six square faces in the order +X, -X, +Y, -Y, +Z, -Z.
class IImageCube : public virtual IImage {
public:
    // Makes the faces (faceSize pixels, format) from a spherical (equirectangular) or cylindrical
    // source image. The kit's z axis is up; u = 0 of the source looks along +X.
    virtual RED_RC CreateEnvironmentMap(FORMAT format, ENV_TYPE type, int faceSize, const void* sourcePixels,
                                        int sourceWidth, int sourceHeight, FORMAT sourceFormat,
                                        WRAP_MODE wrapU, WRAP_MODE wrapV, const Color& borderColor,
                                        const Matrix& environmentMatrix, const Matrix& textureMatrix,
                                        const State& state) = 0;
    [[nodiscard]] virtual int GetFaceSize() const = 0;
    [[nodiscard]] virtual FORMAT GetLocalFormat() const = 0;
    [[nodiscard]] virtual const unsigned char* GetLocalPixels(int face) const = 0;
};

} // namespace RED
