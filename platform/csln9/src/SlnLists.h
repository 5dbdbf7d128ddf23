/*
 * Holds the items of a scene and carries them to and from XML elements. ObjectList owns
 * polymorphic items and hands the XML and copy work on to them, while ValueList keeps plain values
 * side by side in a vector and leaves their XML form to the write and read helpers below it. Entry
 * adds an identifier and a name to a scene type and calls back into that type's writeTo, readFrom
 * and copyFrom. Reading replaces what was there, and a list with a foreign element throws, so
 * callers must be ready for a partly filled object.
 */
#pragma once

// The list implementations of the scene library and how lists reach the scene format.
#include "CSln9/ISlnList.h"
#include "SlnXml.h"

#include "QuorinTools/QrThrow.h"

#include <functional>
#include <memory>
#include <vector>

namespace csln9 {

// A list of objects owned by the list. Item classes C give kTag, writeTo and readFrom.
template <typename I, typename C> class ObjectList final : public ISlnList<I> {
public:
    // The default factory needs a C with a default constructor. The other constructor is for items
    // that need something passed in when they are made; its factory must not return null, as the
    // items are used unchecked.
    ObjectList() : m_make([] { return std::make_unique<C>(); }) {}
    explicit ObjectList(std::function<std::unique_ptr<C>()> make) : m_make(std::move(make)) {}

    [[nodiscard]] int getCount() const override { return static_cast<int>(m_items.size()); }
    // The list keeps ownership. The pointer survives insertions and removals of other items,
    // because the vector moves the unique_ptrs and not the objects.
    [[nodiscard]] I* getItem(int index) override {
        return valid(index) ? m_items[static_cast<size_t>(index)].get() : nullptr;
    }
    // Index -1 appends; otherwise the new item goes before the one at that index. With 3 items, 0
    // to 3 are accepted, 3 being the same as appending, and 4 returns null.
    I* createItem(int index) override {
        if (index != -1 && (index < 0 || index > getCount()))
            return nullptr;
        const auto at = index == -1 ? m_items.end() : m_items.begin() + index;
        return m_items.insert(at, m_make())->get();
    }
    bool removeItem(int index) override {
        if (!valid(index))
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }

    // Unlike getItem, this does no range check: index must be below size().
    [[nodiscard]] C* at(size_t index) const { return m_items[index].get(); }
    [[nodiscard]] size_t size() const { return m_items.size(); }
    void clear() { m_items.clear(); }

    void writeTo(XIXMLElement& parent, const char* listTag) const {
        // The list element is added even when there are no items; readFrom treats an empty element
        // and a missing one alike.
        XIXMLElement& list = *parent.AddElement(listTag);
        for (const auto& item : m_items)
            item->writeTo(*list.AddElement(C::kTag));
    }
    // Replaces the items with those of the list element of that name (none: the list is empty).
    void readFrom(const XIXMLElement& parent, const char* listTag) {
        clear();
        const XIXMLElement* list = parent.FindElement(listTag);
        if (!list)
            return;
        for (int i = 0; i < list->GetChildCount(); ++i) {
            const XIXMLElement& element = *list->GetChild(i);
            // The throw leaves the items read so far in the list. Entry::loadFromXML and
            // SlnMgr::read deal with that, the first with a scratch object and the second by
            // clearing.
            if (!(element.GetKey() == C::kTag))
                Quorin::QrThrow::Signal("Scene file: unexpected <%s> in <%s>", element.GetKey().c_str(),
                                        listTag);
            m_items.push_back(m_make());
            m_items.back()->readFrom(element);
        }
    }
    // Deep copy of another list of the same kind.
    void copyFrom(const ObjectList& other) {
        // Clearing first means that other must not be this same list, or there would be nothing
        // left to copy. The new items come from this list's own factory, and C must provide
        // copyFrom.
        clear();
        for (const auto& item : other.m_items) {
            m_items.push_back(m_make());
            m_items.back()->copyFrom(*item);
        }
    }

private:
    [[nodiscard]] bool valid(int index) const { return index >= 0 && index < getCount(); }

    std::function<std::unique_ptr<C>()> m_make;
    std::vector<std::unique_ptr<C>> m_items;
};

// A list of plain values.
template <typename T> class ValueList final : public ISlnList<T> {
public:
    [[nodiscard]] int getCount() const override { return static_cast<int>(m_items.size()); }
    // Points into the vector itself, so unlike an ObjectList item it can dangle after the next
    // createItem, removeItem or assign.
    [[nodiscard]] T* getItem(int index) override {
        return valid(index) ? &m_items[static_cast<size_t>(index)] : nullptr;
    }
    // Takes the same indexes as ObjectList::createItem. The new value is T{}, for the caller to
    // fill in through the pointer.
    T* createItem(int index) override {
        if (index != -1 && (index < 0 || index > getCount()))
            return nullptr;
        const auto at = index == -1 ? m_items.end() : m_items.begin() + index;
        return &*m_items.insert(at, T{});
    }
    bool removeItem(int index) override {
        if (!valid(index))
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }

    [[nodiscard]] const std::vector<T>& values() const { return m_items; }
    // Replaces the whole content and so invalidates pointers from getItem.
    void assign(std::vector<T> values) { m_items = std::move(values); }

private:
    [[nodiscard]] bool valid(int index) const { return index >= 0 && index < getCount(); }

    std::vector<T> m_items;
};

inline void writePoints(XIXMLElement& parent, const char* tag, const ValueList<CSlnPoint>& list) {
    putPoints(*parent.AddElement(tag), list.values());
}
// A missing element gives an empty list instead of keeping the old points; the readers below
// follow the same rule.
inline void readPoints(const XIXMLElement& parent, const char* tag, ValueList<CSlnPoint>& list) {
    const XIXMLElement* e = parent.FindElement(tag);
    list.assign(e ? getPoints(*e) : std::vector<CSlnPoint>{});
}
inline void writeUUIDs(XIXMLElement& parent, const char* tag, const ValueList<CSlnUUID>& list) {
    putUUIDs(*parent.AddElement(tag), list.values());
}
inline void readUUIDs(const XIXMLElement& parent, const char* tag, ValueList<CSlnUUID>& list) {
    const XIXMLElement* e = parent.FindElement(tag);
    list.assign(e ? getUUIDs(*e) : std::vector<CSlnUUID>{});
}
inline void writeCorners(XIXMLElement& parent, const char* tag, const ValueList<SSlnCorner>& list) {
    putCorners(*parent.AddElement(tag), list.values());
}
inline void readCorners(const XIXMLElement& parent, const char* tag, ValueList<SSlnCorner>& list) {
    const XIXMLElement* e = parent.FindElement(tag);
    list.assign(e ? getCorners(*e) : std::vector<SSlnCorner>{});
}

// The persistent record shared by every entry: identifier and name, and the XML form through
// the entry's writeTo and readFrom.
template <typename Interface, typename Self> class Entry : public Interface, public ISlnPersistent {
public:
    // The record is the entry itself, so the pointer lives as long as the entry does.
    ISlnPersistent* getInfo() override { return this; }
    [[nodiscard]] CSlnUUID getId() const override { return m_id; }
    void setId(const CSlnUUID& id) override { m_id = id; }
    [[nodiscard]] const char* getName() const override { return m_name.c_str(); }
    // Null is stored as an empty name, so getName has a string to return in every case.
    void setName(const char* name) override { m_name = name ? name : ""; }

    bool saveToXML(XIXMLElement* element, int) override {
        if (!element)
            return false;
        // An element left by an earlier save is emptied and used again, so that saving twice
        // neither leaves old values behind nor adds a second element.
        XIXMLElement* own = element->FindElement(Self::kTag);
        if (own)
            own->Empty();
        else
            own = element->AddElement(Self::kTag);
        static_cast<const Self*>(this)->writeTo(*own);
        return true;
    }
    bool loadFromXML(XIXMLElement* element, int) override {
        const XIXMLElement* own = element ? element->FindElement(Self::kTag) : nullptr;
        if (!own)
            return false;
        // Read into a scratch object first, so that a damaged element changes nothing.
        Self scratch;
        // Self must be default constructible for the scratch object. Only std::exception is turned
        // into false; anything else passes through to the caller.
        try {
            scratch.readFrom(*own);
        } catch (const std::exception&) {
            return false;
        }
        // Self may hold lists of unique_ptr, which cannot be assigned, hence the deep copyFrom.
        static_cast<Self*>(this)->copyFrom(scratch);
        return true;
    }

protected:
    // The three record helpers are protected: a derived entry calls them from its own writeTo,
    // readFrom and copyFrom, and one that forgets loses its identifier and name.
    void writeRecord(XIXMLElement& e) const {
        putUUID(e, "id", m_id);
        putText(e, "name", m_name);
    }
    void readRecord(const XIXMLElement& e) {
        m_id = getUUID(e, "id");
        m_name = getText(e, "name");
    }
    void copyRecord(const Entry& other) {
        m_id = other.m_id;
        m_name = other.m_name;
    }

private:
    CSlnUUID m_id;
    std::string m_name;
};

} // namespace csln9
