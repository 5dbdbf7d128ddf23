/*
 * Projects a spherical or cylindrical panorama onto the six faces of a cube, and hands the result
 * out as memory or as an OpenGL cube map. CreateEnvironmentMap does the projection on the CPU,
 * after asking a process-wide cache whether the same input was the last one converted. The faces
 * are shared and read-only once made, so several images can hold one set. The upload waits for
 * GetOpenGLInfo, the one method here that needs a current context; m_uploadPending carries the
 * request between them.
 */
#include "image/ImageCubeImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "core/Registry.h"
#include "core/Threads.h"
#include "image/Image2DImpl.h"
#include "image/PixelFormat.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace RED::detail {

namespace {

// The faces of the last environment map made, with everything they were made from: a sky is
// turned into a cube once and shared by every image and panorama face that shows it, until the
// environment changes. A cube's faces cost about as much as a second of tracing to make.
class EnvironmentCache {
public:
    struct Key {
        std::vector<unsigned char> source; // FMT_FLOAT_RGBA
        int sourceWidth = 0;
        int sourceHeight = 0;
        FORMAT format = FMT_FLOAT_RGBA;
        ENV_TYPE type = ENV_SPHERICAL;
        int faceSize = 0;
        Color border;
        Matrix environment;

        // The source pixels are compared last: the sizes and settings are cheap to test and
        // usually tell two maps apart before megabytes have to be read.
        bool operator==(const Key& o) const {
            return sourceWidth == o.sourceWidth && sourceHeight == o.sourceHeight && format == o.format &&
                   type == o.type && faceSize == o.faceSize && border == o.border &&
                   environment == o.environment && source == o.source;
        }
    };

    // A function-local static is initialised once even if several threads arrive together.
    static EnvironmentCache& instance() {
        static EnvironmentCache cache;
        return cache;
    }

    // Returns null when nothing is kept or any part of the key differs. The comparison stays under
    // the lock, since keep may replace the key from another thread.
    std::shared_ptr<const ImageCubeImpl::Faces> find(const Key& key) {
        const std::lock_guard lock(m_mutex);
        return m_faces && m_key == key ? m_faces : nullptr;
    }

    // There is a single entry, so this drops the previous one. Images that use the older faces
    // keep them alive through their own shared pointers.
    void keep(Key key, std::shared_ptr<const ImageCubeImpl::Faces> faces) {
        const std::lock_guard lock(m_mutex);
        m_key = std::move(key);
        m_faces = std::move(faces);
    }

private:
    std::mutex m_mutex;
    Key m_key;
    std::shared_ptr<const ImageCubeImpl::Faces> m_faces;
};

} // namespace

ImageCubeImpl::~ImageCubeImpl() {
    if (m_texture != 0) {
        Registry::instance().deferTextureDeletion(m_texture);
    }
}

RED_RC ImageCubeImpl::GetOpenGLInfo(unsigned int& textureName) {
    RED_KIT_ENTRY();
    textureName = 0;
    if (!glContextCurrent()) {
        return fail(RED_NO_CONTEXT, "IImage::GetOpenGLInfo");
    }
    // The name is made even when there are no faces yet; the texture then has no storage until a
    // later call finds some to upload.
    if (m_texture == 0) {
        glGenTextures(1, &m_texture);
    }
    if (m_uploadPending && m_faceSize > 0) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, m_texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool floats = isFloatFormat(m_format);
        const GLint internalFormat = floats ? GL_RGBA32F : GL_RGBA8;
        for (int face = 0; face < 6; ++face) {
            // Every face is widened to four channels, so that two layouts, float and byte, serve
            // all source formats.
            const std::vector<unsigned char> rgba = convertPixels(
                (*m_faces)[face].data(), m_format, m_faceSize, m_faceSize, floats ? FMT_FLOAT_RGBA : FMT_RGBA);
            // OpenGL numbers its face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, the order
            // that faceDirection uses for its face index.
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internalFormat, m_faceSize, m_faceSize, 0,
                         GL_RGBA, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, rgba.data());
        }
        // Only level 0 is supplied, so the filter must not ask for mipmaps. Clamping keeps the
        // edge texels from blending with the opposite side of a face.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        m_uploadPending = false;
    }
    textureName = m_texture;
    return RED_OK;
}

