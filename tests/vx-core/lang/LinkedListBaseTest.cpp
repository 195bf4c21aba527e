/*
 * Checks that both intrusive list flavours, the plain LinkedListBase and the SingleLinkedListBase,
 * keep the same front-insertion order and unlink items the same way. A typed test suite runs each
 * test once per Flavour, which pairs a list type with its matching item type. Items are locals
 * owned by the test, and the lists only link them together.
 */
#include "lang/LinkedListBase.h"

#include <gtest/gtest.h>

#include "lang/SingleLinkedListBase.h"

namespace {

// The plain and the single-linked flavour behave the same: one set of tests for both.
template <class Types>
class FrontListTest : public testing::Test {};

// Bundles a list type with the item type it links, so one TypeParam can supply both to each typed
// test.
template <class List, class Item>
struct Flavour {
  using ListType = List;
  using ItemType = Item;
};

using Flavours =
    testing::Types<Flavour<lang::LinkedListBase, lang::LinkedListItemBase>,
                   Flavour<lang::SingleLinkedListBase, lang::SingleLinkedListItemBase>>;
TYPED_TEST_SUITE(FrontListTest, Flavours);

// Each insert goes in front, so three inserts of a, b, c read c b a from first to last, and the
// item inserted first becomes last().
TYPED_TEST(FrontListTest, InsertPutsItemsInFront) {
  typename TypeParam::ListType list;
  typename TypeParam::ItemType a, b, c;
  EXPECT_EQ(list.last(), nullptr);
  list.insert(&a);
  list.insert(&b);
  list.insert(&c);
  EXPECT_EQ(list.first(), &c);
  EXPECT_EQ(list.last(), &a);
  EXPECT_EQ(c.next(), &b);
  EXPECT_EQ(b.next(), &a);
  EXPECT_EQ(a.previous(), &b);
  EXPECT_EQ(c.previous(), nullptr);
}

// Removing a middle item must join its neighbours in both directions and null the removed item's
// own links, so that it can be inserted again.
TYPED_TEST(FrontListTest, RemoveJoinsNeighboursAndClearsLinks) {
  typename TypeParam::ListType list;
  typename TypeParam::ItemType a, b, c;
  list.insert(&a);
  list.insert(&b);
  list.insert(&c);  // c b a

  list.remove(&b);
  EXPECT_EQ(c.next(), &a);
  EXPECT_EQ(a.previous(), &c);
  EXPECT_EQ(b.next(), nullptr);
  EXPECT_EQ(b.previous(), nullptr);

  list.remove(&c);  // the first item
  EXPECT_EQ(list.first(), &a);
  EXPECT_EQ(a.previous(), nullptr);

  list.remove(&a);
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);

  list.insert(&b);  // a removed item can go back in
  EXPECT_EQ(list.last(), &b);
}

// After the tail item a is removed, last() must move back to b and b's next link must end the
// list.
TYPED_TEST(FrontListTest, RemovingTheLastItemEndsTheListBeforeIt) {
  typename TypeParam::ListType list;
  typename TypeParam::ItemType a, b;
  list.insert(&a);
  list.insert(&b);
  list.remove(&a);
  EXPECT_EQ(list.last(), &b);
  EXPECT_EQ(b.next(), nullptr);
}

}  // namespace
