// The stand-in older scene library: a scene built through its interfaces is written in the scene
// format and reads back identical; damaged files are refused; materials, node trees, lists and
// the media manager behave as the legacy loader expects.
#include "CSln9/ISlnMgr.h"
#include "CSln9/TSlnComPtr.h"
#include "LibKinetor/XIAnimationMgr.h"
#include "LibMedora/XIMediasMgr.h"
#include "QrSln/CSlnFileReadStream.h"
#include "QrSln/CSlnFileWriteStream.h"
#include "QrSln/CSlnURLTool.h"
#include "QuorinXML/XMLTree.h"
#include "support/ErrorText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

// The manager arrives through the out pointer with one reference, which the smart pointer takes
// over and gives back at its end.
TSlnComPtr<ISlnMgr> newManager() {
    TSlnComPtr<ISlnMgr> manager;
    ISlnMgr::newSlnMgr(manager.receive(), eSlnVersion50, nullptr);
    return manager;
}

// Makes ids that are easy to tell apart: just the first and the last byte are set, so an id cut
// short or reversed on its way through the file differs when both are given.
CSlnUUID id(unsigned char first, unsigned char last = 0) {
    CSlnUUID u;
    u.bytes[0] = first;
    u.bytes[15] = last;
    return u;
}

void name(ISlnEntry* entry, const CSlnUUID& identifier, const char* text) {
    entry->getInfo()->setId(identifier);
    entry->getInfo()->setName(text);
}

// The flags say which values count: UV and normal are both announced here. A corner without flags,
// like the plain one in fillFixture, must come back with flags 0.
SSlnCorner corner(int vertex, float u, float v) {
    SSlnCorner c;
    c.vertex = vertex;
    c.flags = SSlnCorner::kHasUV | SSlnCorner::kHasNormal;
    c.u = u;
    c.v = v;
    c.nz = 1.0f;
    return c;
}

// Index -1 appends. createItem returns the new element inside the list, so the corner is written
// straight into it.
void addCorners(ISlnList<SSlnCorner>* corners, std::initializer_list<SSlnCorner> list) {
    for (const SSlnCorner& c : list)
        *corners->createItem(-1) = c;
}

// A texture-map tree: a root with a texture map node and a cleared slot.
void fillMaterial(ISlnMaterial* material, const CSlnUUID& identifier, const char* text) {
    // Used for materials in quite different places (objects, components, instances and the
    // manager), so the same tree has to survive in each of them.
    name(material, identifier, text);
    material->setVariantKey(id(0x77));
    ISlnTCE* tce = material->getTCE();
    tce->setKindName("Texture");
    // This URL is percent-encoded, while the texture URL below holds raw UTF-8 and a space. Both
    // must come back exactly as given, neither decoded nor encoded again.
    tce->setURL("file:///shaders/wood%20oak.slns");
    // createNode hands the caller a reference of its own. It is given back at the end of this
    // function, once the tree holds the nodes.
    ISlnTCENode* root = tce->createNode(eSlnNodeGeneric);
    ISlnTCENode* map = tce->createNode(eSlnNodeTextureMap);
    map->setEffectKind(7);
    map->setClassId(id(0xC1, 0x01));
    map->setSkipId(true);
    map->setText(SlnParam::kTextureURL, "file:///maps/\xE6\x9C\xA8 grain.jpg");
    map->setPoint(SlnParam::kAxis, {0.0, 0.0, 1.0});
    // 0.1 has no exact binary form and 1e-300 is close to the smallest doubles. Both are compared
    // exactly later, so they must be written with enough digits.
    map->setDouble(SlnParam::kAngle, 0.1);
    map->setDouble(SlnParam::kUSize, 1e-300);
    map->setBool(SlnParam::kTextureOn, true);
    map->setColor(SlnParam::kTransparencyColor, {1, 2, 3, 4});
    map->setInt(SlnParam::kMappingCode, -3);
    map->setBool(SlnParam::kSecondTest, true);
    // A value view exists only once it has been added; until then its getter returns null, so
    // these two lines must come before the setters below.
    map->addValueView(eSlnViewParameters);
    map->addValueView(eSlnViewUserMap);
    map->getParameterView()->setColor(3, {200, 40, 80, 255});
    map->getParameterView()->setDouble(2, 1.5);
    map->getParameterView()->setInt(1, 699);
    map->getUserMap()->setMediaURL(11, "file:///maps/user.png");
    map->getUserMap()->setId(id(0xAB, 0xCD));
    map->getUserMap()->setFlag(true);
    map->getUserMap()->setDouble(0, 200.5);
    root->addChild(map);
    // Adding a child and clearing its slot leaves two slots with the second empty. Files must keep
    // such gaps, or later children would move to other positions.
    ISlnTCENode* spare = tce->createNode(eSlnNodeColor);
    root->addChild(spare);
    root->setChild(1, nullptr);
    tce->setRootNode(root);
    // The tree keeps its own references, so these calls do not end the nodes. Without them the
    // nodes would outlive the manager.
    map->release();
    spare->release();
    root->release();
    // The media entry is stored apart from the map's texture text, though both hold the same URL
    // here, and it is checked separately.
    material->getMedia()->setURL("file:///maps/\xE6\x9C\xA8 grain.jpg");
}

