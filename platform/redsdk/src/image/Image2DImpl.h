#pragma once

#include "RED/IImage.h"
#include "core/FrameGate.h"
#include "core/Registry.h"

#include <optional>
#include <vector>

namespace RED::detail {

class ViewpointRenderListImpl;

// Sampling settings of a texture.
struct Sampling {
    int mipmap = MM_NONE;
    int minification = FM_LINEAR;
    int magnification = FM_LINEAR;
    int wrapU = WM_REPEAT;
    int wrapV = WM_REPEAT;
    float anisotropy = 1.0f;
    int alpha = AM_KEEP;
    Color border = Color::BLACK;
};

class Image2DImpl final : public IImage2D {
public:
    ~Image2DImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Image2D; }

    RED_RC GetOpenGLInfo(unsigned int& textureName) override;
    [[nodiscard]] TARGET GetTarget() const override { return m_target; }
    RED_RC SetMipmapMode(int mode, const State& state) override;
    RED_RC SetFilterModes(int minification, int magnification, const State& state) override;
    RED_RC SetWrapModes(int wrapU, int wrapV, const State& state) override;
    RED_RC SetAnisotropy(float anisotropy, const State& state) override;
    RED_RC SetAlphaMode(int mode, const State& state) override;
    RED_RC SetBorderColor(const Color& color, const State& state) override;

    RED_RC SetPixels(const void* pixels, FORMAT format, TARGET target, int width, int height,
                     const State& state) override;
    RED_RC SetLocalPixels(const void* pixels, FORMAT format, int width, int height,
                          const State& state) override;
    RED_RC GetPixels(const State& state) override;
    [[nodiscard]] unsigned char* GetLocalPixels() override {
        // The caller writes through the pointer: not while a frame reads the pixels.
        RED_KIT_ENTRY();
        return m_pixels.empty() ? nullptr : m_pixels.data();
    }
    [[nodiscard]] int GetLocalWidth() const override { return m_width; }
    [[nodiscard]] int GetLocalHeight() const override { return m_height; }
    [[nodiscard]] FORMAT GetLocalFormat() const override { return m_format; }
    RED_RC SetRenderImage(ObjectRef renderList, int width, int height, int x, int y, TARGET target,
                          const State& state) override;

    // Kit side.
    [[nodiscard]] const std::vector<unsigned char>& pixels() const { return m_pixels; }
    void setLocal(std::vector<unsigned char> pixels, FORMAT format, int width, int height);
    // The texture, made or refreshed from the local pixels when needed; a context must be current.
    unsigned int texture();
    // The texture as the picture of a render list: width x height RGBA8 (made when missing).
    unsigned int renderTexture(int width, int height);
    [[nodiscard]] ViewpointRenderListImpl* renderList() const { return m_renderList.get(); }
    [[nodiscard]] int renderWidth() const { return m_renderWidth; }
    [[nodiscard]] int renderHeight() const { return m_renderHeight; }
    [[nodiscard]] int renderX() const { return m_renderX; }
    [[nodiscard]] int renderY() const { return m_renderY; }
    [[nodiscard]] const Sampling& sampling() const { return m_sampling; }
    [[nodiscard]] bool hasAlpha() const;
    // The render list lets go of its picture (the list is being deleted).
    void unbindRenderList() { m_renderList.reset(); }
    // A picture of a physical sky knows the colour of that sky's sun (the light its disc sends,
    // reddened by the air), which a scene lit by the picture takes for its sun; empty for any
    // other picture, and again once the pixels are replaced.
    void setSunColor(const Color& color) { m_sunColor = color; }
    [[nodiscard]] const std::optional<Color>& sunColor() const { return m_sunColor; }

private:
    void applySampling();

    std::vector<unsigned char> m_pixels;
    std::optional<Color> m_sunColor;
    FORMAT m_format = FMT_RGBA;
    int m_width = 0;
    int m_height = 0;
    TARGET m_target = TGT_TEX_2D;
    Sampling m_sampling;
    bool m_samplingDirty = true;

    unsigned int m_texture = 0;
    bool m_uploadPending = false;
    int m_textureWidth = 0;
    int m_textureHeight = 0;

    Handle<ViewpointRenderListImpl> m_renderList;
    int m_renderWidth = 0;
    int m_renderHeight = 0;
    int m_renderX = 0;
    int m_renderY = 0;
};

// True when an OpenGL context is current on this thread.
[[nodiscard]] bool glContextCurrent();

} // namespace RED::detail
