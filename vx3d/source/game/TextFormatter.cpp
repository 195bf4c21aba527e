/*
 * Keeps key-to-value pairs and rewrites a text by splicing each pair's value over every occurrence
 * of its key; a value marked for translation is looked up in a text group when one is given.
 */
#include "game/TextFormatter.h"

#include "game/TextGroup.h"

namespace game {

TextFormatter::TextFormatter() {}

void TextFormatter::addPair(const lang::String& key, const lang::String& value, bool translate) {
  m_pairs.put(key, lang::Tuple<lang::String, bool>(value, translate));
}

void TextFormatter::removePair(const lang::String& key) {
  m_pairs.remove(key);
}

lang::String TextFormatter::format(const lang::String& text, const TextGroup* group) const {
  lang::String result(text);
  for (auto it = m_pairs.getIterator(); it; ++it) {
    const lang::String& key = it.key();
    const lang::Tuple<lang::String, bool>& pair = it.value();
    // An empty key is found nowhere, so it cannot loop.
    for (int at = result.indexOf(key, 0); at >= 0;) {
      // Looked up once per occurrence. Without a group, a value marked for translation is inserted
      // as the bare identifier.
      const lang::String replacement = pair.second && group ? group->get(pair.first) : pair.first;
      lang::String next;
      next.assign(result, 0, unsigned(at));
      next.append(replacement);
      next.append(result, at + key.length());
      result = next;
      // Example: key "%n" with value "%n%n" on "a%n" gives "a%n%n". The next search starts at 1 +
      // 4 = 5, past the end, so it stops.
      at = result.indexOf(key, at + replacement.length());
    }
  }
  return result;
}

}  // namespace game
