#include "support/ConstructionLog.h"
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Ground.h"
#include "document/Group.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::EventLog;
using test::TestDocument;

std::string id(entt::entity entity) {
    return entity == entt::null ? "null" : test::entityText(entity);
}

std::string ids(const std::vector<entt::entity>& entities) {
    std::string text = "[";
    for (const entt::entity entity : entities) {
        text += (text.size() > 1 ? "," : "") + id(entity);
    }
    return text + "]";
}

std::string vectorText(const glm::vec3& value) {
    std::ostringstream text;
    text << value.x << "," << value.y << "," << value.z;
    return text.str();
}

// The notifications of the four kinds' own operations, with their arguments, in one log.
class ObjectDefinitionRecorder final : public ObjectDefinitionObserver {
public:
    ObjectDefinitionRecorder(Document& document, EventLog& log)
        : ObjectDefinitionObserver(document), m_log(&log) {}

    void meshChanged(entt::entity entity, entt::entity mesh) override {
        m_log->push_back("meshChanged " + id(entity) + " " + id(mesh));
    }
    void materialsChanged(entt::entity entity, const std::vector<entt::entity>& materials,
                          const std::vector<entt::entity>& previous) override {
        m_log->push_back("materialsChanged " + id(entity) + " " + ids(materials) + " " + ids(previous));
    }
    void materialAssigned(entt::entity entity, entt::entity material, entt::entity previous,
                          std::size_t slot) override {
        m_log->push_back("materialAssigned " + id(entity) + " " + id(material) + " " + id(previous) + " " +
                         std::to_string(slot));
    }
    void materialSlotsChanged(entt::entity entity, const std::vector<std::string>& names) override {
        std::string text = "materialSlotsChanged " + id(entity);
        for (const std::string& name : names) {
            text += " " + name;
        }
        m_log->push_back(text);
    }

private:
    EventLog* m_log;
};

class LightDefinitionRecorder final : public LightDefinitionObserver {
public:
    LightDefinitionRecorder(Document& document, EventLog& log)
        : LightDefinitionObserver(document), m_log(&log) {}

    void enabledChanged(entt::entity entity, bool enabled) override {
        m_log->push_back("enabledChanged " + id(entity) + " " + (enabled ? "true" : "false"));
    }
    void lightTypeChanged(entt::entity entity, LightType type) override {
        m_log->push_back("lightTypeChanged " + id(entity) + " " + std::to_string(static_cast<int>(type)));
    }
    void colorChanged(entt::entity entity, const glm::vec3& color) override {
        m_log->push_back("colorChanged " + id(entity) + " " + vectorText(color));
    }
    void intensityChanged(entt::entity entity, float intensity) override {
        m_log->push_back("intensityChanged " + id(entity) + " " + std::to_string(intensity));
    }
    void angleChanged(entt::entity entity, float degrees) override {
        m_log->push_back("angleChanged " + id(entity) + " " + std::to_string(degrees));
    }
    void falloffChanged(entt::entity entity, float falloff) override {
        m_log->push_back("falloffChanged " + id(entity) + " " + std::to_string(falloff));
    }

private:
    EventLog* m_log;
};

class ObjectInstanceRecorder final : public ObjectInstanceObserver {
public:
    ObjectInstanceRecorder(Document& document, EventLog& log)
        : ObjectInstanceObserver(document), m_log(&log) {}

    void definitionChanged(entt::entity entity, entt::entity definition, entt::entity previous) override {
        m_log->push_back("object definitionChanged " + id(entity) + " " + id(definition) + " " +
                         id(previous));
    }

private:
    EventLog* m_log;
};

class LightInstanceRecorder final : public LightInstanceObserver {
public:
    LightInstanceRecorder(Document& document, EventLog& log) : LightInstanceObserver(document), m_log(&log) {}

    void definitionChanged(entt::entity entity, entt::entity definition, entt::entity previous) override {
        m_log->push_back("light definitionChanged " + id(entity) + " " + id(definition) + " " + id(previous));
    }
    void targetDistanceChanged(entt::entity entity, float distance) override {
        m_log->push_back("targetDistanceChanged " + id(entity) + " " + std::to_string(distance));
    }

private:
    EventLog* m_log;
};

class AssetUseRecorder final : public AssetObserver {
public:
    AssetUseRecorder(Document& document, EventLog& log) : AssetObserver(document), m_log(&log) {}

    void useCountChanged(entt::entity entity, std::uint32_t previous, std::uint32_t current) override {
        m_log->push_back("useCount " + id(entity) + " " + std::to_string(previous) + "->" +
                         std::to_string(current));
    }

private:
    EventLog* m_log;
};

