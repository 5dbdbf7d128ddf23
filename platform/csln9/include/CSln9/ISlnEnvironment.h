#pragma once

// Lights, views, panoramas, heliodons, light groups and layers of the older scene library.
#include "CSln9/ISlnList.h"
#include "CSln9/ISlnPersistent.h"
#include "CSln9/ISlnTime.h"
#include "CSln9/SlnTypes.h"

#include <cstdint>

class ISlnLight : public ISlnEntry {
public:
    enum EKind : int32_t { ePoint = 0, eSpot = 1, eDirectional = 2 };
    enum ETargetMode : int32_t { eTargetPoint = 0, eTargetObject = 1 };

    [[nodiscard]] virtual int32_t getKind() const = 0;
    virtual void setKind(int32_t kind) = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    [[nodiscard]] virtual CSlnColor getColor() const = 0;
    virtual void setColor(const CSlnColor& color) = 0;
    [[nodiscard]] virtual double getPower() const = 0;
    virtual void setPower(double power) = 0;
    [[nodiscard]] virtual double getHalfAngle() const = 0;
    virtual void setHalfAngle(double angle) = 0;
    [[nodiscard]] virtual ISlnList<CSlnUUID>* getLightGroupIds() = 0;
    [[nodiscard]] virtual CSlnPoint getPosition() const = 0;
    virtual void setPosition(const CSlnPoint& position) = 0;
    [[nodiscard]] virtual CSlnPoint getTarget() const = 0;
    virtual void setTarget(const CSlnPoint& target) = 0;
    // 1 (eTargetObject): the light aims at the object instance named by the target object id.
    [[nodiscard]] virtual int32_t getTargetMode() const = 0;
    virtual void setTargetMode(int32_t mode) = 0;
    [[nodiscard]] virtual CSlnUUID getTargetObjectId() const = 0;
    virtual void setTargetObjectId(const CSlnUUID& id) = 0;

protected:
    ~ISlnLight() = default;
};

// An entry of a view's settings; object instances attach entries to show in that view.
class ISlnViewEntry : public ISlnEntry {
protected:
    ~ISlnViewEntry() = default;
};

class ISlnViewSettings {
public:
    [[nodiscard]] virtual ISlnList<ISlnViewEntry>* getEntries() = 0;
    // The layers and light groups that the view shows.
    [[nodiscard]] virtual ISlnList<CSlnUUID>* getLayerIds() = 0;
    [[nodiscard]] virtual ISlnList<CSlnUUID>* getLightGroupIds() = 0;
    // The name of the heliodon the view uses (empty: none).
    [[nodiscard]] virtual const char* getHeliodonName() const = 0;
    virtual void setHeliodonName(const char* name) = 0;

protected:
    ~ISlnViewSettings() = default;
};

// A perspective view.
class ISlnView : public ISlnEntry {
public:
    [[nodiscard]] virtual ISlnViewSettings* getSettings() = 0;
    [[nodiscard]] virtual CSlnPoint getEye() const = 0;
    virtual void setEye(const CSlnPoint& eye) = 0;
    [[nodiscard]] virtual CSlnPoint getTarget() const = 0;
    virtual void setTarget(const CSlnPoint& target) = 0;
    [[nodiscard]] virtual double getFocal() const = 0;
    virtual void setFocal(double focal) = 0;
    // The view the scene opens with.
    [[nodiscard]] virtual bool isCurrent() const = 0;
    virtual void setCurrent(bool current) = 0;

protected:
    ~ISlnView() = default;
};

class ISlnPanoramaNode {
public:
    [[nodiscard]] virtual CSlnPoint getPosition() const = 0;
    virtual void setPosition(const CSlnPoint& position) = 0;

protected:
    ~ISlnPanoramaNode() = default;
};

class ISlnPanoramaView : public ISlnEntry {
public:
    [[nodiscard]] virtual ISlnViewSettings* getSettings() = 0;
    [[nodiscard]] virtual ISlnList<ISlnPanoramaNode>* getNodes() = 0;
    [[nodiscard]] virtual CSlnPoint getDirection() const = 0;
    virtual void setDirection(const CSlnPoint& direction) = 0;
    [[nodiscard]] virtual double getFocal() const = 0;
    virtual void setFocal(double focal) = 0;

protected:
    ~ISlnPanoramaView() = default;
};

// The sun of a view: a date and time, or a sun direction given by hand.
class ISlnHeliodon : public ISlnEntry {
public:
    [[nodiscard]] virtual ISlnTime* getDate() = 0;
    [[nodiscard]] virtual bool getDaylightSaving() const = 0;
    virtual void setDaylightSaving(bool saving) = 0;
    [[nodiscard]] virtual double getNorthAngle() const = 0; // degrees
    virtual void setNorthAngle(double degrees) = 0;
    [[nodiscard]] virtual double getSunAzimuth() const = 0; // radians
    virtual void setSunAzimuth(double radians) = 0;
    [[nodiscard]] virtual double getSunZenith() const = 0; // radians
    virtual void setSunZenith(double radians) = 0;
    [[nodiscard]] virtual int32_t getMode() const = 0;
    virtual void setMode(int32_t mode) = 0;

protected:
    ~ISlnHeliodon() = default;
};

class ISlnLightGroup : public ISlnEntry {
protected:
    ~ISlnLightGroup() = default;
};

class ISlnLayer : public ISlnEntry {
protected:
    ~ISlnLayer() = default;
};
