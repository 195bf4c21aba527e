/*
 * Maintains the last pointer around IntrusiveList's helpers, which are handed only the first
 * pointer.
 */
#include "lang/DoubleLinkedListBase.h"

namespace lang {

void DoubleLinkedListBase::insert(DoubleLinkedListItemBase* item) {
  Links::insertFront(firstItem, item);
  // Only an insertion into an empty list also sets the last item.
  if (!lastItem) {
    lastItem = item;
  }
}

void DoubleLinkedListBase::insertAfter(DoubleLinkedListItemBase* after,
                                       DoubleLinkedListItemBase* item) {
  if (!after) {
    insert(item);
    return;
  }
  item->previousItem = after;
  item->nextItem = after->nextItem;
  if (after->nextItem) {
    after->nextItem->previousItem = item;
  }
  after->nextItem = item;
  if (after == lastItem) {
    lastItem = item;
  }
}

void DoubleLinkedListBase::remove(DoubleLinkedListItemBase* item) {
  // The last pointer moves back before unlinking, since the helper is never told about it.
  if (item == lastItem) {
    lastItem = item->previousItem;
    if (lastItem) {
      lastItem->nextItem = nullptr;
    }
  }
  Links::remove(firstItem, item);
}

}  // namespace lang