class SceneEntities : public ::testing::Test {
protected:
    // Only the entries that start with `operation`.
    EventLog told(const std::string& operation) const {
        EventLog found;
        for (const std::string& entry : log) {
            if (entry.rfind(operation + " ", 0) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }

    TestDocument document;
    Registry& registry = document.registry();
    EventLog log;
    ObjectDefinitionRecorder objectDefinitions{document, log};
    LightDefinitionRecorder lightDefinitions{document, log};
    ObjectInstanceRecorder objectInstances{document, log};
    LightInstanceRecorder lightInstances{document, log};
    AssetUseRecorder uses{document, log};
};

// Creation.

struct CreationCase {
    const char* name;
    std::function<entt::entity(Document&)> make;
    std::vector<std::string> constructed;
    Archetype::Type type;
    const char* namePattern;
    bool awake;
};

void PrintTo(const CreationCase& creation, std::ostream* out) {
    *out << creation.name;
}

entt::entity makeGroundEntity(Document& document) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<LinkComponent<ObjectDefinitionComponent>>(entity);
    makeGround(document, entity);
    return entity;
}

class Creation : public SceneEntities, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(Creation, AddsTheKindsComponentsInOrderAndCompletesTheEntityLast) {
    const CreationCase& creation = GetParam();
    test::ConstructionLog constructed(registry);
    constructed.watch<ObjectDefinitionDataComponent>("ObjectDefinitionData")
        .watch<ObjectDefinitionComponent>("ObjectDefinition")
        .watch<LinkComponent<ObjectDefinitionComponent>>("ObjectDefinitionLink")
        .watch<ObjectInstanceComponent>("ObjectInstance")
        .watch<LightDefinitionDataComponent>("LightDefinitionData")
        .watch<LightDefinitionComponent>("LightDefinition")
        .watch<LinkComponent<LightDefinitionComponent>>("LightDefinitionLink")
        .watch<LightInstanceDataComponent>("LightInstanceData")
        .watch<LightInstanceComponent>("LightInstance")
        .watch<GroupInstanceComponent>("Group")
        .watch<GroundComponent>("Ground")
        .watch<InstanceComponent>("Instance")
        .watch<RelationshipComponent>("Relationship")
        .watch<AssetComponent>("Asset")
        .watch<NameComponent>("Name")
        .watch<ArchetypeComponent>("Archetype");

    const entt::entity entity = creation.make(document);

