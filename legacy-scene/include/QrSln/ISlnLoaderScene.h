#pragma once

// What the program's legacy importer reads after a file was loaded by CSlnLoader: a flat scene of
// the definitions it uses, their placed instances (world matrix, effective materials) and its
// lights. Everything belongs to the loader or to the scene holding it.
#include "CSln9/ISlnMgr.h"
#include "QrSln/CSlnMatrix.h"
#include "QrSln/SlnExport.h"

#include <cstdint>

namespace QrSln {

class ISlnLoaderDefinition;
class ISlnLoaderInstance;

class SLN_EXPORT ISlnLoaderInstance {
public:
    [[nodiscard]] virtual ISlnObjectInstance* getObjectInstance() = 0;
    // Never null in a scene; null in the loader for an instance whose definition was not found.
    [[nodiscard]] virtual ISlnLoaderDefinition* getDefinition() = 0;
    [[nodiscard]] virtual uint32_t getMaterialCount() = 0;
    // Unchecked index.
    [[nodiscard]] virtual ISlnMaterial* getMaterial(uint32_t index) = 0;
    // In a scene, instances have no parent and no children.
    [[nodiscard]] virtual ISlnLoaderInstance* getParent() = 0;
    [[nodiscard]] virtual uint32_t getChildCount() = 0;
    [[nodiscard]] virtual ISlnLoaderInstance* getChild(uint32_t index) = 0;
    // The local-to-world matrix of the latest scene build.
    [[nodiscard]] virtual CSlnMatrix* getMatrix() = 0;
    // The animation manager's handle, or null.
    [[nodiscard]] virtual void* getAnimation() = 0;

protected:
    ISlnLoaderInstance() = default;
    ISlnLoaderInstance(const ISlnLoaderInstance&) = default;
    ISlnLoaderInstance& operator=(const ISlnLoaderInstance&) = default;
    ~ISlnLoaderInstance() = default;
};

class SLN_EXPORT ISlnLoaderDefinition {
public:
    [[nodiscard]] virtual bool isExcluded() = 0;
    [[nodiscard]] virtual void* getExtraData() = 0;
    [[nodiscard]] virtual ISlnList<CSlnPoint>* getVertices() = 0;
    [[nodiscard]] virtual ISlnList<ISlnFace>* getFaces() = 0;
    [[nodiscard]] virtual uint32_t getInstanceCount() = 0;
    // Unchecked index.
    [[nodiscard]] virtual ISlnLoaderInstance* getInstance(uint32_t index) = 0;

protected:
    ISlnLoaderDefinition() = default;
    ISlnLoaderDefinition(const ISlnLoaderDefinition&) = default;
    ISlnLoaderDefinition& operator=(const ISlnLoaderDefinition&) = default;
    ~ISlnLoaderDefinition() = default;
};

class SLN_EXPORT ISlnLoaderLight {
public:
    [[nodiscard]] virtual ISlnLight* getLight() = 0;
    // The light's position (and target) in the world: carried lights follow the instance that
    // carries them, as of the loader's latest scene build.
    [[nodiscard]] virtual CSlnPoint getPosition() = 0;
    [[nodiscard]] virtual CSlnPoint getTarget() = 0;
    // The object instance that carries the light, or null.
    [[nodiscard]] virtual ISlnObjectInstance* getOwner() = 0;

protected:
    ISlnLoaderLight() = default;
    ISlnLoaderLight(const ISlnLoaderLight&) = default;
    ISlnLoaderLight& operator=(const ISlnLoaderLight&) = default;
    ~ISlnLoaderLight() = default;
};

// Declared for the importer's sake; no scene hands one out.
class SLN_EXPORT ISlnLoaderCamera {
public:
    [[nodiscard]] virtual CSlnPoint getEye() = 0;
    [[nodiscard]] virtual CSlnPoint getTarget() = 0;
    [[nodiscard]] virtual CSlnPoint getUp() = 0;
    [[nodiscard]] virtual double getFocal() = 0;
    [[nodiscard]] virtual double getNear() = 0;
    [[nodiscard]] virtual double getFar() = 0;
    [[nodiscard]] virtual double getAspect() = 0;
    [[nodiscard]] virtual bool isOrthographic() = 0;
    [[nodiscard]] virtual double getOrthographicWidth() = 0;
    [[nodiscard]] virtual const char* getName() = 0;

protected:
    ISlnLoaderCamera() = default;
    ISlnLoaderCamera(const ISlnLoaderCamera&) = default;
    ISlnLoaderCamera& operator=(const ISlnLoaderCamera&) = default;
    ~ISlnLoaderCamera() = default;
};

// Made by CSlnLoader::createScene; the caller deletes it before the loader.
class SLN_EXPORT ISlnLoaderScene {
public:
    virtual ~ISlnLoaderScene() = default;
    // Always null.
    [[nodiscard]] virtual ISlnLoaderCamera* getCamera() = 0;
    [[nodiscard]] virtual void* getReserved() = 0;
    [[nodiscard]] virtual ISlnHeliodon* getHeliodon() = 0;
    [[nodiscard]] virtual uint32_t getUsedDefinitionCount() = 0;
    // Throws std::runtime_error "ISlnLoaderScene::getUsedDefinition : bad index".
    [[nodiscard]] virtual ISlnLoaderDefinition* getUsedDefinition(uint32_t index) = 0;
    [[nodiscard]] virtual uint32_t getUsedLightCount() = 0;
    // Throws std::runtime_error "ISlnLoaderScene::getUsedLight : bad index".
    [[nodiscard]] virtual ISlnLoaderLight* getUsedLight(uint32_t index) = 0;

protected:
    ISlnLoaderScene() = default;
    ISlnLoaderScene(const ISlnLoaderScene&) = default;
    ISlnLoaderScene& operator=(const ISlnLoaderScene&) = default;
};

} // namespace QrSln