// Fills nearly all lists of a manager with values that are hard to carry through a text file.
// checkFixture expects exactly these, so change both together. SceneLibrary's refusal test also
// uses it, to have content that a failed read must remove.
void fillFixture(ISlnMgr& m) {
    ISlnModel* model = m.getModel();
    name(model, id(0x01), "Model");
    model->setReferencePoint({1.5, -2.25, 3.0});
    model->createAnimationSource()->setURL("file:///anim/walk.kin");
    ISlnVariant* variant = model->getVariants()->createItem(-1);
    variant->setIndex(2);
    // The same key as the one fillMaterial gives its materials.
    variant->setKey(id(0x77));
    // The two ends lie in different years, and December comes back as 12, so months count from 1.
    variant->getStart()->assign(CSlnTime(2020, 12, 1, 0, 0));
    variant->getEnd()->assign(CSlnTime(2021, 1, 31, 23, 59));

    ISlnObject* object = m.getObjects()->createItem(-1);
    // The angle brackets, the ampersand and the quotes all have a meaning in XML and must be
    // escaped to come back.
    name(object, id(0x10), "Table <oak> & \"chairs\"");
    object->setLayerId(id(0x40));
    fillMaterial(object->getMaterials()->createItem(-1), id(0x20), "Oak");
    fillMaterial(object->getMaterials()->createItem(-1), id(0x21), "Steel");
    // Vertices 0 to 3 are the square, 4 to 6 its hole. Vertex 7 is there for its numbers: a
    // fraction without exact binary form, a very large value and a negative zero.
    for (const CSlnPoint& p :
         {CSlnPoint{0, 0, 0}, CSlnPoint{4, 0, 0}, CSlnPoint{4, 4, 0}, CSlnPoint{0, 4, 0}, CSlnPoint{1, 1, 0},
          CSlnPoint{2, 1, 0}, CSlnPoint{2, 2, 0}, CSlnPoint{0.1, 1e30, -0.0}})
        *object->getVertices()->createItem(-1) = p;
    ISlnFace* square = object->getFaces()->createItem(-1);
    square->setMaterialId(1);
    addCorners(square->getCorners(), {corner(0, 0, 0), corner(1, 1, 0), corner(2, 1, 1), corner(3, 0, 1)});
    addCorners(square->getHoles()->createItem(-1)->getCorners(),
               {corner(4, 0.25f, 0.25f), corner(5, 0.5f, 0.25f), corner(6, 0.5f, 0.5f)});
    ISlnFace* triangle = object->getFaces()->createItem(-1);
    // A negative material number must survive as well; the square above uses 1.
    triangle->setMaterialId(-1);
    // Left without flags, in contrast to its neighbours, so the file has to record for each corner
    // whether it has a UV and a normal. The third corner's 1/3 tests the digits of a float.
    SSlnCorner plain;
    plain.vertex = 7;
    addCorners(triangle->getCorners(), {plain, corner(0, 0.1f, 0.2f), corner(1, 1.0f / 3.0f, 0.0f)});

    ISlnComponent* component = m.getComponents()->createItem(-1);
    // The same id as the object above. They sit in different lists, and the component placed in
    // the child instance uses it too, so an id alone does not tell which list is meant.
    name(component, id(0x10), "Table");
    component->setURL("file:///lib/table.slno");
    fillMaterial(component->getMaterials()->createItem(-1), id(0x20), "Walnut");

    // The parent gets no optional parts at all, so that checkFixture can expect null from each of
    // those getters, while the child gets all of them.
    ISlnObjectInstance* parent = m.getObjectInstances()->createItem(-1);
    name(parent, id(0x30), "Group");
    parent->setTypeName("3DPlantGroupInstances");
    parent->setScale({2, 2, 2});
    ISlnObjectInstance* child = m.getObjectInstances()->createItem(-1);
    name(child, id(0x31), "Table 1");
    // The link to the parent is the parent's id, not a pointer, so it has to match the id given to
    // the group above.
    child->setParentId(id(0x30));
    child->setTypeName("Billboard");
    child->setPosition({1, 2, 3});
    child->setAngles({0.5, -0.25, 3.141592653589793});
    child->setDirection({0, 0, 1});
    child->setPivot({0.5, 0.5, 0});
    child->setExtraAngle(0.75);
    child->setOrientationMode(1);
    child->setPlantGroupMember(true);
    child->createBillboardSettings()->setEnabled(true);
    ISlnComponent* placed = child->createComponent();
    // An empty name next to a valid id: the placed component refers to its counterpart by id and
    // carries just its own replacement material.
    name(placed, id(0x10), "");
    fillMaterial(placed->getMaterials()->createItem(-1), id(0x21), "Chrome");
    ISlnFileReference* reference = child->createFileReference();
    reference->setURL("file:///lib/lamp%20shade.sln?variant=2");
    reference->setVariantKey(id(0x78));
    // Lights of a file reference are kept in the reference's own list; the scene's list of lights
    // must still count one afterwards.
    ISlnLight* carried = reference->getLights()->createItem(-1);
    name(carried, id(0x51), "Bulb");
    carried->setPosition({0, 0, 2});
    child->createLink()->setFile("file:///lib/link.sln");
    child->createExternalObject()->setURL("file:///lib/external.slno");
    child->createAnimationSettings()->setStart(1.5);
    // The settings made by the create call one line up are the ones the getter now returns; both
    // values end up in the same object.
    child->getAnimationSettings()->setDuration(10);
    ISlnVariantSelector* selector = child->createVariantSelector();
    selector->getDate()->assign(CSlnTime(2021, 1, 5, 12, 30));
    selector->setIndex(-1);
    child->setDefaultVariantKey(id(0x79));
    fillMaterial(child->getOwnMaterials()->createItem(-1), id(0x20), "Own");
    child->setLightSource(true);

    ISlnLight* light = m.getLights()->createItem(-1);
    // An XML parser turns a raw tab in an attribute value into a space, so a tab has to be written
    // as a character reference to come back.
    name(light, id(0x50), "Spot\tone");
    light->setKind(ISlnLight::eSpot);
    light->setEnabled(false);
    light->setColor({255, 200, 100, 50});
    light->setPower(1234.5);
    light->setHalfAngle(0.3);
    light->setPosition({10, 20, 30});
    light->setTarget({0, 0, 0});
    light->setTargetMode(ISlnLight::eTargetObject);
    // The light aims at the child instance by id, in addition to the fixed target point; which of
    // them counts is told by the target mode.
    light->setTargetObjectId(id(0x31));
    *light->getLightGroupIds()->createItem(-1) = id(0x60);

    ISlnLightGroup* group = m.getLightGroups()->createItem(-1);
    name(group, id(0x60), "Ceiling");
    ISlnLayer* layer = m.getLayers()->createItem(-1);
    name(layer, id(0x40), "Furniture");
    ISlnHeliodon* heliodon = m.getHeliodons()->createItem(-1);
    name(heliodon, id(0x70), "Summer");
    heliodon->getDate()->assign(CSlnTime(2021, 6, 21, 14, 5));
    heliodon->setDaylightSaving(true);
    heliodon->setNorthAngle(12.5);
    heliodon->setSunAzimuth(2.0);
    heliodon->setSunZenith(0.5);
    heliodon->setMode(2);

    ISlnView* view = m.getViews()->createItem(-1);
    name(view, id(0x80), "Front");
    view->setEye({0, -10, 1.7});
    view->setTarget({0, 0, 1});
    view->setFocal(50);
    view->setCurrent(true);
    // The view refers to the heliodon by its name but to layers and light groups by their ids, so
    // renaming the heliodon in this fixture means changing this line as well.
    view->getSettings()->setHeliodonName("Summer");
    *view->getSettings()->getLayerIds()->createItem(-1) = id(0x40);
    *view->getSettings()->getLightGroupIds()->createItem(-1) = id(0x60);
    // The entry belongs to the view, while the instance keeps its id. Attaching it twice must
    // leave one id in the list.
    ISlnViewEntry* entry = view->getSettings()->getEntries()->createItem(-1);
    name(entry, id(0x81), "Shown");
    child->attachEntry(entry);
    child->attachEntry(entry); // attached once

    ISlnPanoramaView* panorama = m.getPanoramaViews()->createItem(-1);
    name(panorama, id(0x90), "Hall");
    panorama->setDirection({1, 0, 0});
    panorama->setFocal(24);
    panorama->getNodes()->createItem(-1)->setPosition({1, 1, 1.6});
    panorama->getNodes()->createItem(-1)->setPosition({5, 1, 1.6});

    m.setExcluded(true);
    fillMaterial(m.getMaterials()->createItem(-1), id(0x22), "Loose");
}

