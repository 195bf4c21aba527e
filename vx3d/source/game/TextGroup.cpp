/*
 * Stores the texts of one locale by identifier, answers look-ups and formats a text through a
 * TextFormatter. An identifier that is looked up but missing is stored with itself as its text.
 */
#include "game/TextGroup.h"

#include "game/TextFormatter.h"

namespace game {

TextGroup::TextGroup() {}

const lang::String& TextGroup::get(const lang::String& id) const {
  if (!m_texts.containsKey(id)) {
    // The table is mutable so this const look-up can record the identifier, which later get and
    // getIDs calls then see.
    m_texts.put(id, id);
  }
  return m_texts[id];
}

lang::String TextGroup::getFormatted(const lang::String& id, const TextFormatter& formatter) const {
  return formatter.format(m_texts.get(id), this);
}

void TextGroup::getIDs(lang::Array<lang::String>& ids) const {
  // Sized to the table first, then filled by position in iterator order.
  ids.resize(m_texts.size(), lang::String());
  int i = 0;
  for (auto it = m_texts.getIterator(); it; ++it) {
    ids[i++] = it.key();
  }
}

void TextGroup::put(const lang::String& id, const lang::String& text) {
  m_texts.put(id, text);
}

}  // namespace game