    EXPECT_EQ(constructed.names(), creation.constructed);
    EXPECT_EQ(archetypeType(registry, entity), creation.type);
    EXPECT_THAT(archetypeName(document, entity), ::testing::MatchesRegex(creation.namePattern));
    EXPECT_EQ(registry.all_of<AwakeComponent>(entity), creation.awake);
    EXPECT_EQ(archetypeLevel(document, entity), ArchetypeLevel::Public);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Creation,
    ::testing::Values(
        CreationCase{"ObjectDefinition",
                     [](Document& d) { return createObjectDefinition(d, ArchetypeLevel::Public); },
                     {"ObjectDefinitionData", "ObjectDefinition", "Asset", "Name", "Archetype"},
                     Archetype::Type::ObjectDefinition,
                     "ObjectDefinition-[0-9a-f]{3}",
                     false},
        CreationCase{
            "ObjectInstance",
            [](Document& d) { return createObjectInstance(d, ArchetypeLevel::Public); },
            {"ObjectDefinitionLink", "ObjectInstance", "Instance", "Relationship", "Name", "Archetype"},
            Archetype::Type::ObjectInstance,
            "ObjectInstance-[0-9a-f]{3}",
            true},
        CreationCase{"LightDefinition",
                     [](Document& d) { return createLightDefinition(d, ArchetypeLevel::Public); },
                     {"LightDefinitionData", "LightDefinition", "Asset", "Name", "Archetype"},
                     Archetype::Type::LightDefinition,
                     "StandardLightDefinition-[0-9a-f]{3}",
                     false},
        CreationCase{"LightInstance",
                     [](Document& d) { return createLightInstance(d, ArchetypeLevel::Public); },
                     {"LightDefinitionLink", "LightInstanceData", "LightInstance", "Instance", "Relationship",
                      "Name", "Archetype"},
                     Archetype::Type::LightInstance,
                     "LightInstance-[0-9a-f]{3}",
                     true},
        CreationCase{"Group",
                     [](Document& d) { return createGroup(d, ArchetypeLevel::Public); },
                     {"Group", "Relationship", "Name", "Archetype"},
                     Archetype::Type::GroupInstance,
                     "Group-[0-9a-f]{3}",
                     false},
        CreationCase{"Ground",
                     &makeGroundEntity,
                     {"ObjectDefinitionLink", "Ground", "Instance", "Relationship", "Name", "Archetype"},
                     Archetype::Type::Ground,
                     "Ground",
                     true}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return std::string(info.param.name); });

TEST_F(SceneEntities, NewEntitiesStartWithTheirKindsDefaults) {
    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
    const entt::entity instance = createObjectInstance(document, ArchetypeLevel::Private);
    const entt::entity light = createLightDefinition(document, ArchetypeLevel::System);
    const entt::entity lightInstance = createLightInstance(document, ArchetypeLevel::Public);

    EXPECT_EQ(objectDefinitionMesh(document, definition), entt::entity{entt::null});
    EXPECT_TRUE(objectDefinitionMaterials(document, definition).empty());
    EXPECT_TRUE(objectDefinitionMaterialSlots(document, definition).empty());
    EXPECT_TRUE(objectDefinitionAssets(document, definition).empty());
    EXPECT_EQ(objectInstanceDefinition(document, instance), entt::entity{entt::null});
    EXPECT_EQ(archetypeLevel(document, instance), ArchetypeLevel::Private);
    EXPECT_EQ(parentOf(document, instance), entt::entity{entt::null});

    EXPECT_TRUE(lightDefinitionEnabled(document, light));
    EXPECT_EQ(lightDefinitionColor(document, light), glm::vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(lightDefinitionIntensity(document, light), 5.0f);
    EXPECT_EQ(lightDefinitionAngle(document, light), 50.0f);
    EXPECT_EQ(lightDefinitionFalloff(document, light), 0.0f);
    EXPECT_EQ(lightDefinitionType(document, light), LightType::Spot);
    EXPECT_EQ(archetypeLevel(document, light), ArchetypeLevel::System);
    EXPECT_EQ(lightInstanceDefinition(document, lightInstance), entt::entity{entt::null});
    EXPECT_EQ(lightInstanceTargetDistance(document, lightInstance), 1.0f);
}

// Refusals, which every setter shares.

// Assets that the setters link to, made before the test starts counting.
struct Targets {
    entt::entity mesh;
    entt::entity material;
    entt::entity objectDefinition;
    entt::entity lightDefinition;
};

struct SetterCase {
    const char* name;
    Archetype::Type kind;
    std::function<entt::entity(Document&)> make;
    // Writes a value that differs from the entity's.
    std::function<bool(Document&, entt::entity, const Targets&)> write;
    // Whether the entity carries the setter's change marker, and its removal; empty for a setter
    // without a marker.
    std::function<bool(const Registry&, entt::entity)> marked;
    std::function<void(Registry&, entt::entity)> unmark;
};

void PrintTo(const SetterCase& setter, std::ostream* out) {
    *out << setter.name;
}

template <typename Marker> std::function<bool(const Registry&, entt::entity)> carries() {
    return [](const Registry& registry, entt::entity entity) {
        return registry.all_of<Marker>(entity);
    };
}

template <typename Marker> std::function<void(Registry&, entt::entity)> removes() {
    return [](Registry& registry, entt::entity entity) {
        registry.remove<Marker>(entity);
    };
}

entt::entity makeDefinitionWithSlot(Document& document) {
    const entt::entity entity = createObjectDefinition(document, ArchetypeLevel::Public);
    setObjectDefinitionMaterials(document, entity, {entt::null});
    return entity;
}

const auto kMakeObjectDefinition = [](Document& d) {
    return createObjectDefinition(d, ArchetypeLevel::Public);
};
const auto kMakeLightDefinition = [](Document& d) {
    return createLightDefinition(d, ArchetypeLevel::Public);
};
const auto kMakeObjectInstance = [](Document& d) {
    return createObjectInstance(d, ArchetypeLevel::Public);
};
const auto kMakeLightInstance = [](Document& d) {
    return createLightInstance(d, ArchetypeLevel::Public);
};

class Setter : public SceneEntities, public ::testing::WithParamInterface<SetterCase> {
protected:
    void SetUp() override {
        targets = Targets{
            document.makeAsset<MeshComponent, MeshDataComponent>("mesh"),
            document.makeAsset<MaterialComponent>("material"),
            document.makeAsset<ObjectDefinitionComponent, ObjectDefinitionDataComponent>("definition"),
            document.makeAsset<LightDefinitionComponent, LightDefinitionDataComponent>("light")};
        entity = GetParam().make(document);
        if (GetParam().unmark) {
            GetParam().unmark(registry, entity);
        }
        registry.clearModified();
    }

    // Nothing written, marked or made modified since SetUp.
    void expectUntouched() {
        EXPECT_FALSE(isMarked());
        EXPECT_FALSE(registry.isModified());
        for (const entt::entity asset :
             {targets.mesh, targets.material, targets.objectDefinition, targets.lightDefinition}) {
            EXPECT_EQ(useCount(document, asset), 0u);
        }
    }

    bool isMarked() const { return GetParam().marked && GetParam().marked(registry, entity); }

    Targets targets{};
    entt::entity entity = entt::null;
};

TEST_P(Setter, RefusesALockedEntity) {
    ASSERT_TRUE(setLocked(document, entity, true));
    registry.clearModified();

    EXPECT_FALSE(GetParam().write(document, entity, targets));
    expectUntouched();
}

TEST_P(Setter, RefusesASoftDeletedEntity) {
    ASSERT_TRUE(disableArchetype(document, entity, GetParam().kind, false));
    registry.clearModified();

    EXPECT_FALSE(GetParam().write(document, entity, targets));
    expectUntouched();
}

TEST_P(Setter, RefusesAReleasedEntity) {
    registry.destroy(entity);
    registry.clearModified();

    EXPECT_FALSE(GetParam().write(document, entity, targets));
    EXPECT_FALSE(registry.isModified());
}

TEST_P(Setter, WritesAndMarksASkipSaveEntityWithoutModifyingTheDocument) {
    ASSERT_TRUE(setSkipSave(document, entity, true));
    registry.clearModified();

    EXPECT_TRUE(GetParam().write(document, entity, targets));
    EXPECT_EQ(isMarked(), static_cast<bool>(GetParam().marked));
    EXPECT_FALSE(registry.isModified());
}

TEST_P(Setter, WritesAndMarksASavedEntityAndModifiesTheDocument) {
    EXPECT_TRUE(GetParam().write(document, entity, targets));
    EXPECT_EQ(isMarked(), static_cast<bool>(GetParam().marked));
    EXPECT_TRUE(registry.isModified());
}

// The target distance is the one setter without a change marker.
INSTANTIATE_TEST_SUITE_P(
    Setters, Setter,
    ::testing::Values(
        SetterCase{"ObjectDefinitionMesh", Archetype::Type::ObjectDefinition, kMakeObjectDefinition,
                   [](Document& d, entt::entity e, const Targets& t) {
                       return setObjectDefinitionMesh(d, e, t.mesh);
                   },
                   carries<Changed<ObjectDefinitionDataComponent>>(),
                   removes<Changed<ObjectDefinitionDataComponent>>()},
        SetterCase{"ObjectDefinitionMaterials", Archetype::Type::ObjectDefinition, kMakeObjectDefinition,
                   [](Document& d, entt::entity e, const Targets& t) {
                       return setObjectDefinitionMaterials(d, e, {t.material});
                   },
                   carries<Changed<ObjectDefinitionDataComponent>>(),
                   removes<Changed<ObjectDefinitionDataComponent>>()},
        SetterCase{"ObjectDefinitionMaterial", Archetype::Type::ObjectDefinition, &makeDefinitionWithSlot,
                   [](Document& d, entt::entity e, const Targets& t) {
                       return setObjectDefinitionMaterial(d, e, t.material, 0);
                   },
                   carries<Changed<ObjectDefinitionDataComponent>>(),
                   removes<Changed<ObjectDefinitionDataComponent>>()},
        SetterCase{"ObjectDefinitionMaterialSlots", Archetype::Type::ObjectDefinition, kMakeObjectDefinition,
                   [](Document& d, entt::entity e, const Targets&) {
                       return setObjectDefinitionMaterialSlots(d, e, {"glass"});
                   },
                   carries<Changed<ObjectDefinitionDataComponent>>(),
                   removes<Changed<ObjectDefinitionDataComponent>>()},
        SetterCase{"ObjectInstanceDefinition", Archetype::Type::ObjectInstance, kMakeObjectInstance,
                   [](Document& d, entt::entity e, const Targets& t) {
                       return setObjectInstanceDefinition(d, e, t.objectDefinition);
                   },
                   carries<Changed<LinkComponent<ObjectDefinitionComponent>>>(),
                   removes<Changed<LinkComponent<ObjectDefinitionComponent>>>()},
        SetterCase{"LightDefinitionEnabled", Archetype::Type::LightDefinition, kMakeLightDefinition,
                   [](Document& d, entt::entity e, const Targets&) {
                       return setLightDefinitionEnabled(d, e, false);
                   },
                   carries<Changed<LightDefinitionDataComponent>>(),
                   removes<Changed<LightDefinitionDataComponent>>()},
        SetterCase{"LightDefinitionColor", Archetype::Type::LightDefinition, kMakeLightDefinition,
                   [](Document& d, entt::entity e, const Targets&) {
                       return setLightDefinitionColor(d, e, {1.0f, 0.5f, 1.0f});
                   },
                   carries<Changed<LightDefinitionDataComponent>>(),
                   removes<Changed<LightDefinitionDataComponent>>()},
        SetterCase{"LightDefinitionIntensity", Archetype::Type::LightDefinition, kMakeLightDefinition,
                   [](Document& d, entt::entity e, const Targets&) {
                       return setLightDefinitionIntensity(d, e, 2.0f);
                   },
                   carries<Changed<LightDefinitionDataComponent>>(),
                   removes<Changed<LightDefinitionDataComponent>>()},
        SetterCase{
            "LightDefinitionAngle", Archetype::Type::LightDefinition, kMakeLightDefinition,
            [](Document& d, entt::entity e, const Targets&) { return setLightDefinitionAngle(d, e, 30.0f); },
            carries<Changed<LightDefinitionDataComponent>>(),
            removes<Changed<LightDefinitionDataComponent>>()},
        SetterCase{
            "LightDefinitionFalloff", Archetype::Type::LightDefinition, kMakeLightDefinition,
            [](Document& d, entt::entity e, const Targets&) { return setLightDefinitionFalloff(d, e, 0.5f); },
            carries<Changed<LightDefinitionDataComponent>>(),
            removes<Changed<LightDefinitionDataComponent>>()},
        SetterCase{"LightDefinitionType", Archetype::Type::LightDefinition, kMakeLightDefinition,
                   [](Document& d, entt::entity e, const Targets&) {
                       return setLightDefinitionType(d, e, LightType::Point);
                   },
                   carries<Changed<LightDefinitionDataComponent>>(),
                   removes<Changed<LightDefinitionDataComponent>>()},
        SetterCase{"LightInstanceDefinition", Archetype::Type::LightInstance, kMakeLightInstance,
                   [](Document& d, entt::entity e, const Targets& t) {
                       return setLightInstanceDefinition(d, e, t.lightDefinition);
                   },
                   carries<Changed<LinkComponent<LightDefinitionComponent>>>(),
                   removes<Changed<LinkComponent<LightDefinitionComponent>>>()},
        SetterCase{"LightInstanceTargetDistance", Archetype::Type::LightInstance, kMakeLightInstance,
                   [](Document& d, entt::entity e, const Targets&) {
                       return setLightInstanceTargetDistance(d, e, 4.0f);
                   },
                   nullptr, nullptr}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

// Object definitions.

class ObjectDefinitions : public SceneEntities {
protected:
    // The definition's change marker: "none", "whole" without a slot, or the slot's number.
    std::string marker() const {
        const auto* changed = registry.try_get<Changed<ObjectDefinitionDataComponent>>(definition);
        if (changed == nullptr) {
            return "none";
        }
        return changed->slot ? std::to_string(*changed->slot) : "whole";
    }

    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
    const entt::entity mesh = document.makeAsset<MeshComponent, MeshDataComponent>("mesh");
    const entt::entity first = document.makeAsset<MaterialComponent>("first");
    const entt::entity second = document.makeAsset<MaterialComponent>("second");
    const std::string d = id(definition);
};

TEST_F(ObjectDefinitions, TheMeshIsLinkedCountedToldMarkedAndItsThumbnailAskedFor) {
    log.clear();

    ASSERT_TRUE(setObjectDefinitionMesh(document, definition, mesh));

    EXPECT_EQ(objectDefinitionMesh(document, definition), mesh);
    EXPECT_EQ(log, (EventLog{"useCount " + id(mesh) + " 0->1", "meshChanged " + d + " " + id(mesh)}));
    EXPECT_EQ(marker(), "whole");
    EXPECT_TRUE(registry.all_of<Changed<TimedThumbnailImpl>>(definition));
    EXPECT_TRUE(registry.all_of<TimedThumbnailImpl>(definition));

    EXPECT_FALSE(setObjectDefinitionMesh(document, definition, mesh));
    ASSERT_TRUE(setObjectDefinitionMesh(document, definition, entt::null));
    EXPECT_EQ(useCount(document, mesh), 0u);
}

TEST_F(ObjectDefinitions, AMaterialListReleasesEverySlotBeforeLinkingTheNewOnes) {
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {first, second}));
    log.clear();

    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {second, first, second}));