// Checks what the fixture put in, value by value.
void checkFixture(ISlnMgr& m) {
    // Runs on the scene as built and again on the scene as read. A failure in the first run points
    // to the setters and getters, a failure only in the second to writing or reading. An ASSERT
    // ends just this function, not the calling test.
    ISlnModel* model = m.getModel();
    EXPECT_STREQ(model->getInfo()->getName(), "Model");
    EXPECT_EQ(model->getReferencePoint(), (CSlnPoint{1.5, -2.25, 3.0}));
    ASSERT_NE(model->getAnimationSource(), nullptr);
    EXPECT_STREQ(model->getAnimationSource()->getURL(), "file:///anim/walk.kin");
    ASSERT_EQ(model->getVariants()->getCount(), 1);
    ISlnVariant* variant = model->getVariants()->getItem(0);
    EXPECT_EQ(variant->getIndex(), 2);
    EXPECT_EQ(variant->getKey(), id(0x77));
    EXPECT_EQ(variant->getEnd()->getMinute(), 59);
    EXPECT_EQ(variant->getStart()->getMonth(), 12);

    ASSERT_EQ(m.getObjects()->getCount(), 1);
    ISlnObject* object = m.getObjects()->getItem(0);
    EXPECT_STREQ(object->getName(), "Table <oak> & \"chairs\"");
    EXPECT_EQ(object->getInfo()->getId(), id(0x10));
    EXPECT_EQ(object->getLayerId(), id(0x40));
    EXPECT_FALSE(object->isExcluded());
    ASSERT_EQ(object->getVertices()->getCount(), 8);
    // Exact comparison of doubles, so rounding in the file would fail here. Since -0.0 == 0.0, the
    // sign of the zero needs the separate check in the next line.
    EXPECT_EQ(*object->getVertices()->getItem(7), (CSlnPoint{0.1, 1e30, -0.0}));
    EXPECT_TRUE(std::signbit(object->getVertices()->getItem(7)->z));
    ASSERT_EQ(object->getFaces()->getCount(), 2);
    ISlnFace* square = object->getFaces()->getItem(0);
    EXPECT_EQ(square->getMaterialId(), 1);
    ASSERT_EQ(square->getCorners()->getCount(), 4);
    // Compares the whole corner, including the flags and the normal that corner() sets.
    EXPECT_EQ(*square->getCorners()->getItem(2), corner(2, 1, 1));
    ASSERT_EQ(square->getHoles()->getCount(), 1);
    EXPECT_EQ(*square->getHoles()->getItem(0)->getCorners()->getItem(1), corner(5, 0.5f, 0.25f));
    ISlnFace* triangle = object->getFaces()->getItem(1);
    EXPECT_EQ(triangle->getMaterialId(), -1);
    EXPECT_EQ(triangle->getHoles()->getCount(), 0);
    EXPECT_EQ(triangle->getCorners()->getItem(0)->flags, 0);
    EXPECT_EQ(triangle->getCorners()->getItem(2)->u, 1.0f / 3.0f);

    ASSERT_EQ(object->getMaterials()->getCount(), 2);
    ISlnMaterial* oak = object->getMaterials()->getItem(0);
    EXPECT_STREQ(oak->getInfo()->getName(), "Oak");
    EXPECT_EQ(oak->getId(), id(0x20));
    EXPECT_EQ(oak->getVariantKey(), id(0x77));
    EXPECT_STREQ(oak->getTCE()->getKindName(), "Texture");
    EXPECT_STREQ(oak->getTCE()->getURL(), "file:///shaders/wood%20oak.slns");
    EXPECT_STREQ(oak->getMedia()->getURL(), "file:///maps/\xE6\x9C\xA8 grain.jpg");
    ISlnTCENode* root = oak->getTCE()->getRootNode();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 2);
    // The cleared slot is still counted but holds no node.
    EXPECT_EQ(root->getChild(1), nullptr);
    ISlnTCENode* map = root->getChild(0);
    // Parent pointers must also be right after reading, where the tree has been built anew.
    EXPECT_EQ(map->getParent(), root);
    EXPECT_EQ(map->getKind(), eSlnNodeTextureMap);
    EXPECT_EQ(map->getEffectKind(), 7u);
    EXPECT_EQ(map->getClassId(), id(0xC1, 0x01));
    EXPECT_TRUE(map->getSkipId());
    // The kind of the node decides which view it offers: a texture map node has the standard view
    // and no image view. NodeTreesStayTrees shows the reverse for an image node.
    const ISlnStandardMaterialView* standard = map->getStandardMaterialView();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(map->getImageView(), nullptr);
    EXPECT_STREQ(standard->getTextureURL(), "file:///maps/\xE6\x9C\xA8 grain.jpg");
    EXPECT_EQ(standard->getAxis(), (CSlnPoint{0, 0, 1}));
    EXPECT_EQ(standard->getAngle(), 0.1);
    EXPECT_EQ(standard->getUSize(), 1e-300);
    EXPECT_EQ(standard->getVSize(), 1.0); // not set: the view's default
    EXPECT_TRUE(standard->isTextureOn());
    EXPECT_FALSE(standard->isMirroredU());
    EXPECT_EQ(standard->getTransparencyColor(), (CSlnColor{1, 2, 3, 4}));
    EXPECT_EQ(standard->getMappingCode(), -3);
    EXPECT_FALSE(map->passesFirstTest());
    EXPECT_TRUE(map->passesSecondTest());
    ASSERT_NE(map->getParameterView(), nullptr);
    EXPECT_EQ(map->getParameterView()->getColor(3), (CSlnColor{200, 40, 80, 255}));
    // Slot 5 was never set but lies within the view's range, so it reads as a default colour and
    // does not throw.
    EXPECT_EQ(map->getParameterView()->getColor(5), (CSlnColor{}));
    EXPECT_EQ(map->getParameterView()->getDouble(2), 1.5);
    EXPECT_EQ(map->getParameterView()->getInt(1), 699);
    ASSERT_NE(map->getUserMap(), nullptr);
    // A media URL that was not set reads as null, not as an empty string.
    EXPECT_EQ(map->getUserMap()->getMediaURL(1), nullptr);
    EXPECT_STREQ(map->getUserMap()->getMediaURL(11), "file:///maps/user.png");
    EXPECT_EQ(map->getUserMap()->getId(), id(0xAB, 0xCD));
    EXPECT_TRUE(map->getUserMap()->getFlag());
    EXPECT_EQ(map->getUserMap()->getDouble(0), 200.5);
    // These two views were not added, and reading the file must not bring them into being.
    EXPECT_EQ(map->getFirstExtraView(), nullptr);
    EXPECT_EQ(map->getSecondExtraView(), nullptr);

    ASSERT_EQ(m.getComponents()->getCount(), 1);
    EXPECT_STREQ(m.getComponents()->getItem(0)->getURL(), "file:///lib/table.slno");
    EXPECT_STREQ(m.getComponents()->getItem(0)->getMaterials()->getItem(0)->getInfo()->getName(), "Walnut");

    ASSERT_EQ(m.getObjectInstances()->getCount(), 2);
    ISlnObjectInstance* parent = m.getObjectInstances()->getItem(0);
    // No parent was set, which reads as the null id; this marks an instance at the top level.
    EXPECT_TRUE(parent->getParentId().isNull());
    EXPECT_EQ(parent->getScale(), (CSlnPoint{2, 2, 2}));
    // Parts that were never created stay null after reading too. A reader that made empty ones
    // would change what the scene says.
    EXPECT_EQ(parent->getComponent(), nullptr);
    EXPECT_EQ(parent->getFileReference(), nullptr);
    EXPECT_EQ(parent->getBillboardSettings(), nullptr);
    EXPECT_EQ(parent->getAnimationSettings(), nullptr);
    EXPECT_EQ(parent->getVariantSelector(), nullptr);
    EXPECT_FALSE(parent->hasOwnMaterials());
    ISlnObjectInstance* child = m.getObjectInstances()->getItem(1);
    EXPECT_EQ(child->getParentId(), id(0x30));
    EXPECT_STREQ(child->getTypeName(), "Billboard");
    EXPECT_EQ(child->getAngles(), (CSlnPoint{0.5, -0.25, 3.141592653589793}));
    EXPECT_EQ(child->getPivot(), (CSlnPoint{0.5, 0.5, 0}));
    EXPECT_EQ(child->getExtraAngle(), 0.75);
    EXPECT_EQ(child->getOrientationMode(), 1);
    EXPECT_TRUE(child->isPlantGroupMember());
    ASSERT_NE(child->getBillboardSettings(), nullptr);
    EXPECT_TRUE(child->getBillboardSettings()->isEnabled());
    ASSERT_NE(child->getComponent(), nullptr);
    // The id matches the scene's component, but the material is the placed one's own: Chrome here,
    // Walnut in the scene's list.
    EXPECT_EQ(child->getComponent()->getInfo()->getId(), id(0x10));
    EXPECT_STREQ(child->getComponent()->getMaterials()->getItem(0)->getInfo()->getName(), "Chrome");
    ASSERT_NE(child->getFileReference(), nullptr);
    EXPECT_STREQ(child->getFileReference()->getURL(), "file:///lib/lamp%20shade.sln?variant=2");
    EXPECT_EQ(child->getFileReference()->getVariantKey(), id(0x78));
    ASSERT_EQ(child->getFileReference()->getLights()->getCount(), 1);
    EXPECT_EQ(child->getFileReference()->getLights()->getItem(0)->getPosition(), (CSlnPoint{0, 0, 2}));
    EXPECT_STREQ(child->getLink()->getFile(), "file:///lib/link.sln");
    EXPECT_STREQ(child->getExternalObject()->getURL(), "file:///lib/external.slno");
    EXPECT_EQ(child->getAnimationSettings()->getStart(), 1.5);
    EXPECT_EQ(child->getAnimationSettings()->getDuration(), 10.0);
    EXPECT_EQ(child->getVariantSelector()->getIndex(), -1);
    EXPECT_EQ(child->getVariantSelector()->getDate()->getHour(), 12);
    EXPECT_EQ(child->getDefaultVariantKey(), id(0x79));
    EXPECT_TRUE(child->hasOwnMaterials());
    EXPECT_TRUE(child->getLightSource());
    ASSERT_EQ(child->getAttachedEntries()->getCount(), 1);
    EXPECT_EQ(*child->getAttachedEntries()->getItem(0), id(0x81));

    ASSERT_EQ(m.getLights()->getCount(), 1);
    ISlnLight* light = m.getLights()->getItem(0);
    EXPECT_STREQ(light->getInfo()->getName(), "Spot\tone");
    EXPECT_EQ(light->getKind(), ISlnLight::eSpot);
    EXPECT_FALSE(light->isEnabled());
    EXPECT_EQ(light->getColor(), (CSlnColor{255, 200, 100, 50}));
    EXPECT_EQ(light->getPower(), 1234.5);
    EXPECT_EQ(light->getHalfAngle(), 0.3);
    EXPECT_EQ(light->getPosition(), (CSlnPoint{10, 20, 30}));
    EXPECT_EQ(light->getTargetMode(), ISlnLight::eTargetObject);
    EXPECT_EQ(light->getTargetObjectId(), id(0x31));
    EXPECT_EQ(*light->getLightGroupIds()->getItem(0), id(0x60));

    EXPECT_STREQ(m.getLightGroups()->getItem(0)->getInfo()->getName(), "Ceiling");
    EXPECT_STREQ(m.getLayers()->getItem(0)->getInfo()->getName(), "Furniture");
    ISlnHeliodon* heliodon = m.getHeliodons()->getItem(0);
    // getItem gives null for an index out of range, so this also stops the test if the list came
    // back empty.
    ASSERT_NE(heliodon, nullptr);
    EXPECT_EQ(heliodon->getDate()->getYear(), 2021);
    EXPECT_EQ(heliodon->getDate()->getMonth(), 6);
    EXPECT_EQ(heliodon->getDate()->getDay(), 21);
    EXPECT_EQ(heliodon->getDate()->getMinute(), 5);
    EXPECT_TRUE(heliodon->getDaylightSaving());
    EXPECT_EQ(heliodon->getNorthAngle(), 12.5);
    EXPECT_EQ(heliodon->getSunAzimuth(), 2.0);
    EXPECT_EQ(heliodon->getSunZenith(), 0.5);
    EXPECT_EQ(heliodon->getMode(), 2);

    ISlnView* view = m.getViews()->getItem(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getEye(), (CSlnPoint{0, -10, 1.7}));
    EXPECT_EQ(view->getFocal(), 50.0);
    EXPECT_TRUE(view->isCurrent());
    EXPECT_STREQ(view->getSettings()->getHeliodonName(), "Summer");
    EXPECT_EQ(*view->getSettings()->getLayerIds()->getItem(0), id(0x40));
    EXPECT_EQ(*view->getSettings()->getLightGroupIds()->getItem(0), id(0x60));
    EXPECT_STREQ(view->getSettings()->getEntries()->getItem(0)->getInfo()->getName(), "Shown");
    ISlnPanoramaView* panorama = m.getPanoramaViews()->getItem(0);
    ASSERT_NE(panorama, nullptr);
    ASSERT_EQ(panorama->getNodes()->getCount(), 2);
    EXPECT_EQ(panorama->getNodes()->getItem(1)->getPosition(), (CSlnPoint{5, 1, 1.6}));
    EXPECT_EQ(panorama->getDirection(), (CSlnPoint{1, 0, 0}));

    EXPECT_TRUE(m.isExcluded());
    ASSERT_EQ(m.getMaterials()->getCount(), 1);
    EXPECT_STREQ(m.getMaterials()->getItem(0)->getInfo()->getName(), "Loose");
    // The manager has a vertex list of its own. It was not filled, and the object's eight vertices
    // must not turn up in it.
    EXPECT_EQ(m.getVertices()->getCount(), 0);
}

