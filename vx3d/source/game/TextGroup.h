#pragma once

// The texts of one locale by identifier. The resource manager answers the scripts' text
// look-ups from the group of its current locale.

#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace game {

class TextFormatter;

class TextGroup : public lang::Object {
 public:
  TextGroup();

  // The text of the identifier. A missing identifier is stored with itself as its text,
  // so an untranslated text shows as its identifier (and stays in the group from then
  // on). The reference lasts until the next identifier is added.
  const lang::String& get(const lang::String& id) const;

  // The formatter applied to the identifier's text; a missing identifier gives an empty
  // text here and is not stored.
  lang::String getFormatted(const lang::String& id, const TextFormatter& formatter) const;

  // The identifiers in table order.
  void getIDs(lang::Array<lang::String>& ids) const;

  // Stores a text, replacing an earlier one of the identifier; used while loading.
  void put(const lang::String& id, const lang::String& text);

 private:
  mutable lang::Hashtable<lang::String, lang::String> m_texts;
};

}  // namespace game
