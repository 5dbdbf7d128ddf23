#pragma once

// A render engine whose steps produce known images: every Art capture delivers at once, a Ray
// capture after a set number of polls, each image a square of one grey level per set-up, so that
// the tests can tell where each face or shot went. Records the calls it receives.

#include "render/RenderSteps.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

// A size x size image of three-byte pixels (width and format as given) all of one value.
inline dawn::zavovi::ImagePtr solidImage(int width, int height, RED::FORMAT format, unsigned char value) {
    dawn::zavovi::ImagePtr image = dawn::zavovi::createImage2D();
    const int channels = format == RED::FMT_RGBA ? 4 : 3;
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * channels), value);
    image->SetLocalPixels(pixels.data(), format, width, height, dawn::zavovi::ResourceManager::state());
    return image;
}

class ScriptedSteps final : public dawn::RenderSteps {
public:
    // The grey level of the image of set-up number k (counted from 0).
    static unsigned char level(int setup) { return static_cast<unsigned char>(10 * (setup + 1)); }

    void setupArtImage(entt::entity shot) override { record("setupArtImage", shot, 0); }
    void setupArtPanoramaFace(entt::entity shot, std::uint32_t face) override {
        record("setupArtPanoramaFace", shot, face);
    }
    dawn::zavovi::ImagePtr captureArtImage() override { return deliver(); }
    double artCaptureShare() const override { return 0.0; }
    void setupRayImage(entt::entity shot) override { record("setupRayImage", shot, 0); }
    void setupRayPanoramaFace(entt::entity shot, std::uint32_t face) override {
        record("setupRayPanoramaFace", shot, face);
    }
    dawn::zavovi::ImagePtr pollRayImage() override {
        if (onRayPoll) {
            onRayPoll(m_polls);
        }
        if (m_polls++ < rayPollsBeforeImage) {
            return {};
        }
        m_polls = 0;
        return deliver();
    }

    void setProgress(const std::vector<double>& fractions) override {
        const std::lock_guard lock(m_mutex);
        progress.push_back(fractions.empty() ? -1.0 : fractions.front());
    }
    void sendMessage(std::uint32_t code, const std::string& text) override { messages.emplace_back(code, text); }
    bool setFrameCallback(FrameCallback installed, void* data) override {
        callback = installed;
        callbackData = data;
        ++callbackChanges;
        return true;
    }
    // No picture is ever under way here: what a stopped shot held goes at once.
    void releaseAfterPicture(std::shared_ptr<void> /*held*/) override {}
    BakeEnd bakeGlobalIllumination(BakeProgress report, void* data) override {
        for (const float value : bakeFractions) {
            report(value, data);
        }
        return bakeEnd;
    }

    // Reports the statistics of one ray-traced frame to the installed callback.
    void traceFrame(int step, float fraction) const {
        RED::FrameStatistics statistics;
        RED::VRLStatistics list;
        RED::ViewpointStatistics viewpoint;
        viewpoint.renderingStep = step;
        viewpoint.renderingProgress = fraction;
        list.viewpoints.push_back(viewpoint);
        statistics.renderLists.push_back(list);
        if (callback != nullptr) {
            callback(statistics, callbackData);
        }
    }

    std::vector<double> reports() {
        const std::lock_guard lock(m_mutex);
        return progress;
    }

    // What the captures deliver: size x size pixels of the format (the square of the shot).
    int width = 4;
    int height = 4;
    RED::FORMAT format = RED::FMT_RGB;
    // Width of the image of one set-up (by its number) when it must differ, else -1.
    int oddSetup = -1;
    int oddWidth = 0;
    int rayPollsBeforeImage = 0;
    std::function<void(int)> onRayPoll;
    std::vector<float> bakeFractions;
    // How the bake answers that it ended, after its fractions.
    BakeEnd bakeEnd = BakeEnd::Completed;

    std::vector<std::string> calls;
    std::vector<entt::entity> shots;
    std::vector<std::uint32_t> faces;
    std::vector<double> progress;
    std::vector<std::pair<std::uint32_t, std::string>> messages;
    FrameCallback callback = nullptr;
    void* callbackData = nullptr;
    int callbackChanges = 0;

private:
    void record(const char* call, entt::entity shot, std::uint32_t face) {
        calls.emplace_back(call);
        shots.push_back(shot);
        faces.push_back(face);
    }
    dawn::zavovi::ImagePtr deliver() {
        const int setup = static_cast<int>(calls.size()) - 1;
        const int imageWidth = setup == oddSetup ? oddWidth : width;
        return solidImage(imageWidth, height, format, level(setup));
    }

    std::mutex m_mutex;
    int m_polls = 0;
};

} // namespace quorin::test
