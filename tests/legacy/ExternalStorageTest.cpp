// The base of external geometry stores: which instance is selected, when the subclass is asked,
// the counts of live readers and writers, and how calls and failures are forwarded.
#include "QrSln/CSlnExtStorage.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace QrSln;
using quorin::test::id;
using quorin::test::newManager;

namespace {

// One recorded call of selectComponentInstance(). The id is held by value, so it stays valid after
// the call that passed it by reference.
struct Selection {
    ISlnMgr* manager;
    CSlnUUID id;
    uint32_t mode;
    bool flag;
};

// A store whose operations record what they were given and fail on demand.
class FakeStorage final : public CSlnExtStorage {
public:
    using CSlnExtStorage::CSlnExtStorage;
    ~FakeStorage() override = default;

    std::vector<Selection> selections;
    // The answer given to the base class; false plays a subclass that refuses the instance.
    bool acceptSelection = true;
    bool fail = false;
    ISlnMgr* lastManager = nullptr;
    std::string written;

    bool selectComponentInstance(ISlnMgr* manager, const CSlnUUID& instance, uint32_t mode,
                                 bool flag) override {
        // Recorded before the answer is given, so refused selections are counted too.
        selections.push_back({manager, instance, mode, flag});
        return acceptSelection;
    }
    // The offset shows which query was reached: query1(5) comes back as 105 and query2(5) as 205.
    uint32_t readerQuery1(ISlnMgr* manager, uint32_t what) override { return seen(manager, what + 100); }
    bool readerRead1(ISlnMgr* manager, void* buffer, uint32_t size) override {
        // Called before the buffer is touched, so a store told to fail throws without writing to
        // it.
        seen(manager, 0);
        std::memset(buffer, 'a', size);
        return true;
    }
    uint32_t readerQuery2(ISlnMgr* manager, uint32_t what) override { return seen(manager, what + 200); }
    // seen() hands back the 0 it was given, so the comparison is true unless it throws.
    bool readerRead2(ISlnMgr* manager, void*, uint32_t) override { return seen(manager, 0) == 0; }
    uint32_t writerQuery1(ISlnMgr* manager) override { return seen(manager, 1); }
    bool writerWrite1(ISlnMgr* manager, const void* data, uint32_t size) override {
        seen(manager, 0);
        written.append(static_cast<const char*>(data), size);
        return true;
    }
    uint32_t writerQuery2(ISlnMgr* manager) override { return seen(manager, 2); }
    bool writerWrite2(ISlnMgr* manager, const void*, uint32_t) override { return seen(manager, 0) == 0; }

private:
    // Every read, write and query passes through here. The manager is noted before the throw, so
    // it is known for failing calls as well.
    uint32_t seen(ISlnMgr* manager, uint32_t result) {
        lastManager = manager;
        if (fail)
            throw std::runtime_error("store failed");
        return result;
    }
};

} // namespace

// Selection works as a toggle. The first request selects a, the second finds it selected and
// clears it without asking the subclass, and the third has to ask again. All three still give a
// live reader.
TEST(CSlnExtStorage, AskingAgainForTheSelectedInstanceClearsTheSelection) {
    auto manager = newManager();
    FakeStorage storage(manager.get());
    const CSlnUUID a = id(7, 1);
    std::vector<ISlnExtStorageReader::IReader*> readers;

    readers.push_back(storage.createGeometryReader(a, false));
    ASSERT_EQ(storage.selections.size(), 1u);
    EXPECT_EQ(storage.selections[0].manager, manager.get());
    EXPECT_EQ(storage.selections[0].id, a);
    EXPECT_EQ(storage.selections[0].mode, 1u) << "flag false asks for mode 1";
    EXPECT_FALSE(storage.selections[0].flag);
    EXPECT_EQ(storage.selectedInstance(), a);

    readers.push_back(storage.createGeometryReader(a, true, true));
    // Still one entry: the repeated request did not reach selectComponentInstance().
    EXPECT_EQ(storage.selections.size(), 1u);
    EXPECT_TRUE(storage.selectedInstance().isNull());

    readers.push_back(storage.createGeometryReader(a, true, true));
    ASSERT_EQ(storage.selections.size(), 2u);
    // The two true arguments of the third request arrive as mode 0 with the flag set, against mode
    // 1 without it for the first.
    EXPECT_EQ(storage.selections[1].mode, 0u);
    EXPECT_TRUE(storage.selections[1].flag);
    EXPECT_EQ(storage.selectedInstance(), a);

    for (auto* reader : readers)
        ASSERT_NE(reader, nullptr);
    EXPECT_EQ(storage.readerCount(), 3);
    for (auto* reader : readers)
        reader->release();
    EXPECT_EQ(storage.readerCount(), 0);
}

// For readers the null instance is a special case: a reader is made, but the subclass is not asked
// and the earlier selection of id(3) survives its own reader's release.
TEST(CSlnExtStorage, AReaderForTheNullInstanceKeepsTheSelection) {
    FakeStorage storage(nullptr);
    storage.createGeometryReader(id(3), false)->release();
    auto* reader = storage.createGeometryReader(CSlnUUID(), false);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(storage.selections.size(), 1u);
    EXPECT_EQ(storage.selectedInstance(), id(3));
    reader->release();
}