    const std::string a = id(first);
    const std::string b = id(second);
    EXPECT_EQ(log,
              (EventLog{"useCount " + a + " 1->0", "useCount " + b + " 1->0", "useCount " + b + " 0->1",
                        "useCount " + a + " 0->1", "useCount " + b + " 1->2",
                        "materialsChanged " + d + " [" + b + "," + a + "," + b + "] [" + a + "," + b + "]"}));
    EXPECT_EQ(objectDefinitionMaterials(document, definition),
              (std::vector<entt::entity>{second, first, second}));
    EXPECT_EQ(useCount(document, second), 2u);
}

TEST_F(ObjectDefinitions, OnlyTheSameIdsInTheSameOrderAreAnUnchangedList) {
    EXPECT_FALSE(setObjectDefinitionMaterials(document, definition, {}));
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {first, second}));
    EXPECT_FALSE(setObjectDefinitionMaterials(document, definition, {first, second}));
    EXPECT_TRUE(setObjectDefinitionMaterials(document, definition, {second, first}));
    EXPECT_TRUE(setObjectDefinitionMaterials(document, definition, {second}));
    EXPECT_TRUE(setObjectDefinitionMaterials(document, definition, {}));

    EXPECT_EQ(useCount(document, first), 0u);
    EXPECT_EQ(useCount(document, second), 0u);
    EXPECT_EQ(told("materialsChanged").size(), 4u);
}

