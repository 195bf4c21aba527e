// Text sets: locale lists and groups from both layouts, identifiers that show as
// themselves, the locale errors, and malformed sets.

#include "game/TextGroupSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "game/TextFormatter.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "tools/reswriter/ResWriter.h"

namespace {

using reswriter::Bytes;
using reswriter::chunk;
using reswriter::chunkFile;

std::string text(const lang::String& s) {
  return s.c_str();
}

std::vector<std::string> locales(const game::TextGroupSet& set) {
  std::vector<std::string> out;
  for (int i = 0; i < set.getLocales().size(); ++i) {
    out.push_back(text(set.getLocales()[i]));
  }
  return out;
}

// Each locale's text row lines up with the identifier list, so fi_FI's text for BYE is "Hei hei"
// and en_EN's for HELLO is "Hello".
const reswriter::TextSet TWO_LOCALES = {
    {"en_EN", "fi_FI"},
    {"HELLO", "BYE"},
    {{"Hello", "Bye"}, {"Hei", "Hei hei"}},
};

// A TEXT chunk's payload starts with a 16-bit version and then holds the sub-chunks. The version
// defaults to 1, and the version test passes 2 to get a set that is read as having no locales.
Bytes textChunk(const Bytes& subChunks, int version = 1) {
  return chunk("TEXT", Bytes().i16(version).raw(subChunks));
}

// The count is written apart from the list so a test can make them disagree, for example a count
// of -1 with no strings after it, or a count larger than the strings that follow.
Bytes strings(const std::vector<std::string>& list, int count) {
  Bytes b;
  b.i16(count);
  for (const std::string& s : list) {
    b.str(s);
  }
  return b;
}

// The bool parameter selects the layout written for every test: false gives the chunked file, true
// the older one. The expected results are the same for both.
class TextGroupSetTest : public ::testing::TestWithParam<bool> {
 protected:
  // The same set in the chunked layout and in the older one.
  std::string write(const reswriter::TextSet& set) {
    // The returned path is what each test passes, as a C string, to the TextGroupSet constructor.
    return folder.write(
        "texts.dat", (GetParam() ? reswriter::olderTextFile(set) : reswriter::textFile(set)).data);
  }

