/*
 * Follows an asset request along its path: the cache answers from what it holds, otherwise asks
 * the provider, which hands the Uri to the factory bound to its scheme. CountingFactory stands at
 * the end of that path and records each request, so the length of its list tells a cached answer
 * from a new creation. The fixture binds it to the scheme "test", while the provider tests build
 * their own provider to look at scheme lists. The last test puts a factory backed by an importer
 * database in its place and checks which addresses lead to an asset.
 */
#include "support/ScriptedImporter.h"
#include "support/TempDir.h"

#include "asset/AssetCache.h"
#include "api/AssetDescriptor.h"
#include "asset/AssetFactory.h"
#include "asset/AssetImporter.h"
#include "asset/AssetProvider.h"
#include "asset/ImporterDatabase.h"
#include "asset/ImporterDatabaseAssetFactory.h"
#include "io/StorageManagerImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using namespace quorin::test;

// A text that does not parse fails the test but still yields a default Uri, so the caller carries
// on instead of reading an empty optional.
Uri parsed(const std::string& text) {
    const std::optional<Uri> uri = Uri::parse(text);
    EXPECT_TRUE(uri) << text;
    return uri.value_or(Uri());
}

// Makes a new raw-data asset for every address asked for, except those whose path is "none";
// records the addresses it was asked for.
class CountingFactory final : public AssetFactory {
public:
    std::shared_ptr<BaseAsset> create(const Uri& uri) override {
        // Recorded before the check for "none", so that refused requests are counted as well.
        requests.push_back(uri.toString());
        if (uri.path() == "none") {
            return nullptr;
        }
        return createAsset(AssetDescriptor(AssetType::RawData, uri, "made", {}, false));
    }

    std::vector<std::string> requests;
};

// What the program logger wrote while `action` ran.
template <typename Action> std::string loggedBy(Action&& action) {
    // gtest allows one capture of stdout at a time, so each call must end its capture below before
    // another begins.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

class AssetCacheTest : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the cache already refers to the provider when the
    // factory is bound; the binding still holds for later requests.
    AssetCacheTest() { m_provider.registerFactory("test", m_factory); }

    // Shared with the provider so that tests can read the recorded requests afterwards.
    std::shared_ptr<CountingFactory> m_factory = std::make_shared<CountingFactory>();
    AssetProvider m_provider;
    // Has to stay below m_provider: members are built in declaration order, and the cache is
    // constructed from the provider.
    AssetCache m_cache{m_provider};
};

TEST_F(AssetCacheTest, SameAddressTextSharesOneAsset) {
    const auto first = m_cache.get(parsed("test://wall#brick"));
    ASSERT_NE(first, nullptr);
    // The address is parsed afresh, so the match has to come from its value and not from the Uri
    // object.
    EXPECT_EQ(m_cache.get(parsed("test://wall#brick")), first);
    EXPECT_EQ(m_factory->requests.size(), 1u);

    // Another fragment or other parameters make another key.
    const auto otherFragment = m_cache.get(parsed("test://wall#stone"));
    const auto withParameters = m_cache.get(parsed("test://wall#brick?size=2"));
    EXPECT_NE(otherFragment, first);
    EXPECT_NE(withParameters, first);
    EXPECT_NE(withParameters, otherFragment);
    EXPECT_EQ(m_cache.size(), 3u);
}

TEST_F(AssetCacheTest, MissingAssetIsNotCachedAndAskedAgain) {
    EXPECT_EQ(m_cache.get(parsed("test://none")), nullptr);
    EXPECT_EQ(m_cache.get(parsed("test://none")), nullptr);
    EXPECT_EQ(m_factory->requests, (std::vector<std::string>{"test://none", "test://none"}));
    EXPECT_EQ(m_cache.size(), 0u);
}

TEST_F(AssetCacheTest, UnknownSchemeIsReportedOnEveryRequest) {
    // Two rounds, because one would also pass if the message were written for the first request
    // only.
    for (int request = 0; request < 2; ++request) {
        std::shared_ptr<BaseAsset> asset;
        const std::string log = loggedBy([&] { asset = m_cache.get(parsed("nope://thing")); });
        EXPECT_EQ(asset, nullptr);
        EXPECT_NE(log.find("Unsupported Uri scheme: nope"), std::string::npos) << log;
    }
    EXPECT_EQ(m_cache.size(), 0u);
}