TEST_F(ObjectDefinitions, OneSlotsMaterialIsMarkedWithItsSlot) {
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {first, entt::null}));
    log.clear();

    ASSERT_TRUE(setObjectDefinitionMaterial(document, definition, second, 1));
    EXPECT_EQ(told("materialAssigned"), EventLog{"materialAssigned " + d + " " + id(second) + " null 1"});
    EXPECT_EQ(marker(), "1");
    ASSERT_TRUE(setObjectDefinitionMaterial(document, definition, second, 0));
    EXPECT_EQ(marker(), "0");

    EXPECT_EQ(objectDefinitionMaterials(document, definition), (std::vector<entt::entity>{second, second}));
    EXPECT_EQ(useCount(document, first), 0u);
    EXPECT_EQ(useCount(document, second), 2u);
    EXPECT_TRUE(registry.all_of<Changed<TimedThumbnailImpl>>(definition));
}

TEST_F(ObjectDefinitions, ASlotBeyondTheLastIsRefusedAndReadsAsNull) {
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {first, second}));
    registry.remove<Changed<ObjectDefinitionDataComponent>>(definition);
    log.clear();

    EXPECT_FALSE(setObjectDefinitionMaterial(document, definition, first, 2));
    EXPECT_FALSE(setObjectDefinitionMaterial(document, definition, second, 1));

    EXPECT_EQ(objectDefinitionMaterial(document, definition, 2), entt::entity{entt::null});
    EXPECT_EQ(objectDefinitionMaterial(document, definition, 1), second);
    EXPECT_EQ(marker(), "none");
    EXPECT_EQ(log, EventLog{});
}

