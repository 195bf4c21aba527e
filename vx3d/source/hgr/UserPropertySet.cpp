/*
 * Checks the keys used in a set of per-node property texts against a caller's list, and throws on
 * the first key that is not in it.
 */
#include "hgr/UserPropertySet.h"

#include <cstring>

#include "io/PropertyParser.h"
#include "lang/Exception.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// Linear search with exact, case-sensitive strcmp; a count of 0 allows nothing, so any parsed key
// throws.
bool isAllowed(const char* key, const char* const* allowedKeys, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(key, allowedKeys[i]) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

UserPropertySet::UserPropertySet() {}

UserPropertySet::UserPropertySet(int initialCapacity)
    : lang::Hashtable<lang::String, lang::String>(initialCapacity, 0.75f, lang::String()) {}

UserPropertySet::~UserPropertySet() {}

void UserPropertySet::check(const char* const* allowedKeys, int count) const {
  io::PropertyParser parser;
  for (Iterator entry = getIterator(); entry; ++entry) {
    // The parser gets the entry's text and its node name.
    parser.reset(entry.value(), entry.key());
    for (io::PropertyParser::ConstIterator it = parser.begin(); it != parser.end(); ++it) {
      if (!isAllowed(it.key(), allowedKeys, count)) {
        lang::throwError(
            lang::Exception(lang::Format("\"{0}\" has unsupported type of property: {1}={2}",
                                         entry.key(), it.key(), it.value())));
      }
    }
  }
}

}  // namespace hgr