TEST_F(AssetCacheTest, ErasedAddressIsMadeAgain) {
    const auto first = m_cache.get(parsed("test://a"));
    m_cache.erase(parsed("test://a"));
    // Erasing an address that was never cached must do no harm.
    m_cache.erase(parsed("test://never-cached"));
    const auto second = m_cache.get(parsed("test://a"));
    ASSERT_NE(second, nullptr);
    // The first asset is still held here, so the new one cannot occupy the same memory and a
    // different pointer proves a new object.
    EXPECT_NE(second, first);
    EXPECT_EQ(m_factory->requests.size(), 2u);
    EXPECT_TRUE(m_cache.contains(parsed("test://a")));
}

TEST(AssetProvider, SchemeListsBindEachSchemeAndLaterBindingsReplace) {
    AssetProvider provider;
    const auto shared = std::make_shared<CountingFactory>();
    const auto replacement = std::make_shared<CountingFactory>();
    provider.registerFactory("one/two", shared);
    // Takes over "two" alone; "one" stays with the factory it was bound to by the list.
    provider.registerFactory("two", replacement);
    EXPECT_NE(provider.create(parsed("one://x")), nullptr);
    EXPECT_NE(provider.create(parsed("two://x")), nullptr);
    EXPECT_EQ(shared->requests, std::vector<std::string>{"one://x"});
    EXPECT_EQ(replacement->requests, std::vector<std::string>{"two://x"});
}

TEST(AssetProvider, OverlongSchemeEndsTheList) {
    AssetProvider provider;
    const auto factory = std::make_shared<CountingFactory>();
    const std::string longest(AssetProvider::maxSchemeLength, 'a');
    const std::string tooLong(AssetProvider::maxSchemeLength + 1, 'b');
    // Names are bound from left to right until one exceeds the limit. "first" and the name of
    // exactly maxSchemeLength characters are bound; the name one character longer stops the
    // reading, so "after" stays unbound although it is short enough itself.
    provider.registerFactory("first/" + longest + "/" + tooLong + "/after", factory);
    EXPECT_NE(provider.create(parsed("first://x")), nullptr);
    EXPECT_NE(provider.create(parsed(longest + "://x")), nullptr);
    EXPECT_EQ(provider.create(parsed(tooLong + "://x")), nullptr);
    EXPECT_EQ(provider.create(parsed("after://x")), nullptr);
}

// The scheme "importer" reaches the assets of the imports through the importer database.
TEST(ImporterDatabaseAssetFactory, FindsAssetsOfRegisteredImportsWhateverTheirState) {
    // Declared first and therefore destroyed last, after the storage manager that was given its
    // path.
    const TempDir dir;
    StorageManagerImpl manager(dir.path(), nullptr);
    manager.newProject();
    ImporterDatabase database(nullptr, manager);
    AssetProvider provider;
    provider.registerFactory("importer", std::make_shared<ImporterDatabaseAssetFactory>(database));
    AssetCache cache(provider);

    const auto importer = std::make_shared<ScriptedImporter>(
        descriptorOfType(ImporterType::RawData), [](ScriptedImporter& self) {
            const Uri uri = self.makeAssetUri(AssetType::RawData, "data");
            return self.createAsset<BaseAsset>(AssetType::RawData, uri, "data", false, AssetState::None,
                                               "") != nullptr;
        });
    ASSERT_TRUE(importer->runAllSteps());
    ASSERT_TRUE(database.insert(importer));
    // The import is switched off after it was inserted, and its asset must be found all the same.
    database.setActive(importer->descriptor().id, false);
    const Uri uri = importer->assets().front()->descriptor().uri;
    const std::string id = importer->descriptor().id.toString();

    // Pointer equality shows that the importer's own asset is handed out, not a copy.
    EXPECT_EQ(cache.get(uri), importer->assets().front());
    // Three ways to miss: a text that is no id, a well-formed id that no import has, and the right
    // id with a fragment that none of its assets has.
    for (const std::string& text : std::vector<std::string>{
             "importer://not-an-id#data", "importer://" + foundation::Uid::generate().toString() + "#data",
             "importer://" + id + "#other"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cache.get(parsed(text)), nullptr);
    }
    EXPECT_EQ(cache.size(), 1u);
}

} // namespace
