#pragma once

// The base of every kit object and the argument type through which kit calls take objects.

#include "RED/Types.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace RED {

class String;

// Every kit object derives from Object; its interfaces (IShape, IImage2D, ...) derive from it
// virtually, so one object answers to several interfaces and any interface pointer converts to
// Object*. Objects are made by the kit (factory, resource manager, window) and deleted by it.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The object seen through interface I, or null when it does not offer I.
    template <class I> [[nodiscard]] I* As() { return dynamic_cast<I*>(this); }
    template <class I> [[nodiscard]] const I* As() const { return dynamic_cast<const I*>(this); }

    [[nodiscard]] virtual unsigned int GetClassID() const = 0;

    // A free text naming the object (a light's definition name, an image's purpose).
    RED_RC SetID(const String& id);
    [[nodiscard]] const char* GetID() const { return m_id.c_str(); }

    // A number no other object of this process ever had: tells a live object from a new one
    // that was allocated at the address of a deleted one.
    [[nodiscard]] std::uint64_t GetSerial() const { return m_serial; }

protected:
    Object();

private:
    std::string m_id;
    std::uint64_t m_serial;
};

// An object argument: a kit pointer of any interface, null, or a smart pointer holding one.
// It lets callers hand their owning pointers (std::shared_ptr, std::unique_ptr) to the kit
// without unwrapping them; the kit never takes ownership through it unless the call says so.
class ObjectRef {
public:
    ObjectRef(std::nullptr_t) {}
    template <class T>
    requires std::is_base_of_v<Object, T> ObjectRef(T* object)
        : m_object(const_cast<std::remove_const_t<T>*>(object)) {}
    template <class P>
    requires requires(const P& pointer) {
        { pointer.get() } -> std::convertible_to<const Object*>;
    }
    ObjectRef(const P& pointer) : ObjectRef(pointer.get()) {}

    [[nodiscard]] Object* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    Object* m_object = nullptr;
};

} // namespace RED
