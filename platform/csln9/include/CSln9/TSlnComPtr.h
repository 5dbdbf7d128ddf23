#pragma once

#include <stdexcept>
#include <utility>

// Holds one reference on a reference-counted object: of the scene library (addRef/release) or an
// interface in the manner of COM (AddRef/Release).
template <typename T> class TSlnComPtr {
public:
    TSlnComPtr() = default;
    // Takes over a reference the caller already holds.
    static TSlnComPtr adopt(T* object) {
        TSlnComPtr p;
        p.m_object = object;
        return p;
    }
    // Takes a reference of its own.
    explicit TSlnComPtr(T* object) : m_object(object) {
        if (m_object)
            addRef(m_object);
    }
    TSlnComPtr(const TSlnComPtr& other) : m_object(other.m_object) {
        if (m_object)
            addRef(m_object);
    }
    TSlnComPtr(TSlnComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    TSlnComPtr& operator=(TSlnComPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~TSlnComPtr() { reset(); }

    void reset() {
        if (m_object)
            release(std::exchange(m_object, nullptr));
    }
    // For factories that write a new reference: the held one is released first.
    T** receive() {
        reset();
        return &m_object;
    }
    [[nodiscard]] T* get() const { return m_object; }
    T* operator->() const {
        if (!m_object)
            throw std::runtime_error("TSlnComPtr::operator->() - Dereferencing NULL");
        return m_object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return m_object != nullptr; }

private:
    static void addRef(T* object) {
        if constexpr (requires { object->AddRef(); })
            object->AddRef();
        else
            object->addRef();
    }
    static void release(T* object) {
        if constexpr (requires { object->Release(); })
            object->Release();
        else
            object->release();
    }

    T* m_object = nullptr;
};
