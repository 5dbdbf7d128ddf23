/*
 * Stores the corner radii of a focus ring, and announces and repaints only when they really
 * change.
 */
#include "noon/widgets/RoundedFocusFrame.h"

namespace quorin::noon {

RoundedFocusFrame::RoundedFocusFrame(QWidget* parent) : QFocusFrame(parent) {}

RoundedFocusFrame::~RoundedFocusFrame() = default;

void RoundedFocusFrame::setRadiuses(const RadiusesF& radiuses) {
    if (radiuses == m_radiuses) return;
    m_radiuses = radiuses;
    emit radiusesChanged();
    update();
}

} // namespace quorin::noon
