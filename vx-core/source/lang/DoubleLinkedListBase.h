#pragma once

#include "lang/IntrusiveList.h"

namespace lang {

// Links of an item of a DoubleLinkedListBase; a class that lives in such a list derives
// from this. The links are null while the item is in no list.
class DoubleLinkedListItemBase {
 public:
  virtual ~DoubleLinkedListItemBase() = default;

  DoubleLinkedListItemBase* next() const { return nextItem; }
  DoubleLinkedListItemBase* previous() const { return previousItem; }

 private:
  template <class>
  friend struct IntrusiveList;
  friend class DoubleLinkedListBase;
  DoubleLinkedListItemBase* nextItem = nullptr;
  DoubleLinkedListItemBase* previousItem = nullptr;
};

// Intrusive list that also keeps its last item, so it can append after any item.
// It owns none of its items.
class DoubleLinkedListBase {
 public:
  virtual ~DoubleLinkedListBase() = default;

  void insert(DoubleLinkedListItemBase* item);
  // Links the item right after another; a null one means in front.
  void insertAfter(DoubleLinkedListItemBase* after, DoubleLinkedListItemBase* item);
  void remove(DoubleLinkedListItemBase* item);
  DoubleLinkedListItemBase* first() const { return firstItem; }
  DoubleLinkedListItemBase* last() const { return lastItem; }

 private:
  using Links = IntrusiveList<DoubleLinkedListItemBase>;
  DoubleLinkedListItemBase* firstItem = nullptr;
  DoubleLinkedListItemBase* lastItem = nullptr;
};

}  // namespace lang