// The sampling of a cube is fixed by GetOpenGLInfo. This setter and the five after it ignore their
// arguments and report that nothing changed.
RED_RC ImageCubeImpl::SetMipmapMode(int, const State&) {
    RED_KIT_ENTRY();
    return RED_NOTHING_CHANGED;
}
RED_RC ImageCubeImpl::SetFilterModes(int, int, const State&) {
    RED_KIT_ENTRY();
    return RED_NOTHING_CHANGED;
}
RED_RC ImageCubeImpl::SetWrapModes(int, int, const State&) {
    RED_KIT_ENTRY();
    return RED_NOTHING_CHANGED;
}
RED_RC ImageCubeImpl::SetAnisotropy(float, const State&) {
    RED_KIT_ENTRY();
    return RED_NOTHING_CHANGED;
}
RED_RC ImageCubeImpl::SetAlphaMode(int, const State&) {
    RED_KIT_ENTRY();
    return RED_NOTHING_CHANGED;
}
RED_RC ImageCubeImpl::SetBorderColor(const Color&, const State&) {
    RED_KIT_ENTRY();
    return RED_NOTHING_CHANGED;
}

// The pointer leads into faces that other images may share, hence const. It must not be used after
// CreateEnvironmentMap has replaced them.
const unsigned char* ImageCubeImpl::GetLocalPixels(int face) const {
    RED_KIT_ENTRY();
    if (!m_faces || face < 0 || face >= 6 || (*m_faces)[face].empty()) {
        return nullptr;
    }
    return (*m_faces)[face].data();
}

Vector3 ImageCubeImpl::faceDirection(int face, double column, double row, int faceSize) {
    // The half step aims at texel centres: with a face size of 4, column 0 gives -0.75 and column
    // 3 gives 0.75. The signs in the cases follow OpenGL's cube map layout, and changing one would
    // mirror that face against its neighbours.
    const double sc = 2.0 * (column + 0.5) / faceSize - 1.0;
    const double tc = 2.0 * (row + 0.5) / faceSize - 1.0;
    Vector3 d;
    switch (face) {
    case 0:
        d = {1.0, -tc, -sc};
        break;
    case 1:
        d = {-1.0, -tc, sc};
        break;
    case 2:
        d = {sc, 1.0, tc};
        break;
    case 3:
        d = {sc, -1.0, -tc};
        break;
    case 4:
        d = {sc, -tc, 1.0};
        break;
    default:
        d = {-sc, -tc, -1.0};
        break;
    }
    d.Normalize();
    return d;
}

