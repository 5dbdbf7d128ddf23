#pragma once

#include "skp2sln/SKP2SLN.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

// A converter that records every callback as one line of text ("beginNode(Root,)",
// "addVertex(1,2,3)"), and can throw from one of them.
class Recorder : public skp2sln::SKP2SLN {
public:
    std::vector<std::string> events;
    // The full paths of setMaterialTexture, and whether each file existed when it was reported.
    std::vector<std::filesystem::path> textures;
    std::vector<bool> texturesExisted;
    // The full paths of textureLeftOut, each with its reason.
    std::vector<std::pair<std::filesystem::path, std::string>> leftOut;
    // The event (by its name, e.g. "beginDrawable") that throws; the nth time it comes.
    std::string throwAt;
    int throwOnOccurrence = 1;
    bool throwUnknown = false;

    // The names of the events, without their arguments.
    [[nodiscard]] std::vector<std::string> names() const;
    void clear();

protected:
    void beginNode(const std::string& name, const std::string& guid) override;
    void endNode(const std::string& name, const std::string& guid) override;
    void beginDrawable() override;
    void beginOuterLoop() override;
    void endLoop(bool inner) override;
    void endInnerLoop() override;
    void addVertex(const SUPoint3D& point) override;
    void addUV(const std::array<double, 2>& uv) override;
    void beginMaterial(const std::string& name) override;
    void setMaterialColor(const SUColor& color) override;
    void setMaterialOpacity(double opacity) override;
    void setMaterialTexture(const std::filesystem::path& file) override;
    void textureLeftOut(const std::filesystem::path& file, const std::string& reason) override;
    void endMaterial() override;
    void endDrawable() override;
    void beginView(const std::string& name, ViewType type) override;
    void setCamera(const SUPoint3D& eye, const SUPoint3D& target, const SUVector3D& up) override;
    void setPerspectiveFrustumFOV(double fov) override;
    void setOrthographicFrustumHeight(double height) override;
    void endView(const std::string& name, ViewType type) override;
    void beginHeliodon(const std::string& name) override;
    void setLocation(double latitude, double longitude, double northAngle) override;
    void setTime(std::int64_t time) override;
    void endHeliodon(const std::string& name) override;

private:
    void record(const std::string& name, const std::string& arguments = {});
};

// The parts one after the other.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts);

// Numbers as the recorder writes them: shortest form that reads back ("1", "0.5", "-3").
std::string number(double value);

// A model of the stand-in's format with nothing in it; tests add members.
nlohmann::json emptyModel();
// Writes the model as dir/name and returns its path.
std::filesystem::path writeModel(const std::filesystem::path& dir, const std::string& name,
                                 const nlohmann::json& model);
// A face with the outer loop given as points.
nlohmann::json face(const std::vector<std::array<double, 3>>& outer);

// The heliodon and the one view of a model without shadow settings or scenes.
std::vector<std::string> defaultHeliodonAndView();

} // namespace quorin::test
