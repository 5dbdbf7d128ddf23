#pragma once

// The fixture of the kit's tests: a hidden SDL window with an OpenGL 3.3 context (made once per
// test program; the tests run under a virtual X server), a kit window on it, and helpers that
// build small scenes and read back what the kit drew.

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kittest {

// Layers of the scenes, as the program uses them.
inline constexpr unsigned int hiddenLayer = 2;
inline constexpr unsigned int sceneLayer = 4;
inline constexpr unsigned int gizmoLayer = 8;

struct Rgba {
    int r, g, b, a;
};

class KitFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] RED::State state() const { return m_resources->GetState(); }
    [[nodiscard]] RED::IResourceManager& resources() const { return *m_resources; }
    [[nodiscard]] RED::IWindow& window() const { return *m_window; }
    // Makes the test program's context current on this thread again (a frame drawn on the kit's
    // thread takes it away).
    static void makeContextCurrent();

    // Objects made by the factory, deleted at tear-down unless the test deleted them.
    template <class I> I* make(unsigned int classID) {
        RED::Object* object = RED::Factory::CreateInstance(classID);
        m_owned.push_back(object);
        return object->As<I>();
    }
    RED::IMaterial* makeMaterial();
    RED::IImage2D* makeImage();

    // A transform shape under nothing, with a matrix.
    RED::ITransformShape* makeTransform(const RED::Matrix& matrix = RED::Matrix::IDENTITY);
    // A mesh of xyz positions, their normals and triangles.
    RED::IMeshShape* makeMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                              const std::vector<int>& triangles);
    // A mesh of the axis-aligned box between two corners, outward normals, 12 triangles.
    RED::IMeshShape* makeBox(const RED::Vector3& low, const RED::Vector3& high);
    // A quad in the plane z = height, from (x0, y0) to (x1, y1), facing +Z, with UVs.
    RED::IMeshShape* makeQuad(double x0, double y0, double x1, double y1, double height);
    // A generic material of one emissive colour that no light changes.
    RED::IMaterial* makeUnlitMaterial(const RED::Color& color);
    // A realistic diffuse material.
    RED::IMaterial* makeDiffuseMaterial(const RED::Color& color);
    // A realistic material: diffuse, reflection with its glossiness (1 a mirror), transmission
    // with its index of refraction.
    RED::IMaterial* makeRealisticMaterial(const RED::Color& diffuse, const RED::Color& reflection, double glossiness,
                                          const RED::Color& transmission, float index);
    // A sphere of latitude and longitude bands with outward normals.
    RED::IMeshShape* makeSphere(const RED::Vector3& centre, double radius, int bands);

    // An off-screen render list of the size with a viewpoint, drawing into a bound image.
    struct Picture {
        RED::IViewpointRenderList* list = nullptr;
        RED::IViewpoint* viewpoint = nullptr;
        RED::IImage2D* image = nullptr;
        int width = 0;
        int height = 0;
    };
    Picture makePicture(int width, int height, const RED::Color& clear);
    // Draws the window's lists and reads the picture back: RGBA bytes, bottom row first.
    std::vector<unsigned char> draw(const Picture& picture);
    [[nodiscard]] static Rgba pixel(const std::vector<unsigned char>& rgba, const Picture& picture, int x,
                                    int y);

    // A camera at eye looking at target with +Z up (kit axes).
    static RED::Matrix lookFrom(const RED::Vector3& eye, const RED::Vector3& target);
    // A perspective camera at eye looking at target with the horizontal half angle.
    void aim(const Picture& picture, const RED::Vector3& eye, const RED::Vector3& target, double halfAngle);
    // The pixel (bottom row first, as read back) where a world point appears in the picture of a
    // camera aimed with aim(); {-1, -1} behind the camera.
    static std::array<int, 2> project(const Picture& picture, const RED::Vector3& eye, const RED::Vector3& target,
                                      double halfAngle, const RED::Vector3& point);
    // Mean of (r + g + b) / 3 over the square of side 2 x radius + 1 around a pixel (clipped).
    static double meanLuminance(const std::vector<unsigned char>& rgba, const Picture& picture, int x, int y,
                                int radius);
    static double meanLuminance(const std::vector<unsigned char>& rgba, const Picture& picture);
    // Writes the picture as last drawn into the test output folder (kit/<name>.png), for a person
    // to look at.
    static void savePicture(const Picture& picture, const std::string& name);

private:
    RED::IResourceManager* m_resources = nullptr;
    RED::IWindow* m_window = nullptr;
    std::vector<RED::Object*> m_owned;
    std::vector<RED::Object*> m_resourcesOwned;
    std::size_t m_liveBefore = 0;
};

} // namespace kittest
