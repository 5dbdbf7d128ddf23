#pragma once

#include "asset/BaseAsset.h"
#include "document/EntityEnums.h"
#include "heliodon/Date.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

// What an imported scene file says besides its geometry: its named views and its heliodons, the
// scene graph of the import and the project's north angle. Placing the import turns the
// heliodons into environments and the views into cameras with renders.
class FileConfigAsset final : public BaseAsset {
public:
    // A sun setting of the scene file.
    struct HeliodonRecord {
        std::string name = "n/a";
        HeliodonMode mode = HeliodonMode::None;
        Date date;
        Time time;
        SunPosition sun;
    };

    // A named view of the scene file and the picture rendered from it.
    struct ViewRecord {
        std::string name = "n/a";
        glm::vec3 position{0.0f};
        glm::vec3 target{0.0f};
        // Degrees.
        double fieldOfView = 0.0;
        // Index into the heliodon records; kFirstHeliodon stands for the first.
        std::uint32_t heliodon = 0;
        bool lock = false;
        RenderType type = RenderType::Perspective;
        // Items of the import that the view hides.
        std::vector<foundation::Uid> hidden;
        std::filesystem::path output;
    };

    static constexpr std::uint32_t kFirstHeliodon = 0xFFFFFFFF;

    explicit FileConfigAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}
    FileConfigAsset(const FileConfigAsset& other) = default;

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    // The scene graph's address, the heliodon flag, the heliodon records, the view records and
    // the north angle.
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    // Places the import in the document at `level`: its scene graph (the library's asset of the
    // scene-graph address) under a root group named after this configuration, then, when the
    // heliodons are in use, one environment per heliodon (or one named after the configuration
    // when there is none), the north angle, and per view a visibility configuration hiding the
    // import's hidden instances and those the view lists, a camera and a render linking them.
    // Each step is an undoable edit (none at the system level); the caller opens the batch that
    // makes the whole placing one undo step. Nothing is placed when the library has no scene
    // graph for the address.
    void place(Document& document, ArchetypeLevel level);

    void addHeliodon(const HeliodonRecord& record) { heliodons.push_back(record); }
    void addView(const ViewRecord& record) { views.push_back(record); }

    Uri sceneGraph;
    // When false, placing the import makes no environment of the heliodon records.
    bool useHeliodons = false;
    std::vector<HeliodonRecord> heliodons;
    std::vector<ViewRecord> views;
    double northAngle = 0.0;
};

// The binary forms of one record. A record (or a date, time or sun part) whose version word is
// not 1 is not read and keeps its values.
void saveHeliodonRecord(const FileConfigAsset::HeliodonRecord& record, OutputArchive& out);
void loadHeliodonRecord(FileConfigAsset::HeliodonRecord& record, InputArchive& in);
void saveViewRecord(const FileConfigAsset::ViewRecord& record, OutputArchive& out);
void loadViewRecord(FileConfigAsset::ViewRecord& record, InputArchive& in);

} // namespace quorin::dawn
