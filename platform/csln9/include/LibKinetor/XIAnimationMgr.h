#pragma once

#include "CSln9/ISlnList.h"
#include "CSln9/ISlnObjects.h"
#include "CSln9/SlnTypes.h"

// The animation manager of the older animation library. It records the animated instances
// registered with it; an animation handle names one of them.
class XIAnimationMgr {
public:
    static XIAnimationMgr* Create();

    virtual void destroy() = 0;
    // Registers the animated object of an instance: the object instance, its animation source,
    // the source's real URL, the definition's name and its geometry.
    virtual void registerObject(ISlnObjectInstance* instance, ISlnAnimationSource* source,
                                const char* realURL, const char* definitionName,
                                ISlnList<CSlnPoint>* vertices, ISlnList<ISlnFace>* faces) = 0;
    // A handle (owned by the manager, alive as long as it) for the instance's animation.
    [[nodiscard]] virtual void* createAnimation(double start, double duration,
                                                const CSlnUUID& instanceId) = 0;
    [[nodiscard]] virtual int getAnimationCount() const = 0;

protected:
    virtual ~XIAnimationMgr() = default;
};
