// The legacy loader on fixture files written through the stand-in scene library: file kinds,
// definitions, nested, shared and cyclic references, relocation and warnings, instances and
// their hierarchy, world matrices, effective materials, lights, object and shader files.
#include "CSln9/ISlnMgr.h"
#include "CSln9/TSlnComPtr.h"
#include "LibKinetor/XIAnimationMgr.h"
#include "LibMedora/XIMediasMgr.h"
#include "QrSln/CSlnFileWriteStream.h"
#include "QrSln/CSlnLoader.h"
#include "QrSln/CSlnObjectInstanceTool.h"
#include "QrSln/CSlnURLTool.h"
#include "QrSln/XCXMLShader.h"
#include "QuorinXML/XMLStream.h"
#include "support/ErrorText.h"
#include "support/SceneFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using QrSln::CSlnLoader;
using QrSln::CSlnMatrix;
using QrSln::ISlnLoaderDefinition;
using QrSln::ISlnLoaderInstance;
using QrSln::ISlnLoaderScene;

namespace {

constexpr double kPi = std::numbers::pi;

using quorin::test::id;
using quorin::test::newManager;

// Copies the converted text into a std::string within the same expression, while the tool's return
// value still exists.
std::string urlOf(const std::string& path) {
    return QrSln::CSlnURLTool::path2URL(path.c_str()).c_str();
}

// A media manager that counts the files it is asked for.
class CountingMedias final : public XIMediasMgr {
public:
    // The wrapper owns the inner manager and releases it here, since destroy() on the wrapper does
    // nothing.
    ~CountingMedias() override { m_inner->destroy(); }
    // Deliberately empty: the fixture holds this object by value, so a call to destroy must not
    // free it.
    void destroy() override {}
    const char* getRealURL(const char* url) override { return m_inner->getRealURL(url); }
    const char* loadMedia(const char* url) override {
        // Counts before delegating, so a request for a missing or refused file is counted too. A
        // null URL is filed under the empty key, because building a std::string from null is
        // undefined.
        ++loads[url ? url : ""];
        return m_inner->loadMedia(url);
    }
    std::map<std::string, int> loads;

private:
    XIMediasMgr* m_inner = XIMediasMgr::Create("");
};

// A folder of fixture files, and a loader over counting managers that records warnings and
// relocations.
class Fixture {
public:
    Fixture() : m_animations(CSlnLoader::CreateAnimationMgr()) {}
    // The loader works with a raw pointer to the animation manager, so it must go first. Left to
    // member destruction, it would outlive the manager deleted in this body.
    ~Fixture() {
        loader.reset();
        CSlnLoader::DeleteAnimationMgr(m_animations);
    }
    // The callbacks capture this fixture's address and the animation manager is held by raw
    // pointer; a copy would call into the wrong object and delete the manager twice.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    [[nodiscard]] std::string path(const std::string& name) const { return (m_dir.path() / name).string(); }
    [[nodiscard]] std::string url(const std::string& name) const { return urlOf(path(name)); }

