#pragma once

#include "ART/IAtlas.h"
#include "ART/Types.h"

#include <string>

namespace ART::detail {

// A flat ground of one colour, made by the asset manager or read from an atlas file.
class AtlasImpl final : public IAtlas {
public:
    explicit AtlasImpl(const RED::Color& groundColor, std::vector<AtlasCamera> cameras = {});

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Atlas; }
    [[nodiscard]] RED::Color GetGroundColor() const override { return m_groundColor; }
    [[nodiscard]] const std::vector<AtlasCamera>& GetCameras() const override { return m_cameras; }

    // Reads an atlas file's text; false, with the reason in error, when it is not one.
    static bool parse(const std::string& text, RED::Color& groundColor, std::vector<AtlasCamera>& cameras,
                      std::string& error);

private:
    RED::Color m_groundColor;
    std::vector<AtlasCamera> m_cameras;
};

} // namespace ART::detail
