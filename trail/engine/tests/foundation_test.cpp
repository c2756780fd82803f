/*
 * Checks the engine's basic memory block, pointer list and geometry types through their public
 * calls. The block and list tests first reset the win16 layer, so handles and state from an
 * earlier test cannot affect them; the geometry test needs no reset.
 */
#include "trail/engine/foundation.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace trail;

TEST(GlobalBlock, NestedLocksAndErrors) {
    win16::resetForTest();
    GlobalBlock block(64, GlobalBlock::kZeroInit);
    EXPECT_EQ(block.flags() & 3, 2);
    auto* a = static_cast<uint8_t*>(block.lock());
    ASSERT_TRUE(a);
    EXPECT_EQ(a[63], 0);
    // A nested lock yields the same address and raises the count, so two unlocks are needed; the
    // third has no lock to match and sets the error.
    EXPECT_EQ(block.lock(), a);
    block.unlock();
    EXPECT_EQ(block.lockCount(), 1);
    block.unlock();
    EXPECT_EQ(block.error(), 0);
    block.unlock();
    EXPECT_EQ(block.error(), GlobalBlock::kNotLocked);

    GlobalBlock empty(0);
    EXPECT_EQ(empty.lock(), nullptr);
    EXPECT_EQ(empty.error(), GlobalBlock::kNoBlock);
    EXPECT_TRUE(empty.isDiscarded());
}

TEST(GlobalBlock, CopyResizeAndFill) {
    win16::resetForTest();
    GlobalBlock a(8);
    a.fill(0x5A);
    GlobalBlock b(a);
    auto* p = static_cast<uint8_t*>(b.lock());
    ASSERT_TRUE(p);
    EXPECT_EQ(p[7], 0x5A);
    b.unlock();

    b.resize(100);
    EXPECT_EQ(b.size(), 100u);
    // This lock stays held across the resize to 4000. The later lock nests inside it, hence the
    // two unlocks before resize(0).
    p = static_cast<uint8_t*>(b.lock());
    ASSERT_TRUE(p);
    EXPECT_EQ(p[0], 0x5A);
    // A resize while locked is an error, but it is carried out and the lock
    // stays usable.
    b.resize(4000);
    EXPECT_EQ(b.error(), GlobalBlock::kAllocFailed);
    p = static_cast<uint8_t*>(b.lock());
    ASSERT_TRUE(p);
    p[3999] = 1;
    b.unlock();
    b.unlock();
    b.resize(0);
    EXPECT_TRUE(b.isDiscarded());
}

TEST(GlobalBlock, DiscardedBlockCannotBeLocked) {
    win16::resetForTest();
    GlobalBlock block(32);
    block.setDiscardable(true);
    win16::GlobalDiscard(block.handle());
    EXPECT_TRUE(block.isDiscarded());
    EXPECT_EQ(block.lock(), nullptr);
    EXPECT_EQ(block.error(), GlobalBlock::kNoBlock);
    block.setDiscardable(false);  // the discarded memory is given up
    EXPECT_FALSE(block.handle());
}

TEST(PointerArray, AppendFindRemove) {
    win16::resetForTest();
    PointerArray list;
    int x[4];
    for (int& i : x) list.append(&i);
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list.get(4), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);
    EXPECT_EQ(list.indexOf(&x[2]), 2);
    // Removal closes the gap, so &x[2] moves from index 2 to 1; index 9 is out of range and
    // changes nothing.
    list.removeAt(1);
    list.removeAt(9);
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(list.get(1), &x[2]);
    EXPECT_EQ(list.indexOf(&x[1]), -1);
}

TEST(Geometry, RectsAndPoints) {
    // Arguments run top, left, bottom, right, so a ends at row 10 where b begins. r starts
    // non-zero to show that a failed intersect clears it.
    Rect a(0, 0, 10, 10), b(10, 0, 20, 10), r(1, 1, 1, 1);
    EXPECT_FALSE(Rect::intersect(a, b, r));  // touching edges share nothing
    EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
    EXPECT_TRUE(Rect::intersect(a, Rect(5, -5, 15, 5), r));
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(r.right, 5);
    Rect u = Rect::unite(a, b);
    EXPECT_EQ(u.bottom, 20);
    EXPECT_TRUE(u.contains(a));
    EXPECT_FALSE(a.contains(u));
    const int16_t words[4] = {1, 2, 3, 4};
    Rect w(words);
    EXPECT_EQ(w.left, 2);
    // RECT runs left, top, right, bottom, so the constructor must reorder the fields.
    Rect fromWin(win16::RECT{2, 1, 4, 3});
    EXPECT_EQ(fromWin.top, 1);
    EXPECT_EQ(fromWin.right, 4);

    Point p(7, 9);  // x, y
    // y fills the low word and x the high word: 9 + 7 * 65536 = 458761.
    EXPECT_EQ(p.packed(), 9u | (7u << 16));
    EXPECT_TRUE(Point(p.packed()).equals(p));
}