// The stream is destroyed on return, so the file can be opened again right afterwards. The error
// is asked for after writing, since write itself returns nothing that is checked here.
void writeFile(ISlnMgr& manager, const std::string& path) {
    QrSln::CSlnFileWriteStream out(path.c_str());
    manager.write(out, 0);
    ASSERT_FALSE(out.gotError());
}

// Binary mode, so that line ends reach the comparison unchanged.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool readFile(ISlnMgr& manager, const std::string& path) {
    QrSln::CSlnFileReadStream in(path.c_str());
    return manager.read(in, 0);
}

} // namespace

TEST(SceneLibrary, AFixtureSceneReadsBackIdentical) {
    const quorin::test::TempDir dir;
    // The first name has a letter outside ASCII and a space, so the file streams must cope with
    // both in a path.
    const std::string first = (dir.path() / "sc\xC3\xA8ne 1.sln").string();
    const std::string second = (dir.path() / "scene 2.sln").string();

    auto written = newManager();
    fillFixture(*written);
    // Checked before writing, so that a mistake in the fixture is not taken for one in the file
    // format.
    checkFixture(*written);
    writeFile(*written, first);

    auto read = newManager();
    ASSERT_TRUE(readFile(*read, first)) << read->getLastError();
    checkFixture(*read);
    writeFile(*read, second);
    // The second file must equal the first byte for byte. This also covers values that
    // checkFixture does not look at, and it demands a fixed order and number format from the
    // writer.
    EXPECT_EQ(readAll(second), readAll(first));
}