TEST_F(ObjectDefinitions, TheSlotNamesAreWrittenEvenWhenEqual) {
    const std::vector<std::string> names{"glass", "frame"};
    ASSERT_TRUE(setObjectDefinitionMaterialSlots(document, definition, names));
    registry.remove<Changed<ObjectDefinitionDataComponent>>(definition);
    registry.clearModified();

    EXPECT_TRUE(setObjectDefinitionMaterialSlots(document, definition, names));

    EXPECT_EQ(objectDefinitionMaterialSlots(document, definition), names);
    EXPECT_EQ(told("materialSlotsChanged"), EventLog(2, "materialSlotsChanged " + d + " glass frame"));
    EXPECT_EQ(marker(), "whole");
    EXPECT_TRUE(registry.isModified());
    EXPECT_FALSE(registry.all_of<Changed<TimedThumbnailImpl>>(definition));
}

// A link setter given an id that names no entity would store null and report a change that did
// not happen.
TEST_F(ObjectDefinitions, AnIdThatNamesNoEntityIsRefused) {
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {first}));
    const entt::entity released = registry.create();
    registry.destroy(released);
    log.clear();

    EXPECT_FALSE(setObjectDefinitionMesh(document, definition, released));
    EXPECT_FALSE(setObjectDefinitionMaterials(document, definition, {second, released}));
    EXPECT_FALSE(setObjectDefinitionMaterial(document, definition, released, 0));

    EXPECT_EQ(objectDefinitionMaterials(document, definition), std::vector<entt::entity>{first});
    EXPECT_EQ(useCount(document, first), 1u);
    EXPECT_EQ(log, EventLog{});
}

TEST_F(ObjectDefinitions, TheAssetsAreTheMeshThenTheSetMaterials) {
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {second, entt::null, first}));
    EXPECT_EQ(objectDefinitionAssets(document, definition), (std::vector<entt::entity>{second, first}));

    ASSERT_TRUE(setObjectDefinitionMesh(document, definition, mesh));
    EXPECT_EQ(objectDefinitionAssets(document, definition), (std::vector<entt::entity>{mesh, second, first}));
}

