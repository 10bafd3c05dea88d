#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

#include "kinemo/memory/LDObject.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

class MemoryParam;

// Growable array whose storage comes from a MemoryParam. The first automatic
// growth gives 10 elements, each later one doubles the capacity; explicit
// growth (prepare_capacity, insert, assign, updateSize) is to exactly the size
// asked for. Elements are relocated bytewise when the storage grows.
//
// A vector of pointers never deletes what its elements point to. Element types
// with a destructor (LDString) are constructed by push_back and destroyed by the
// destructor; insert, erase, assign and updateSize are for plain values and
// pointers only.
//
// When growth cannot get memory, push_back, insert, assign and updateSize leave
// the vector as it was and store nothing.
template <class T>
class LDVector : public LDObject {
public:
    // A position in a vector: an index and the vector it walks (not owned).
    // The beginning is index 0, the end is index size().
    class iterator {
    public:
        iterator(int index, LDVector* vector) : index(index), vector(vector) {}

        int getIndex() const { return index; }
        LDVector* getVector() const { return vector; }

        iterator& operator++() {
            ++index;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++index;
            return before;
        }
        bool operator==(const iterator& other) const {
            return index == other.index && vector == other.vector;
        }
        bool operator!=(const iterator& other) const { return !(*this == other); }
        T& operator*() const { return vector->elements[index]; }

    private:
        int index;
        LDVector* vector;
    };

    // An empty vector without storage; storage will come from memParam (null:
    // the temporary memory).
    explicit LDVector(MemoryParam* memParam)
        : elements(nullptr), elementCount(0), capacity(0), allocParam(memParam) {}

    // Storage for initialCapacity elements, of which the first initialSize count as
    // in use; elements are not constructed (zeroClear fills the bytes with 0).
    // initialSize must not exceed initialCapacity. Without memory the vector is
    // empty with capacity 0. A null memParam is reported and means the temporary memory.
    LDVector(MemoryParam* memParam, int initialCapacity, int initialSize, bool zeroClear)
        : elements(nullptr), elementCount(0), capacity(0), allocParam(memParam) {
        if (memParam == nullptr) UtDebug::println("BREAK POINT@LDVector");
        if (initialCapacity <= 0) return;

        T* storage = allocateElements(initialCapacity);
        if (storage == nullptr) return;
        if (zeroClear) std::memset(static_cast<void*>(storage), 0, byteSize(initialCapacity));
        elements = storage;
        capacity = initialCapacity;
        elementCount = initialSize;
    }

    LDVector(const LDVector&) = delete;
    LDVector& operator=(const LDVector&) = delete;