TEST(SceneLibrary, RefusesFilesThatAreNotScenesAndKeepsNothingOfThem) {
    const quorin::test::TempDir dir;
    // Each case pairs a file with a part of the expected message. They go from text that is no
    // XML, through a wrong root, format or structure, to single bad values. The dates fail on a
    // trailing letter and on an hour too large for a 32-bit int; the last file is refused for its
    // document type declaration alone.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"not xml at all", "text outside the root element"},
        {"<Other/>", "no <SlnScene> element"},
        {"<SlnScene format=\"2\"><Model/><Geometry/></SlnScene>", "format 2 is not read"},
        {"<SlnScene format=\"1\"><Geometry/></SlnScene>", "<SlnScene> has no <Model>"},
        {"<SlnScene format=\"1\"><Model/><Geometry/><Objects><Light/></Objects></SlnScene>",
         "unexpected <Light>"},
        {"<SlnScene format=\"1\"><Model/><Geometry/><Lights><Light power=\"lots\"/></Lights></SlnScene>",
         "malformed value of 'power' in <Light>"},
        {"<SlnScene format=\"1\"><Model/><Geometry><Vertices>1 2</Vertices></Geometry></SlnScene>",
         "malformed value of 'text' in <Vertices>"},
        {"<SlnScene format=\"1\"><Model id=\"XYZ\"/><Geometry/></SlnScene>",
         "malformed value of 'id' in <Model>"},
        {"<SlnScene format=\"1\"><Model/><Geometry/><Heliodons><Heliodon date=\"2021-06-21 "
         "14:05x\"/></Heliodons></SlnScene>",
         "malformed value of 'date' in <Heliodon>"},
        {"<SlnScene format=\"1\"><Model/><Geometry/><Heliodons><Heliodon date=\"2021-06-21 "
         "99999999999:05\"/></Heliodons></SlnScene>",
         "malformed value of 'date' in <Heliodon>"},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><SlnScene/>", "document type declarations"},
    };
    for (const auto& c : cases) {
        const std::string path = (dir.path() / "bad.sln").string();
        { std::ofstream(path, std::ios::binary) << c.text; }
        auto manager = newManager();
        // The manager is filled beforehand, so the checks below show that a failed read also
        // removes what was there before, not just what it had read so far.
        fillFixture(*manager);
        EXPECT_FALSE(readFile(*manager, path)) << c.text;
        // Only a part of the message is compared, so wording around it may change without breaking
        // the test.
        EXPECT_NE(std::string(manager->getLastError()).find(c.reason), std::string::npos)
            << c.text << " gave: " << manager->getLastError();
        EXPECT_EQ(manager->getObjects()->getCount(), 0);
        EXPECT_EQ(manager->getLights()->getCount(), 0);
        EXPECT_EQ(manager->getModel()->getAnimationSource(), nullptr);
    }
}

