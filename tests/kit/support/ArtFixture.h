#pragma once

// The fixture of the world module's tests: the kit fixture plus the world's singletons, the
// earth made, and helpers to place shapes in the world and read back its picture. Everything a
// test adds to the world is taken away at tear-down, so the kit's live-object check holds.

#include "KitFixture.h"

#include "ART/ART.h"

#include <vector>

namespace kittest {

class ArtFixture : public KitFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] ART::IWorld& world() const { return *m_world; }
    [[nodiscard]] ART::IPlanet& earth() const { return *m_earth; }
    [[nodiscard]] ART::IObserver& observer() const { return *m_observer; }
    [[nodiscard]] ART::IAssetManager& assets() const { return *m_assets; }

    // Starts the world on the kit window with a picture of width x height bound to its list.
    Picture startWorld(int width, int height);
    // Updates the world (drawing it) and reads its picture back: RGBA bytes, bottom row first.
    std::vector<unsigned char> render(const Picture& picture);

    // A geometry made from root and an instance of it placed on the earth at matrix.
    struct Placed {
        ART::IGeometry* geometry = nullptr;
        ART::IGeometry* instance = nullptr;
    };
    Placed place(RED::Object* root, const RED::Matrix& matrix);
    // An atlas of one ground colour, given to the earth.
    void giveFlatGround(const RED::Color& color);

private:
    ART::IWorld* m_world = nullptr;
    ART::IPlanet* m_earth = nullptr;
    ART::IObserver* m_observer = nullptr;
    ART::IAssetManager* m_assets = nullptr;
    std::vector<RED::Object*> m_geometries;
    std::vector<RED::Object*> m_atlases;
};

} // namespace kittest
