#pragma once

namespace Quorin {

// Base of the utility library's reference-counted interfaces.
class XIRefCount {
public:
    XIRefCount() = default;
    virtual ~XIRefCount() = default;
    XIRefCount(const XIRefCount&) = default;
    XIRefCount& operator=(const XIRefCount&) = default;
};

// A reference count: created with none; Decrement destroys the object through its virtual
// destructor when the last reference goes.
class XCBaseRefCount {
public:
    XCBaseRefCount() = default;
    virtual ~XCBaseRefCount() = default;
    XCBaseRefCount(const XCBaseRefCount&) = delete;
    XCBaseRefCount& operator=(const XCBaseRefCount&) = delete;

    int Increment() { return ++m_count; }
    int Decrement() {
        const int left = --m_count;
        if (left <= 0)
            delete this;
        return left;
    }

private:
    int m_count = 0;
};

// Implements an interface's AddRef and Release over XCBaseRefCount.
template <typename Interface> class XTCRefCount : public Interface, public XCBaseRefCount {
public:
    using Interface::Interface;
    int AddRef() override { return Increment(); }
    int Release() override { return Decrement(); }
};

} // namespace Quorin
