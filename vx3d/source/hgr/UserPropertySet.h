#pragma once

// The free-form properties of a scene's nodes: for each node name, a short text of
// "key = value" lines in the property text syntax of io::PropertyParser. The scene loader
// reads the set from its file and interprets a few keys itself; check lets an
// application refuse texts that use keys it does not know.

#include "lang/Hashtable.h"
#include "lang/String.h"

namespace hgr {

class UserPropertySet : public lang::Hashtable<lang::String, lang::String> {
 public:
  UserPropertySet();
  // An empty set of that capacity; get of a missing name gives the empty string.
  explicit UserPropertySet(int initialCapacity);
  ~UserPropertySet() override;

  // Parses every entry's text, in the table's order, and throws lang::Exception
  // "\"{0}\" has unsupported type of property: {1}={2}" (node name, key, value) for the
  // first key that equals none of the allowed keys. Keys are lower-cased when parsed, so
  // only lower-case allowed keys can match. Syntax errors throw as io::PropertyParser does.
  void check(const char* const* allowedKeys, int count) const;
};

}  // namespace hgr
