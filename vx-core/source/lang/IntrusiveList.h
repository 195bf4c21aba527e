#pragma once

namespace lang {

// Link operations shared by the intrusive list flavours. Item has private links
// nextItem and previousItem and names this template a friend; the lists own no items.
template <class Item>
struct IntrusiveList {
  // Puts the item in front. Its previous link stays as it was (null when unlinked).
  static void insertFront(Item*& first, Item* item) {
    item->nextItem = first;
    if (first) {
      first->previousItem = item;
    }
    first = item;
  }

  // Joins the item's neighbours around it, clears the new first item's previous link
  // and the item's own links.
  static void remove(Item*& first, Item* item) {
    if (item == first) {
      first = item->nextItem;
      if (first) {
        first->previousItem = nullptr;
      }
    } else {
      if (item->previousItem) {
        item->previousItem->nextItem = item->nextItem;
      }
      if (item->nextItem) {
        item->nextItem->previousItem = item->previousItem;
      }
    }
    item->nextItem = nullptr;
    item->previousItem = nullptr;
  }

  static Item* last(Item* first) {
    Item* item = first;
    while (item && item->nextItem) {
      item = item->nextItem;
    }
    return item;
  }
};

}  // namespace lang
