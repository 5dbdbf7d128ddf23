// The base of external geometry stores: selection, counting and forwarding to the subclass.
#include "QrSln/CSlnExtStorage.h"
#include "QrSln/SlnDiagnostics.h"

namespace QrSln {
namespace {

// Forwards each call to the storage, asking it for the manager each time. Unlike the writer, it
// lets the subclass's exceptions through to the caller.
class CSlnExtStorageReader final : public ISlnExtStorageReader::IReader {
public:
    explicit CSlnExtStorageReader(CSlnExtStorage& storage) : m_storage(storage) {}

    // Release is the way to end a reader, as the private destructor keeps others from deleting it.
    // The storage is told first, through a reference that must still be valid, so the storage has
    // to outlive its readers.
    void release() override {
        m_storage.decReader();
        delete this;
    }
    uint32_t query1(uint32_t what) override { return m_storage.readerQuery1(m_storage.getSlnMgr(), what); }
    bool read1(void* buffer, uint32_t size) override {
        return m_storage.readerRead1(m_storage.getSlnMgr(), buffer, size);
    }
    uint32_t query2(uint32_t what) override { return m_storage.readerQuery2(m_storage.getSlnMgr(), what); }
    bool read2(void* buffer, uint32_t size) override {
        return m_storage.readerRead2(m_storage.getSlnMgr(), buffer, size);
    }

private:
    ~CSlnExtStorageReader() = default;
    CSlnExtStorage& m_storage;
};

// A writer never lets the subclass's exceptions out: a failed query gives kFailed, a failed write
// false.
class CSlnExtStorageWriter final : public ISlnExtStorageWriter::IWriter {
public:
    explicit CSlnExtStorageWriter(CSlnExtStorage& storage) : m_storage(storage) {}

    // Lowers the storage's writer count before the object deletes itself. No member may be touched
    // after that.
    void release() override {
        m_storage.decWriter();
        delete this;
    }
    uint32_t query1() override {
        return guarded(CSlnExtStorage::kFailed,
                       [&] { return m_storage.writerQuery1(m_storage.getSlnMgr()); });
    }
    bool write1(const void* data, uint32_t size) override {
        return guarded(false, [&] { return m_storage.writerWrite1(m_storage.getSlnMgr(), data, size); });
    }
    uint32_t query2() override {
        return guarded(CSlnExtStorage::kFailed,
                       [&] { return m_storage.writerQuery2(m_storage.getSlnMgr()); });
    }
    bool write2(const void* data, uint32_t size) override {
        return guarded(false, [&] { return m_storage.writerWrite2(m_storage.getSlnMgr(), data, size); });
    }

private:
    ~CSlnExtStorageWriter() = default;

    // T is deduced from the failure value alone, so the subclass's result is converted to that
    // type.
    template <typename T, typename F> static T guarded(T failed, F&& call) {
        try {
            return call();
        } catch (...) {
            return failed;
        }
    }

    CSlnExtStorage& m_storage;
};

} // namespace

// The default drops the second flag and uses the two-argument form. CSlnExtStorage forwards in the
// opposite direction, so a class that kept both defaults would call itself without end; at least
// one form must do the work.
ISlnExtStorageReader::IReader* ISlnExtStorageReader::createGeometryReader(const CSlnUUID& id, bool flag,
                                                                          bool /*secondFlag*/) {
    return createGeometryReader(id, flag);
}

CSlnExtStorage::CSlnExtStorage(ISlnMgr* manager) : m_manager(manager) {}

// Readers and writers still open are only reported, not released: they hold a reference to this
// storage and would use it on their release.
CSlnExtStorage::~CSlnExtStorage() {
    if (m_readers > 0)
        Quorin::debugPrint("CSlnExtStorage::~CSlnExtStorage - Remain %d readers --> May crash later\n",
                           m_readers);
    if (m_writers > 0)
        Quorin::debugPrint("CSlnExtStorage::~CSlnExtStorage - Remain %d writers --> May crash later\n",
                           m_writers);
}

// The hook runs only when the identifier differs from the recorded one. Repeating the recorded
// identifier succeeds without the hook and forgets it, so the call after that asks the hook again.
bool CSlnExtStorage::select(const CSlnUUID& id, uint32_t mode, bool flag) {
    if (id == m_selected) {
        m_selected = CSlnUUID();
        return true;
    }
    m_selected = id;
    if (setCurrentInternalComponentInstance(m_manager, id, mode, flag))
        return true;
    // A refused identifier must not stay recorded, or the next request for it would succeed
    // without asking the hook.
    m_selected = CSlnUUID();
    return false;
}

ISlnExtStorageReader::IReader* CSlnExtStorage::createGeometryReader(const CSlnUUID& id, bool flag,
                                                                    bool secondFlag) {
    // A null identifier reads from whatever is current, with no selection made. Otherwise flag
    // chooses the mode, true giving 0 and false giving 1, and a refused selection returns null.
    if (!id.isNull() && !select(id, flag ? 0u : 1u, secondFlag))
        return nullptr;
    auto* reader = new CSlnExtStorageReader(*this);
    // Counted only once the reader exists, so a failed allocation leaves the count right. The
    // matching decrement comes from the reader's release.
    ++m_readers;
    return reader;
}

ISlnExtStorageReader::IReader* CSlnExtStorage::createGeometryReader(const CSlnUUID& id, bool flag) {
    return createGeometryReader(id, flag, false);
}

// Unlike a reader, a writer goes through select even for a null identifier, and it uses mode 0.
ISlnExtStorageWriter::IWriter* CSlnExtStorage::createGeometryWriter(const CSlnUUID& id) {
    if (!select(id, 0, false))
        return nullptr;
    auto* writer = new CSlnExtStorageWriter(*this);
    ++m_writers;
    return writer;
}

bool CSlnExtStorage::setCurrentInternalComponentInstance(ISlnMgr* manager, const CSlnUUID& id, uint32_t mode,
                                                         bool flag) {
    return selectComponentInstance(manager, id, mode, flag);
}

} // namespace QrSln
