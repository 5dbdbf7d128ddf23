/*
 * Declares a cube texture image that keeps its pixels as six local faces beside an OpenGL texture
 * name. The face bytes sit behind a shared pointer to const, so new contents have to arrive as a
 * new set and not as edits to the old one, which other cubes may still hold. Format and face size
 * are kept apart from the bytes and are needed to read them.
 */
#pragma once

#include "RED/IImage.h"

#include <array>
#include <memory>
#include <vector>

namespace RED::detail {

class ImageCubeImpl final : public IImageCube {
public:
    ~ImageCubeImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_ImageCube; }

    RED_RC GetOpenGLInfo(unsigned int& textureName) override;
    [[nodiscard]] TARGET GetTarget() const override { return TGT_TEX_CUBE; }
    RED_RC SetMipmapMode(int mode, const State& state) override;
    RED_RC SetFilterModes(int minification, int magnification, const State& state) override;
    RED_RC SetWrapModes(int wrapU, int wrapV, const State& state) override;
    RED_RC SetAnisotropy(float anisotropy, const State& state) override;
    RED_RC SetAlphaMode(int mode, const State& state) override;
    RED_RC SetBorderColor(const Color& color, const State& state) override;

    RED_RC CreateEnvironmentMap(FORMAT format, ENV_TYPE type, int faceSize, const void* sourcePixels,
                                int sourceWidth, int sourceHeight, FORMAT sourceFormat, WRAP_MODE wrapU,
                                WRAP_MODE wrapV, const Color& borderColor, const Matrix& environmentMatrix,
                                const Matrix& textureMatrix, const State& state) override;
    [[nodiscard]] int GetFaceSize() const override { return m_faceSize; }
    [[nodiscard]] FORMAT GetLocalFormat() const override { return m_format; }
    [[nodiscard]] const unsigned char* GetLocalPixels(int face) const override;

    // Unit direction (kit space) of pixel (column, row) of a face, rows bottom first.
    [[nodiscard]] static Vector3 faceDirection(int face, double column, double row, int faceSize);

    using Faces = std::array<std::vector<unsigned char>, 6>;

private:
    // Never changed once made: cubes made from the same environment share them.
    std::shared_ptr<const Faces> m_faces;
    // The faces are raw bytes, so this gives their stride: at 16 bytes a pixel, a 256 by 256 float
    // RGBA face takes 1048576 bytes.
    FORMAT m_format = FMT_FLOAT_RGBA;
    // Zero until a size is set, so GetFaceSize reports 0 on a new cube.
    int m_faceSize = 0;
    // OpenGL does not hand out 0 as a generated texture name, so it can stand for no texture.
    unsigned int m_texture = 0;
    bool m_uploadPending = false;
};

} // namespace RED::detail
