#pragma once

// The scene manager of the older scene library: it reads one file and holds what it read.
#include "CSln9/ISlnEnvironment.h"
#include "CSln9/ISlnList.h"
#include "CSln9/ISlnObjects.h"
#include "CSln9/ISlnShader.h"
#include "CSln9/ISlnStream.h"

enum EVersionSLN : int { eSlnVersion50 = 50 };

// Progress and warnings of a manager.
class ISlnFeedback {
public:
    virtual void warning(const char* text) = 0;

protected:
    ~ISlnFeedback() = default;
};

class ISlnMgr {
public:
    // Makes a manager with one reference into *out; *out is null for a version other than 50.
    static void newSlnMgr(ISlnMgr** out, EVersionSLN version, ISlnFeedback* feedback);

    virtual int addRef() = 0;
    virtual int release() = 0;

    // Replaces the content with the file read from the stream (the scene format described in
    // platform/csln9/README.md); false, with the manager left empty and the reason in
    // getLastError, when the file is not one.
    [[nodiscard]] virtual bool read(ISlnReadStream& stream, int flags) = 0;
    // Writes the content in the scene format.
    virtual void write(ISlnWriteStream& stream, int flags) = 0;
    [[nodiscard]] virtual const char* getLastError() const = 0;

    [[nodiscard]] virtual ISlnList<ISlnObject>* getObjects() = 0;
    [[nodiscard]] virtual ISlnList<ISlnObjectInstance>* getObjectInstances() = 0;
    [[nodiscard]] virtual ISlnList<ISlnComponent>* getComponents() = 0;
    [[nodiscard]] virtual ISlnList<ISlnLight>* getLights() = 0;
    // The file's loose materials (of a file without objects).
    [[nodiscard]] virtual ISlnList<ISlnMaterial>* getMaterials() = 0;
    [[nodiscard]] virtual ISlnList<ISlnView>* getViews() = 0;
    [[nodiscard]] virtual ISlnList<ISlnPanoramaView>* getPanoramaViews() = 0;
    [[nodiscard]] virtual ISlnList<ISlnHeliodon>* getHeliodons() = 0;
    [[nodiscard]] virtual ISlnList<ISlnLightGroup>* getLightGroups() = 0;
    [[nodiscard]] virtual ISlnList<ISlnLayer>* getLayers() = 0;
    [[nodiscard]] virtual ISlnModel* getModel() = 0;

    // The geometry of a file without objects.
    [[nodiscard]] virtual bool isExcluded() const = 0;
    virtual void setExcluded(bool excluded) = 0;
    [[nodiscard]] virtual ISlnList<CSlnPoint>* getVertices() = 0;
    [[nodiscard]] virtual ISlnList<ISlnFace>* getFaces() = 0;
    [[nodiscard]] virtual void* getExtraData() = 0;

protected:
    ~ISlnMgr() = default;
};