    // Google Test's ASSERT macros need a void function and leave just that function, so a failed
    // write is recorded but the calling test goes on.
    void save(ISlnMgr& manager, const std::string& name) const {
        QrSln::CSlnFileWriteStream out(path(name).c_str());
        manager.write(out, 0);
        ASSERT_FALSE(out.gotError());
    }
    void saveText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // A new loader (the previous one released) with the callbacks set.
    CSlnLoader& newLoader() {
        // Releases the old loader before the new one is built; make_unique followed by assignment
        // would have both alive on the same managers for a moment.
        loader.reset();
        loader = std::make_unique<CSlnLoader>(&medias, m_animations);
        loader->setWarningLogCallback([this](std::string text) { warnings.push_back(std::move(text)); });
        // Records the URL and answers with the entry in relocate, or with the same URL when there
        // is none, which leaves the reference as it was.
        loader->setRelocalizeFileCallback([this](std::string url) {
            relocations.push_back(url);
            const auto moved = relocate.find(url);
            return moved == relocate.end() ? url : moved->second;
        });
        return *loader;
    }
    // Starts from a fresh loader, but load counts, warnings and relocations add up over the life
    // of the fixture; a test that loads several times clears them or reckons with the sum. Some
    // failures return false and others throw, as NamesTheFileOfEveryFailure shows.
    bool load(const std::string& name) { return newLoader().initFromFile(url(name).c_str()); }
    [[nodiscard]] int loads(const std::string& name) const {
        // Looks up by the exact URL text, so two spellings of one path can have separate counts.
        // find keeps the method const and adds no entry for a file that was not requested.
        const auto found = medias.loads.find(url(name));
        return found == medias.loads.end() ? 0 : found->second;
    }
    [[nodiscard]] bool warned(const std::string& part) const {
        for (const std::string& w : warnings) {
            if (w.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    [[nodiscard]] XIAnimationMgr* animations() const { return m_animations; }

    // Declared before the loader, so it is destroyed after it; the loader was given its address.
    CountingMedias medias;
    std::unique_ptr<CSlnLoader> loader;
    std::vector<std::string> warnings;
    std::vector<std::string> relocations;
    // Maps a reference's old URL to its new one. Fill it before loading, because the callback
    // reads it during the load.
    std::map<std::string, std::string> relocate;

private:
    quorin::test::TempDir m_dir;
    XIAnimationMgr* m_animations;
};

// An object instance that places another file.
ISlnObjectInstance* placeFile(ISlnMgr& manager, const CSlnUUID& identifier, const std::string& url,
                              const CSlnPoint& position = {0, 0, 0}) {
    // Items created with -1 keep their order of creation through saving and loading, and the tests
    // rely on that when they read lists back by index.
    ISlnObjectInstance* instance = manager.getObjectInstances()->createItem(-1);
    instance->getInfo()->setId(identifier);
    // The file reference is what makes this instance place another file; placeObject instead
    // creates a component that names an object of the same file.
    instance->createFileReference()->setURL(url.c_str());
    instance->setPosition(position);
    return instance;
}

// A file without objects: one triangle of geometry.
void saveGeometryFile(Fixture& f, const std::string& name, const std::vector<std::string>& references = {}) {
    // With no object in it, the whole file becomes one definition, which is what a referencing
    // instance then places.
    auto manager = newManager();
    for (const CSlnPoint& p : {CSlnPoint{0, 0, 0}, CSlnPoint{1, 0, 0}, CSlnPoint{0, 1, 0}})
        *manager->getVertices()->createItem(-1) = p;
    // References get the identifiers 0xE0, 0xE1 and so on in list order. Numbering restarts in
    // each file, so the same identifier can occur in several files of one import.
    unsigned char next = 0xE0;
    for (const std::string& reference : references)
        placeFile(*manager, id(next++), f.url(reference));
    f.save(*manager, name);
}

ISlnObject* addObject(ISlnMgr& manager, const CSlnUUID& identifier, const char* name) {
    ISlnObject* object = manager.getObjects()->createItem(-1);
    object->getInfo()->setId(identifier);
    object->setName(name);
    return object;
}

// The identifier says which material this entry is or overrides; the variant key says under which
// variant an override applies. The default null key suits materials that belong to no variant.
ISlnMaterial* addMaterial(ISlnList<ISlnMaterial>* list, const CSlnUUID& identifier, const char* name,
                          const CSlnUUID& variantKey = {}) {
    ISlnMaterial* material = list->createItem(-1);
    material->getInfo()->setId(identifier);
    material->getInfo()->setName(name);
    material->setVariantKey(variantKey);
    return material;
}

// The component's identifier is that of the object, and this is the link by which the loader finds
// the definition. The instance's own identifier is what findInstance and other instances' parent
// ids refer to.
ISlnObjectInstance* placeObject(ISlnMgr& manager, const CSlnUUID& identifier, const CSlnUUID& objectId,
                                const CSlnUUID& parent = {}) {
    ISlnObjectInstance* instance = manager.getObjectInstances()->createItem(-1);
    instance->getInfo()->setId(identifier);
    instance->setParentId(parent);
    instance->createComponent()->getInfo()->setId(objectId);
    return instance;
}

// The matrices act on row vectors: elements 0 to 11 hold the three axes, with 0 at the end of
// each, and 12 to 14 the translation. The fourth column is compared exactly, the others within
// 1e-12. The caller must pass three rows.
void expectMatrix(const CSlnMatrix& m, const std::vector<CSlnPoint>& rows, const CSlnPoint& translation) {
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(m.m[r * 4], rows[r].x, 1e-12) << "row " << r;
        EXPECT_NEAR(m.m[r * 4 + 1], rows[r].y, 1e-12) << "row " << r;
        EXPECT_NEAR(m.m[r * 4 + 2], rows[r].z, 1e-12) << "row " << r;
        EXPECT_EQ(m.m[r * 4 + 3], 0.0);
    }
    EXPECT_NEAR(m.m[12], translation.x, 1e-12);
    EXPECT_NEAR(m.m[13], translation.y, 1e-12);
    EXPECT_NEAR(m.m[14], translation.z, 1e-12);
    EXPECT_EQ(m.m[15], 1.0);
}

using Scene = std::unique_ptr<ISlnLoaderScene>;

} // namespace

TEST(LegacyLoader, TellsFileKindsByTheirExactExtension) {
    Fixture f;
    saveGeometryFile(f, "plain.slna");
    // These files really exist, so the ones that are refused fail for their extension and not
    // because they are missing.
    for (const char* name : {"upper.SLN", "noextension", "photo.jpgx", "photo.jpeg", "thing.slno"})
        saveGeometryFile(f, name);
    struct Case {
        const char* name;
        bool result;
        CSlnLoader::eFileType kind;
    };
    // missing.slno has a known extension but still ends as eUnknown, so the kind is not set by a
    // load that fails. photo.jpgx comes last because the path checks after the loop look at the
    // loader it leaves behind.
    const Case cases[] = {
        {"plain.slna", true, CSlnLoader::eArchive}, {"upper.SLN", false, CSlnLoader::eUnknown},
        {"noextension", false, CSlnLoader::eUnknown}, {"photo.jpeg", false, CSlnLoader::eUnknown},
        {"missing.slno", false, CSlnLoader::eUnknown}, {"photo.jpgx", true, CSlnLoader::eObject},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.load(c.name), c.result) << c.name;
        EXPECT_EQ(f.loader->getFileType(), c.kind) << c.name;
    }
    // The media manager is still asked for the missing file, since its extension is accepted.
    EXPECT_EQ(f.loads("missing.slno"), 1);
    EXPECT_STREQ(f.loader->getPath(), f.path("photo.jpgx").c_str());
    EXPECT_STREQ(f.loader->getRealPath(), f.path("photo.jpgx").c_str());
    // Both delete functions accept null; the calls just have to return.
    CSlnLoader::DeleteMediasMgr(nullptr);
    CSlnLoader::DeleteAnimationMgr(nullptr);
}

TEST(LegacyLoader, AFileWithoutObjectsIsOneDefinition) {
    Fixture f;
    auto manager = newManager();
    *manager->getVertices()->createItem(-1) = CSlnPoint{1, 2, 3};
    addMaterial(manager->getMaterials(), id(0x20), "Loose");
    // Given an identifier but neither a component nor a file reference, so it can be found yet
    // places nothing.
    ISlnObjectInstance* self = manager->getObjectInstances()->createItem(-1);
    self->getInfo()->setId(id(0x30));
    manager->getLights()->createItem(-1)->setPosition({1, 1, 1});
    f.save(*manager, "whole.sln");
    ASSERT_TRUE(f.load("whole.sln"));
    EXPECT_EQ(f.loader->getFileType(), CSlnLoader::eScene);
    // The lone instance has neither component nor reference: no definition, so no scene entry.
    ISlnLoaderInstance* instance = f.loader->findInstance(id(0x30));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getDefinition(), nullptr);
    const Scene scene(f.loader->createScene());
    EXPECT_EQ(scene->getUsedDefinitionCount(), 0u);
    ASSERT_EQ(scene->getUsedLightCount(), 1u); // the file's lights all the same
    EXPECT_EQ(scene->getUsedLight(0)->getPosition(), (CSlnPoint{1, 1, 1}));
    // The list is empty, so index 0 equals the count and must throw; bounds are checked even for
    // the first entry.
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>([&] { (void)scene->getUsedDefinition(0); }),
              "ISlnLoaderScene::getUsedDefinition : bad index");
    EXPECT_EQ(scene->getCamera(), nullptr);
    EXPECT_EQ(scene->getHeliodon(), nullptr);
}

