#pragma once

// The loader's definitions, instances, lights and scenes.
#include "QrSln/CSlnLoader.h"
#include "QrSln/ISlnLoaderScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QrSln {

class CSlnLoaderDefinition;

class CSlnLoaderInstance final : public ISlnLoaderInstance {
public:
    CSlnLoaderInstance(ISlnObjectInstance* objectInstance, CSlnLoaderDefinition* definition)
        : objectInstance(objectInstance), definition(definition) {}

    ISlnObjectInstance* getObjectInstance() override { return objectInstance; }
    ISlnLoaderDefinition* getDefinition() override;
    uint32_t getMaterialCount() override { return static_cast<uint32_t>(materials.size()); }
    ISlnMaterial* getMaterial(uint32_t index) override { return materials[index]; }
    ISlnLoaderInstance* getParent() override { return parent; }
    uint32_t getChildCount() override { return static_cast<uint32_t>(children.size()); }
    ISlnLoaderInstance* getChild(uint32_t index) override { return children[index]; }
    CSlnMatrix* getMatrix() override { return &matrix; }
    void* getAnimation() override { return animation; }

    ISlnObjectInstance* objectInstance;
    CSlnLoaderDefinition* definition;
    CSlnLoaderInstance* parent = nullptr;
    std::vector<CSlnLoaderInstance*> children;
    CSlnMatrix matrix;
    float factor = 1.0f;                  // the scale factor its children inherit, with the matrix
    std::uint64_t matrixBuild = 0;        // the scene build that last placed it
    std::uint64_t chainWalk = 0;          // the latest walk up its parents that passed it
    std::vector<ISlnMaterial*> materials; // the effective materials of the latest scene build
    void* animation = nullptr;
};

class CSlnLoaderDefinition final : public ISlnLoaderDefinition {
public:
    CSlnLoaderDefinition() = default;
    virtual ~CSlnLoaderDefinition() = default;

    bool isExcluded() override;
    void* getExtraData() override;
    ISlnList<CSlnPoint>* getVertices() override;
    ISlnList<ISlnFace>* getFaces() override;
    uint32_t getInstanceCount() override { return static_cast<uint32_t>(instances.size()); }
    ISlnLoaderInstance* getInstance(uint32_t index) override { return instances[index]; }
    std::shared_ptr<Qrv::Mesh>& getMesh(std::shared_ptr<Qrv::Mesh>& mesh) override;

    // A copy for a scene: everything but the material list and the instances.
    [[nodiscard]] std::unique_ptr<CSlnLoaderDefinition> sceneCopy() const;

    bool excluded = false;
    ISlnMgr* manager = nullptr;                // a definition of a whole file only
    ISlnList<ISlnMaterial>* materials = nullptr; // the loader's definitions only
    ISlnModel* model = nullptr;
    ISlnObject* object = nullptr;              // the source object; null for a whole file
    ISlnComponent* component = nullptr;        // the matched component (referenced files)
    std::string name;                          // the URL of the file it came from
    CSlnUUID id;                               // zero for a whole file
    std::vector<CSlnLoaderInstance*> instances;
    std::vector<std::unique_ptr<CSlnLoaderInstance>> ownedInstances; // a scene's definitions own theirs
};

class CSlnLoaderLight final : public ISlnLoaderLight {
public:
    CSlnLoaderLight(CSlnLoader::Impl* loader, ISlnLight* light, ISlnObjectInstance* owner)
        : m_loader(loader), m_light(light), m_owner(owner) {}

    ISlnLight* getLight() override { return m_light; }
    CSlnPoint getPosition() override;
    CSlnPoint getTarget() override;
    ISlnObjectInstance* getOwner() override { return m_owner; }

private:
    CSlnLoader::Impl* m_loader;
    ISlnLight* m_light;
    ISlnObjectInstance* m_owner;
};

class CSlnLoaderScene final : public ISlnLoaderScene {
public:
    ISlnLoaderCamera* getCamera() override { return nullptr; }
    void* getReserved() override { return nullptr; }
    ISlnHeliodon* getHeliodon() override { return nullptr; }
    uint32_t getUsedDefinitionCount() override { return static_cast<uint32_t>(definitions.size()); }
    ISlnLoaderDefinition* getUsedDefinition(uint32_t index) override;
    uint32_t getUsedLightCount() override { return static_cast<uint32_t>(lights.size()); }
    ISlnLoaderLight* getUsedLight(uint32_t index) override;

    std::vector<std::unique_ptr<CSlnLoaderDefinition>> definitions;
    std::vector<std::unique_ptr<CSlnLoaderLight>> lights;
};

} // namespace QrSln