TEST_F(ObjectDefinitions, MarkingForARebuildForgetsTheSlotAndNeedsADefinition) {
    ASSERT_TRUE(setObjectDefinitionMaterials(document, definition, {first}));
    ASSERT_TRUE(setObjectDefinitionMaterial(document, definition, second, 0));

    EXPECT_TRUE(markObjectDefinitionChanged(document, definition));
    EXPECT_EQ(marker(), "whole");
    EXPECT_FALSE(markObjectDefinitionChanged(document, first));
    EXPECT_FALSE(registry.all_of<Changed<ObjectDefinitionDataComponent>>(first));
}

// Instances' definition links.

TEST_F(SceneEntities, AnObjectInstanceLinksAndUnlinksItsDefinition) {
    const entt::entity instance = createObjectInstance(document, ArchetypeLevel::Public);
    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
    const std::string i = id(instance);
    const std::string d = id(definition);
    log.clear();

    ASSERT_TRUE(setObjectInstanceDefinition(document, instance, definition));
    EXPECT_FALSE(setObjectInstanceDefinition(document, instance, definition));
    EXPECT_EQ(useCount(document, definition), 1u);
    registry.remove<Changed<LinkComponent<ObjectDefinitionComponent>>>(instance);
    ASSERT_TRUE(setObjectInstanceDefinition(document, instance, entt::null));

    EXPECT_EQ(objectInstanceDefinition(document, instance), entt::entity{entt::null});
    EXPECT_EQ(useCount(document, definition), 0u);
    EXPECT_TRUE(registry.all_of<Changed<LinkComponent<ObjectDefinitionComponent>>>(instance));
    EXPECT_EQ(log, (EventLog{"useCount " + d + " 0->1", "object definitionChanged " + i + " " + d + " null",
                             "useCount " + d + " 1->0", "object definitionChanged " + i + " null " + d}));
}

TEST_F(SceneEntities, ADefinitionLinkRefusesAReleasedIdButTakesASoftDeletedDefinition) {
    const entt::entity instance = createObjectInstance(document, ArchetypeLevel::Public);
    const entt::entity light = createLightInstance(document, ArchetypeLevel::Public);
    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
    const entt::entity released = registry.create();
    registry.destroy(released);
    ASSERT_TRUE(disableArchetype(document, definition, Archetype::Type::ObjectDefinition, true));

    EXPECT_FALSE(setObjectInstanceDefinition(document, instance, released));
    EXPECT_FALSE(setLightInstanceDefinition(document, light, released));
    EXPECT_TRUE(setObjectInstanceDefinition(document, instance, definition));
    EXPECT_EQ(useCount(document, definition), 1u);
}

TEST_F(SceneEntities, TheGroundSharesTheObjectInstancesDefinitionLink) {
    const entt::entity ground = makeGroundEntity(document);
    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);

    ASSERT_TRUE(setObjectInstanceDefinition(document, ground, definition));

    EXPECT_EQ(objectInstanceDefinition(document, ground), definition);
    EXPECT_EQ(useCount(document, definition), 1u);
}

TEST_F(SceneEntities, ALightInstanceLinksItsDefinitionAndAimsWithoutAMarker) {
    const entt::entity instance = createLightInstance(document, ArchetypeLevel::Public);
    const entt::entity definition = createLightDefinition(document, ArchetypeLevel::Public);
    registry.remove<Changed<LinkComponent<LightDefinitionComponent>>>(instance);
    const std::string i = id(instance);
    log.clear();

    ASSERT_TRUE(setLightInstanceDefinition(document, instance, definition));
    EXPECT_TRUE(registry.all_of<Changed<LinkComponent<LightDefinitionComponent>>>(instance));
    registry.remove<Changed<LinkComponent<LightDefinitionComponent>>>(instance);
    EXPECT_FALSE(setLightInstanceTargetDistance(document, instance, 1.0f));
    ASSERT_TRUE(setLightInstanceTargetDistance(document, instance, 2.5f));

    EXPECT_EQ(lightInstanceDefinition(document, instance), definition);
    EXPECT_EQ(lightInstanceTargetDistance(document, instance), 2.5f);
    EXPECT_FALSE(registry.all_of<Changed<LinkComponent<LightDefinitionComponent>>>(instance));
    EXPECT_FALSE(registry.all_of<Changed<LightInstanceDataComponent>>(instance));
    EXPECT_EQ(log, (EventLog{"useCount " + id(definition) + " 0->1",
                             "light definitionChanged " + i + " " + id(definition) + " null",
                             "targetDistanceChanged " + i + " 2.500000"}));
}

// Light definitions.

class LightDefinitions : public SceneEntities {
protected:
    const entt::entity light = createLightDefinition(document, ArchetypeLevel::Public);
    const std::string l = id(light);
};

