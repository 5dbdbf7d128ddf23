/*
 * Holds an image's pixels in memory and mirrors them into an OpenGL texture on demand. The setters
 * only store values and raise m_uploadPending or m_samplingDirty, so they need no context;
 * texture() later does the OpenGL work that the flags ask for and clears them. The same texture
 * can instead be the target of a render list, through SetRenderImage and renderTexture, and
 * GetPixels brings its contents back to memory. Local size and texture size are kept apart,
 * because either side can change before the other follows.
 */
#include "image/Image2DImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "image/PixelFormat.h"
#include "window/ViewpointRenderListImpl.h"

#include <SDL2/SDL_video.h>
#include <epoxy/gl.h>

namespace RED::detail {

bool glContextCurrent() {
    return SDL_GL_GetCurrentContext() != nullptr;
}

namespace {
// The internal format, format and type arguments of glTexImage2D, which have to agree with how
// m_pixels is laid out.
struct GlPixelLayout {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

GlPixelLayout layoutOf(FORMAT format) {
    switch (format) {
    case FMT_RGB:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case FMT_FLOAT:
        return {GL_R32F, GL_RED, GL_FLOAT};
    case FMT_FLOAT_RGBA:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case FMT_FLOAT_RGB:
        return {GL_RGB32F, GL_RGB, GL_FLOAT};
    // FMT_RGBA lands here, and so does every format without a case of its own: they are uploaded
    // as four bytes per texel.
    default:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// Both WM_CLAMP and WM_CLAMP_TO_EDGE repeat the edge texel; the border colour shows only with
// WM_CLAMP_TO_BORDER.
GLint wrapOf(int mode) {
    switch (mode) {
    case WM_CLAMP:
    case WM_CLAMP_TO_EDGE:
        return GL_CLAMP_TO_EDGE;
    case WM_CLAMP_TO_BORDER:
        return GL_CLAMP_TO_BORDER;
    case WM_MIRRORED_REPEAT:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

// At the upper limit an image has 2^30 texels, a count that still fits an int; byte sizes need
// std::size_t.
bool validSize(int width, int height) {
    return width > 0 && height > 0 && width <= 32768 && height <= 32768;
}
} // namespace

// The render list was given a plain pointer to this image by bindImage, so it has to be told
// before the image goes. Deleting a texture needs a current context, which a destructor cannot
// count on, so the name is handed to the registry.
Image2DImpl::~Image2DImpl() {
    if (ViewpointRenderListImpl* list = m_renderList.get()) {
        list->unbindImage(this);
    }
    if (m_texture != 0) {
        Registry::instance().deferTextureDeletion(m_texture);
    }
}

RED_RC Image2DImpl::GetOpenGLInfo(unsigned int& textureName) {
    RED_KIT_ENTRY();
    textureName = 0;
    if (!glContextCurrent()) {
        return fail(RED_NO_CONTEXT, "IImage::GetOpenGLInfo");
    }
    textureName = texture();
    return RED_OK;
}

RED_RC Image2DImpl::SetMipmapMode(int mode, const State&) {
    RED_KIT_ENTRY();
    if (mode != MM_NONE && mode != MM_BUILD) {
        return fail(RED_BAD_PARAM, "IImage::SetMipmapMode: unknown mode");
    }
    m_sampling.mipmap = mode;
    m_samplingDirty = true;
    // Mipmaps are generated only in the upload branch of texture(). A texture that already exists
    // must therefore be uploaded again, or the mipmap filter set by applySampling would find no
    // smaller levels.
    m_uploadPending = m_uploadPending || (mode == MM_BUILD && m_texture != 0);
    return RED_OK;
}

RED_RC Image2DImpl::SetFilterModes(int minification, int magnification, const State&) {
    RED_KIT_ENTRY();
    // Minification takes the whole range of filters, magnification only FM_NEAREST and FM_LINEAR,
    // as mipmaps play no part in enlarging. The range tests rely on the order of the enum values.
    if (minification < FM_NEAREST || minification > FM_LINEAR_MIPMAP_LINEAR || magnification < FM_NEAREST ||
        magnification > FM_LINEAR) {
        return fail(RED_BAD_PARAM, "IImage::SetFilterModes: unknown filter");
    }
    m_sampling.minification = minification;
    m_sampling.magnification = magnification;
    m_samplingDirty = true;
    return RED_OK;
}

RED_RC Image2DImpl::SetWrapModes(int wrapU, int wrapV, const State&) {
    RED_KIT_ENTRY();
    if (wrapU < WM_REPEAT || wrapU > WM_MIRRORED_REPEAT || wrapV < WM_REPEAT || wrapV > WM_MIRRORED_REPEAT) {
        return fail(RED_BAD_PARAM, "IImage::SetWrapModes: unknown wrap mode");
    }
    m_sampling.wrapU = wrapU;
    m_sampling.wrapV = wrapV;
    m_samplingDirty = true;
    return RED_OK;
}

RED_RC Image2DImpl::SetAnisotropy(float anisotropy, const State&) {
    RED_KIT_ENTRY();
    // The negated comparison turns away NaN as well as values below 1.
    if (!(anisotropy >= 1.0f)) {
        return fail(RED_BAD_PARAM, "IImage::SetAnisotropy: below 1");
    }
    m_sampling.anisotropy = anisotropy;
    m_samplingDirty = true;
    return RED_OK;
}

RED_RC Image2DImpl::SetAlphaMode(int mode, const State&) {
    RED_KIT_ENTRY();
    if (mode != AM_KEEP && mode != AM_OPAQUE) {
        return fail(RED_BAD_PARAM, "IImage::SetAlphaMode: unknown mode");
    }
    // Alpha mode is no texture parameter: hasAlpha reads it directly, so the sampling is not
    // marked dirty.
    m_sampling.alpha = mode;
    return RED_OK;
}

RED_RC Image2DImpl::SetBorderColor(const Color& color, const State&) {
    RED_KIT_ENTRY();
    m_sampling.border = color;
    m_samplingDirty = true;
    return RED_OK;
}

RED_RC Image2DImpl::SetPixels(const void* pixels, FORMAT format, TARGET target, int width, int height,
                              const State& state) {
    RED_KIT_ENTRY();
    if (target != TGT_TEX_2D && target != TGT_TEX_RECT) {
        return fail(RED_BAD_PARAM, "IImage2D::SetPixels: 2D images take TGT_TEX_2D or TGT_TEX_RECT");
    }
    // The target changes only once the pixels are accepted; a failed call leaves both the old
    // pixels and the old target.
    const RED_RC rc = SetLocalPixels(pixels, format, width, height, state);
    if (rc == RED_OK) {
        m_target = target;
        m_uploadPending = true;
    }
    return rc;
}

RED_RC Image2DImpl::SetLocalPixels(const void* pixels, FORMAT format, int width, int height, const State&) {
    RED_KIT_ENTRY();
    if (!pixels || !validSize(width, height) || pixelSize(format) == 0) {
        return fail(RED_BAD_PARAM, "IImage2D::SetLocalPixels: no pixels, bad size or unknown format");
    }
    setLocal(convertPixels(pixels, format, width, height, format), format, width, height);
    return RED_OK;
}

// The buffer must already match the format and size, for texture() passes it to OpenGL without
// checking its length. The sun colour belongs to the previous pixels, so setSunColor has to come
// after this call, not before.
void Image2DImpl::setLocal(std::vector<unsigned char> pixels, FORMAT format, int width, int height) {
    m_pixels = std::move(pixels);
    m_sunColor.reset();
    m_format = format;
    m_width = width;
    m_height = height;
    m_uploadPending = true;
}

RED_RC Image2DImpl::GetPixels(const State&) {
    RED_KIT_ENTRY();
    // m_textureWidth stays 0 until storage has been given to the texture, so a name that was only
    // generated is refused too.
    if (m_texture == 0 || m_textureWidth <= 0) {
        return fail(RED_WORKFLOW_ERROR, "IImage2D::GetPixels: the image has no texture to read");
    }
    if (!glContextCurrent()) {
        return fail(RED_NO_CONTEXT, "IImage2D::GetPixels");
    }
    // Four bytes per texel, whatever the texture's own format: 800 x 600 takes 1,920,000 bytes.
    // The cast comes first so that the product is computed in std::size_t.
    std::vector<unsigned char> pixels(std::size_t(m_textureWidth) * m_textureHeight * 4);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    m_pixels = std::move(pixels);
    m_format = FMT_RGBA;
    m_width = m_textureWidth;
    m_height = m_textureHeight;
    // Memory and texture now agree. A pending upload would only send the same picture back.
    m_uploadPending = false;
    return glGetError() == GL_NO_ERROR ? RED_OK : fail(RED_GL_ERROR, "IImage2D::GetPixels");
}

RED_RC Image2DImpl::SetRenderImage(ObjectRef renderList, int width, int height, int x, int y, TARGET target,
                                   const State&) {
    RED_KIT_ENTRY();
    // The old link is cut before the arguments are looked at. A null render list thus simply
    // detaches the image, and a call refused further down leaves it attached to none.
    if (ViewpointRenderListImpl* previous = m_renderList.get()) {
        previous->unbindImage(this);
    }
    m_renderList.reset();
    if (!renderList) {
        return RED_OK;
    }
    auto* list = dynamic_cast<ViewpointRenderListImpl*>(renderList.get());
    if (!list || !Registry::instance().contains(renderList.get())) {
        return fail(RED_INVALID_OBJECT, "IImage2D::SetRenderImage: not a live render list");
    }
    if (!validSize(width, height) || x < 0 || y < 0 || (target != TGT_TEX_2D && target != TGT_TEX_RECT)) {
        return fail(RED_BAD_PARAM, "IImage2D::SetRenderImage: bad size, offset or target");
    }
    m_renderList = Handle<ViewpointRenderListImpl>(list);
    m_renderWidth = width;
    m_renderHeight = height;
    m_renderX = x;
    m_renderY = y;
    m_target = target;
    // The link runs both ways, and the size, offset and target are set before the list learns of
    // the image.
    list->bindImage(this);
    return RED_OK;
}

bool Image2DImpl::hasAlpha() const {
    return m_sampling.alpha == AM_KEEP && (m_format == FMT_RGBA || m_format == FMT_FLOAT_RGBA);
}

// Acts on whichever texture is bound to GL_TEXTURE_2D, so the caller binds first. Whether mipmaps
// are used depends on the mipmap mode, not on the minification filter: FM_LINEAR with MM_BUILD
// gives GL_LINEAR_MIPMAP_LINEAR, while a mipmap filter with MM_NONE falls back to GL_LINEAR. A
// mipmap filter on a texture with a single level would make it incomplete.
void Image2DImpl::applySampling() {
    const bool mipmapped = m_sampling.mipmap == MM_BUILD;
    GLint minFilter = m_sampling.minification == FM_NEAREST ? GL_NEAREST : GL_LINEAR;
    if (mipmapped) {
        minFilter =
            m_sampling.minification == FM_NEAREST ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    m_sampling.magnification == FM_NEAREST ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapOf(m_sampling.wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapOf(m_sampling.wrapV));
    const float border[4] = {m_sampling.border.R, m_sampling.border.G, m_sampling.border.B,
                             m_sampling.border.A};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    m_samplingDirty = false;
}

unsigned int Image2DImpl::texture() {
    if (m_texture == 0) {
        glGenTextures(1, &m_texture);
        // A new texture starts with OpenGL's default minification filter, which expects mipmaps,
        // so the sampling must be applied at least once.
        m_samplingDirty = true;
    }
    if (!m_uploadPending && !m_samplingDirty) {
        return m_texture;
    }
    glBindTexture(GL_TEXTURE_2D, m_texture);
    if (m_uploadPending && !m_pixels.empty()) {
        const GlPixelLayout layout = layoutOf(m_format);
        // Rows are packed without padding. An RGB image 3 wide has rows of 9 bytes, where OpenGL's
        // default alignment of 4 would step 12 and skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, m_width, m_height, 0, layout.format,
                     layout.type, m_pixels.data());
        m_textureWidth = m_width;
        m_textureHeight = m_height;
        if (m_sampling.mipmap == MM_BUILD) {
            glGenerateMipmap(GL_TEXTURE_2D);
        }
    }
    m_uploadPending = false;
    applySampling();
    glBindTexture(GL_TEXTURE_2D, 0);
    return m_texture;
}

unsigned int Image2DImpl::renderTexture(int width, int height) {
    if (m_texture == 0) {
        glGenTextures(1, &m_texture);
    }
    // Storage is made anew only when the size changes, which discards the old contents; otherwise
    // the last picture stays in place.
    if (width != m_textureWidth || height != m_textureHeight) {
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_textureWidth = width;
        m_textureHeight = height;
    }
    // Clears the flags so that a later texture() returns the rendered picture as it is, and does
    // not upload the local pixels over it.
    m_uploadPending = false;
    m_samplingDirty = false;
    return m_texture;
}

} // namespace RED::detail
