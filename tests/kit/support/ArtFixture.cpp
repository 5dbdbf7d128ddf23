/*
 * Adds a running world with an earth to the kit fixture. Set-up fetches the world's singletons and
 * builds the earth. The helpers hang geometry and atlases on that earth, and tear-down detaches
 * and deletes them. A test calls startWorld() once for its picture, then render() to update the
 * world and read the pixels.
 */
#include "ArtFixture.h"

namespace kittest {

void ArtFixture::SetUp() {
    KitFixture::SetUp();
    // A fatal assertion in the base only leaves the base's own function, so it has to be tested
    // here to stop this set-up too.
    if (HasFatalFailure()) {
        return;
    }
    m_world = ART::Factory::CreateInstance(ART::CID_World)->As<ART::IWorld>();
    m_observer = ART::Factory::CreateInstance(ART::CID_Observer)->As<ART::IObserver>();
    m_assets = ART::Factory::CreateInstance(ART::CID_AssetManager)->As<ART::IAssetManager>();
    ASSERT_NE(m_world, nullptr);
    ASSERT_NE(m_observer, nullptr);
    ASSERT_NE(m_assets, nullptr);
    const RED_RC rc = m_world->SetupEarthSystem();
    // Both answers are good: the world is shared by the tests of a process, so the earth may
    // already be there.
    ASSERT_TRUE(rc == RED_OK || rc == RED_NOTHING_CHANGED);
    RED::Object* planet = m_world->GetPlanet(ART::PID_EARTH);
    ASSERT_NE(planet, nullptr);
    m_earth = planet->As<ART::IPlanet>();
    ASSERT_EQ(m_observer->SetParentCelestialBody(planet), RED_OK);
}

void ArtFixture::TearDown() {
    // m_world is still null when the base set-up failed, and then nothing of the world needs
    // undoing.
    if (m_world) {
        m_world->Shutdown();
        // The atlas is detached from the earth before the loop below deletes it.
        m_earth->SetAtlas(nullptr);
        m_earth->SetEnvironment(nullptr, 1.0, RED::Matrix::IDENTITY, 10000.0);
        m_observer->SetViewMatrix(RED::Matrix::IDENTITY);
        m_observer->SetFOV(0.5235987755982988);
        for (RED::Object* geometry : m_geometries) {
            m_assets->DeleteGeometry(geometry);
        }
        for (RED::Object* atlas : m_atlases) {
            m_assets->DeleteAtlas(atlas);
        }
    }
    KitFixture::TearDown();
}

KitFixture::Picture ArtFixture::startWorld(int width, int height) {
    Picture picture;
    EXPECT_EQ(m_world->SetRenderListNumber(1), RED_OK);
    EXPECT_EQ(m_world->Start(&window()), RED_OK);
    EXPECT_EQ(m_world->ResizeWindow(width, height), RED_OK);
    RED::Object* list = nullptr;
    EXPECT_EQ(window().GetVRL(list, 1), RED_OK);
    if (!list) {
        return picture;
    }
    // The picture's viewpoint stays null, so aim() cannot be used with it; the observer holds the
    // camera instead.
    picture.list = list->As<RED::IViewpointRenderList>();
    picture.image = makeImage();
    picture.width = width;
    picture.height = height;
    EXPECT_EQ(picture.image->SetRenderImage(list, width, height, 0, 0, RED::TGT_TEX_2D, state()), RED_OK);
    return picture;
}

std::vector<unsigned char> ArtFixture::render(const Picture& picture) {
    EXPECT_EQ(m_world->Update(false), RED_OK);
    EXPECT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
    const unsigned char* pixels = picture.image->GetLocalPixels();
    return {pixels, pixels + std::size_t(picture.width) * std::size_t(picture.height) * 4};
}

ArtFixture::Placed ArtFixture::place(RED::Object* root, const RED::Matrix& matrix) {
    Placed placed;
    RED::Object* geometry = nullptr;
    EXPECT_EQ(m_assets->CreateGeometry(geometry, root, RED::LayerSet::ALL_LAYERS, {}, {}, false), RED_OK);
    if (!geometry) {
        return placed;
    }
    // Recorded before the instance exists, so a failed instance still leaves the geometry to be
    // deleted. Two calls give the order instance 1, geometry 1, instance 2, geometry 2.
    m_geometries.push_back(geometry);
    RED::Object* instance = nullptr;
    EXPECT_EQ(m_assets->CreateGeometryInstance(instance, geometry), RED_OK);
    if (!instance) {
        return placed;
    }
    // Instances go first at tear-down, before their geometry.
    m_geometries.insert(m_geometries.end() - 1, instance);
    EXPECT_EQ(m_earth->AddGeometry(instance, matrix), RED_OK);
    placed.geometry = geometry->As<ART::IGeometry>();
    placed.instance = instance->As<ART::IGeometry>();
    return placed;
}

void ArtFixture::giveFlatGround(const RED::Color& color) {
    RED::Object* atlas = nullptr;
    EXPECT_EQ(m_assets->CreateAtlas(atlas, color), RED_OK);
    m_atlases.push_back(atlas);
    EXPECT_EQ(m_earth->SetAtlas(atlas), RED_OK);
}

} // namespace kittest
