// The engine's foundation: a root class, movable global-memory blocks with
// nested locking, a growable pointer array kept in such a block, and the
// geometry types Rect and Point.
//
// Large data lives in movable global memory so that it can be compacted; a
// block is locked only while it is being used.
#pragma once

#include <cstdint>

#include "platform/win16/windows.h"

namespace trail {

class RootObject {
public:
    virtual ~RootObject() = default;
};

class GlobalBlock : public RootObject {
public:
    enum Error : uint16_t {
        kNoError = 0,
        kAllocFailed = 1000,  // allocation or resize failed, or a resize while locked
        kNoBlock = 1001,      // no block, or it was discarded
        kNotLocked = 1002,    // unlock without a matching lock
        kLockFailed = 1003,   // the system refused to lock the block
    };
    enum Flags : uint16_t { kZeroInit = 4 };

    explicit GlobalBlock(uint32_t size = 0);
    GlobalBlock(uint32_t size, uint16_t flags);
    GlobalBlock(const GlobalBlock& other);
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock() override;

    virtual void* lock();
    virtual void unlock();
    void resize(uint32_t size);
    void fill(uint8_t value);
    void setDiscardable(bool on);
    bool isDiscarded() const;

    uint32_t size() const { return size_; }
    uint16_t error() const { return error_; }
    uint16_t lockCount() const { return lockCount_; }
    uint16_t flags() const { return flags_; }
    win16::HGLOBAL handle() const { return handle_; }

private:
    void allocate();

    win16::HGLOBAL handle_;
    uint32_t size_ = 0;
    uint16_t error_ = kNoError;
    uint16_t flags_ = 1;
    void* locked_ = nullptr;
    uint16_t lockCount_ = 0;
    uint16_t discardable_ = 0;
};

// A growable array of pointers; the pointed-to objects are not owned.
class PointerArray : public RootObject {
public:
    PointerArray();
    void append(void* pointer);
    void* get(int32_t index);
    int32_t indexOf(const void* pointer);
    void removeAt(int32_t index);
    uint32_t count() const { return count_; }

private:
    uint32_t count_ = 0;
    GlobalBlock block_;
};

// Right and bottom are exclusive; empty when top >= bottom or left >= right.
class Rect : public RootObject {
public:
    int16_t top = 0, left = 0, bottom = 0, right = 0;

    Rect() = default;
    Rect(int16_t t, int16_t l, int16_t b, int16_t r) : top(t), left(l), bottom(b), right(r) {}
    Rect(const Rect& o) : RootObject(), top(o.top), left(o.left), bottom(o.bottom), right(o.right) {}
    explicit Rect(const win16::RECT& r)
        : top(static_cast<int16_t>(r.top)), left(static_cast<int16_t>(r.left)),
          bottom(static_cast<int16_t>(r.bottom)), right(static_cast<int16_t>(r.right)) {}
    // Four consecutive words in the order top, left, bottom, right.
    explicit Rect(const int16_t words[4]) : top(words[0]), left(words[1]), bottom(words[2]), right(words[3]) {}
    Rect& operator=(const Rect& o) {
        top = o.top, left = o.left, bottom = o.bottom, right = o.right;
        return *this;
    }

    bool isEmpty() const { return top >= bottom || left >= right; }
    bool contains(const Rect& other) const;
    static Rect unite(const Rect& a, const Rect& b);
    static bool intersect(const Rect& a, const Rect& b, Rect& result);
    win16::RECT toRECT() const { return win16::RECT{left, top, right, bottom}; }
};

// v is the y coordinate, h the x; packed into 32 bits v is the low word.
class Point : public RootObject {
public:
    int16_t v = 0, h = 0;

    Point() = default;
    Point(int16_t x, int16_t y) : v(y), h(x) {}
    Point(const Point& o) : RootObject(), v(o.v), h(o.h) {}
    explicit Point(uint32_t packed)
        : v(static_cast<int16_t>(packed & 0xFFFF)), h(static_cast<int16_t>(packed >> 16)) {}
    explicit Point(const win16::POINT& p) : v(static_cast<int16_t>(p.y)), h(static_cast<int16_t>(p.x)) {}
    Point& operator=(const Point& o) {
        v = o.v, h = o.h;
        return *this;
    }
    bool equals(const Point& o) const { return v == o.v && h == o.h; }
    uint32_t packed() const { return static_cast<uint16_t>(v) | (static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16); }
};

// The base of the rectangle list of dirty areas; its subclass defines the rest.
class Region : public RootObject {};

}  // namespace trail