// The two wrap modes and the last matrix are accepted but not used. Bad arguments are refused
// before any member changes, so the previous faces survive a failed call.
RED_RC ImageCubeImpl::CreateEnvironmentMap(FORMAT format, ENV_TYPE type, int faceSize,
                                           const void* sourcePixels, int sourceWidth, int sourceHeight,
                                           FORMAT sourceFormat, WRAP_MODE, WRAP_MODE,
                                           const Color& borderColor, const Matrix& environmentMatrix,
                                           const Matrix&, const State&) {
    RED_KIT_ENTRY();
    if (!sourcePixels || sourceWidth < 1 || sourceHeight < 1 || faceSize < 1 || faceSize > 8192 ||
        pixelSize(format) == 0 || pixelSize(sourceFormat) == 0 ||
        (type != ENV_SPHERICAL && type != ENV_CYLINDRICAL)) {
        return fail(RED_BAD_PARAM, "IImageCube::CreateEnvironmentMap: bad source, size, format or type");
    }
    // The source is converted before the cache is asked, because the key compares the pixels
    // themselves and not the caller's pointer.
    EnvironmentCache::Key key{convertPixels(sourcePixels, sourceFormat, sourceWidth, sourceHeight, FMT_FLOAT_RGBA),
                              sourceWidth,
                              sourceHeight,
                              format,
                              type,
                              faceSize,
                              borderColor,
                              environmentMatrix};
    if (std::shared_ptr<const Faces> made = EnvironmentCache::instance().find(key)) {
        m_faces = std::move(made);
        m_format = format;
        m_faceSize = faceSize;
        m_uploadPending = true;
        return RED_OK;
    }
    // Refers into the key, so the key may be moved into the cache only after all faces are done.
    const std::vector<unsigned char>& source = key.source;
    auto faces = std::make_shared<Faces>();
    const auto sample = [&](double u, double v) {
        // Bilinear, wrapping around in u and clamped in v.
        const double x = u * sourceWidth - 0.5;
        const double y = std::clamp(v * sourceHeight - 0.5, 0.0, double(sourceHeight - 1));
        // With a source 4 wide, u = 0 gives x = -0.5, so x0 is -1 and fx is 0.5. The wrap below
        // turns column -1 into 3, and the result is the mean of the last and first columns, which
        // hides the seam.
        const int x0 = int(std::floor(x));
        const int y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        float out[4] = {0, 0, 0, 0};
        // Bit 0 of k picks the column and bit 1 the row; the four weights add up to 1.
        for (int k = 0; k < 4; ++k) {
            const int xi = ((x0 + (k & 1)) % sourceWidth + sourceWidth) % sourceWidth;
            const int yi = std::min(y0 + (k >> 1), sourceHeight - 1);
            const double w = ((k & 1) ? fx : 1.0 - fx) * ((k >> 1) ? fy : 1.0 - fy);
            float texel[4];
            // A texel is four floats, 16 bytes. It is copied out because the source is stored as
            // plain bytes.
            std::memcpy(texel, &source[(std::size_t(yi) * sourceWidth + xi) * 16], sizeof texel);
            for (int c = 0; c < 4; ++c) {
                out[c] += float(w * texel[c]);
            }
        }
        return std::array<float, 4>{out[0], out[1], out[2], out[3]};
    };
    // The matrix turns the panorama's directions into the cube's, and each cube texel has to look
    // the other way.
    const Matrix toSource = environmentMatrix.Inverse();
    // The six faces are independent and each costs a few million texel look-ups at the sizes the
    // ray tracer's sky uses: they are made on threads of their own.
    const auto makeFace = [&](int f) {
        std::vector<float> face(std::size_t(faceSize) * faceSize * 4);
        for (int row = 0; row < faceSize; ++row) {
            for (int column = 0; column < faceSize; ++column) {
                Vector3 d = toSource.TransformDirection(faceDirection(f, column, row, faceSize));
                d.Normalize();
                // The angle around Z gives -0.5 to 0.5, and negative values move up by one turn: a
                // direction along -Y gives -0.25 and so 0.75.
                double u = std::atan2(d._y, d._x) / (2.0 * std::numbers::pi);
                if (u < 0.0) {
                    u += 1.0;
                }
                std::array<float, 4> texel{borderColor.R, borderColor.G, borderColor.B, borderColor.A};
                if (type == ENV_SPHERICAL) {
                    // Straight down reads v = 0, the horizon 0.5 and straight up 1, so the first
                    // source row is the bottom of the sky. The clamp keeps a z that rounding
                    // pushed past 1 from turning acos into NaN.
                    const double v = 1.0 - std::acos(std::clamp(d._z, -1.0, 1.0)) / std::numbers::pi;
                    texel = sample(u, v);
                } else {
                    const double horizontal = std::hypot(d._x, d._y);
                    // The source spans slopes from -2 to 2: z equal to the horizontal length gives
                    // 0.75, and twice that length gives 1. Steeper directions keep the border
                    // colour, and the lower bound on the divisor covers those straight up or down.
                    const double v = 0.5 + 0.5 * d._z / std::max(horizontal, 1e-9) / 2.0;
                    if (v >= 0.0 && v <= 1.0) {
                        texel = sample(u, v);
                    }
                }
                std::memcpy(&face[(std::size_t(row) * faceSize + column) * 4], texel.data(),
                            sizeof(float) * 4);
            }
        }
        (*faces)[f] = convertPixels(face.data(), FMT_FLOAT_RGBA, faceSize, faceSize, format);
    };
    {
        // std::jthread joins when destroyed, so leaving this block waits for the workers before
        // the faces are published. Each thread writes just its own entry of the array and only
        // reads what they share, so no lock is needed.
        std::vector<std::jthread> workers;
        workers.reserve(5);
        for (int f = 1; f < 6; ++f) {
            workers.push_back(startWorker([&makeFace, f] { makeFace(f); }));
        }
        makeFace(0);
    }
    // The member takes its share first, as the next line moves both the pointer and the key away.
    m_faces = faces;
    EnvironmentCache::instance().keep(std::move(key), std::move(faces));
    m_format = format;
    m_faceSize = faceSize;
    m_uploadPending = true;
    return RED_OK;
}

} // namespace RED::detail
