#pragma once

#include "ART/IObserver.h"
#include "ART/Types.h"

namespace ART::detail {

// The world's camera. It keeps its placement and angle whether the world runs or not; the
// world gives them to its viewpoint at every update.
class ObserverImpl final : public IObserver {
public:
    static ObserverImpl& instance();

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Observer; }

    RED_RC SetParentCelestialBody(RED::ObjectRef planet) override;
    [[nodiscard]] RED::Object* GetParentCelestialBody() const override { return m_planet; }
    RED_RC SetViewMatrix(const RED::Matrix& cameraToPlanet) override;
    [[nodiscard]] const RED::Matrix& GetViewMatrix() const override { return m_view; }
    RED_RC SetFOV(double halfAngle) override;
    [[nodiscard]] double GetFOV() const override { return m_halfAngle; }
    RED_RC GetPrimaryRay(RED::Vector3& eye, RED::Vector3& point, int x, int y) const override;
    RED_RC GetMatrix(RED::Matrix& matrix) const override;
    [[nodiscard]] RED::Object* GetViewpoint() const override;

    // The ray through the centre of pixel (x, y) of a width x height picture: origin and unit
    // direction, planet space.
    void rayThrough(double x, double y, int width, int height, RED::Vector3& origin,
                    RED::Vector3& direction) const;

private:
    ObserverImpl() = default;

    RED::Object* m_planet = nullptr;
    RED::Matrix m_view;
    double m_halfAngle = 0.5235987755982988; // 30 degrees: a 60-degree view
};

} // namespace ART::detail