  vxtest::TempFolder folder;
};

// The locale list stays empty until loadLocaleCodes reads the file. Loading "ALL" afterwards loads
// every locale and returns the first locale's group. fi_FI's earlier group can still be reached
// afterwards.
TEST_P(TextGroupSetTest, LoadsTheGroupOfEachLocale) {
  game::TextGroupSet set(write(TWO_LOCALES).c_str());
  EXPECT_EQ(0, set.getLocales().size());
  set.loadLocaleCodes();
  EXPECT_EQ((std::vector<std::string>{"en_EN", "fi_FI"}), locales(set));

  game::TextGroup* fi = set.loadTextGroup("fi_FI");
  ASSERT_TRUE(fi);
  EXPECT_EQ("Hei", text(fi->get("HELLO")));
  EXPECT_EQ("Hei hei", text(fi->get("BYE")));
  EXPECT_EQ(fi, set.getTextGroup("fi_FI"));

  // With "ALL", the returned pointer is the group of en_EN, the first listed locale, and not a
  // merged group.
  game::TextGroup* en = set.loadTextGroup("ALL");
  ASSERT_TRUE(en);
  EXPECT_EQ(en, set.getTextGroup("en_EN"));
  EXPECT_EQ("Hello", text(en->get("HELLO")));
  EXPECT_EQ("Hei hei", text(set.getTextGroup("fi_FI")->get("BYE")));
}

TEST_P(TextGroupSetTest, LocaleErrorsNameTheLocale) {
  game::TextGroupSet set(write(TWO_LOCALES).c_str());
  set.loadLocaleCodes();
  set.loadTextGroup("ALL");
  // The cases share one set and build on each other. Two releases of fi_FI raise nothing, and
  // getting it afterwards gives the "not loaded" message rather than "not present". Codes are
  // matched with letter case, and "ALL" is only special for load and release, not for get.
  const vxtest::FailureCase cases[] = {
      {"load of a code in other letter case", [&] { set.loadTextGroup("EN_en"); }, "Exception",
       "Trying to load TextGroup for language not present in data file. Language: \"EN_en\""},
      {"release of an unknown code", [&] { set.releaseTextGroup("sv_SE"); }, "Exception",
       "Trying to release TextGroup for language not present in data file. Language: "
       "\"sv_SE\""},
      {"get of an unknown code", [&] { set.getTextGroup("sv_SE"); }, "Exception",
       "Trying to get TextGroup for language not present in data file. Language: \"sv_SE\""},
      {"get of ALL is no special case", [&] { set.getTextGroup("ALL"); }, "Exception",
       "Trying to get TextGroup for language not present in data file. Language: \"ALL\""},
      {"release of a listed code", [&] { set.releaseTextGroup("fi_FI"); }, "none", ""},
      {"release of a code already released", [&] { set.releaseTextGroup("fi_FI"); }, "none", ""},
      {"get of a released code", [&] { set.getTextGroup("fi_FI"); }, "Exception",
       "Trying to get TextGroup for language which is not loaded. Language: \"fi_FI\""},
      {"get of the other code", [&] { set.getTextGroup("en_EN"); }, "none", ""},
      {"release of ALL", [&] { set.releaseTextGroup("ALL"); }, "none", ""},
      {"get after releasing ALL", [&] { set.getTextGroup("en_EN"); }, "Exception",
       "Trying to get TextGroup for language which is not loaded. Language: \"en_EN\""},
  };
  // The later cases only hold if the cases run in the listed order.
  vxtest::expectFailures(cases);
}

TEST_P(TextGroupSetTest, AnEmptyLocaleListLoadsNothing) {
  // The set has no locales, no identifiers and no texts.
  game::TextGroupSet set(write({{}, {}, {}}).c_str());
  set.loadLocaleCodes();
  EXPECT_EQ(0, set.getLocales().size());
  // With no locales there is no first group to return, so "ALL" yields a null pointer rather than
  // an error.
  EXPECT_EQ(nullptr, set.loadTextGroup("ALL"));
}

TEST_P(TextGroupSetTest, ALocaleNamedAllIsLoadedOnceAmongTheOthers) {
  // Selecting every locale must not select every locale again for the code "ALL".
  game::TextGroupSet set(write({{"en", "ALL"}, {"A"}, {{"en text"}, {"all text"}}}).c_str());
  set.loadLocaleCodes();
  EXPECT_EQ("en text", text(set.loadTextGroup("ALL")->get("A")));
  EXPECT_EQ("all text", text(set.getTextGroup("ALL")->get("A")));
}

TEST_P(TextGroupSetTest, RepeatedIdentifierKeepsTheLastText) {
  // The identifier A appears twice in one locale's row. The later text replaces the earlier one,
  // so the group keeps "second".
  game::TextGroupSet set(write({{"en_EN"}, {"A", "A"}, {{"first", "second"}}}).c_str());
  set.loadLocaleCodes();
  EXPECT_EQ("second", text(set.loadTextGroup("en_EN")->get("A")));
}

// The name generator labels the two instances Chunked and Older instead of numbering them.
INSTANTIATE_TEST_SUITE_P(BothLayouts, TextGroupSetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Older" : "Chunked";
                         });

// Asking for a missing identifier returns the identifier itself and also stores it in the group.
// That is why getIDs afterwards lists MISSING next to A.
TEST(TextGroupTest, AMissingIdentifierShowsAsItselfAndStays) {
  game::TextGroup group;
  group.put("A", "a text");
  EXPECT_EQ("MISSING", text(group.get("MISSING")));
  lang::Array<lang::String> ids;
  group.getIDs(ids);
  std::vector<std::string> listed;
  for (int i = 0; i < ids.size(); ++i) {
    listed.push_back(text(ids[i]));
  }
  // getIDs gives no order that the test relies on, so the list is sorted before it is compared.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ((std::vector<std::string>{"A", "MISSING"}), listed);
}

TEST(TextGroupTest, FormattedTextOfAMissingIdentifierIsEmptyAndNotStored) {
  game::TextGroup group;
  game::TextFormatter formatter;
  // Unlike get, getFormatted gives an empty string for a missing identifier and adds nothing to
  // the group.
  EXPECT_EQ("", text(group.getFormatted("NOPE", formatter)));
  lang::Array<lang::String> ids;
  group.getIDs(ids);
  EXPECT_EQ(0, ids.size());
}