TEST(LegacyLoader, LoadsNestedAndSharedReferencesOnceEach) {
    Fixture f;
    saveGeometryFile(f, "leaf.slna");
    saveGeometryFile(f, "left.slna", {"leaf.slna"});
    saveGeometryFile(f, "right.slna", {"leaf.slna", "leaf.slna"});
    // The import forms a small graph: top places left three times and right once, and both of
    // those refer to leaf. Instance 4 hangs under instance 3 although they place different files.
    auto top = newManager();
    placeFile(*top, id(0x01), f.url("left.slna"), {1, 0, 0});
    placeFile(*top, id(0x02), f.url("left.slna"), {2, 0, 0});
    placeFile(*top, id(0x03), f.url("right.slna"), {3, 0, 0});
    placeFile(*top, id(0x04), f.url("left.slna"), {4, 0, 0})->setParentId(id(0x03));
    f.save(*top, "top.sln");

    ASSERT_TRUE(f.load("top.sln"));
    EXPECT_TRUE(f.warnings.empty()) << f.warnings.front();
    EXPECT_EQ(f.loads("left.slna"), 1);
    EXPECT_EQ(f.loads("right.slna"), 1);
    EXPECT_EQ(f.loads("leaf.slna"), 1); // once for the whole import, however many files refer to it

    const Scene scene(f.loader->createScene());
    // Just left and right are listed: leaf is placed inside those files and not by an instance of
    // the top file.
    ASSERT_EQ(scene->getUsedDefinitionCount(), 2u);
    ISlnLoaderDefinition* left = scene->getUsedDefinition(0);
    ASSERT_EQ(left->getInstanceCount(), 3u);
    EXPECT_EQ(left->getVertices()->getCount(), 3);
    // Depth-first: 1, 2, then 3's subtree (3 then its child 4) -> left gets 1, 2, 4.
    EXPECT_EQ(left->getInstance(2)->getObjectInstance()->getInfo()->getId(), id(0x04));
    // Instance 4 names instance 3 as its parent and its matrix runs through that parent's, yet
    // getParent answers null here. The matrix is where the link shows.
    EXPECT_EQ(left->getInstance(2)->getParent(), nullptr);
    EXPECT_EQ(scene->getUsedDefinition(1)->getInstanceCount(), 1u);
    // The child's position is carried by its parent's matrix.
    // Its direction (0, 1, 0) through the parent's turn becomes the world's vertical.
    expectMatrix(*left->getInstance(2)->getMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {3 - 4, 0, 0});
    // This is the basis of an instance that nobody turned: x is reversed and y and z change
    // places. For the child above, (4, 0, 0) through it becomes (-4, 0, 0), and adding the
    // parent's (3, 0, 0) gives x = -1.
    expectMatrix(*left->getInstance(0)->getMatrix(), {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {1, 0, 0});
    // Instances of referenced files are not this file's.
    EXPECT_EQ(f.loader->findInstance(id(0xE0)), nullptr);
    EXPECT_NE(f.loader->findInstance(id(0x04)), nullptr);
}

TEST(LegacyLoader, OpensEveryFileOncePerImportWhicheverPathNamesIt) {
    // A chain whose files each name the next twice, by two spellings of one path, and a
    // diamond whose files each name both files of the next level: every file opens once (a load
    // per reference would open the last file 2^7 times).
    constexpr int kLevels = 8;
    Fixture f;
    const auto level = [](const char* kind, int k) {
        return std::string(kind) + std::to_string(k) + ".slna";
    };
    saveGeometryFile(f, level("L", kLevels));
    saveGeometryFile(f, level("A", kLevels));
    saveGeometryFile(f, level("B", kLevels));
    for (int k = kLevels - 1; k >= 0; --k) {
        // The chain names its next file once plainly and once with a leading "./", so recognising
        // a file by its literal URL alone would open it twice.
        saveGeometryFile(f, level("L", k), {level("L", k + 1), "./" + level("L", k + 1)});
        for (const char* kind : {"A", "B"})
            saveGeometryFile(f, level(kind, k), {level("A", k + 1), level("B", k + 1)});
    }
    auto top = newManager();
    placeFile(*top, id(0x01), f.url(level("L", 0)));
    placeFile(*top, id(0x02), f.url("./" + level("L", 0)));
    placeFile(*top, id(0x03), f.url(level("A", 0)));
    placeFile(*top, id(0x04), f.url(level("B", 0)));
    f.save(*top, "top.sln");

    ASSERT_TRUE(f.load("top.sln"));
    EXPECT_TRUE(f.warnings.empty()) << f.warnings.front();
    for (int k = 0; k <= kLevels; ++k) {
        // Which spelling the media manager is asked for is left open, so the two counts are added;
        // the sum must be one.
        EXPECT_EQ(f.loads(level("L", k)) + f.loads("./" + level("L", k)), 1) << k;
        EXPECT_EQ(f.loads(level("A", k)), 1) << k;
        EXPECT_EQ(f.loads(level("B", k)), 1) << k;
    }
    // Both spellings place the one file's definition.
    const Scene scene(f.loader->createScene());
    // The definitions are those of L0, A0 and B0, the files the top scene places. L0 is placed
    // twice under different spellings and so has two instances.
    ASSERT_EQ(scene->getUsedDefinitionCount(), 3u);
    EXPECT_EQ(scene->getUsedDefinition(0)->getInstanceCount(), 2u);
    EXPECT_EQ(f.loader->findInstance(id(0x02))->getDefinition(),
              f.loader->findInstance(id(0x01))->getDefinition());
}

TEST(LegacyLoader, StopsOpeningFilesPastTheBoundsOfTheImport) {
    Fixture f;
    auto top = newManager();
    for (int i = 0; i < 6; ++i) {
        const std::string name = "part" + std::to_string(i) + ".slna";
        saveGeometryFile(f, name);
        // Part i gets the identifier i + 1, so part0 to part5 are instances 0x01 to 0x06; the
        // checks below depend on this.
        placeFile(*top, id(static_cast<unsigned char>(0x01 + i)), f.url(name));
    }
    f.save(*top, "top.sln");
    const auto bytesOf = [&](const std::string& name) {
        return std::filesystem::file_size(f.path(name));
    };
    const auto refusals = [&] {
        return std::count_if(f.warnings.begin(), f.warnings.end(), [](const std::string& w) {
            return w.find(": not opened: ") != std::string::npos;
        });
    };
    struct Case {
        const char* name;
        std::size_t files;
        std::uint64_t bytes;
        std::string bound;
    };
    // The size of the top file and the first two parts together. Used as the limit, it lets
    // exactly these through, which shows that reaching the bound is allowed and that passing it
    // with part2 is not.
    const std::uint64_t threeFiles = bytesOf("top.sln") + bytesOf("part0.slna") + bytesOf("part1.slna");
    // Each case keeps the other limit far out of reach, so the expected message can come from one
    // bound only.
    const Case cases[] = {
        {"files", 3, CSlnLoader::kMaxImportBytes, "more than 3 files"},
        {"bytes", 100, threeFiles, "more than " + std::to_string(threeFiles) + " bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.warnings.clear();
        // The limits belong to the loader, so they are set on a new one before initFromFile starts
        // to open files.
        f.newLoader().setImportLimits(c.files, c.bytes);
        ASSERT_TRUE(f.loader->initFromFile(f.url("top.sln").c_str()));
        // The top file and two parts open; the bound is told once, each refused file once.
        EXPECT_NE(f.loader->findInstance(id(0x02))->getDefinition(), nullptr);
        // Identifiers 0x03 to 0x06 are part2 to part5. Their instances remain in the scene without
        // a definition, and the load still succeeds.
        for (unsigned char refused = 0x03; refused <= 0x06; ++refused)
            EXPECT_EQ(f.loader->findInstance(id(refused))->getDefinition(), nullptr);
        // Four files are refused, but the bound is reported once, under the name of the first,
        // part2. The later ones appear in the general failure message, checked here with part5.
        EXPECT_EQ(refusals(), 1);
        EXPECT_TRUE(f.warned(f.path("part2.slna") + ": not opened: the import would open " + c.bound));
        EXPECT_TRUE(f.warned("CSlnLoader: Init file failed with " + f.path("part5.slna")));
    }
    // A bound that the file itself passes fails the load.
    f.newLoader().setImportLimits(0, CSlnLoader::kMaxImportBytes);
    EXPECT_FALSE(f.loader->initFromFile(f.url("top.sln").c_str()));
}

TEST(LegacyLoader, RefusesFilesThatReferToThemselves) {
    Fixture f;
    saveGeometryFile(f, "self.slna", {"self.slna"});
    saveGeometryFile(f, "a.slna", {"b.slna"});
    saveGeometryFile(f, "b.slna", {"c.slna"});
    saveGeometryFile(f, "c.slna", {"a.slna"});

    ASSERT_TRUE(f.load("self.slna"));
    EXPECT_EQ(f.loads("self.slna"), 2); // the file, and the refused attempt
    EXPECT_TRUE(f.warned(f.path("self.slna") + ": the file refers back to itself")) << f.warnings.front();
    EXPECT_TRUE(f.warned("CSlnLoader: Init file failed with " + f.path("self.slna")));

    // Clears the warnings so that those of self.slna cannot satisfy the next checks. The load
    // counts stay, which does no harm as this cycle uses other names.
    f.warnings.clear();
    ASSERT_TRUE(f.load("a.slna"));
    EXPECT_EQ(f.loads("b.slna"), 1);
    EXPECT_EQ(f.loads("c.slna"), 1);
    EXPECT_EQ(f.loads("a.slna"), 2);
    EXPECT_TRUE(f.warned(f.path("a.slna") + ": the file refers back to itself"));
    // The referring files load all the same; only the cyclic reference goes without definition.
    const Scene scene(f.loader->createScene());
    // The one definition is b.slna, placed by a.slna. The reference back to a.slna sits inside
    // c.slna, two levels down.
    EXPECT_EQ(scene->getUsedDefinitionCount(), 1u);
}

TEST(LegacyLoader, RelocatesMissingFilesAndWarnsAboutTheRest) {
    Fixture f;
    saveGeometryFile(f, "found.slna");
    auto top = newManager();
    // Two instances name the same missing file, to show that one answer from the relocation
    // callback serves both.
    placeFile(*top, id(0x01), f.url("moved.slna"));
    placeFile(*top, id(0x02), f.url("moved.slna"));
    placeFile(*top, id(0x03), f.url("gone.slna"));
    placeFile(*top, id(0x04), f.url("gone.sln"));
    placeFile(*top, id(0x05), f.url("damaged.slna"));
    // The file opens and is well-formed XML, but "zz" is no identifier; this separates a damaged
    // file from a missing one.
    f.saveText("damaged.slna", "<SlnScene format=\"1\"><Objects><Object id=\"zz\"/></Objects></SlnScene>");
    f.save(*top, "top.sln");
    f.relocate[f.url("moved.slna")] = f.url("found.slna");

    ASSERT_TRUE(f.load("top.sln"));
    // Each reference is asked about once and loaded once, under its new name.
    EXPECT_EQ(f.relocations, (std::vector<std::string>{f.url("moved.slna"), f.url("gone.slna"), f.url("gone.sln"),
                                                       f.url("damaged.slna")}));
    EXPECT_EQ(f.loads("found.slna"), 1);
    ISlnLoaderInstance* moved = f.loader->findInstance(id(0x02));
    // The check is on the second placement, so the relocated file must reach later instances too
    // and not just the one that caused the loading.
    ASSERT_NE(moved->getDefinition(), nullptr);
    EXPECT_EQ(f.loader->findInstance(id(0x03))->getDefinition(), nullptr);
    EXPECT_TRUE(f.warned("CSlnLoader: Init file failed with " + f.path("gone.slna")));
    // A missing scene file and a damaged file are reported with the reason; the scene stands.
    EXPECT_TRUE(f.warned("CSlnLoader: Init file failed with " + f.path("gone.sln")));
    EXPECT_TRUE(f.warned(f.path("gone.sln") + ": Unable to open file"));
    EXPECT_TRUE(f.warned(f.path("damaged.slna") + ": "));
    const Scene scene(f.loader->createScene());
    // The three references that failed add no entry of their own; found.slna is the single
    // definition, with both of its placements.
    ASSERT_EQ(scene->getUsedDefinitionCount(), 1u);
    EXPECT_EQ(scene->getUsedDefinition(0)->getInstanceCount(), 2u);
}

TEST(LegacyLoader, NamesTheFileOfEveryFailure) {
    Fixture f;
    f.saveText("broken.sln", "<SlnScene format=\"1\"><Objects>");
    // A scene file that exists but cannot be parsed makes the load return false with a single
    // warning, whereas the absent file below makes it throw. Callers have to handle both ways.
    EXPECT_FALSE(f.load("broken.sln"));
    ASSERT_EQ(f.warnings.size(), 1u);
    // rfind with position 0 can match at the beginning only, so this tests that the warning starts
    // with the path.
    EXPECT_EQ(f.warnings[0].rfind("CSlnLoader: " + f.path("broken.sln") + ": ", 0), 0u) << f.warnings[0];

    const std::string missing = quorin::test::messageOf<std::runtime_error>([&] { f.load("absent.sln"); });
    EXPECT_NE(missing.find(f.path("absent.sln")), std::string::npos) << missing;

    f.saveText("bad.slns", "<Sln.Shader><UI.Description/><Property/></Sln.Shader>");
    const std::string shader = quorin::test::messageOf<std::runtime_error>([&] { f.load("bad.slns"); });
    EXPECT_EQ(shader, "CSlnLoader::initFromFile : " + f.path("bad.slns") +
                          ": XCXMLShader::InitWithTree - No model specified");
    // A DOCTYPE is not allowed inside the root element, so this fails in the XML reader, before
    // the shader's own checks; the error must still name the file.
    f.saveText("notxml.slns", "<Sln.Shader><!DOCTYPE x []></Sln.Shader>");
    EXPECT_NE(quorin::test::messageOf<std::runtime_error>([&] { f.load("notxml.slns"); }).find(f.path("notxml.slns")),
              std::string::npos);
    // A URL that is no local file is named in the error just as it was given.
    EXPECT_NE(quorin::test::messageOf<std::runtime_error>([&] { f.newLoader().initFromFile("http://x/a.sln"); })
                  .find("http://x/a.sln"),
              std::string::npos);
}

// Runs `load` and gives its result; a load still running after 30 s fails the whole program at
// once, since nothing can end a thread that waits to open a FIFO.
template <typename Load> bool loadWithinDeadline(Load load) {
    // The async policy forces a separate thread. A deferred task would not run during wait_for,
    // which would then report "deferred" and be mistaken for a load that hangs.
    std::future<bool> outcome = std::async(std::launch::async, std::move(load));
    if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the load still runs after 30 s";
        // _Exit does not flush the standard streams, so the failure message has to be written out
        // beforehand.
        std::fflush(stdout);
        // Returning is no way out: the destructor of a future from std::async waits for its
        // thread, and so would hang with it.
        std::_Exit(1);
    }
    // get also rethrows what the load threw, so the caller can examine the error as if the load
    // had run on its own thread.
    return outcome.get();
}

// Only regular files are opened, whatever kind of file names them and at any depth: a FIFO
// would hold the load until a writer came, a device would be read without end. The file given
// fails naming itself; a referenced one costs its instances only, with the reason.
TEST(LegacyLoader, OpensOnlyRegularFilesAtEveryDepth) {
    struct Case {
        const char* what;
        std::string name;
        std::function<void(const std::string& path)> make;
    };
    const auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; };
    // A symbolic link, so the check has to concern what the link leads to and not the link itself.
    const auto zeros = [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); };
    const Case cases[] = {
        {"a FIFO scene", "pipe.sln", fifo},
        {"a FIFO archive", "pipe.slna", fifo},
        {"a FIFO shader", "pipe.slns", fifo},
        {"a link to a device", "zeros.sln", zeros},
        {"a folder", "folder.sln", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.make(f.path(c.name));
        // Makes an instance with identifier 0xE0, the first that saveGeometryFile hands out, which
        // the checks below look for.
        saveGeometryFile(f, "top.sln", {c.name});

        // Referenced: the scene comes in, the file is named with the reason.
        ASSERT_TRUE(loadWithinDeadline([&] { return f.load("top.sln"); }));
        EXPECT_TRUE(f.warned("CSlnLoader: Init file failed with")) << ::testing::PrintToString(f.warnings);
        ASSERT_NE(f.loader->findInstance(id(0xE0)), nullptr);
        // The placement survives without a definition: a bad reference must not cost the scene its
        // other content.
        EXPECT_EQ(f.loader->findInstance(id(0xE0))->getDefinition(), nullptr);

        // Given itself: no load, and an error that names it when the loader tells why.
        f.warnings.clear();
        // Some kinds of file make the load return false and others make it throw, and both are
        // accepted. The path is checked only when there was an exception; messageOf answers "<no
        // exception>" otherwise.
        const std::string error = quorin::test::messageOf<std::runtime_error>(
            [&] { EXPECT_FALSE(loadWithinDeadline([&] { return f.load(c.name); })); });
        if (error != "<no exception>") {
            EXPECT_NE(error.find(f.path(c.name)), std::string::npos) << error;
        }
    }
    // A scene file that is no regular file says so.
    Fixture f;
    fifo(f.path("pipe.sln"));
    saveGeometryFile(f, "top.sln", {"pipe.sln"});
    ASSERT_TRUE(loadWithinDeadline([&] { return f.load("top.sln"); }));
    EXPECT_TRUE(f.warned(f.path("pipe.sln") + ": not a regular file")) << ::testing::PrintToString(f.warnings);
}

