/*
 * Declares the render list as a store of settings between the public interface, whose calls check
 * and return codes, and the kit's own code, which reads the same members through inline accessors.
 * The window creates lists through the registry, keeps them in its own table and detaches them
 * before it destroys them.
 */
#pragma once

#include "RED/IViewpointRenderList.h"
#include "core/Registry.h"

#include <vector>

namespace RED::detail {

class Image2DImpl;
class ImageCubeImpl;
class ViewpointImpl;
class WindowImpl;

class ViewpointRenderListImpl final : public IViewpointRenderList {
public:
    ViewpointRenderListImpl(WindowImpl* window, int width, int height, FORMAT format, bool offscreen);
    ~ViewpointRenderListImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_ViewpointRenderList; }

    RED_RC SetSize(int width, int height, const State& state) override;
    RED_RC GetSize(int& width, int& height) const override;
    RED_RC SetMustClear(bool clear, const State& state) override;
    RED_RC SetClearColor(const Color& color, const State& state) override;
    [[nodiscard]] const Color& GetClearColor() const override { return m_clearColor; }
    RED_RC InsertViewpoint(ObjectRef viewpoint, const State& state) override;
    RED_RC RemoveViewpoint(ObjectRef viewpoint, const State& state) override;
    RED_RC GetViewpointsCount(int& count) const override;
    RED_RC GetViewpoint(Object*& viewpoint, int index) const override;
    RED_RC SetSoftAntiAlias(int n, const State& state) override;
    [[nodiscard]] int GetSoftAntiAlias() const override { return m_softAntiAlias; }
    RED_RC SetHardAntiAlias(int samples, const State& state) override;
    [[nodiscard]] int GetHardAntiAlias() const override { return m_hardAntiAlias; }
    RED_RC SetBackgroundImages(ObjectRef cubeImage, const Matrix& cubeMatrix, ObjectRef image2D,
                               const Matrix& imageMatrix, bool visible, double cubeIntensity,
                               double imageIntensity, const State& state) override;

    [[nodiscard]] WindowImpl* window() const { return m_window; }
    // The window calls this before it destroys a list, so window() gives null from then on, the
    // list's destructor included.
    void detachFromWindow() { m_window = nullptr; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] bool mustClear() const { return m_mustClear; }
    [[nodiscard]] bool offscreen() const { return m_offscreen; }
    [[nodiscard]] FORMAT format() const { return m_format; }
    // The live viewpoints, in drawing order.
    [[nodiscard]] std::vector<ViewpointImpl*> viewpoints() const;
    // Null when no image is bound; the window does not trace an offscreen list in that state.
    [[nodiscard]] Image2DImpl* image() const { return m_image.get(); }
    [[nodiscard]] ImageCubeImpl* backgroundCube() const { return m_backgroundCube.get(); }
    [[nodiscard]] const Matrix& backgroundMatrix() const { return m_backgroundMatrix; }
    [[nodiscard]] bool backgroundVisible() const { return m_backgroundVisible; }
    [[nodiscard]] double backgroundIntensity() const { return m_backgroundIntensity; }

    void bindImage(Image2DImpl* image);
    void unbindImage(const Image2DImpl* image);

private:
    // Not owned: the window holds the list, not the reverse.
    WindowImpl* m_window;
    // The constructor takes the size as given, so whoever creates a list must check it first, as
    // SetSize does for later changes.
    int m_width;
    int m_height;
    FORMAT m_format;
    bool m_offscreen;
    bool m_mustClear = true;
    Color m_clearColor = Color::BLACK;
    // Kept within 1 to 16 by its setter; the hard count below may also be 0.
    int m_softAntiAlias = 1;
    int m_hardAntiAlias = 0;
    // In drawing order. It may contain handles of dead viewpoints, so read it through
    // viewpoints().
    std::vector<Handle<ViewpointImpl>> m_viewpoints;
    // Linked, not owned, unlike the background cube below, which the list destroys.
    Handle<Image2DImpl> m_image;
    Handle<ImageCubeImpl> m_backgroundCube;
    Matrix m_backgroundMatrix;
    bool m_backgroundVisible = false;
    // Stored as the program gave it, with no range check.
    double m_backgroundIntensity = 1.0;
};

} // namespace RED::detail