TEST(SceneLibrary, MakesManagersOfVersion50Only) {
    // A pointer that is not null and never dereferenced: finding null afterwards proves that the
    // call wrote to it, instead of leaving it as it was.
    ISlnMgr* manager = reinterpret_cast<ISlnMgr*>(1);
    ISlnMgr::newSlnMgr(&manager, static_cast<EVersionSLN>(49), nullptr);
    EXPECT_EQ(manager, nullptr);
    TSlnComPtr<ISlnMgr> none;
    // Using an empty smart pointer throws with a fixed message, where a raw pointer would be
    // undefined behaviour.
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>([&] { (void)none->getObjects(); }),
              "TSlnComPtr::operator->() - Dereferencing NULL");
    auto held = newManager();
    // The count was 1 before, the reference held by the smart pointer. addRef and release must
    // stay balanced here, or the manager would leak or be gone before the pointer lets go of it.
    EXPECT_EQ(held->addRef(), 2);
    EXPECT_EQ(held->release(), 1);
}

TEST(SceneLibrary, ListsInsertAtAnIndexAndRefuseIndicesOutOfRange) {
    auto manager = newManager();
    ISlnList<ISlnLayer>* layers = manager->getLayers();
    // The list grows from b to a, b and then a, b, c. An index equal to the count, here 2, is
    // still accepted and appends; 4 with three items is refused, and of the negative numbers tried
    // here -1 appends while -2 is refused.
    name(layers->createItem(-1), id(1), "b");
    name(layers->createItem(0), id(2), "a");
    name(layers->createItem(2), id(3), "c");
    EXPECT_EQ(layers->createItem(4), nullptr);
    EXPECT_EQ(layers->createItem(-2), nullptr);
    ASSERT_EQ(layers->getCount(), 3);
    EXPECT_STREQ(layers->getItem(0)->getInfo()->getName(), "a");
    EXPECT_STREQ(layers->getItem(2)->getInfo()->getName(), "c");
    EXPECT_EQ(layers->getItem(3), nullptr);
    // The -1 that means append for createItem is no item for getItem.
    EXPECT_EQ(layers->getItem(-1), nullptr);
    EXPECT_TRUE(layers->removeItem(0));
    // After the first removal two items are left, so index 2 is out of range and nothing is
    // removed.
    EXPECT_FALSE(layers->removeItem(2));
    EXPECT_STREQ(layers->getItem(0)->getInfo()->getName(), "b");
}

