/*
 * Fixes the contract of CPointerList, a list with a set number of slots that owns its elements.
 * Elements log their id in the fixture's vector when destroyed, so a test can compare what the
 * list still holds with what it has deleted. Removal does not keep the order, which shapes how a
 * loop may remove while walking.
 */
#include "world/PointerList.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// An element that records its own deletion.
struct Tracked
{
    // The log is held by reference and has to outlive the element; the fixture's vector does, as
    // the lists are locals of the test bodies.
    Tracked(int id, std::vector<int>& deleted) : Id(id), Deleted(deleted) {}
    ~Tracked() { Deleted.push_back(Id); }
    int Id;
    std::vector<int>& Deleted;
};

class PointerListTest : public ::testing::Test
{
protected:
    Tracked* Make(int id) { return new Tracked(id, m_deleted); }
    std::vector<int> Ids(const CPointerList<Tracked>& list) const
    {
        std::vector<int> ids;
        // GetAt gives null past the last element, and that ends the walk.
        for (int i = 0; Tracked* item = list.GetAt(i); ++i)
            ids.push_back(item->Id);
        return ids;
    }
    std::vector<int> m_deleted;
};

TEST_F(PointerListTest, RemovalDeletesAndFillsTheHoleWithTheLastElement)
{
    CPointerList<Tracked> list(3);
    for (int id : {1, 2, 3})
        ASSERT_TRUE(list.Add(Make(id)));

    list.RemoveAt(0);
    EXPECT_EQ(m_deleted, std::vector<int>{1});
    // Element 3 moved from the end into slot 0, so an index kept from before a removal may now
    // mean another element.
    EXPECT_EQ(Ids(list), (std::vector<int>{3, 2}));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(2), nullptr);

    list.RemoveAt(1); // the last element: the others stay in place
    EXPECT_EQ(m_deleted, (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(list), std::vector<int>{3});
}

TEST_F(PointerListTest, OutOfRangeIndicesAreHarmless)
{
    CPointerList<Tracked> list(4);
    EXPECT_EQ(list.GetAt(0), nullptr);
    list.Add(Make(1));
    // With one element in four slots, 1 is the first unused slot and 4 the first index past the
    // capacity.
    for (int index : {-1, 1, 4, 1000})
    {
        EXPECT_EQ(list.GetAt(index), nullptr) << index;
        list.RemoveAt(index);
    }
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(m_deleted.empty());
}

TEST_F(PointerListTest, AFullListRefusesAndLeavesTheElementWithTheCaller)
{
    CPointerList<Tracked> list(2);
    list.Add(Make(1));
    list.Add(Make(2));
    EXPECT_TRUE(list.IsFull());
    Tracked* refused = Make(3);
    EXPECT_FALSE(list.Add(refused));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
    EXPECT_TRUE(m_deleted.empty());
    // Ownership passes only when Add returns true, so the refused element is still the test's to
    // delete.
    delete refused;

    CPointerList<Tracked> none(0);
    Tracked* alone = Make(4);
    EXPECT_FALSE(none.Add(alone));
    delete alone;
}

TEST_F(PointerListTest, ResizeRemoveAllAndDestructionDeleteEveryElement)
{
    {
        CPointerList<Tracked> list(3);
        list.Add(Make(1));
        list.Add(Make(2));
        list.Resize(3); // the same capacity still empties the list
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetCapacity(), 3);
        EXPECT_EQ(m_deleted.size(), 2u);

        list.Add(Make(3));
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetCapacity(), 3);
        EXPECT_EQ(m_deleted.size(), 3u);

        list.Resize(5);
        for (int id = 10; id < 15; ++id)
            EXPECT_TRUE(list.Add(Make(id)));
        list.Resize(-2); // counts as no slots
        EXPECT_EQ(list.GetCapacity(), 0);
        // Running total: 2 from the first Resize, 1 from RemoveAll and 5 from this one.
        EXPECT_EQ(m_deleted.size(), 8u);
        list.Resize(1);
        list.Add(Make(20));
    }
    // The inner block has ended, so the list's destructor has deleted the ninth element, 20.
    EXPECT_EQ(m_deleted.size(), 9u);
    EXPECT_EQ(m_deleted.back(), 20);
}

TEST_F(PointerListTest, AWalkThatRemovesVisitsEverySurvivorOnce)
{
    CPointerList<Tracked> list(10);
    for (int id = 0; id < 10; ++id)
        list.Add(Make(id));

    std::multiset<int> visited;
    // The index moves on only when the element stays. Removing 0 brings 9 into slot 0, then 8,
    // then 7, which stays; stepping on after each removal would skip the element just moved in.
    for (int i = 0; Tracked* item = list.GetAt(i);)
    {
        visited.insert(item->Id);
        if (item->Id % 3 != 1)
            list.RemoveAt(i); // the former last element is looked at next
        else
            ++i;
    }
    // A multiset shows a second visit that a plain set would hide, and it ignores the order, which
    // the removals have shuffled.
    EXPECT_EQ(visited, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(std::multiset<int>(m_deleted.begin(), m_deleted.end()),
              (std::multiset<int>{0, 2, 3, 5, 6, 8, 9}));
    const std::vector<int> left = Ids(list);
    EXPECT_EQ(std::multiset<int>(left.begin(), left.end()), (std::multiset<int>{1, 4, 7}));
}
} // namespace