    virtual ~LDVector() {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int index = 0; index < elementCount; ++index) elements[index].~T();
        }
        UtMemory::free_exe(elements);
        elements = nullptr;
        elementCount = 0;
        capacity = 0;
    }

    int size() const { return elementCount; }
    int getCapacity() const { return capacity; }
    T* getPtr() { return elements; }
    const T* getPtr() const { return elements; }
    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }
    iterator begin() { return iterator(0, this); }
    iterator end() { return iterator(elementCount, this); }

    // Makes room for n elements, growing to exactly n; without memory the vector
    // stays as it was.
    void prepare_capacity(int n) {
        if (n <= capacity) return;

        T* storage = allocateElements(n);
        if (storage == nullptr) return;
        if (capacity > 0) {
            std::memcpy(static_cast<void*>(storage), static_cast<const void*>(elements), byteSize(capacity));
            UtMemory::free_exe(elements);
        }
        elements = storage;
        capacity = n;
    }

    // Appends a copy of value, growing to 10 and then by doubling. A free slot
    // holds no object, so the copy is always constructed in it (for LDString with
    // its bytes from the temporary memory); constructInPlace does not change the
    // result. value may be an element of this vector.
    void push_back(const T& value, bool constructInPlace = false) {
        (void)constructInPlace;
        const T* source = &value;
        if (elementCount >= capacity) {
            int sourceIndex = indexOfElement(source);
            prepare_capacity(nextAutomaticCapacity());
            if (elementCount >= capacity) return;
            if (sourceIndex >= 0) source = elements + sourceIndex;
        }
        ::new (static_cast<void*>(elements + elementCount)) T(*source);
        ++elementCount;
    }

    // Inserts the elements first ... last-1 of the vector that first walks before
    // position, growing to exactly the needed size. The source is read from that
    // vector's storage after growth. An empty or reversed range, a position outside
    // 0 ... size() or a source range outside its vector inserts nothing.
    void insert(iterator position, iterator first, iterator last, bool constructInPlace = false) {
        static_assert(std::is_trivially_copyable_v<T>, "insert is for plain values and pointers");
        (void)constructInPlace;
        const int insertCount = last.getIndex() - first.getIndex();
        const int insertIndex = position.getIndex();
        LDVector* sourceVector = first.getVector();
        if (insertCount <= 0 || insertIndex < 0 || insertIndex > elementCount) return;
        if (sourceVector == nullptr || first.getIndex() < 0 || last.getIndex() > sourceVector->elementCount)
            return;
        if (insertCount > INT_MAX - elementCount) return;

        const int newCount = elementCount + insertCount;
        prepare_capacity(newCount);
        if (capacity < newCount) return;

        const int tailCount = elementCount - insertIndex;
        if (tailCount > 0) {
            std::memmove(elements + insertIndex + insertCount, elements + insertIndex, byteSize(tailCount));
        }
        for (int offset = 0; offset < insertCount; ++offset) {
            elements[insertIndex + offset] = sourceVector->elements[first.getIndex() + offset];
        }
        elementCount = newCount;
    }

    // Removes the element at position (it is not destroyed) and answers an iterator
    // with the same index, now the element after it. A position outside 0 ...
    // size()-1 changes nothing and is answered unchanged.
    iterator erase(const iterator& position) {
        static_assert(std::is_trivially_copyable_v<T>, "erase is for plain values and pointers");
        const int eraseIndex = position.getIndex();
        if (eraseIndex < 0 || eraseIndex >= elementCount) return position;

        const int followingCount = elementCount - eraseIndex - 1;
        if (followingCount > 0) {
            std::memmove(elements + eraseIndex, elements + eraseIndex + 1, byteSize(followingCount));
        }
        --elementCount;
        return iterator(eraseIndex, this);
    }

    // Makes the vector n copies of value, growing to exactly n when needed. A
    // negative n, or no memory, changes nothing.
    void assign(int n, T value, bool constructInPlace = false) {
        static_assert(std::is_trivially_copyable_v<T>, "assign is for plain values and pointers");
        (void)constructInPlace;
        if (n < 0) return;
        if (elementCount < n) {
            prepare_capacity(n);
            if (capacity < n) return;
        }
        for (int index = 0; index < n; ++index) elements[index] = value;
        elementCount = n;
    }

    // Sets the size to n: growing (to exactly n) fills only the new slots with
    // value, shrinking forgets the tail and keeps the storage. A negative n, or no
    // memory, changes nothing.
    void updateSize(int n, T value, bool constructInPlace = false) {
        static_assert(std::is_trivially_copyable_v<T>, "updateSize is for plain values and pointers");
        (void)constructInPlace;
        if (n < 0) return;
        if (elementCount < n) {
            prepare_capacity(n);
            if (capacity < n) return;
            for (int index = elementCount; index < n; ++index) elements[index] = value;
        }
        elementCount = n;
    }

    // Storage, null while the capacity is 0; owned.
    T* elements;
    // Number of elements in use.
    int elementCount;
    // Number of elements the storage holds.
    int capacity;
    // Where the storage is allocated; not owned; null means the temporary memory.
    MemoryParam* allocParam;

private:
    static std::size_t byteSize(int count) { return static_cast<std::size_t>(count) * sizeof(T); }

    // Storage for count elements, or null when there is no memory or the byte size
    // does not fit the memory front's sizes.
    T* allocateElements(int count) const {
        const unsigned long long bytes = static_cast<unsigned long long>(count) * sizeof(T);
        if (count < 0 || bytes > UINT_MAX) return nullptr;
        return static_cast<T*>(UtMemory::malloc_exe(allocParam, static_cast<unsigned int>(bytes)));
    }

    // Capacity of the next automatic growth: 10 first, then double; the current
    // capacity when doubling would overflow.
    int nextAutomaticCapacity() const {
        if (capacity == 0) return 10;
        if (capacity > INT_MAX / 2) return capacity;
        return capacity * 2;
    }

    // Index of the element at address, or -1 when address is not in use in this vector.
    int indexOfElement(const T* address) const {
        if (elements == nullptr) return -1;
        std::less_equal<const T*> notAfter;
        if (!notAfter(elements, address) || !std::less<const T*>()(address, elements + elementCount))
            return -1;
        return static_cast<int>(address - elements);
    }
};

}  // namespace kinemo
