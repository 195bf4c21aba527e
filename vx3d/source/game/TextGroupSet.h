#pragma once

// One text set file: the texts of one list of identifiers for several locales. The set
// reads the file's locale codes once and reads the file again for every group it loads,
// so only the file name and the locale list stay in memory between loads.

#include "game/TextGroup.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace game {

class ChunkFile;

class TextGroupSet : public lang::Object {
 public:
  // Names the file; reads nothing yet.
  explicit TextGroupSet(const lang::String& fileName);

  // Reads the locale list. On failure the previous list stays.
  void loadLocaleCodes();

  // Loads (or reloads) the group of a locale, or of every locale for "ALL", which returns
  // the group of the first locale. Null when the file holds no texts for it. The set
  // keeps the group; the pointer lasts while the group stays in the set.
  TextGroup* loadTextGroup(const lang::String& locale);

  // Drops the group of a locale, or every group for "ALL".
  void releaseTextGroup(const lang::String& locale);

  // The loaded group of a locale.
  TextGroup* getTextGroup(const lang::String& locale) const;

  const lang::Array<lang::String>& getLocales() const { return m_locales; }

 private:
  // The strings of a list whose int16 (or older layout's int8) count came first.
  static void readStrings(ChunkFile& file, int count, lang::Array<lang::String>& list);
  // Loads the group of the locale at that position of the list.
  TextGroup* loadGroupAt(int index);
  lang::Ptr<TextGroup> loadChunkedGroup(ChunkFile& file, int index);
  lang::Ptr<TextGroup> loadOlderGroup(ChunkFile& file, int index);
  // A new group with one text read for each identifier, in order.
  static lang::Ptr<TextGroup> readTexts(ChunkFile& file, const lang::Array<lang::String>& ids);

  lang::Array<lang::String> m_locales;
  lang::Hashtable<lang::String, lang::Ptr<TextGroup> > m_groups;
  lang::String m_fileName;
};

}  // namespace game
