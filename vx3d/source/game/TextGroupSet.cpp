/*
 * Reads a text set file in either of two layouts. The chunked layout is recognised by
 * readSignature: TEXT chunks hold an LDAT list of locale codes, an LIDS list of identifiers and
 * TXGP groups of texts, the n-th group belonging to the n-th code. The older layout has no
 * signature and is walked by offsets. loadLocaleCodes must run first, because every load finds its
 * locale by position in m_locales. Each load opens the file anew and stores the group it built in
 * m_groups under the locale code.
 */
#include "game/TextGroupSet.h"

#include <cstdint>

#include "game/ChunkFile.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game {

namespace {

// The locale name that loads or releases every locale at once.
const char* const ALL_LOCALES = "ALL";

[[noreturn]] void throwLocaleError(const char* pattern, const lang::String& locale) {
  lang::throwError(lang::Exception(lang::Format(pattern, locale)));
}

}  // namespace

TextGroupSet::TextGroupSet(const lang::String& fileName) : m_fileName(fileName) {}

void TextGroupSet::readStrings(ChunkFile& file, int count, lang::Array<lang::String>& list) {
  // The list grows as strings arrive: a count from the file never sizes it, and a
  // negative count reads nothing.
  list.clear();
  for (int i = 0; i < count; ++i) {
    list.add(file.in().readUTF());
  }
}

void TextGroupSet::loadLocaleCodes() {
  ChunkFile file(m_fileName);
  lang::Array<lang::String> locales;
  if (file.readSignature()) {
    file.readChunks(
        ChunkFile::TEXT, [](int version) { return version == 1; },
        [&](int) {
          file.readSubChunks([&](int tag, int) {
            if (tag != ChunkFile::LDAT) {
              return ChunkFile::SKIPPED;
            }
            // readStrings clears the list first, so a later LDAT sub-chunk replaces the codes read
            // from an earlier one.
            readStrings(file, file.in().readShort(), locales);
            return ChunkFile::READ;
          });
          // Returning true here, where the group loader returns false to take only the first text
          // chunk, lets later accepted TEXT chunks be read too.
          return true;
        });
  } else {
    file.in().readByte();
    file.in().readInt();
    // A signed 8-bit count: a byte of 0xFF reads as -1 and gives no codes.
    readStrings(file, int(int8_t(file.in().readByte())), locales);
  }
  // Assigned only after the whole read has succeeded, so a throwing read leaves the previous list
  // in place.
  m_locales = locales;
}

TextGroup* TextGroupSet::loadTextGroup(const lang::String& locale) {
  if (locale == ALL_LOCALES) {
    // By position, not by name: a file may list "ALL" itself as a locale code, and that
    // must not select every locale again.
    for (int i = 0; i < m_locales.size(); ++i) {
      // indexOf gives the first position holding a code. A code listed twice therefore loads the
      // group of its first position both times.
      loadGroupAt(m_locales.indexOf(m_locales[i]));
    }
    // The first locale's group as now held in m_groups; null when the list is empty.
    return m_locales.size() > 0 ? m_groups.get(m_locales[0]).ptr() : nullptr;
  }
  // A locale missing from the list throws before the file is opened.
  const int index = m_locales.indexOf(locale);
  if (index < 0) {
    throwLocaleError(
        "Trying to load TextGroup for language not present in data file. Language: \"{0}\"",
        locale);
  }
  return loadGroupAt(index);
}

TextGroup* TextGroupSet::loadGroupAt(int index) {
  ChunkFile file(m_fileName);
  // The layout is decided again on each load, since each load opens the file afresh.
  const lang::Ptr<TextGroup> group =
      file.readSignature() ? loadChunkedGroup(file, index) : loadOlderGroup(file, index);
  // A null result (no matching TXGP chunk) leaves any group already stored for the locale in
  // place.
  if (group) {
    m_groups.put(m_locales[index], group);
  }
  return group.ptr();
}

lang::Ptr<TextGroup> TextGroupSet::readTexts(ChunkFile& file,
                                             const lang::Array<lang::String>& ids) {
  lang::Ptr<TextGroup> group = new TextGroup;
  for (int i = 0; i < ids.size(); ++i) {
    // put replaces, so an identifier listed twice keeps the text read last.
    group->put(ids[i], file.in().readUTF());
  }
  return group;
}

lang::Ptr<TextGroup> TextGroupSet::loadChunkedGroup(ChunkFile& file, int index) {
  lang::Ptr<TextGroup> group;
  file.readChunks(
      ChunkFile::TEXT, [](int version) { return version == 1; },
      [&](int) {
        lang::Array<lang::String> ids;
        // Counts the TXGP sub-chunks within this TEXT chunk only.
        int groupNumber = 0;
        file.readSubChunks([&](int tag, int) {
          if (tag == ChunkFile::LIDS) {
            readStrings(file, file.in().readShort(), ids);
            return ChunkFile::READ;
          }
          if (tag != ChunkFile::TXGP) {
            return ChunkFile::SKIPPED;
          }
          // A group's texts are read one per identifier, so the identifiers must arrive first. An
          // LIDS list of zero strings fails here as well.
          if (ids.size() == 0) {
            lang::throwError(io::IOException(
                lang::Format("Missing LIDS chunk before TXGP chunk in file {0}", m_fileName)));
          }
          // Example: index 2 skips the first two TXGP chunks and reads the third.
          if (groupNumber++ != index) {
            return ChunkFile::SKIPPED;
          }
          group = readTexts(file, ids);
          // STOP ends the sub-chunk walk once the wanted group is read.
          return ChunkFile::STOP;
        });
        // Only the first accepted text chunk counts.
        return false;
      });
  return group;
}

lang::Ptr<TextGroup> TextGroupSet::loadOlderGroup(ChunkFile& file, int index) {
  // The older layout locates a group by offsets; each must land inside the data.
  file.in().readByte();
  // The first offset skips ahead to the identifier list.
  file.skipWithin(file.in().readInt());
  lang::Array<lang::String> ids;
  readStrings(file, file.in().readShort(), ids);
  // After the identifiers comes a table of int32 entries. Skipping 4 * index bytes reaches this
  // locale's entry, so index 2 reads the third int.
  file.skipWithin(4 * index);
  // The entry's value is skipped to reach the locale's texts.
  file.skipWithin(file.in().readInt());
  return readTexts(file, ids);
}

void TextGroupSet::releaseTextGroup(const lang::String& locale) {
  if (locale == ALL_LOCALES) {
    // ALL drops every stored group, whatever the locale list holds.
    m_groups.clear();
    return;
  }
  if (m_locales.indexOf(locale) < 0) {
    throwLocaleError(
        "Trying to release TextGroup for language not present in data file. Language: \"{0}\"",
        locale);
  }
  // A listed locale that is not loaded is removed without error.
  m_groups.remove(locale);
}

TextGroup* TextGroupSet::getTextGroup(const lang::String& locale) const {
  // A stored group is returned without consulting the list. Only a miss chooses between the two
  // errors.
  TextGroup* group = m_groups.get(locale).ptr();
  if (group) {
    return group;
  }
  if (m_locales.indexOf(locale) < 0) {
    throwLocaleError(
        "Trying to get TextGroup for language not present in data file. Language: \"{0}\"", locale);
  }
  // throwLocaleError is [[noreturn]], so no return is needed after it.
  throwLocaleError("Trying to get TextGroup for language which is not loaded. Language: \"{0}\"",
                   locale);
}

}  // namespace game