TEST(SceneLibrary, MaterialsSaveIntoAndLoadFromTheirPropertyElement) {
    auto manager = newManager();
    ISlnMaterial* material = manager->getMaterials()->createItem(-1);
    fillMaterial(material, id(0x20), "Oak");

    QuorinXML::XCXMLTree tree;
    QuorinXML::XIXMLElement* shader = tree.GetRoot()->AddElement("Sln.Shader");
    // An attribute from an earlier state, to show that saving replaces the old content and does
    // not merge with it.
    shader->AddElement("Property")->AddAttribute("stale", "1");
    // The caller passes the parent element, and the material finds or makes the Property element
    // below it. loadFromXML takes the same parent.
    ASSERT_TRUE(material->getInfo()->saveToXML(shader, 0));
    ASSERT_EQ(shader->GetChildCount(), 1); // the existing element was emptied and reused
    EXPECT_EQ(shader->FindElement("Property")->FindAttribute("stale"), nullptr);

    ISlnMaterial* loaded = manager->getMaterials()->createItem(-1);
    ASSERT_TRUE(loaded->getInfo()->loadFromXML(shader, 0));
    EXPECT_STREQ(loaded->getInfo()->getName(), "Oak");
    // The node tree travels with the material, not just its name and ids.
    EXPECT_EQ(loaded->getTCE()->getRootNode()->getChild(0)->getDouble(SlnParam::kAngle), 0.1);

    // A damaged or missing element leaves the material as it was.
    shader->FindElement("Property")->AddAttribute("variantKey", "nonsense");
    // The key is unreadable, so the load must fail before anything is taken over; a load that
    // changed the material step by step could leave it half replaced.
    EXPECT_FALSE(loaded->getInfo()->loadFromXML(shader, 0));
    QuorinXML::XCXMLTree empty;
    EXPECT_FALSE(loaded->getInfo()->loadFromXML(empty.GetRoot(), 0));
    EXPECT_STREQ(loaded->getInfo()->getName(), "Oak");
    EXPECT_EQ(loaded->getVariantKey(), id(0x77));
}

TEST(SceneLibrary, AssignedMaterialsOwnACopyOfTheNodeTree) {
    auto manager = newManager();
    ISlnMaterial* original = manager->getMaterials()->createItem(-1);
    fillMaterial(original, id(0x20), "Oak");
    ISlnMaterial* copy = manager->getMaterials()->createItem(-1);
    // The copy takes over the id as well, so afterwards two materials in the same list share it.
    copy->assign(original);
    EXPECT_EQ(copy->getId(), id(0x20));
    ISlnTCENode* copied = copy->getTCE()->getRootNode()->getChild(0);
    ASSERT_NE(copied, original->getTCE()->getRootNode()->getChild(0));
    // Different pointers alone would not prove a full copy. Changing the copied node and finding
    // the original's 0.1 untouched does.
    copied->setDouble(SlnParam::kAngle, 2.0);
    EXPECT_EQ(original->getTCE()->getRootNode()->getChild(0)->getDouble(SlnParam::kAngle), 0.1);

    ISlnMaterial* bare = manager->getMaterials()->createItem(-1);
    EXPECT_EQ(bare->getTCE()->getRootNode(), nullptr);
    // A new material has no root node; complete supplies a generic one, so that code walking the
    // tree finds a start.
    bare->complete();
    ASSERT_NE(bare->getTCE()->getRootNode(), nullptr);
    EXPECT_EQ(bare->getTCE()->getRootNode()->getKind(), eSlnNodeGeneric);
}