TEST(LegacyLoader, PreparesObjectsAndMakesMaterialIdsUnique) {
    Fixture f;
    auto manager = newManager();
    ISlnObject* unnamed = addObject(*manager, id(0x10), "");
    ISlnObject* chair = addObject(*manager, id(0x11), "Chair");
    addMaterial(chair->getMaterials(), id(0x20), "Seat");
    // The same identifier as the material before it, on purpose, so that the loader has to tell
    // them apart.
    addMaterial(chair->getMaterials(), id(0x20), "Legs");
    addMaterial(manager->getMaterials(), id(0x21), "Loose");
    placeObject(*manager, id(0x30), id(0x10));
    placeObject(*manager, id(0x31), id(0x11));
    f.save(*manager, "room.sln");

    ASSERT_TRUE(f.load("room.sln"));
    ISlnMgr* loaded = f.loader->getSlnMgr();
    // From here the two pointers refer to the loaded copies; the checks must not read the objects
    // that were built for saving.
    unnamed = loaded->getObjects()->getItem(0);
    chair = loaded->getObjects()->getItem(1);
    // An object without a name is called "Model", and its instance takes that name as well.
    EXPECT_STREQ(unnamed->getName(), "Model");
    EXPECT_STREQ(loaded->getObjectInstances()->getItem(0)->getInfo()->getName(), "Model");
    ASSERT_EQ(unnamed->getMaterials()->getCount(), 1); // the loose material moved into it
    EXPECT_EQ(unnamed->getMaterials()->getItem(0)->getId(), id(0x21));
    EXPECT_EQ(loaded->getMaterials()->getCount(), 0);
    // The component of its instance received a copy.
    EXPECT_EQ(loaded->getObjectInstances()->getItem(0)->getComponent()->getMaterials()->getCount(), 1);
    // The first holder of a duplicated identifier keeps it, so references to it stay good; the
    // second gets a new one, which must not be null.
    EXPECT_EQ(chair->getMaterials()->getItem(0)->getId(), id(0x20));
    EXPECT_FALSE(chair->getMaterials()->getItem(1)->getId() == id(0x20));
    EXPECT_FALSE(chair->getMaterials()->getItem(1)->getId().isNull());
}

