#pragma once

#include "CSln9/ISlnObjects.h"
#include "QrSln/CSlnMatrix.h"
#include "QrSln/SlnExport.h"

namespace QrSln {

// The matrix that carries an object instance's definition into its parent's world.
class SLN_EXPORT CSlnObjectInstanceTool {
public:
    // The translation by minus the pivot.
    static CSlnMatrix getLocalTranslation(ISlnObjectInstance* instance);
    // Pivot removed, scaled (scale × factor), rotated (billboard facing the camera point,
    // upright, or along the direction) and moved to position·parent. flag1 takes the billboard's
    // place from the position point; flag3 keeps a plant-group member from standing upright;
    // flag4 leaves out the upright case's first two angles. flag2 (alignment to a surface
    // normal) is not supported and has no effect.
    static CSlnMatrix getObjectTransformToWorld(ISlnObjectInstance* instance, float factor, const CSlnMatrix& parent,
                                                const CSlnPoint* camera, const CSlnPoint* position, bool flag1,
                                                bool flag2, bool flag3, bool flag4);
};

} // namespace QrSln