TEST(TextFormatterTest, ReplacesEveryOccurrenceOfEveryKey) {
  game::TextGroup group;
  group.put("GREETING", "Hei");
  const struct {
    const char* label;
    // The third element of each tuple marks the replacement as an identifier to look up in the
    // group, not literal text.
    std::vector<std::tuple<const char*, const char*, bool> > pairs;
    const char* text;
    const char* expected;
  } cases[] = {
      {"one key", {{"NAME", "Bob", false}}, "Hello NAME", "Hello Bob"},
      {"each occurrence", {{"X", "y", false}}, "X-X-X", "y-y-y"},
      {"a replacement holding its own key is replaced once per occurrence",
       {{"A", "AA", false}},
       "A.A",
       "AA.AA"},
      {"a translated replacement", {{"G", "GREETING", true}}, "G, Bob", "Hei, Bob"},
      {"an untranslated identifier shows as itself", {{"G", "UNKNOWN", true}}, "G!", "UNKNOWN!"},
      {"an empty key replaces nothing", {{"", "x", false}}, "abc", "abc"},
      {"a key not in the text", {{"Q", "x", false}}, "abc", "abc"},
      {"a replacement to nothing", {{"ab", "", false}}, "ababab", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new formatter for each case keeps pairs from one case out of the next.
    game::TextFormatter formatter;
    for (const auto& p : c.pairs) {
      formatter.addPair(std::get<0>(p), std::get<1>(p), std::get<2>(p));
    }
    EXPECT_EQ(c.expected, text(formatter.format(c.text, &group)));
  }
}

TEST(TextFormatterTest, WithoutGroupTheIdentifierIsTheReplacement) {
  game::TextFormatter formatter;
  // With a null group, the translated identifier is used unchanged. The removed pair N leaves N in
  // the output.
  formatter.addPair("G", "GREETING", true);
  formatter.addPair("N", "Bob", false);
  formatter.removePair("N");
  EXPECT_EQ("GREETING N", text(formatter.format("G N", nullptr)));
}

TEST(TextGroupSetChunkedTest, SubChunksFollowTheirLatestListsAndSkipOthers) {
  vxtest::TempFolder folder;
  // Inside one TEXT chunk, the second LDAT replaces the first, so the locales are a, b and c and
  // never xx_XX. The unknown NOTE sub-chunk and the top-level OTHR chunk are skipped. Each TXGP
  // pairs its texts with the most recent LIDS, so a gets ONE, and b gets TWO and THREE.
  const Bytes file = chunkFile({
      chunk("OTHR", Bytes().i32(1)),
      textChunk(Bytes()
                    .raw(chunk("LDAT", strings({"xx_XX"}, 1)))
                    .raw(chunk("LDAT", strings({"a", "b", "c"}, 3)))
                    .raw(chunk("NOTE", Bytes().str("skipped")))
                    .raw(chunk("LIDS", strings({"ONE"}, 1)))
                    .raw(chunk("TXGP", Bytes().str("a one")))
                    .raw(chunk("LIDS", strings({"TWO", "THREE"}, 2)))
                    .raw(chunk("TXGP", Bytes().str("b two").str("b three")))),
  });
  game::TextGroupSet set(folder.write("t.dat", file.data).c_str());
  set.loadLocaleCodes();
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), locales(set));
  EXPECT_EQ("a one", text(set.loadTextGroup("a")->get("ONE")));
  game::TextGroup* b = set.loadTextGroup("b");
  EXPECT_EQ("b three", text(b->get("THREE")));
  // b's group was built from the second LIDS list, which has no ONE, so the identifier itself is
  // shown.
  EXPECT_EQ("ONE", text(b->get("ONE")));
  // Fewer groups than locales: no group, and no error until it is asked for.
  EXPECT_EQ(nullptr, set.loadTextGroup("c"));
  EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"c\"",
            vxtest::thrownBy([&] { set.getTextGroup("c"); }).message);
}

TEST(TextGroupSetChunkedTest, AVersionNotAcceptedGivesNoLocales) {
  vxtest::TempFolder folder;
  // A TEXT chunk with version 2 is not read for locales, and this raises no exception.
  game::TextGroupSet set(
      folder.write("t.dat", chunkFile({textChunk(chunk("LDAT", strings({"en"}, 1)), 2)}).data)
          .c_str());
  set.loadLocaleCodes();
  EXPECT_EQ(0, set.getLocales().size());
}

