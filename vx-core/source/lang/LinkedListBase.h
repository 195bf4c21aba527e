#pragma once

#include "lang/IntrusiveList.h"

namespace lang {

// Links of an item of a LinkedListBase; a class that lives in such a list
// derives from this. The links are null while the item is in no list.
class LinkedListItemBase {
 public:
  virtual ~LinkedListItemBase() = default;

  LinkedListItemBase* next() const { return nextItem; }
  LinkedListItemBase* previous() const { return previousItem; }

 private:
  template <class>
  friend struct IntrusiveList;
  LinkedListItemBase* nextItem = nullptr;
  LinkedListItemBase* previousItem = nullptr;
};

// Front-inserting intrusive list; it owns none of its items.
class LinkedListBase {
 public:
  virtual ~LinkedListBase() = default;

  void insert(LinkedListItemBase* item) { Links::insertFront(firstItem, item); }
  void remove(LinkedListItemBase* item) { Links::remove(firstItem, item); }
  LinkedListItemBase* first() const { return firstItem; }
  // Walks the list; null when it is empty.
  LinkedListItemBase* last() const { return Links::last(firstItem); }

 private:
  using Links = IntrusiveList<LinkedListItemBase>;
  LinkedListItemBase* firstItem = nullptr;
};

}  // namespace lang
