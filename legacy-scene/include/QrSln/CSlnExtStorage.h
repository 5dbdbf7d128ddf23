#pragma once

#include "QrSln/SlnExport.h"

#include "CSln9/SlnTypes.h"

#include <cstdint>

class ISlnMgr;

namespace QrSln {

// Hands out geometry readers for component instances of an external store.
class SLN_EXPORT ISlnExtStorageReader {
public:
    // What a reader reads: the store's subclass gives the operations their meaning.
    class IReader {
    public:
        // Ends the reader; it is deleted.
        virtual void release() = 0;
        virtual uint32_t query1(uint32_t what) = 0;
        virtual bool read1(void* buffer, uint32_t size) = 0;
        virtual uint32_t query2(uint32_t what) = 0;
        virtual bool read2(void* buffer, uint32_t size) = 0;

    protected:
        ~IReader() = default;
    };

    // The default forwards to the two-argument form.
    virtual IReader* createGeometryReader(const CSlnUUID& id, bool flag, bool secondFlag);
    virtual IReader* createGeometryReader(const CSlnUUID& id, bool flag) = 0;

protected:
    ~ISlnExtStorageReader() = default;
};

// Hands out geometry writers for component instances of an external store.
class SLN_EXPORT ISlnExtStorageWriter {
public:
    class IWriter {
    public:
        // Ends the writer; it is deleted.
        virtual void release() = 0;
        virtual uint32_t query1() = 0;
        virtual bool write1(const void* data, uint32_t size) = 0;
        virtual uint32_t query2() = 0;
        virtual bool write2(const void* data, uint32_t size) = 0;

    protected:
        ~IWriter() = default;
    };

    virtual IWriter* createGeometryWriter(const CSlnUUID& id) = 0;

protected:
    ~ISlnExtStorageWriter() = default;
};

// The base of an external geometry store over one scene manager of the older scene library. It
// keeps which component instance is selected, counts the readers and writers alive and forwards
// every read and write to the subclass's operations with the scene manager in use. Readers and
// writers are owned by the caller, who ends them with release before the store goes.
class SLN_EXPORT CSlnExtStorage : public ISlnExtStorageReader, public ISlnExtStorageWriter {
public:
    // A writer's queries give this when the subclass threw.
    static constexpr uint32_t kFailed = 0xFFFFFFFFu;

    explicit CSlnExtStorage(ISlnMgr* manager);
    CSlnExtStorage(const CSlnExtStorage&) = delete;
    CSlnExtStorage& operator=(const CSlnExtStorage&) = delete;

    void setSlnMgr(ISlnMgr* manager) { m_manager = manager; }
    [[nodiscard]] ISlnMgr* getSlnMgr() const { return m_manager; }
    void decReader() { --m_readers; }
    void decWriter() { --m_writers; }
    [[nodiscard]] int32_t readerCount() const { return m_readers; }
    [[nodiscard]] int32_t writerCount() const { return m_writers; }
    // The selected component instance; all zero when none is.
    [[nodiscard]] const CSlnUUID& selectedInstance() const { return m_selected; }

    // A reader after selecting the instance (an all-zero id keeps the selection as it is); null
    // when the subclass refuses the selection. Asking again for the selected instance clears the
    // selection without the subclass, so that the next request selects it again.
    IReader* createGeometryReader(const CSlnUUID& id, bool flag, bool secondFlag) override;
    IReader* createGeometryReader(const CSlnUUID& id, bool flag) override;
    // A writer after selecting the instance, as for readers (an all-zero id is an id like any
    // other here); null when the subclass refuses the selection.
    IWriter* createGeometryWriter(const CSlnUUID& id) override;

    // Passes its arguments to selectComponentInstance.
    virtual bool setCurrentInternalComponentInstance(ISlnMgr* manager, const CSlnUUID& id, uint32_t mode,
                                                     bool flag);

    virtual bool selectComponentInstance(ISlnMgr* manager, const CSlnUUID& id, uint32_t mode, bool flag) = 0;
    virtual uint32_t readerQuery1(ISlnMgr* manager, uint32_t what) = 0;
    virtual bool readerRead1(ISlnMgr* manager, void* buffer, uint32_t size) = 0;
    virtual uint32_t readerQuery2(ISlnMgr* manager, uint32_t what) = 0;
    virtual bool readerRead2(ISlnMgr* manager, void* buffer, uint32_t size) = 0;
    virtual uint32_t writerQuery1(ISlnMgr* manager) = 0;
    virtual bool writerWrite1(ISlnMgr* manager, const void* data, uint32_t size) = 0;
    virtual uint32_t writerQuery2(ISlnMgr* manager) = 0;
    virtual bool writerWrite2(ISlnMgr* manager, const void* data, uint32_t size) = 0;

protected:
    // Reports readers and writers still alive, which would use a store that is gone.
    virtual ~CSlnExtStorage();

private:
    // Selects the instance unless it is the selected one (which clears the selection); false,
    // with no selection, when the subclass refuses it.
    bool select(const CSlnUUID& id, uint32_t mode, bool flag);

    ISlnMgr* m_manager;
    int32_t m_readers = 0;
    int32_t m_writers = 0;
    CSlnUUID m_selected;
};

} // namespace QrSln