TEST(TextGroupSetChunkedTest, NegativeCountsReadNothing) {
  vxtest::TempFolder folder;
  game::TextGroupSet chunked(
      folder.write("t.dat", chunkFile({textChunk(chunk("LDAT", strings({}, -1)))}).data).c_str());
  chunked.loadLocaleCodes();
  EXPECT_EQ(0, chunked.getLocales().size());

  // The older layout's int8 count of 0x80 and above is negative.
  game::TextGroupSet older(
      folder.write("o.dat", Bytes().i8(0).i32(1).i8(0x80).i16(0).data).c_str());
  older.loadLocaleCodes();
  EXPECT_EQ(0, older.getLocales().size());
  // 0x7F is a positive count of 127 with no bytes after it, so reading the locales runs off the
  // end of the file.
  game::TextGroupSet older7F(folder.write("o2.dat", Bytes().i8(0).i32(1).i8(0x7F).data).c_str());
  EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.",
            vxtest::thrownBy([&] { older7F.loadLocaleCodes(); }).message);
}

TEST(TextGroupSetChunkedTest, AFailedReadKeepsThePreviousLocaleList) {
  vxtest::TempFolder folder;
  // The first read succeeds on the whole file. Only the rewritten copy below is cut short.
  const std::string path = folder.write("t.dat", reswriter::textFile(TWO_LOCALES).data);
  game::TextGroupSet set(path.c_str());
  set.loadLocaleCodes();
  Bytes cut = reswriter::textFile(TWO_LOCALES);
  // Dropping 3 bytes cuts into the end of the file, which holds fi_FI's texts, the last locale's.
  cut.data.resize(cut.size() - 3);
  folder.write("t.dat", cut.data);
  // The failed re-read throws before it replaces anything, so the list from the first read is
  // still there.
  EXPECT_EQ("IOException", vxtest::thrownBy([&] { set.loadLocaleCodes(); }).kind);
  EXPECT_EQ((std::vector<std::string>{"en_EN", "fi_FI"}), locales(set));
  // A failed load stores nothing for the locale; the file's bytes of en_EN are intact.
  EXPECT_EQ("IOException", vxtest::thrownBy([&] { set.loadTextGroup("fi_FI"); }).kind);
  EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"fi_FI\"",
            vxtest::thrownBy([&] { set.getTextGroup("fi_FI"); }).message);
}

TEST(TextGroupSetChunkedTest, MalformedSetsGiveTheirExceptions) {
  vxtest::TempFolder folder;
  const std::string path = folder / "t.dat";
  // Each case writes its file when it runs.
  const auto loading = [&](const Bytes& bytes, const char* locale) {
    return [&folder, path, bytes, locale] {
      folder.write("t.dat", bytes.data);
      game::TextGroupSet set(path.c_str());
      set.loadLocaleCodes();
      set.loadTextGroup(locale);
    };
  };
  // Most chunked cases start from this list of two locales, en and fi.
  const Bytes ldat = chunk("LDAT", strings({"en", "fi"}, 2));
  // The older layout is laid out as a zero byte, the locale block length, an 8-bit locale count,
  // the locale names, the identifier list, one 32-bit offset per locale, and then the texts. Each
  // offset is counted from the end of its own field: en's 4 skips fi's field, and fi's 9 skips the
  // 9 bytes of "en text".
  const auto older = [](int blockLength, int offsetEn, int offsetFi) {
    // Locales en and fi, one identifier, a text for each.
    return Bytes()
        .i8(0)
        .i32(blockLength)
        .i8(2)
        .str("en")
        .str("fi")
        .raw(strings({"ID"}, 1))
        .i32(offsetEn)
        .i32(offsetFi)
        .str("en text")
        .str("fi text");
  };
  // The locale block is 9 bytes; fi's text begins 9 bytes after its offset field.
  const int block = 9;
  // A TXGP needs a non-empty LIDS before it. A negative sub-chunk size or skip size reports a
  // malformed file. Texts that end early give an end-of-file error, and a negative text length is
  // rejected as invalid UTF-8.
  const vxtest::FailureCase cases[] = {
      {"texts before any identifiers",
       loading(chunkFile({textChunk(Bytes().raw(ldat).raw(chunk("TXGP", Bytes().str("x"))))}),
               "en"),
       "IOException", "Missing LIDS chunk before TXGP chunk in file " + path},
      {"texts after an empty identifier list",
       loading(
           chunkFile({textChunk(
               Bytes().raw(ldat).raw(chunk("LIDS", strings({}, 0))).raw(chunk("TXGP", Bytes())))}),
           "fi"),
       "IOException", "Missing LIDS chunk before TXGP chunk in file " + path},
      {"negative sub-chunk size",
       loading(chunkFile({textChunk(Bytes().raw(ldat).tag("NOTE").i32(-4))}), "en"), "IOException",
       "Malformed VX3D file: " + path},
      {"negative size of a group that is skipped",
       loading(chunkFile({textChunk(
                   Bytes().raw(ldat).raw(chunk("LIDS", strings({"ID"}, 1))).tag("TXGP").i32(-12))}),
               "fi"),
       "IOException", "Malformed VX3D file: " + path},
      {"texts cut short",
       loading(chunkFile(
                   {textChunk(Bytes()
                                  .raw(ldat)
                                  .raw(chunk("LIDS", strings({"A", "B"}, 2)))
                                  .raw(chunk("TXGP", Bytes().str("a"))))}),
               "en"),
       "IOException", "Unexpected end of file in ByteArrayInputStream."},
      {"negative text length",
       loading(chunkFile(
                   {textChunk(Bytes()
                                  .raw(ldat)
                                  .raw(chunk("LIDS", strings({"A"}, 1)))
                                  .raw(chunk("TXGP", Bytes().i16(-1))))}),
               "en"),
       "IOException", "Invalid UTF-8 data in ByteArrayInputStream."},
      {"older layout as written", loading(older(block, 4, 9), "fi"), "none", ""},
      {"older layout, negative locale block length", loading(older(-1, 4, 9), "fi"), "IOException",
       "Malformed VX3D file: " + path},
      {"older layout, locale block past the end", loading(older(1000, 4, 9), "fi"), "IOException",
       "Malformed VX3D file: " + path},
      {"older layout, negative group offset", loading(older(block, 4, -9), "fi"), "IOException",
       "Malformed VX3D file: " + path},
      {"older layout, group offset to the very end", loading(older(block, 4, 18), "fi"),
       "IOException", "Unexpected end of file in ByteArrayInputStream."},
      {"older layout, group offset one past the end", loading(older(block, 4, 19), "fi"),
       "IOException", "Malformed VX3D file: " + path},
      {"older layout, offsets of the first locale are checked as well",
       loading(older(block, 0x7FFFFFFF, 9), "en"), "IOException", "Malformed VX3D file: " + path},
  };
  vxtest::expectFailures(cases);
}

