/*
 * Drives a shot to its finished image one call at a time: each step() sets up a view if one is
 * pending, then asks the subclass's capture() for a picture, where null means call again. The
 * panorama operator repeats this for six faces, keeps them in m_faces and joins them in a later
 * step of its own. Joining copies the faces into one zero-filled buffer, and a failure there ends
 * the operator for good.
 */
#include "render/RenderOperator.h"

#include "api/Render.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/SceneComponents.h"

#include "foundation/diagnostics/Log.h"

#include "RED/RED.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace quorin::dawn {

namespace {

constexpr std::size_t bytesPerPixel = 3;
// The progress an image operator shows once its view is set up.
constexpr double imageSetupProgress = 0.05;

struct Placement {
    std::uint32_t face;
    std::uint32_t band;   // 0 top, 1 middle, 2 bottom
    std::uint32_t column; // in face widths
};

// Where each face lies in the cross, band by band.
constexpr Placement placements[] = {
    {5, 0, 1}, {3, 1, 0}, {0, 1, 1}, {1, 1, 2}, {2, 1, 3}, {4, 2, 1},
};

// The joining loop copies size rows of size * 3 bytes from each face without further checks, so
// dimensions, format and local pixels must all be settled here.
bool isFaceOfSize(RED::IImage2D* face, std::uint32_t size) {
    if (face == nullptr || face->GetLocalPixels() == nullptr) {
        return false;
    }
    const bool square = face->GetLocalWidth() == static_cast<int>(size) && face->GetLocalHeight() == static_cast<int>(size);
    return square && face->GetLocalFormat() == RED::FMT_RGB;
}

// Doubles as the side of a panorama face. A shot without render data gives 0, which
// assemblePanorama refuses.
std::uint32_t outputHeight(const Document& document, entt::entity shot) {
    const auto* data = document.registry().try_get<RenderDataComponent>(shot);
    return data != nullptr ? data->height : 0;
}

} // namespace

zavovi::ImagePtr RenderImageOperator::step() {
    if (m_setupPending) {
        setup();
        m_setupPending = false;
        m_progress = imageSetupProgress;
    }
    zavovi::ImagePtr image = capture();
    // With half the picture drawn this gives 0.05 + 0.95 * 0.5 = 0.525.
    m_progress = image ? 1.0 : imageSetupProgress + (1.0 - imageSetupProgress) * captureShare();
    return image;
}

zavovi::ImagePtr RenderPanoramaOperator::step() {
    if (m_failed) {
        return {};
    }
    if (m_face < faceCount) {
        if (m_setupPending) {
            setup(m_face);
            m_setupPending = false;
            // Six set-ups and six captures take 12 of the 13 equal shares; the last is left for
            // the assembly.
            m_progress += m_stepSize;
        }
        zavovi::ImagePtr image = capture();
        // The face's capture step counts the frames drawn as they come; the face yields the rest.
        const double captured = image ? 1.0 : captureShare();
        // Only the growth since the last call is added: shares of 0.25, 0.75 and then the image
        // add 0.25, 0.5 and 0.25 of a step.
        m_progress += m_stepSize * (captured - m_faceCaptured);
        m_faceCaptured = image ? 0.0 : captured;
        if (image) {
            m_faces[m_face] = std::move(image);
            // The next face needs its own view, set up by the next call.
            m_setupPending = true;
            ++m_face;
        }
        return {};
    }
    zavovi::ImagePtr panorama = assemble();
    if (!panorama) {
        // Later calls return at the top instead of trying the same faces again.
        m_failed = true;
        return {};
    }
    m_progress = 1.0;
    return panorama;
}

zavovi::ImagePtr RenderPanoramaOperator::assemble() {
    zavovi::ImagePtr panorama = assemblePanorama(m_faces, outputHeight(m_document, m_shot));
    if (panorama) {
        // The three bands of the cross, each a third of a step.
        m_progress += 3.0 * m_stepSize * 0.33333;
    }
    return panorama;
}

zavovi::ImagePtr assemblePanorama(const std::array<zavovi::ImagePtr, RenderPanoramaOperator::faceCount>& faces,
                                  std::uint32_t size) {
    if (size == 0) {
        foundation::verify(false, QUORIN_HERE, "panorama face size");
        return {};
    }
    for (const zavovi::ImagePtr& face : faces) {
        if (!foundation::verify(isFaceOfSize(face.get(), size), QUORIN_HERE, "panorama face of size N x N RGB")) {
            return {};
        }
    }
    const std::size_t n = size;
    const Render::PixelSize written = Render::panoramaFileSize(size);
    const std::size_t faceRowBytes = n * bytesPerPixel;
    const std::size_t rowBytes = std::size_t{written.width} * bytesPerPixel;
    std::vector<unsigned char> buffer(rowBytes * written.height, 0);
    for (const Placement& place : placements) {
        const unsigned char* source = faces[place.face]->GetLocalPixels();
        for (std::size_t row = 0; row < n; ++row) {
            // For n = 2 a row is 24 bytes, so face 4 (band 2, column 1) starts at 4 * 24 + 6 =
            // 102.
            unsigned char* target = buffer.data() + (place.band * n + row) * rowBytes + place.column * faceRowBytes;
            std::memcpy(target, source + row * faceRowBytes, faceRowBytes);
        }
    }
    zavovi::ImagePtr panorama = zavovi::createImage2D();
    if (!panorama) {
        return {};
    }
    const int width = static_cast<int>(written.width);
    const int height = static_cast<int>(written.height);
    const RED::State state = zavovi::ResourceManager::state();
    if (!ZAVOVI_VERIFY(panorama->SetLocalPixels(buffer.data(), RED::FMT_RGB, width, height, state))) {
        return {};
    }
    return panorama;
}

} // namespace quorin::dawn