TEST(LegacyLoader, BuildsWorldMatricesOfNestedScaledAndRotatedInstances) {
    Fixture f;
    auto manager = newManager();
    addObject(*manager, id(0x10), "Box");
    ISlnObjectInstance* parent = placeObject(*manager, id(0x30), id(0x10));
    parent->setPosition({10, 0, 0});
    parent->setScale({2, 2, 2});
    ISlnObjectInstance* child = placeObject(*manager, id(0x31), id(0x10), id(0x30));
    child->setPosition({1, 0, 0});
    ISlnObjectInstance* grandchild = placeObject(*manager, id(0x32), id(0x10), id(0x31));
    grandchild->setPosition({0, 1, 0});
    grandchild->setPivot({0, 0, 1});
    ISlnObjectInstance* yawed = placeObject(*manager, id(0x33), id(0x10));
    // A quarter turn of the first angle carries the default direction (0, 1, 0) to (-1, 0, 0), the
    // third row expected for 0x33 below. The third angle, used for 0x34, leaves the direction
    // alone and turns the up axis from z to x.
    yawed->setAngles({kPi / 2, 0, 0});
    yawed->setPosition({1, 2, 3});
    ISlnObjectInstance* rolled = placeObject(*manager, id(0x34), id(0x10));
    rolled->setAngles({0, 0, kPi / 2});
    ISlnObjectInstance* upright = placeObject(*manager, id(0x35), id(0x10));
    upright->setOrientationMode(1);
    upright->setExtraAngle(kPi / 2);
    ISlnObjectInstance* board = placeObject(*manager, id(0x36), id(0x10));
    board->setTypeName("Billboard");
    board->createBillboardSettings()->setEnabled(true);
    board->setPosition({0, 1, 0});
    // These two name each other as parent, so no walk from a root reaches them; they stay out of
    // the scene and their matrices remain the identity.
    ISlnObjectInstance* loopA = placeObject(*manager, id(0x37), id(0x10), id(0x38));
    ISlnObjectInstance* loopB = placeObject(*manager, id(0x38), id(0x10), id(0x37));
    (void)loopA;
    (void)loopB;
    placeObject(*manager, id(0x39), id(0x10), id(0x7F)); // its parent is nowhere
    // Upright under a parent turned to look along x: the child still stands on the world's z.
    placeObject(*manager, id(0x3A), id(0x10))->setDirection({1, 0, 0});
    placeObject(*manager, id(0x3B), id(0x10), id(0x3A))->setOrientationMode(1);
    f.save(*manager, "matrices.sln");

    ASSERT_TRUE(f.load("matrices.sln"));
    const Scene scene(f.loader->createScene());
    ASSERT_EQ(scene->getUsedDefinitionCount(), 1u);
    EXPECT_EQ(scene->getUsedDefinition(0)->getInstanceCount(), 9u); // not the loop, not the orphan
    const auto matrix = [&](unsigned char which) { return *f.loader->findInstance(id(which))->getMatrix(); };
    // The third row is the direction, the second the up axis and the first their cross product, up
    // by direction. With (0, 1, 0) and (0, 0, 1) that gives (-1, 0, 0), and the scale of 2 doubles
    // the three rows but not the translation.
    expectMatrix(matrix(0x30), {{-2, 0, 0}, {0, 0, 2}, {0, 2, 0}}, {10, 0, 0});
    // Scaled parent: the child's position goes through the parent's matrix and its scale
    // doubles; its direction, mapped by the parent, stays at unit length.
    expectMatrix(matrix(0x31), {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {8, 0, 0});
    // Two levels down, with a pivot: (0, 1, 0) through the child -> (8, 2, 0); the factor stays 2
    // (the child's own scale is 1); the pivot (0, 0, 1), scaled and turned, moves it by (0, -2, 0).
    expectMatrix(matrix(0x32), {{-2, 0, 0}, {0, 0, 2}, {0, 2, 0}}, {8, 0, 0});
    expectMatrix(matrix(0x33), {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, {1, 2, 3});
    expectMatrix(matrix(0x34), {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0});
    // In orientation mode 1 the third row is the world's vertical, and the extra angle turns the
    // other two about it: x goes to (0, 1, 0) and y to (-1, 0, 0).
    expectMatrix(matrix(0x35), {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {0, 0, 0});
    // The enabled billboard stands on the world's vertical too, here turned half round, so x and y
    // are both reversed.
    expectMatrix(matrix(0x36), {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 0});
    expectMatrix(matrix(0x37), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0});
    expectMatrix(matrix(0x3A), {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 0, 0});
    // The third row is vertical although the parent's direction is (1, 0, 0), while the first row
    // equals the parent's. The child therefore takes its heading from the parent but not its tilt.
    expectMatrix(matrix(0x3B), {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {0, 0, 0});
    EXPECT_EQ(f.loader->findInstance(id(0x39))->getParent(), nullptr);
}

TEST(LegacyLoader, ComposesEachMatrixOnceFromItsParents) {
    // 1000 levels, each one step along x and looking up (no turn): walking every chain from
    // its root again costs half a million compositions, over a second of processor time here.
    constexpr int kLevels = 1000;
    Fixture f;
    auto manager = newManager();
    addObject(*manager, id(0x10), "Step");
    for (int k = 0; k < kLevels; ++k) {
        ISlnObjectInstance* step =
            placeObject(*manager, id(0x30, 0), id(0x10), k == 0 ? CSlnUUID{} : id(0x30, 0));
        CSlnUUID own = id(0x30, 0);
        // A level number needs two bytes, as 1000 levels exceed 255: level 999 is stored as 3 and
        // 231. The identifiers passed to placeObject are provisional and are replaced here and in
        // the parent branch.
        own.bytes[1] = static_cast<unsigned char>(k >> 8);
        own.bytes[2] = static_cast<unsigned char>(k & 0xFF);
        step->getInfo()->setId(own);
        if (k > 0) {
            CSlnUUID parent = id(0x30, 0);
            parent.bytes[1] = static_cast<unsigned char>((k - 1) >> 8);
            parent.bytes[2] = static_cast<unsigned char>((k - 1) & 0xFF);
            step->setParentId(parent);
        }
        step->setPosition({1, 0, 0});
        // Looking straight up gives an identity rotation, so each step adds 1 to x. The default
        // direction would reverse x at each level and the positions would not add up.
        step->setDirection({0, 0, 1});
    }
    f.save(*manager, "stairs.sln");
    ASSERT_TRUE(f.load("stairs.sln"));

    // std::clock counts processor time of the program, so waiting for other processes does not use
    // up the limit.
    const std::clock_t start = std::clock();
    const Scene scene(f.loader->createScene());
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LT(seconds, 0.25);
    ASSERT_EQ(scene->getUsedDefinitionCount(), 1u);
    ASSERT_EQ(scene->getUsedDefinition(0)->getInstanceCount(), static_cast<uint32_t>(kLevels));
    // With one child per level, index k is level k, at x = k + 1: the last one stands at 1000 and
    // index 9 at 10.
    expectMatrix(*scene->getUsedDefinition(0)->getInstance(kLevels - 1)->getMatrix(),
                 {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {kLevels, 0, 0});
    expectMatrix(*scene->getUsedDefinition(0)->getInstance(9)->getMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                 {10, 0, 0});
}

TEST(LegacyLoader, CircularHierarchiesKeepTheirMatricesAndEndTheWalk) {
    Fixture f;
    auto manager = newManager();
    addObject(*manager, id(0x10), "Box");
    placeObject(*manager, id(0x30), id(0x10))->setPosition({5, 0, 0});
    // Same identifier again, naming the first as its parent: the first becomes its own child.
    placeObject(*manager, id(0x30), id(0x10), id(0x30));
    f.save(*manager, "loop.sln");
    ASSERT_TRUE(f.load("loop.sln"));
    const Scene scene(f.loader->createScene());
    ASSERT_EQ(scene->getUsedDefinitionCount(), 1u);
    // The walk enters the instance once and stops with a warning when it meets it again, instead
    // of recursing without end.
    EXPECT_EQ(scene->getUsedDefinition(0)->getInstanceCount(), 1u);
    EXPECT_TRUE(f.warned("Object references are circulars"));
    // The expected matrix is the identity: the (5, 0, 0) set above does not appear in it.
    expectMatrix(*f.loader->findInstance(id(0x30))->getMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0});
}

TEST(LegacyLoader, TransformToolHandlesItsEdgeCases) {
    auto manager = newManager();
    ISlnObjectInstance* instance = manager->getObjectInstances()->createItem(-1);
    // Length 5 on purpose: the rows expected below have unit length, so the direction must be
    // normalised first.
    instance->setDirection({0, 0, 5});
    const CSlnPoint camera{0, 0, 0};
    const CSlnMatrix m = QrSln::CSlnObjectInstanceTool::getObjectTransformToWorld(
        instance, 1.0f, CSlnMatrix(), &camera, nullptr, false, false, false, false);
    // Looking straight up: the reference becomes (0, 1, 0).
    expectMatrix(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0});
    // Within 0.98 of vertical the reference is (0, 1, 0), less its part along the direction.
    const CSlnPoint up = CSlnMatrix::viewUpVector({0, 0.1, 1}, 0);
    EXPECT_EQ(up.x, 0.0);
    EXPECT_NEAR(up.y * 0.1 + up.z, 0.0, 1e-12);
    EXPECT_GT(up.y, 0.9);
    // Here z is 1 / sqrt(1.09), about 0.958, so the usual reference still applies.
    const CSlnPoint tilted = CSlnMatrix::viewUpVector({0, 0.3, 1}, 0); // below 0.98: (0, 0, 1)
    EXPECT_LT(tilted.y, 0.0); // the part of (0, 0, 1) across the direction leans back
    EXPECT_NEAR(tilted.y * 0.3 + tilted.z, 0.0, 1e-12);

    CSlnMatrix singular;
    // Zeroing the third diagonal element of an identity empties the whole third row, and the
    // determinant becomes 0.
    singular.m[10] = 0.0;
    EXPECT_EQ(quorin::test::messageOf<std::overflow_error>([&] { (void)CSlnMatrix::inverse(singular); }),
              "CSlnMatrix\tinverse(const CSlnMatrix& m) - Matrix cannot be inverted");
    CSlnMatrix general = CSlnMatrix::rotation({0, 0.6, 0.8}, 0.7) * CSlnMatrix::translation({1, -2, 3});
    // Stretching one element spoils the pure rotation, so an inverse that merely transposed the
    // upper part would fail the check.
    general.m[0] *= 3.0;
    const CSlnMatrix identity = general * CSlnMatrix::inverse(general);
    // In a 4 by 4 matrix stored in one array the diagonal lies at 0, 5, 10 and 15, the multiples
    // of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(identity.m[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12) << i;
}

TEST(LegacyLoader, RefusesFilesWhoseDatesAreNoDatesOfTheCalendar) {
    Fixture f;
    auto manager = newManager();
    ISlnVariant* variant = manager->getModel()->getVariants()->createItem(-1);
    variant->getStart()->assign(CSlnTime(2021, 1, 1));
    variant->getEnd()->assign(CSlnTime(2021, 1, 31));
    addObject(*manager, id(0x10), "Table");
    placeObject(*manager, id(0x30), id(0x10))
        ->createVariantSelector()
        ->getDate()
        ->assign(CSlnTime(2021, 1, 5));
    f.save(*manager, "dated.sln");
    std::ifstream in(f.path("dated.sln"), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The saved text serves as a template: replacing this attribute lets the test feed in dates as
    // text, without going through CSlnTime. The assertion after it makes sure the attribute is
    // there, since replace would throw on a failed find.
    const std::string start = "start=\"2021-01-01 00:00\"";
    ASSERT_NE(written.find(start), std::string::npos);

    struct Case {
        const char* date;
        bool valid;
    };
    // The pair around 29 February differs in the year alone: 2021 has no such day and 2020 has.
    // 24:00 and minute 60 are one past their last valid values.
    const Case cases[] = {
        {"2021-01-300000 00:00", false}, {"2021-13-01 00:00", false}, {"2021-00-01 00:00", false},
        {"2021-01-00 00:00", false},     {"2021-02-29 00:00", false}, {"2021-01-01 24:00", false},
        {"2021-01-01 00:60", false},     {"0000-01-01 00:00", false}, {"-2021-01-01 00:00", false},
        {"2020-02-29 23:59", true},      {"9999-12-31 00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // A new copy for each case, because the replacement removes the text that the next search
        // needs.
        std::string text = written;
        text.replace(text.find(start), start.size(), std::string("start=\"") + c.date + "\"");
        f.saveText("dated.sln", text);
        f.warnings.clear();
        EXPECT_EQ(f.load("dated.sln"), c.valid);
        EXPECT_EQ(f.warned("malformed value of 'start'"), !c.valid);
    }
}

TEST(LegacyLoader, EffectiveMaterialsFollowOverridesAndVariants) {
    Fixture f;
    auto manager = newManager();
    ISlnModel* model = manager->getModel();
    ISlnVariant* summer = model->getVariants()->createItem(-1);
    summer->setIndex(1);
    summer->setKey(id(0xA1));
    summer->getStart()->assign(CSlnTime(2021, 6, 1));
    summer->getEnd()->assign(CSlnTime(2021, 6, 30));
    ISlnVariant* winter = model->getVariants()->createItem(-1);
    winter->setIndex(2);
    winter->setKey(id(0xA2));
    // This period runs over the end of the year, so a date matches it by falling after its start
    // or before its end within the year.
    winter->getStart()->assign(CSlnTime(2020, 12, 1));
    winter->getEnd()->assign(CSlnTime(2021, 1, 31));
    ISlnObject* table = addObject(*manager, id(0x10), "Table");
    addMaterial(table->getMaterials(), id(0x20), "Top");
    addMaterial(table->getMaterials(), id(0x21), "Legs");

    const auto place = [&](unsigned char which) {
        ISlnObjectInstance* instance = placeObject(*manager, id(which), id(0x10));
        // Two overrides share the identifier 0x20 and differ in their key, whereas 0x21 is
        // overridden for winter alone. Under summer the legs must therefore come from the object
        // itself.
        addMaterial(instance->getOwnMaterials(), id(0x20), "Top summer", id(0xA1));
        addMaterial(instance->getOwnMaterials(), id(0x20), "Top winter", id(0xA2));
        addMaterial(instance->getOwnMaterials(), id(0x21), "Legs winter", id(0xA2));
        return instance;
    };
    ISlnObjectInstance* dated = place(0x30);
    // The year 2022 lies outside both periods, but 5 January falls within winter's days of the
    // year, so winter is chosen. The index of -1 below names neither variant.
    dated->createVariantSelector()->getDate()->assign(CSlnTime(2022, 1, 5, 12, 0));
    dated->getVariantSelector()->setIndex(-1);
    place(0x31)->setDefaultVariantKey(id(0xA1));
    place(0x32); // no key: every override applies, the later ones winning
    // The date points to winter while the index is that of summer. The result expected further
    // down is the summer set, which is also what the default key names.
    ISlnObjectInstance* wrongIndex = place(0x33);
    wrongIndex->createVariantSelector()->getDate()->assign(CSlnTime(2022, 1, 5));
    wrongIndex->getVariantSelector()->setIndex(1);
    wrongIndex->setDefaultVariantKey(id(0xA1));
    placeObject(*manager, id(0x34), id(0x10)); // no own materials: the object's
    f.save(*manager, "variants.sln");

    ASSERT_TRUE(f.load("variants.sln"));
    const Scene first(f.loader->createScene());
    // Built twice from one load to show that working out the materials leaves the loaded data as
    // it was; both scenes must give the same names.
    const Scene second(f.loader->createScene());
    const auto names = [](ISlnLoaderInstance* instance) {
        std::vector<std::string> result;
        for (uint32_t i = 0; i < instance->getMaterialCount(); ++i)
            result.emplace_back(instance->getMaterial(i)->getInfo()->getName());
        return result;
    };
    using Names = std::vector<std::string>;
    for (const Scene* scene : {&first, &second}) {
        ISlnLoaderDefinition* definition = (*scene)->getUsedDefinition(0);
        ASSERT_EQ(definition->getInstanceCount(), 5u);
        // An override takes the place of the object's material with the same identifier, so the
        // order remains top, then legs, and the count remains two.
        EXPECT_EQ(names(definition->getInstance(0)), (Names{"Top winter", "Legs winter"}));
        EXPECT_EQ(names(definition->getInstance(1)), (Names{"Top summer", "Legs"}));
        EXPECT_EQ(names(definition->getInstance(2)), (Names{"Top winter", "Legs winter"}));
        EXPECT_EQ(names(definition->getInstance(3)), (Names{"Top summer", "Legs"}));
        EXPECT_EQ(names(definition->getInstance(4)), (Names{"Top", "Legs"}));
    }
    // A scene has definitions of its own and does not share them with another scene of the same
    // loader.
    EXPECT_NE(first->getUsedDefinition(0), second->getUsedDefinition(0));
}

TEST(LegacyLoader, LightsFollowTheInstancesThatCarryThem) {
    Fixture f;
    auto lamp = newManager();
    *lamp->getVertices()->createItem(-1) = CSlnPoint{0, 0, 0};
    // Not the origin, so that a light aimed at the lamp can be told from one aimed at the lamp's
    // position: (0, 0, 1) through the default basis becomes (0, 1, 0), and adding (5, 0, 0) gives
    // (5, 1, 0).
    lamp->getModel()->setReferencePoint({0, 0, 1});
    f.save(*lamp, "lamp.slna");

    auto room = newManager();
    ISlnLight* ceiling = room->getLights()->createItem(-1);
    ceiling->setPosition({10, 20, 30});
    ceiling->setTargetMode(ISlnLight::eTargetObject);
    // The target is the identifier of the instance, not of the lamp file, so the same file placed
    // twice still gives a definite target.
    ceiling->setTargetObjectId(id(0x01));
    ISlnObjectInstance* holder = placeFile(*room, id(0x01), f.url("lamp.slna"), {5, 0, 0});
    holder->setLightSource(true);
    // The light belongs to this placement's file reference, and its position is in the lamp's own
    // coordinates: (0, 0, 2) turns into (0, 2, 0), and the holder's position makes it (5, 2, 0).
    ISlnLight* bulb = holder->getFileReference()->getLights()->createItem(-1);
    bulb->setPosition({0, 0, 2});
    bulb->setTarget({0, 0, 0});
    placeFile(*room, id(0x02), f.url("lamp.slna"), {7, 0, 0}); // no light source
    f.save(*room, "room.sln");

    ASSERT_TRUE(f.load("room.sln"));
    const Scene scene(f.loader->createScene());
    // One light of the file itself, which has no owner, and the holder's bulb; the second lamp
    // adds nothing.
    ASSERT_EQ(scene->getUsedLightCount(), 2u);
    QrSln::ISlnLoaderLight* fixed = scene->getUsedLight(0);
    EXPECT_EQ(fixed->getOwner(), nullptr);
    EXPECT_EQ(fixed->getPosition(), (CSlnPoint{10, 20, 30}));
    // Aimed at the holder: the lamp model's reference point through the holder's matrix.
    const CSlnPoint aimed = fixed->getTarget();
    EXPECT_NEAR(aimed.x, 5, 1e-12);
    EXPECT_NEAR(aimed.y, 1, 1e-12);
    QrSln::ISlnLoaderLight* carried = scene->getUsedLight(1);
    ASSERT_NE(carried->getOwner(), nullptr);
    const CSlnPoint at = carried->getPosition();
    EXPECT_NEAR(at.x, 5, 1e-12);
    EXPECT_NEAR(at.y, 2, 1e-12);
    EXPECT_NEAR(at.z, 0, 1e-12);
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>([&] { (void)scene->getUsedLight(2); }),
              "ISlnLoaderScene::getUsedLight : bad index");

    // Lights read the latest build: move the holder and build again.
    f.loader->getSlnMgr()->getObjectInstances()->getItem(0)->setPosition({6, 0, 0});
    const Scene moved(f.loader->createScene());
    // The light object comes from the first scene, which is still alive, yet it reports the
    // holder's new position. Positions are therefore worked out when asked for and not stored with
    // the scene.
    EXPECT_NEAR(carried->getPosition().x, 6, 1e-12);
}

TEST(LegacyLoader, AnimatedInstancesAreRegistered) {
    Fixture f;
    auto walker = newManager();
    *walker->getVertices()->createItem(-1) = CSlnPoint{0, 0, 0};
    // The source sits in the referenced file's model, so both placements share it. An animation is
    // registered only where the instance has animation settings as well, which is the case for the
    // first alone.
    walker->getModel()->createAnimationSource()->setURL("file:///anim/walk.kin");
    f.save(*walker, "walker.slna");
    auto street = newManager();
    placeFile(*street, id(0x01), f.url("walker.slna"))->createAnimationSettings()->setDuration(4);
    placeFile(*street, id(0x02), f.url("walker.slna"));
    f.save(*street, "street.sln");
    ASSERT_TRUE(f.load("street.sln"));
    EXPECT_NE(f.loader->findInstance(id(0x01))->getAnimation(), nullptr);
    EXPECT_EQ(f.loader->findInstance(id(0x02))->getAnimation(), nullptr);
    EXPECT_EQ(f.animations()->getAnimationCount(), 1);
}

TEST(LegacyLoader, ObjectFilesGetOneInstanceOfEachObject) {
    Fixture f;
    auto manager = newManager();
    addObject(*manager, id(0x10), "Chair");
    addObject(*manager, id(0x11), "Table");
    // An instance that the object file brings along; its position marks it, so that it can be told
    // from the ones the loader adds.
    ISlnObjectInstance* stray = placeObject(*manager, id(0x30), id(0x10));
    stray->setPosition({9, 9, 9});
    f.save(*manager, "set.slno");
    ASSERT_TRUE(f.load("set.slno"));
    EXPECT_EQ(f.loader->getFileType(), CSlnLoader::eObject);
    ISlnMgr* loaded = f.loader->getSlnMgr();
    // The file was saved without a view, so the loader supplied this one.
    EXPECT_EQ(loaded->getViews()->getCount(), 1);
    // The file's own instance plus one added for each of the two objects. The added ones follow it
    // in the list and are named after the file, without its extension.
    ASSERT_EQ(loaded->getObjectInstances()->getCount(), 3);
    EXPECT_STREQ(loaded->getObjectInstances()->getItem(2)->getInfo()->getName(), "set");
    const Scene scene(f.loader->createScene());
    ASSERT_EQ(scene->getUsedDefinitionCount(), 2u);
    for (uint32_t d = 0; d < 2; ++d) {
        ISlnLoaderDefinition* definition = scene->getUsedDefinition(d);
        // The chair has one instance here and not two: the file's own placement stays out of the
        // scene. The x of 0 checked below confirms that the one shown is not the stray at 9.
        ASSERT_EQ(definition->getInstanceCount(), 1u);
        ISlnObjectInstance* placed = definition->getInstance(0)->getObjectInstance();
        EXPECT_STREQ(placed->getInfo()->getName(), "set");
        EXPECT_EQ(placed->getAttachedEntries()->getCount(), 1);
        EXPECT_EQ(definition->getInstance(0)->getMatrix()->m[12], 0.0);
    }
    // The file's own instance is still found; the added ones are not searched.
    EXPECT_NE(f.loader->findInstance(id(0x30)), nullptr);
    // A null identifier matches nothing, so it is a harmless argument for a search.
    EXPECT_EQ(f.loader->findInstance(CSlnUUID{}), nullptr);
}

TEST(LegacyLoader, LoadsShaderFilesAsOneMaterial) {
    Fixture f;
    auto scratch = newManager();
    ISlnMaterial* material = addMaterial(scratch->getMaterials(), id(0x20), "Window");
    ISlnTCENode* root = material->getTCE()->createNode(0);
    root->addValueView(eSlnViewParameters);
    root->getParameterView()->setColor(3, {200, 40, 80, 255});
    material->getTCE()->setRootNode(root);
    // Gives up the reference held here once the node is the root; the tree keeps the node alive
    // for SaveProperty below.
    root->release();
    auto* shader = new Quorin::Vexil::XCXMLShader();
    // The shader is reference counted, so the test takes a reference straight after creating it
    // and lets Release delete it once the text is written.
    shader->AddRef();
    shader->Init("Solvane", "1.0");
    shader->SetModel(9);
    shader->SetVersion(4);
    shader->SaveProperty(material);
    QuorinXML::CStringXMLWriteStream out;
    shader->Write(out);
    shader->Release();
    f.saveText("window.slns", out.text());

    ASSERT_TRUE(f.load("window.slns"));
    EXPECT_EQ(f.loader->getFileType(), CSlnLoader::eShader);
    ISlnMgr* loaded = f.loader->getSlnMgr();
    // A shader file holds no objects, so the loader makes one to carry the material, which lets
    // such a file be used like a scene.
    ASSERT_EQ(loaded->getObjects()->getCount(), 1);
    ASSERT_EQ(loaded->getObjects()->getItem(0)->getMaterials()->getCount(), 1);
    ISlnMaterial* window = loaded->getObjects()->getItem(0)->getMaterials()->getItem(0);
    EXPECT_STREQ(window->getInfo()->getName(), "Window");
    EXPECT_STREQ(window->getTCE()->getKindName(), "Glazing");
    EXPECT_STREQ(window->getTCE()->getURL(), f.url("window.slns").c_str());
    // Version 4: fixed up and gamma corrected on the way in.
    EXPECT_EQ(window->getTCE()->getRootNode()->getParameterView()->getColor(3), (CSlnColor{0, 58, 80, 135}));
    // The test did not set this value, so 1.5 is filled in while the file is loaded.
    EXPECT_EQ(window->getTCE()->getRootNode()->getParameterView()->getDouble(2), 1.5);
}

TEST(LegacyLoader, ReferencedFilesTakeTheMaterialsOfTheirComponent) {
    Fixture f;
    auto chair = newManager();
    *chair->getVertices()->createItem(-1) = CSlnPoint{0, 0, 0};
    addMaterial(chair->getMaterials(), id(0x20), "Fabric");
    addMaterial(chair->getMaterials(), id(0x21), "Wood");
    f.save(*chair, "chair.slna");

    auto room = newManager();
    // A component for a file that no instance places. It comes first in the list so that picking a
    // component by position instead of by URL would give the wrong one.
    ISlnComponent* other = room->getComponents()->createItem(-1);
    other->setURL(f.url("sofa.slna").c_str());
    ISlnComponent* component = room->getComponents()->createItem(-1);
    component->setURL(f.url("chair-old.slna").c_str()); // as the scene knew it before the move
    addMaterial(component->getMaterials(), id(0x20), "Leather");
    // The instance and its component carry the same old URL. They have to be matched although the
    // file itself is opened under its new name.
    placeFile(*room, id(0x01), f.url("chair-old.slna"));
    f.save(*room, "room.sln");
    f.relocate[f.url("chair-old.slna")] = f.url("chair.slna");

    ASSERT_TRUE(f.load("room.sln"));
    const Scene scene(f.loader->createScene());
    ASSERT_EQ(scene->getUsedDefinitionCount(), 1u);
    ISlnLoaderInstance* placed = scene->getUsedDefinition(0)->getInstance(0);
    ASSERT_EQ(placed->getMaterialCount(), 2u);
    // The component's Leather replaces Fabric because both have the identifier 0x20. The component
    // has no entry for 0x21, so Wood comes from the chair file.
    EXPECT_STREQ(placed->getMaterial(0)->getInfo()->getName(), "Leather");
    EXPECT_STREQ(placed->getMaterial(1)->getInfo()->getName(), "Wood");
    // Relocating the chair must leave the URLs of other components as they were.
    EXPECT_STREQ(f.loader->getSlnMgr()->getComponents()->getItem(0)->getURL(), f.url("sofa.slna").c_str());
}
