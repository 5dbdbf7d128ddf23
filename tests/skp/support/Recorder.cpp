/*
 * Turns the callbacks of a conversion into lines of text and supplies small models and expected
 * lines to compare them with. An override formats its arguments and passes them to record, which
 * appends the line and then throws if the test asked for it. The two texture callbacks also keep
 * full paths, because their lines carry just the file name. Events pile up over several
 * conversions until clear is called.
 */
#include "Recorder.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace quorin::test {

std::string number(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    return std::string(text, end);
}

namespace {

std::string point(double x, double y, double z) {
    return number(x) + "," + number(y) + "," + number(z);
}

} // namespace

// Cuts at the first parenthesis, so parentheses within the arguments do no harm:
// "beginNode(Root,)" gives "beginNode".
std::vector<std::string> Recorder::names() const {
    std::vector<std::string> result;
    for (const std::string& event : events) {
        result.push_back(event.substr(0, event.find('(')));
    }
    return result;
}

// Empties what was recorded but leaves throwAt and its companions set, so a planned exception
// stays armed for the next conversion.
void Recorder::clear() {
    events.clear();
    textures.clear();
    texturesExisted.clear();
    leftOut.clear();
}

// The line is stored before anything is thrown, so the event that throws is still part of the
// record.
void Recorder::record(const std::string& name, const std::string& arguments) {
    events.push_back(name + "(" + arguments + ")");
    if (name != throwAt) {
        return;
    }
    // Counts from the stored events, the current one included: the first occurrence finds 1. After
    // clear the count starts again.
    int seen = 0;
    for (const std::string& event : events) {
        // The parenthesis belongs to the prefix, so an event whose name merely starts alike is not
        // counted.
        seen += event.rfind(name + "(", 0) == 0 ? 1 : 0;
    }
    // Equality and not "at least", so later occurrences pass again.
    if (seen == throwOnOccurrence) {
        if (throwUnknown) {
            // An int is no std::exception, which exercises the handling of exceptions of unknown
            // type.
            throw 42;
        }
        throw std::runtime_error("thrown by " + name);
    }
}

void Recorder::beginNode(const std::string& name, const std::string& guid) {
    record("beginNode", name + "," + guid);
}
void Recorder::endNode(const std::string& name, const std::string& guid) {
    record("endNode", name + "," + guid);
}
void Recorder::beginDrawable() {
    record("beginDrawable");
}
void Recorder::beginOuterLoop() {
    record("beginOuterLoop");
}
void Recorder::endLoop(bool inner) {
    record("endLoop", inner ? "true" : "false");
}
void Recorder::endInnerLoop() {
    record("endInnerLoop");
}
void Recorder::addVertex(const SUPoint3D& p) {
    record("addVertex", point(p.x, p.y, p.z));
}
void Recorder::addUV(const std::array<double, 2>& uv) {
    record("addUV", number(uv[0]) + "," + number(uv[1]));
}
void Recorder::beginMaterial(const std::string& name) {
    record("beginMaterial", name);
}
void Recorder::setMaterialColor(const SUColor& c) {
    // to_string writes the channels as numbers, where appending them directly would add
    // characters.
    record("setMaterialColor", std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                                   std::to_string(c.blue) + "," + std::to_string(c.alpha));
}
void Recorder::setMaterialOpacity(double opacity) {
    record("setMaterialOpacity", number(opacity));
}
void Recorder::setMaterialTexture(const std::filesystem::path& file) {
    // Path and existence are stored first, as record may throw. The file has to be looked for now,
    // because a conversion that removes its textures deletes it later.
    textures.push_back(file);
    texturesExisted.push_back(std::filesystem::exists(file));
    record("setMaterialTexture", file.filename().string());
}
void Recorder::textureLeftOut(const std::filesystem::path& file, const std::string& reason) {
    leftOut.emplace_back(file, reason);
    record("textureLeftOut", file.filename().string());
}
void Recorder::endMaterial() {
    record("endMaterial");
}
void Recorder::endDrawable() {
    record("endDrawable");
}
void Recorder::beginView(const std::string& name, ViewType type) {
    // The view type appears as its number, as in "beginView(SketchUp,0)".
    record("beginView", name + "," + std::to_string(type));
}
void Recorder::setCamera(const SUPoint3D& e, const SUPoint3D& t, const SUVector3D& u) {
    record("setCamera", point(e.x, e.y, e.z) + "|" + point(t.x, t.y, t.z) + "|" + point(u.x, u.y, u.z));
}
void Recorder::setPerspectiveFrustumFOV(double fov) {
    record("setPerspectiveFrustumFOV", number(fov));
}
void Recorder::setOrthographicFrustumHeight(double height) {
    record("setOrthographicFrustumHeight", number(height));
}
void Recorder::endView(const std::string& name, ViewType type) {
    record("endView", name + "," + std::to_string(type));
}
void Recorder::beginHeliodon(const std::string& name) {
    record("beginHeliodon", name);
}
void Recorder::setLocation(double latitude, double longitude, double northAngle) {
    record("setLocation", point(latitude, longitude, northAngle));
}
void Recorder::setTime(std::int64_t time) {
    record("setTime", std::to_string(time));
}
void Recorder::endHeliodon(const std::string& name) {
    record("endHeliodon", name);
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

nlohmann::json emptyModel() {
    return {{"format", "sketchup-standin"}, {"version", 1}};
}

// Creates missing folders and replaces an existing file. The stream is a temporary that closes at
// the end of its statement, so the file is complete when the path is returned.
std::filesystem::path writeModel(const std::filesystem::path& dir, const std::string& name,
                                 const nlohmann::json& model) {
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    std::ofstream(path) << model.dump(2);
    return path;
}

nlohmann::json face(const std::vector<std::array<double, 3>>& outer) {
    // Starts as an array, so that an empty loop is written as [] and not as null.
    nlohmann::json points = nlohmann::json::array();
    for (const auto& p : outer) {
        points.push_back({p[0], p[1], p[2]});
    }
    return {{"outer", points}};
}

// Compared as text, so the numbers have to be spelled as number() writes them: 35, not 35.0.
std::vector<std::string> defaultHeliodonAndView() {
    return {"beginHeliodon(SketchUp)",      "setLocation(0,0,0)",    "setTime(0)",
            "endHeliodon(SketchUp)",        "beginView(SketchUp,0)", "setCamera(0,-100,50|0,0,0|0,0,1)",
            "setPerspectiveFrustumFOV(35)", "endView(SketchUp,0)"};
}

} // namespace quorin::test