TEST(SceneLibrary, NodeTreesStayTrees) {
    auto manager = newManager();
    ISlnTCE* tce = manager->getMaterials()->createItem(-1)->getTCE();
    ISlnTCENode* root = tce->createNode(eSlnNodeGeneric);
    ISlnTCENode* child = tce->createNode(eSlnNodeImage);
    // Unlike in fillMaterial, the caller's reference to child is kept, because the counts are
    // checked at the end of this test.
    root->addChild(child);
    // A node below itself would never be freed by counting references and would send a walk
    // through the tree round in circles. Both the node itself and its ancestor are refused.
    EXPECT_THROW(root->addChild(root), std::invalid_argument);
    EXPECT_THROW(child->addChild(root), std::invalid_argument);
    ISlnTCENode* grandChild = tce->createNode(eSlnNodeColor);
    child->addChild(grandChild);
    // child still holds the node, so the pointer stays usable below.
    grandChild->release();
    // Replacing a child has to refuse cycles as well, not just adding one.
    EXPECT_THROW(child->setChild(0, root), std::invalid_argument);
    // A node with two parents: the parent pointer names only the last, yet no cycle can be made.
    ISlnTCENode* other = tce->createNode(eSlnNodeGeneric);
    other->addChild(grandChild);
    root->addChild(grandChild);
    // other already has grandChild below it, so this would close a circle. Climbing the parent
    // pointers from grandChild leads to root and misses other, so such a climb alone would not
    // notice it.
    EXPECT_THROW(grandChild->addChild(other), std::invalid_argument);
    // Ends other, but grandChild lives on, held by child and by root.
    other->release();
    // A slot that does not exist is answered with false; exceptions are kept for cycles.
    EXPECT_FALSE(root->setChild(5, nullptr));
    ASSERT_NE(child->getImageView(), nullptr);
    EXPECT_EQ(child->getStandardMaterialView(), nullptr);
    child->setText(SlnParam::kTextureURL, "file:///a.jpg");
    EXPECT_STREQ(child->getImageView()->getTextureURL(), "file:///a.jpg");
    EXPECT_EQ(child->getText("missing"), nullptr);
    EXPECT_EQ(child->getInt(SlnParam::kTextureURL, 9), 9); // another type reads as the fallback
    // Asked before and after the view is added: null first, then the view.
    EXPECT_EQ(child->getSecondExtraView(), nullptr);
    child->addValueView(eSlnViewExtra2);
    ISlnValueView* extra = child->getSecondExtraView();
    ASSERT_NE(extra, nullptr);
    // Two colours mean the indices 0 and 1, so setting index 2 throws. The view has no integer at
    // index 0 either, and reading it throws too.
    EXPECT_EQ(extra->getColorCount(), 2);
    extra->setColor(1, {0, 1, 2, 3});
    EXPECT_EQ(extra->getColor(1), (CSlnColor{0, 1, 2, 3}));
    EXPECT_THROW(extra->setColor(2, {}), std::out_of_range);
    EXPECT_THROW((void)extra->getInt(0), std::out_of_range);
    EXPECT_EQ(child->getParameterView(), nullptr);
    // The root holds the child: releasing the caller's references leaves it alive until the root goes.
    EXPECT_EQ(child->release(), 1);
    // With the last reference gone, root ends and gives up child as well, so neither pointer may
    // be used after this line.
    EXPECT_EQ(root->release(), 0);
}

TEST(MediaManager, FindsTheLocalFilesOfFileUrls) {
    const quorin::test::TempDir dir;
    // The accented letter, the space and the percent sign all test the way from path to URL and
    // back; a bare percent sign would otherwise be read as the start of an escape.
    const std::string path = (dir.path() / "b\xC3\xA9 100%.slno").string();
    // The temporary stream closes at the end of the statement, so the file is there before the
    // manager looks for it.
    std::ofstream(path) << "x";
    const QrSln::CSlnSimpleString url = QrSln::CSlnURLTool::path2URL(path.c_str());
    XIMediasMgr* media = XIMediasMgr::Create("12345");
    EXPECT_STREQ(media->loadMedia(url.c_str()), url.c_str());
    // The query does not take part in the search for the file, but the returned URL still has it.
    EXPECT_STREQ(media->loadMedia((std::string(url.c_str()) + "?w=1").c_str()),
                 (std::string(url.c_str()) + "?w=1").c_str());
    EXPECT_EQ(media->loadMedia(QrSln::CSlnURLTool::path2URL((dir.path() / "missing.slno").c_str()).c_str()),
              nullptr);
    EXPECT_EQ(media->loadMedia(QrSln::CSlnURLTool::path2URL(dir.path().c_str()).c_str()),
              nullptr); // a folder
    // Only file URLs are looked up. The next two calls show that an escape cut short and a null
    // pointer also give null instead of an error.
    EXPECT_EQ(media->loadMedia("http://host/a.slno"), nullptr);
    EXPECT_EQ(media->loadMedia("file:///a%2"), nullptr);
    EXPECT_EQ(media->loadMedia(nullptr), nullptr);
    const char* real = media->getRealURL(url.c_str());
    EXPECT_STREQ(real, url.c_str());
    media->destroy();

    XIAnimationMgr* animations = XIAnimationMgr::Create();
    // The results are handles that are just compared here, never dereferenced. Two calls must give
    // two different ones, and both are counted.
    void* first = animations->createAnimation(0, 1, id(1));
    void* second = animations->createAnimation(0, 2, id(2));
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(animations->getAnimationCount(), 2);
    animations->destroy();
}