// Texts are found by each locale's offset, not read one after another, and fi can be loaded before
// en.
TEST(TextGroupSetChunkedTest, OlderLayoutFollowsItsOffsets) {
  vxtest::TempFolder folder;
  // Offsets may point past padding: fi's offset skips two extra bytes.
  const Bytes file = Bytes()
                         .i8(0)
                         .i32(9)
                         .i8(2)
                         .str("en")
                         .str("fi")
                         .raw(strings({"ID"}, 1))
                         .i32(4)
                         .i32(11)
                         .str("en text")
                         .i16(0x7777)
                         .str("fi text");
  // fi's offset of 11 is the 9 bytes of "en text" plus the 2 padding bytes of 0x7777.
  game::TextGroupSet set(folder.write("t.dat", file.data).c_str());
  set.loadLocaleCodes();
  EXPECT_EQ("fi text", text(set.loadTextGroup("fi")->get("ID")));
  EXPECT_EQ("en text", text(set.loadTextGroup("en")->get("ID")));
}

}  // namespace

namespace {

// Loading a locale that is already loaded reads the file again. The new group replaces the old one
// for both load and get.
TEST(TextGroupSetReloadTest, ALoadedLocaleIsReadAgainAndReplaced) {
  vxtest::TempFolder folder;
  const std::string path =
      folder.write("t.dat", reswriter::textFile({{"en"}, {"A"}, {{"first"}}}).data);
  game::TextGroupSet set(path.c_str());
  set.loadLocaleCodes();
  EXPECT_EQ("first", text(set.loadTextGroup("en")->get("A")));
  folder.write("t.dat", reswriter::textFile({{"en"}, {"A"}, {{"second"}}}).data);
  EXPECT_EQ("second", text(set.loadTextGroup("en")->get("A")));
  EXPECT_EQ("second", text(set.getTextGroup("en")->get("A")));
}

// Only the first TEXT chunk supplies locales. The second is passed over like an unknown sub-chunk,
// so fi and sv never appear.
TEST(TextGroupSetReloadTest, ALaterTextChunkIsOneUnknownSubChunk) {
  vxtest::TempFolder folder;
  const Bytes file = chunkFile({
      textChunk(chunk("LDAT", strings({"en"}, 1))),
      textChunk(chunk("LDAT", strings({"fi", "sv"}, 2))),
  });
  game::TextGroupSet set(folder.write("t.dat", file.data).c_str());
  set.loadLocaleCodes();
  EXPECT_EQ((std::vector<std::string>{"en"}), locales(set));
}

}  // namespace