TEST_F(LightDefinitions, EachFieldIsWrittenToldWithItsValueAndMarked) {
    log.clear();

    ASSERT_TRUE(setLightDefinitionEnabled(document, light, false));
    ASSERT_TRUE(setLightDefinitionColor(document, light, {0.5f, 0.25f, 1.0f}));
    ASSERT_TRUE(setLightDefinitionIntensity(document, light, 7.5f));
    ASSERT_TRUE(setLightDefinitionAngle(document, light, 20.0f));
    ASSERT_TRUE(setLightDefinitionFalloff(document, light, 0.25f));

    EXPECT_FALSE(lightDefinitionEnabled(document, light));
    EXPECT_EQ(lightDefinitionColor(document, light), glm::vec3(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(lightDefinitionIntensity(document, light), 7.5f);
    EXPECT_EQ(lightDefinitionAngle(document, light), 20.0f);
    EXPECT_EQ(lightDefinitionFalloff(document, light), 0.25f);
    EXPECT_TRUE(registry.all_of<Changed<LightDefinitionDataComponent>>(light));
    EXPECT_EQ(log, (EventLog{"enabledChanged " + l + " false", "colorChanged " + l + " 0.5,0.25,1",
                             "intensityChanged " + l + " 7.500000", "angleChanged " + l + " 20.000000",
                             "falloffChanged " + l + " 0.250000"}));
}

// Values compare exactly, colours component by component.
TEST_F(LightDefinitions, AnEqualValueIsNoChangeAndTheSmallestDifferenceIsOne) {
    EXPECT_FALSE(setLightDefinitionEnabled(document, light, true));
    EXPECT_FALSE(setLightDefinitionColor(document, light, {1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(setLightDefinitionIntensity(document, light, 5.0f));
    EXPECT_FALSE(setLightDefinitionAngle(document, light, 50.0f));
    EXPECT_FALSE(setLightDefinitionFalloff(document, light, 0.0f));
    EXPECT_FALSE(registry.all_of<Changed<LightDefinitionDataComponent>>(light));
    EXPECT_EQ(log, EventLog{});

    EXPECT_TRUE(setLightDefinitionColor(document, light, {1.0f, 1.0f, std::nextafter(1.0f, 0.0f)}));
    EXPECT_TRUE(setLightDefinitionIntensity(document, light, std::nextafter(5.0f, 6.0f)));
}

TEST_F(LightDefinitions, TheTypeFollowsTheAngleAbove350Degrees) {
    const struct {
        float angle;
        LightType type;
    } cases[] = {{0.0f, LightType::Spot},
                 {350.0f, LightType::Spot},
                 {350.5f, LightType::Point},
                 {360.0f, LightType::Point},
                 {50.0f, LightType::Spot}};
    for (const auto& angle : cases) {
        ASSERT_TRUE(setLightDefinitionAngle(document, light, angle.angle));
        EXPECT_EQ(lightDefinitionType(document, light), angle.type) << angle.angle;
    }
}

TEST_F(LightDefinitions, SettingATypeToldFirstThenWritesItsAngle) {
    log.clear();

    ASSERT_TRUE(setLightDefinitionType(document, light, LightType::Point));

    EXPECT_EQ(lightDefinitionAngle(document, light), 360.0f);
    EXPECT_EQ(lightDefinitionType(document, light), LightType::Point);
    EXPECT_TRUE(registry.all_of<Changed<LightDefinitionDataComponent>>(light));
    EXPECT_EQ(log, (EventLog{"lightTypeChanged " + l + " 1", "angleChanged " + l + " 360.000000"}));

    ASSERT_TRUE(setLightDefinitionType(document, light, LightType{7}));
    EXPECT_EQ(lightDefinitionAngle(document, light), 50.0f);
}

TEST_F(LightDefinitions, SettingTheTypeItAlreadyHasIsToldButChangesNothing) {
    log.clear();

    EXPECT_FALSE(setLightDefinitionType(document, light, LightType::Spot));

    EXPECT_EQ(log, EventLog{"lightTypeChanged " + l + " 2"});
    EXPECT_FALSE(registry.all_of<Changed<LightDefinitionDataComponent>>(light));
}

TEST_F(LightDefinitions, ARefusedTypeIsStillTold) {
    ASSERT_TRUE(setLocked(document, light, true));
    log.clear();

    EXPECT_FALSE(setLightDefinitionType(document, light, LightType::Point));

    EXPECT_EQ(log, EventLog{"lightTypeChanged " + l + " 1"});
    EXPECT_EQ(lightDefinitionAngle(document, light), 50.0f);
}

} // namespace
} // namespace quorin::dawn
