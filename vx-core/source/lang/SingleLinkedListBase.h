#pragma once

#include "lang/IntrusiveList.h"

namespace lang {

// Links of an item of a SingleLinkedListBase; a class that lives in such a list
// derives from this. The links are null while the item is in no list.
class SingleLinkedListItemBase {
 public:
  virtual ~SingleLinkedListItemBase() = default;

  SingleLinkedListItemBase* next() const { return nextItem; }
  SingleLinkedListItemBase* previous() const { return previousItem; }

 private:
  template <class>
  friend struct IntrusiveList;
  SingleLinkedListItemBase* nextItem = nullptr;
  SingleLinkedListItemBase* previousItem = nullptr;
};

// Front-inserting intrusive list; it owns none of its items.
class SingleLinkedListBase {
 public:
  virtual ~SingleLinkedListBase() = default;

  void insert(SingleLinkedListItemBase* item) { Links::insertFront(firstItem, item); }
  void remove(SingleLinkedListItemBase* item) { Links::remove(firstItem, item); }
  SingleLinkedListItemBase* first() const { return firstItem; }
  // Walks the list; null when it is empty.
  SingleLinkedListItemBase* last() const { return Links::last(firstItem); }

 private:
  using Links = IntrusiveList<SingleLinkedListItemBase>;
  SingleLinkedListItemBase* firstItem = nullptr;
};

}  // namespace lang
