#pragma once

// Replaces placeholder keys in a text by fixed texts or by translated identifiers.

#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Tuple.h"

namespace game {

class TextGroup;

class TextFormatter : public lang::Object {
 public:
  TextFormatter();

  // With translate set, the value is an identifier looked up in the group at format time.
  void addPair(const lang::String& key, const lang::String& value, bool translate);
  void removePair(const lang::String& key);

  // The text with every occurrence of every key replaced, pair by pair in table order.
  // The search goes on after each inserted replacement, so a replacement that contains
  // its own key is not replaced again.
  lang::String format(const lang::String& text, const TextGroup* group) const;

 private:
  lang::Hashtable<lang::String, lang::Tuple<lang::String, bool> > m_pairs;
};

}  // namespace game