// The subclass is asked both times, yet a refusal gives a null pointer, changes no count and
// leaves the selection empty.
TEST(CSlnExtStorage, ARefusedSelectionGivesNothing) {
    FakeStorage storage(nullptr);
    storage.acceptSelection = false;
    EXPECT_EQ(storage.createGeometryReader(id(1), false), nullptr);
    EXPECT_EQ(storage.createGeometryWriter(id(2)), nullptr);
    EXPECT_EQ(storage.selections.size(), 2u);
    EXPECT_TRUE(storage.selectedInstance().isNull());
    EXPECT_EQ(storage.readerCount(), 0);
    EXPECT_EQ(storage.writerCount(), 0);
}

// Writers have no special case for the null instance. It equals the empty selection, so the first
// request counts as a repeat and asks nobody. The second selects id(9), and the third repeats it
// and so clears it. Each still yields a writer.
TEST(CSlnExtStorage, WritersSelectLikeReadersTheNullInstanceIncluded) {
    FakeStorage storage(nullptr);
    auto* first = storage.createGeometryWriter(CSlnUUID());
    EXPECT_TRUE(storage.selections.empty()) << "nothing selected equals the null instance";
    auto* second = storage.createGeometryWriter(id(9));
    ASSERT_EQ(storage.selections.size(), 1u);
    EXPECT_EQ(storage.selections[0].mode, 0u);
    EXPECT_FALSE(storage.selections[0].flag);
    auto* third = storage.createGeometryWriter(id(9));
    EXPECT_TRUE(storage.selectedInstance().isNull());
    EXPECT_EQ(storage.writerCount(), 3);
    for (auto* writer : {first, second, third})
        writer->release();
    EXPECT_EQ(storage.writerCount(), 0);
}

TEST(CSlnExtStorage, ForwardsReadsAndWritesWithTheCurrentManager) {
    auto manager = newManager();
    auto other = newManager();
    FakeStorage storage(manager.get());
    auto* reader = storage.createGeometryReader(CSlnUUID(), false);
    auto* writer = storage.createGeometryWriter(id(4));
    // Changed after the reader and writer were made, to show that the manager is looked up at each
    // call and not fixed at creation.
    storage.setSlnMgr(other.get());
    EXPECT_EQ(storage.getSlnMgr(), other.get());

    EXPECT_EQ(reader->query1(5), 105u);
    EXPECT_EQ(storage.lastManager, other.get());
    EXPECT_EQ(reader->query2(5), 205u);
    char buffer[4] = {};
    // Only 3 of the 4 zeroed bytes are filled, so the last one ends the string for the comparison
    // below.
    EXPECT_TRUE(reader->read1(buffer, 3));
    EXPECT_STREQ(buffer, "aaa");
    EXPECT_TRUE(reader->read2(buffer, 3));
    EXPECT_EQ(writer->query1(), 1u);
    EXPECT_EQ(writer->query2(), 2u);
    EXPECT_TRUE(writer->write1("xyz", 3));
    EXPECT_TRUE(writer->write2("xyz", 3));
    // The text appears once because the fake's writerWrite2() stores nothing.
    EXPECT_EQ(storage.written, "xyz");
    reader->release();
    writer->release();
}

// An exception from the store is caught on the writer's side and becomes all ones for a query or
// false for a write. On the reader's side it reaches the caller.
TEST(CSlnExtStorage, WritersTurnFailuresIntoResultsWhileReadersPassThemOn) {
    FakeStorage storage(nullptr);
    auto* reader = storage.createGeometryReader(CSlnUUID(), false);
    auto* writer = storage.createGeometryWriter(id(4));
    // Set only after the reader and writer exist, so the failures come from the calls under test.
    storage.fail = true;
    EXPECT_EQ(writer->query1(), 0xFFFFFFFFu);
    EXPECT_EQ(writer->query2(), 0xFFFFFFFFu);
    EXPECT_FALSE(writer->write1("x", 1));
    EXPECT_FALSE(writer->write2("x", 1));
    char byte = 0;
    EXPECT_THROW(reader->query1(0), std::runtime_error);
    EXPECT_THROW(reader->read2(&byte, 1), std::runtime_error);
    reader->release();
    writer->release();
}

TEST(CSlnExtStorage, ReportsReadersAndWritersStillAliveWhenItGoes) {
    // The store is destroyed in place with readers and a writer alive, then made again in the
    // same place so that they can still be released.
    alignas(FakeStorage) unsigned char place[sizeof(FakeStorage)];
    auto* storage = new (place) FakeStorage(nullptr);
    auto* firstReader = storage->createGeometryReader(CSlnUUID(), false);
    auto* secondReader = storage->createGeometryReader(CSlnUUID(), false);
    auto* writer = storage->createGeometryWriter(id(1));

    // Capturing starts just before the destructor, so the text compared is what the destruction
    // prints.
    testing::internal::CaptureStdout();
    storage->~FakeStorage();
    // The whole output is compared, so the wording, the counts and the order, readers before
    // writers, are all fixed by this test.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CSlnExtStorage::~CSlnExtStorage - Remain 2 readers --> May crash later\n"
              "CSlnExtStorage::~CSlnExtStorage - Remain 1 writers --> May crash later\n");

    storage = new (place) FakeStorage(nullptr);
    firstReader->release();
    secondReader->release();
    writer->release();
    // An object made by placement new is not destroyed at the end of the scope, so its destructor
    // is called by hand. The storage itself is a local array and needs no delete.
    storage->~FakeStorage();
}
