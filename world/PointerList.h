// The container of the game world: a fixed number of slots holding pointers to heap objects that
// the list owns. A full list refuses an addition (the caller keeps, and deletes, the refused
// object); a removal deletes the element and fills its slot with the last one, so order is kept
// only until the first removal. Reading past the end gives null, which ends every walk:
//
//     for (int i = 0; T* item = list.GetAt(i); ++i) ...
//
// and a walk that removes the element at i looks at index i again.
#pragma once

#include <algorithm>

template <typename T> class CPointerList
{
public:
    explicit CPointerList(int capacity) { Allocate(capacity); }
    ~CPointerList()
    {
        RemoveAll();
        delete[] m_items;
    }
    CPointerList(const CPointerList&) = delete;
    CPointerList& operator=(const CPointerList&) = delete;

    // Appends the element unless the list is full; answers whether it was taken.
    bool Add(T* element)
    {
        if (m_count == m_capacity)
            return false;
        m_items[m_count++] = element;
        return true;
    }

    // The element at the index, or null outside 0 .. count - 1.
    T* GetAt(int index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        return m_items[index];
    }

    // Deletes the element at the index and moves the last element into its slot; an index
    // outside 0 .. count - 1 does nothing.
    void RemoveAt(int index)
    {
        if (index < 0 || index >= m_count)
            return;
        --m_count;
        delete m_items[index];
        m_items[index] = m_items[m_count];
        m_items[m_count] = nullptr;
    }

    // Deletes every element; the slots stay.
    void RemoveAll()
    {
        for (int i = 0; i < m_capacity; ++i)
        {
            delete m_items[i];
            m_items[i] = nullptr;
        }
        m_count = 0;
    }

    // Deletes every element and makes a new, empty set of slots (a negative capacity counts as 0).
    void Resize(int capacity)
    {
        RemoveAll();
        delete[] m_items;
        Allocate(capacity);
    }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool IsFull() const { return m_count == m_capacity; }

private:
    void Allocate(int capacity)
    {
        m_capacity = std::max(capacity, 0);
        m_items = new T*[m_capacity]();
        m_count = 0;
    }

    int m_capacity = 0;
    T** m_items = nullptr;
    int m_count = 0;
};
