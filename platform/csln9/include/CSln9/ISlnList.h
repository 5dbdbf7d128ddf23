#pragma once

// Every list of the scene library: ordered items, made and removed by the list itself. Item
// pointers stay valid until the item is removed; for lists of plain values (points, corners,
// identifiers) they stay valid only until the next item is created or removed.
template <typename T> class ISlnList {
public:
    [[nodiscard]] virtual int getCount() const = 0;
    // The item at an index, or null when the index is out of range.
    [[nodiscard]] virtual T* getItem(int index) = 0;
    // A new item inserted at the index (-1 appends); null when the index is out of range.
    virtual T* createItem(int index) = 0;
    // Removes the item at the index; false when the index is out of range.
    virtual bool removeItem(int index) = 0;

protected:
    ~ISlnList() = default;
};
