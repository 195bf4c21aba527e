/*
 * Tests the intrusive doubly linked list base, where items carry their own next and previous links
 * and the list tracks only its first and last item. contents walks the list forward, checking each
 * item's previous link and that last() matches the final item, so every comparison verifies both
 * directions. Items live on the test's stack, so the list only links them.
 */
#include "lang/DoubleLinkedListBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lang::DoubleLinkedListBase;
using Item = lang::DoubleLinkedListItemBase;

// The items from first to last, checking the backward links on the way.
std::vector<Item*> contents(const DoubleLinkedListBase& list) {
  std::vector<Item*> items;
  Item* previous = nullptr;
  for (Item* item = list.first(); item; item = item->next()) {
    EXPECT_EQ(item->previous(), previous);
    items.push_back(item);
    previous = item;
  }
  EXPECT_EQ(list.last(), previous);
  return items;
}

// insert puts the item in front: inserting a then b gives b, a, and a stays last.
TEST(DoubleLinkedListBaseTest, InsertKeepsFirstAndLast) {
  DoubleLinkedListBase list;
  Item a, b;
  EXPECT_EQ(list.last(), nullptr);
  list.insert(&a);
  EXPECT_EQ(list.last(), &a);
  list.insert(&b);
  EXPECT_EQ(contents(list), (std::vector<Item*>{&b, &a}));
}

TEST(DoubleLinkedListBaseTest, InsertAfterLinksInPlace) {
  DoubleLinkedListBase list;
  Item a, b, c, d;
  list.insertAfter(nullptr, &a);  // null means in front
  list.insertAfter(list.last(), &b);
  // Trace: a; b after the last item gives a b; c after a gives a c b; d in front gives d a c b.
  list.insertAfter(&a, &c);
  list.insertAfter(nullptr, &d);
  EXPECT_EQ(contents(list), (std::vector<Item*>{&d, &a, &c, &b}));
  EXPECT_EQ(list.last(), &b);
}

// A removed item has both links cleared. Removing the only item left nulls both ends of the list.
TEST(DoubleLinkedListBaseTest, RemoveUpdatesEndsAndClearsLinks) {
  DoubleLinkedListBase list;
  Item a, b, c;
  list.insert(&c);
  list.insert(&b);
  list.insert(&a);  // a b c

  list.remove(&c);
  EXPECT_EQ(contents(list), (std::vector<Item*>{&a, &b}));
  EXPECT_EQ(c.next(), nullptr);
  EXPECT_EQ(c.previous(), nullptr);

  list.remove(&a);
  EXPECT_EQ(contents(list), (std::vector<Item*>{&b}));

  list.remove(&b);
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
}

TEST(DoubleLinkedListBaseTest, RemoveFromTheMiddle) {
  DoubleLinkedListBase list;
  Item a, b, c;
  list.insert(&a);
  list.insertAfter(&a, &b);
  list.insertAfter(&b, &c);
  list.remove(&b);
  EXPECT_EQ(contents(list), (std::vector<Item*>{&a, &c}));
}

}  // namespace
