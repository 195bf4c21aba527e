// The resource manager: cache keys and files, reload and release rules, the sprite
// registry's last-wins, the current font across release and reload, texts, the audio
// facade on OpenAL Soft's null driver, decoding to memory, and its failure messages.

#include "game/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/AudioClipCursor.h"
#include "gr/RenderState2D.h"
#include "lang/Exception.h"
#include "support/Failures.h"
#include "vx3d/game/GameTestSupport.h"
#include "vx3d/game/ResourceFixtures.h"

namespace {

// <stem>.mp3 in folder: a 440 Hz sine of the length sox takes ("0.2", "37000s" samples),
// mono at 22050 Hz, encoded by lame from <stem>.wav beside it.
bool makeSineMp3(const std::string& folder, const std::string& stem, const std::string& length) {
  const std::string wav = folder + "/" + stem + ".wav";
  const std::string mp3 = folder + "/" + stem + ".mp3";
  // The paths are single-quoted for the shell, and "&&" runs lame only after sox has written the
  // WAV file; -n gives sox no input, so synth alone makes the samples at 22050 Hz, one channel, 16
  // bits.
  const std::string command = "sox -q -n -r 22050 -c 1 -b 16 '" + wav + "' synth " + length +
                              " sine 440 && lame --quiet '" + wav + "' '" + mp3 + "'";
  // True only when the whole command line exits with status 0, that is when both programs ran and
  // succeeded.
  return std::system(command.c_str()) == 0;
}

class ResourcesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so files and ctx exist before res is constructed with
  // ctx.
  ResourcesTest() : res(ctx) {
    // The last argument 0 keeps a value already set in the environment; otherwise OpenAL Soft's
    // null backend is chosen, so the audio tests need no sound device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // From here on relative names such as "a/sprites.sht" are looked up in the temporary folder:
    // the first test sees that sheet's image opened as <folder>/a/sprites.png.
    res.setPath(files.folder.path().c_str());
    // Junk files whose base names equal the cached keys sprites, compos, font and texts, so a
    // reload from them targets an existing entry and must fail without disturbing it.
    files.folder.write("b/sprites.bad", std::string("junk"));
    files.folder.write("b/compos.bad", std::string("junk"));
    files.folder.write("b/font.bad", std::string("junk"));
    files.folder.write("b/texts.bad", std::string("junk"));
  }

  // Image draws since the last call, as "x,y,w,h" of each.
  std::vector<std::string> draws() {
    std::vector<std::string> out;
    for (const gametest::ImageDraw& d : ctx->log) {
      char text[96];
      // "%g" prints 90.0 as "90", which keeps the expected strings short.
      std::snprintf(text, sizeof(text), "%g,%g,%g,%g", d.x, d.y, d.width, d.height);
      out.push_back(text);
    }
    // Clearing the log means each call reports only the draws made since the previous one.
    ctx->log.clear();
    return out;
  }

  // getString returns a lang::String; c_str turns it into a std::string for comparison.
  std::string text(const char* set, const char* id) { return res.getString(set, id).c_str(); }

  // Every byte a clip delivers from its start.
  static std::string clipBytes(audio::AudioClip* clip) {
    std::string bytes;
    // A fresh cursor starts at the clip's beginning, and the loop reads up to 1000 bytes at a time
    // until getData returns 0 or less.
    audio::AudioClipCursor cursor;
    char buffer[1000];
    int got;
    while ((got = clip->getData(buffer, sizeof(buffer), &cursor)) > 0) {
      bytes.append(buffer, size_t(got));
    }
    return bytes;
  }

  restest::ResourceFiles files;
  lang::Ptr<gametest::LoggingContext> ctx = new gametest::LoggingContext;
  game::Resources res;
  // A default Anchor places a sprite by its pivot: sprite "a" (40 x 20, pivot 10,5) drawn at (100,
  // 50) lands at (90, 45).
  const game::Anchor pivot;
  const game::Anchor topLeft{game::Anchor::TOP, game::Anchor::LEFT};
};

TEST_F(ResourcesTest, KeysAreBaseNamesAndCachedLoadsReadNothing) {
  // Keys drop both folder and extension: "a/sprites.sht" and "b/sprites.x" share the key
  // "sprites", so the second create with reload false returns the first sheet without opening
  // another image.
  game::SpriteSheet* first = res.createSpriteSheet("a/sprites.sht", false);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(files.folder / "a/sprites.png", ctx->imageFiles().back());
  const size_t images = ctx->imageFiles().size();
  // Another folder and extension, the same base name: the cached sheet, nothing read.
  EXPECT_EQ(first, res.createSpriteSheet("b/sprites.x", false));
  EXPECT_EQ(images, ctx->imageFiles().size());
  EXPECT_EQ(first, res.getSpriteSheet("sprites"));
  EXPECT_EQ(nullptr, res.getSpriteSheet("a/sprites.sht"));  // lookups take the key itself
  // A reload replaces it, names and all.
  game::SpriteSheet* second = res.createSpriteSheet("b/sprites.x", true);
  EXPECT_NE(first, second);
  EXPECT_EQ(second, res.getSpriteSheet("sprites"));
  EXPECT_EQ(nullptr, res.getSprite("a"));
  EXPECT_EQ(second->getSprite("d"), res.getSprite("d"));
  EXPECT_EQ(second, res.findSpriteSheet("d"));
  // Releasing through either path releases it.
  res.releaseSpriteSheet("a/sprites.sht");
  EXPECT_EQ(nullptr, res.getSpriteSheet("sprites"));
  EXPECT_EQ(nullptr, res.getSprite("d"));
  res.releaseSpriteSheet("sprites");  // not cached: nothing
}

TEST_F(ResourcesTest, AFailedLoadLeavesCachesAndRegistryAsTheyWere) {
  game::SpriteSheet* sheet = res.createSpriteSheet("a/sprites.sht", false);
  game::CompoSpriteSet* set = res.createCompoSpriteSet("compos.cmp", false);
  game::IFont* font = res.createBitmapFont("font.fnt", false);
  game::TextGroupSet* texts = res.createTextGroupSet("texts.txt", false);
  res.loadLocale("texts", "en_EN");
  const struct {
    const char* label;
    std::function<void()> reload;
  } reloads[] = {
      {"sheet", [&] { res.createSpriteSheet("b/sprites.bad", true); }},
      {"composite set", [&] { res.createCompoSpriteSet("b/compos.bad", true); }},
      {"font", [&] { res.createBitmapFont("b/font.bad", true); }},
      {"text set", [&] { res.createTextGroupSet("b/texts.bad", true); }},
  };
  for (const auto& r : reloads) {
    SCOPED_TRACE(r.label);
    // thrownBy reports kind "none" when the call does not throw, so each reload from a junk file
    // must throw.
    EXPECT_NE("none", vxtest::thrownBy(r.reload).kind);
  }
  // After the failed reloads each earlier object is still returned under its key, and the
  // registry, current font and loaded locale still answer as before.
  EXPECT_EQ(sheet, res.getSpriteSheet("sprites"));
  EXPECT_EQ(sheet->getSprite("a"), res.getSprite("a"));
  EXPECT_EQ(set, res.getCompoSpriteSet("compos"));
  EXPECT_NE(nullptr, res.getCompoSprite("c"));
  res.useFont("font");
  EXPECT_EQ(font, res.getFont());
  EXPECT_EQ(texts, res.getTextGroupSet("texts"));
  EXPECT_EQ("Hi", text("texts", "HELLO"));
  // A first load of a text set that fails caches nothing.
  EXPECT_NE("none", vxtest::thrownBy([&] { res.createTextGroupSet("broken.sht", false); }).kind);
  EXPECT_EQ(nullptr, res.getTextGroupSet("broken"));
  EXPECT_NE("none", vxtest::thrownBy([&] { res.createSpriteSheet("missing.sht", false); }).kind);
  EXPECT_EQ(nullptr, res.getSpriteSheet("missing"));
}

TEST_F(ResourcesTest, TheLastLoadOfANameWinsAndReleaseRemovesItByName) {
  res.createSpriteSheet("a/sprites.sht", false);
  res.createSpriteSheet("b/other.sht", false);
  // other.sht was loaded last, so its "s" (10 x 12) is the one registered, not the 8 x 8 "s" from
  // sprites.sht.
  EXPECT_EQ(10, res.getSpriteWidth("s"));
  EXPECT_EQ(res.getSpriteSheet("other"), res.findSpriteSheet("s"));
  res.drawSprite("s", 100, 50, topLeft);
  EXPECT_EQ(std::vector<std::string>{"100,50,10,12"}, draws());
  // The first owner goes: its names go too, though "other" still defines "s".
  res.releaseSpriteSheet("sprites");
  EXPECT_EQ(nullptr, res.getSprite("s"));
  // A name no longer registered measures 0 rather than throwing.
  EXPECT_EQ(0, res.getSpriteWidth("s"));
  res.drawSprite("s", 100, 50, topLeft);
  EXPECT_TRUE(draws().empty());
  EXPECT_NE(nullptr, res.getSprite("d"));
  // Loading the other owner again brings the name back.
  res.createSpriteSheet("b/other.sht", true);
  EXPECT_EQ(10, res.getSpriteWidth("s"));
}

TEST_F(ResourcesTest, DrawsSheetSpritesAndCompositesByName) {
  res.createSpriteSheet("a/sprites.sht", false);
  res.createCompoSpriteSet("compos.cmp", false);
  res.drawSprite("a", 100, 50, pivot);
  res.drawSprite("a", 100, 50, topLeft);
  res.drawSprite("a", 100, 50, 64, 32, topLeft);
  // Pivot subtracts (10, 5) from (100, 50); topLeft keeps (100, 50); the six-argument form draws
  // at the requested 64 x 32.
  EXPECT_EQ((std::vector<std::string>{"90,45,40,20", "100,50,40,20", "100,50,64,32"}), draws());
  // A composite is no sheet sprite, draws at its own size and measures as one sprite.
  EXPECT_EQ(nullptr, res.getSprite("c"));
  EXPECT_NE(nullptr, res.getCompoSprite("c"));
  EXPECT_EQ(res.getCompoSpriteSet("compos"), res.findCompoSpriteSet("c"));
  EXPECT_EQ(nullptr, res.findSpriteSheet("c"));
  // Composite "c" draws its two parts, "a" at offset (0, 0) and "b" at (30, -20), as two image
  // draws.
  res.drawSprite("c", 100, 50, pivot);
  const std::vector<std::string> ownSize = draws();
  EXPECT_EQ(2u, ownSize.size());
  // The requested 500 x 500 is ignored: the composite draws exactly as at its own size.
  res.drawSprite("c", 100, 50, 500, 500, pivot);
  EXPECT_EQ(ownSize, draws());
  // 48 and 43 match the union of both parts placed by their pivots: "a" covers x -10..30 and y
  // -5..15, "b" (16 x 16, pivot 8,8) covers x 22..38 and y -28..-12, together x -10..38 and y
  // -28..15.
  EXPECT_EQ(48, res.getSpriteWidth("c"));
  EXPECT_EQ(43, res.getSpriteHeight("c"));
  // Names not registered draw nothing and measure 0.
  res.drawSprite("nothing", 1, 2, pivot);
  res.drawSprite("nothing", 1, 2, 3, 4, pivot);
  EXPECT_TRUE(draws().empty());
  // Unknown names give 0 for every measure and an entry of type NONE.
  EXPECT_EQ(0, res.getSpritePivotY("nothing"));
  EXPECT_EQ(game::Resources::SpriteEntry::NONE, res.getSpriteEntry("nothing").type);
}

TEST_F(ResourcesTest, CompositesStayDrawableWhenTheirSheetIsReleasedOrReloaded) {
  res.createSpriteSheet("a/sprites.sht", false);
  res.createCompoSpriteSet("compos.cmp", false);
  res.drawSprite("c", 100, 50, pivot);
  const std::vector<std::string> before = draws();
  res.releaseSpriteSheet("sprites");
  EXPECT_EQ(nullptr, res.getSprite("a"));
  res.drawSprite("c", 100, 50, pivot);
  // The composite draws the same rectangles after its sheet is released, and again after a load
  // and forced reload of that sheet.
  EXPECT_EQ(before, draws());
  res.createSpriteSheet("a/sprites.sht", false);
  res.createSpriteSheet("a/sprites.sht", true);
  res.drawSprite("c", 100, 50, pivot);
  EXPECT_EQ(before, draws());
}

TEST_F(ResourcesTest, TheCurrentFontFollowsReloadsAndEndsWithItsRelease) {
  res.createBitmapFont("font.fnt", false);
  // useFont takes only a cached key; a path finds nothing and leaves no current font.
  res.useFont("font.fnt");  // a path is no key
  EXPECT_EQ(nullptr, res.getFont());
  res.useFont("font");
  EXPECT_EQ("font", std::string(res.getFontName().c_str()));
  EXPECT_EQ(1, res.getFontTracking());
  EXPECT_EQ(res.getFontMaxAscending() + res.getFontMaxDescending(), res.getFontHeight());
  // b/font.fnt was written with tracking 5 under the same key "font"; the current font switches to
  // the reloaded one, and a create of the key without reload returns it.
  res.createBitmapFont("b/font.fnt", true);
  EXPECT_EQ(res.getFont(), res.createBitmapFont("font", false));
  EXPECT_EQ(5, res.getFontTracking());
  // The path reduces to the key "font", which is current, so the current font is cleared and font
  // queries throw.
  res.releaseFont("b/font.fnt");
  EXPECT_EQ(nullptr, res.getFont());
  EXPECT_EQ("No font is set while trying to get font tracking",
            vxtest::thrownBy([&] { res.getFontTracking(); }).message);
  // Releasing another font keeps the current one.
  res.createBitmapFont("font.fnt", false);
  res.useFont("font");
  res.releaseFont("other");
  EXPECT_EQ(1, res.getFontTracking());
}

TEST_F(ResourcesTest, TextsComeFromTheCurrentLocaleOrAreTheirId) {
  EXPECT_EQ("HELLO", text("texts", "HELLO"));  // set not cached
  res.createTextGroupSet("texts.txt", false);
  // Once the set is cached but no locale is loaded, asking in the current locale en_EN throws
  // instead of answering with the id.
  EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
            vxtest::thrownBy([&] { res.getString("texts", "HELLO"); }).message);
  res.loadLocale("texts", "en_EN");
  EXPECT_EQ("Hi", text("texts", "HELLO"));
  // An id missing from the loaded locale comes back as itself.
  EXPECT_EQ("NOPE", text("texts", "NOPE"));
  // "ALL" loads every locale of the set, so de_DE becomes usable; getLocales keeps the order the
  // file lists, en_EN first.
  res.loadLocale("texts", "ALL");
  res.useLocale("de_DE");
  EXPECT_EQ("Hallo", text("texts", "HELLO"));
  EXPECT_EQ("en_EN", std::string(res.getTextGroupSet("texts")->getLocales()[0].c_str()));
  // Loading one locale drops the others.
  res.loadLocale("texts", "de_DE");
  res.useLocale("en_EN");
  EXPECT_EQ("Exception", vxtest::thrownBy([&] { res.getString("texts", "HELLO"); }).kind);
  res.loadLocale("nosuch", "en_EN");  // not cached: nothing
  // Released by path; the set is then uncached and getString answers with the id again.
  res.releaseTextGroupSet("texts.txt");
  EXPECT_EQ("HELLO", text("texts", "HELLO"));
}

TEST_F(ResourcesTest, DrawsTextWithTheCurrentFont) {
  res.createBitmapFont("font.fnt", false);
  res.createTextGroupSet("texts.txt", false);
  res.loadLocale("texts", "en_EN");
  res.useFont("font");
  res.drawString("texts", "HELLO", 10, 20, topLeft);
  res.drawString("texts", "HELLO", 1, 1, 10, 20, topLeft);
  // With 0 digits 3.75 is drawn as "3", the same draw the font makes for the range 0..1 of "3"
  // below.
  res.drawNumber(3.75f, 0, 10, 20, topLeft);
  const std::vector<std::string> managerDraws = draws();
  res.getFont()->drawString(ctx, "Hi", 10, 20, topLeft);
  res.getFont()->drawString(ctx, "Hi", 1, 1, 10, 20, topLeft);
  res.getFont()->drawString(ctx, "3", 0, 1, 10, 20, topLeft);
  EXPECT_EQ(draws(), managerDraws);
  // The text itself is measured, not looked up.
  EXPECT_EQ(res.getFont()->getStringWidth("HELLO", 0, 5), res.getStringWidth("HELLO", 0, 5));
}

TEST_F(ResourcesTest, FailsWithItsOwnMessagesWithoutOutputOrFont) {
  // Each case names the call, the kind of exception and its exact message; expectFailures checks
  // them all, so changing a message's wording breaks this test.
  const vxtest::FailureCase cases[] = {
      {"createAudio", [&] { res.createAudio("tone.wav", "t", true); }, "Exception",
       "Trying to create audio but no audio output has been created"},
      {"createAudio memory",
       [&] {
         res.createAudio("t", "ab", 2, {1, 16, 8000});
       },
       "Exception", "Trying to create audio but no audio output has been created"},
      {"playAudio", [&] { res.playAudio("t", 1, false, 0); }, "Exception",
       "Trying to play audio clip but no audio output has been created"},
      {"stopAudio", [&] { res.stopAudio("t"); }, "Exception",
       "Trying to stop audio clip but no audio output has been created"},
      {"resumeAllAudio", [&] { res.resumeAllAudio(); }, "Exception",
       "Trying to resume all audio clips but no audio output has been created"},
      {"pauseAllAudio", [&] { res.pauseAllAudio(); }, "Exception",
       "Trying to pause all audio clips but no audio output has been created"},
      {"stopAllAudio", [&] { res.stopAllAudio(); }, "Exception",
       "Trying to stop all audio clips but no audio output has been created"},
      {"startAudioOutput", [&] { res.startAudioOutput(); }, "Exception",
       "Trying to start audio output but no audio output has been created"},
      {"startAudioInput", [&] { res.startAudioInput(); }, "Exception",
       "Trying to start audio input but no audio input has been created"},
      {"drawString", [&] { res.drawString("s", "i", 0, 0, pivot); }, "Exception",
       "No font is set while trying to draw string"},
      {"drawString range", [&] { res.drawString("s", "i", 0, 1, 0, 0, pivot); }, "Exception",
       "No font is set while trying to draw string"},
      {"getStringWidth", [&] { res.getStringWidth("i", 0, 1); }, "Exception",
       "No font is set while trying to get string width"},
      {"getFontMaxAscending", [&] { res.getFontMaxAscending(); }, "Exception",
       "No font is set while trying to get font max ascending"},
      {"getFontMaxDescending", [&] { res.getFontMaxDescending(); }, "Exception",
       "No font is set while trying to get font max descending"},
      {"getFontLeading", [&] { res.getFontLeading(); }, "Exception",
       "No font is set while trying to get font leading"},
      {"getFontTracking", [&] { res.getFontTracking(); }, "Exception",
       "No font is set while trying to get font tracking"},
      {"getFontHeight", [&] { res.getFontHeight(); }, "Exception",
       "No font is set while trying to get font height!"},
      {"drawNumber 10 digits", [&] { res.drawNumber(1, 10, 0, 0, pivot); }, "Exception",
       "drawNumber supports only digits up to 9, trying to use 10"},
  };
  vxtest::expectFailures(cases);
  // The quiet answers without a device.
  EXPECT_FALSE(res.isAudioPlaying("t"));
  EXPECT_FALSE(res.isAudioPlaying(0));
  EXPECT_EQ(0.0f, res.getMasterVolume());
  res.setMasterVolume(0.5f);
  res.stopAudioOutput();
  res.stopAudioInput();
  // createSystemFont yields null here and sets no current font.
  EXPECT_EQ(nullptr, res.createSystemFont("Helvetica", true));
  EXPECT_EQ(nullptr, res.getFont());
}

TEST_F(ResourcesTest, DrawNumberDigitsUpToNine) {
  res.createBitmapFont("font.fnt", false);
  res.useFont("font");
  // 9 digits is the largest count accepted; 10 throws as listed in the previous test.
  res.drawNumber(1.5f, 9, 0, 0, topLeft);  // the last count accepted
  // A negative digit count, a value of 1e30 and NaN (0.0f / 0.0f) must all draw without throwing.
  EXPECT_EQ("none", vxtest::thrownBy([&] { res.drawNumber(1e30f, -1, 0, 0, pivot); }).kind);
  EXPECT_EQ("none", vxtest::thrownBy([&] { res.drawNumber(0.0f / 0.0f, 0, 0, 0, pivot); }).kind);
}

TEST_F(ResourcesTest, ARefusedOutputLeavesNone) {
  res.createAudioOutput({1, 16, 22050});
  EXPECT_NE(nullptr, res.getAudioOutput());
  // Three channels are refused, and the output created just before is gone afterwards, so audio
  // calls report no output instead of using the old one.
  EXPECT_EQ("Unsupported count of channels while creating AudioOutput",
            vxtest::thrownBy([&] {
              res.createAudioOutput({3, 16, 22050});
            }).message);
  EXPECT_EQ(nullptr, res.getAudioOutput());
  EXPECT_EQ("Trying to play audio clip but no audio output has been created",
            vxtest::thrownBy([&] { res.playAudio("t", 1, false, 0); }).message);
  // On the null driver an input can be created and started; releasing it leaves none.
  res.createAudioInput({1, 16, 22050});
  EXPECT_TRUE(res.startAudioInput());
  res.releaseAudioInput();
  EXPECT_EQ(nullptr, res.getAudioInput());
}

TEST_F(ResourcesTest, ANameTakenByANewClipStopsTheOldOnesInstances) {
  res.createAudioOutput({1, 16, 8000});
  EXPECT_TRUE(res.startAudioOutput());
  // With an output present, a clip name that is not cached makes playAudio return -1 instead of
  // throwing.
  EXPECT_EQ(-1, res.playAudio("tone", 1, false, 0));  // not cached
  audio::AudioClip* first = res.createAudio("tone.wav", "tone", true);
  const int id = res.playAudio("tone", 1, true, 0);
  ASSERT_GE(id, 0);
  EXPECT_TRUE(res.isAudioPlaying(id));
  EXPECT_TRUE(res.isAudioPlaying("tone"));
  // A second clip under "tone" replaces the cached clip and stops the instance started from the
  // first, so both the id and the name report not playing.
  audio::AudioClip* second = res.createAudio("tone.wav", "tone", false);
  EXPECT_NE(first, second);
  EXPECT_EQ(second, res.getAudioClip("tone"));
  EXPECT_FALSE(res.isAudioPlaying(id));
  EXPECT_FALSE(res.isAudioPlaying("tone"));
  // Released clips stop too.
  const int again = res.playAudio("tone", 1, true, 0);
  ASSERT_GE(again, 0);
  // Releasing stops the playing instance and uncaches the name; stopAudio then finds nothing to
  // stop.
  res.releaseAudio("tone");
  EXPECT_FALSE(res.isAudioPlaying(again));
  EXPECT_EQ(nullptr, res.getAudioClip("tone"));
  res.stopAudio("tone");  // not cached: nothing
  res.stopAudioOutput();
}

TEST_F(ResourcesTest, DecodesIntoMemoryOnlyTheBytesTheFileHolds) {
  res.createAudioOutput({1, 16, 8000});
  audio::AudioClip* streamed = res.createAudio("tone.wav", "streamed", true);
  audio::AudioClip* decoded = res.createAudio("tone.wav", "decoded", false);
  // tone.wav holds the 2000 data bytes its header declares, so decoding to memory gives 2000
  // bytes, the same ones the streamed clip delivers.
  EXPECT_EQ(2000, decoded->dataSize());
  EXPECT_EQ(clipBytes(streamed), clipBytes(decoded));
  EXPECT_EQ(8000, decoded->sampleRate());
  // A header that claims far more than the file holds.
  files.folder.write("liar.wav", restest::wavFile(0x7FFFFFF0u, 100));
  // The header claims 0x7FFFFFF0 bytes but the file holds 100; the decoded size follows the bytes
  // actually present.
  EXPECT_EQ(100, res.createAudio("liar.wav", "liar", false)->dataSize());
  files.folder.write("empty.wav", restest::wavFile(0, 0));
  // A data chunk of size 0 decodes to an empty clip of size 0.
  EXPECT_EQ(0, res.createAudio("empty.wav", "empty", false)->dataSize());
}

TEST_F(ResourcesTest, DecodesMp3WhoseSizeOnlyDecodingTells) {
  res.createAudioOutput({1, 16, 22050});
  // 37000 samples decode to 36864 bytes here (lame 3.100), nine steps of 4096 exactly,
  // so decoding ends with a read that returns nothing; 0.7 s ends within a step.
  const struct {
    const char* length;
    bool wholeSteps;
  } cases[] = {{"0.7", false}, {"37000s", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_TRUE(makeSineMp3(files.folder.path(), "long", c.length));
    audio::AudioClip* streamed = res.createAudio("long.mp3", "streamed", true);
    // A streamed MP3 clip reports -1 because its size is known only after decoding.
    EXPECT_EQ(-1, streamed->dataSize());
    audio::AudioClip* decoded = res.createAudio("long.mp3", "decoded", false);
    const std::string bytes = clipBytes(streamed);
    // More than 8192 bytes means at least three steps of 4096.
    EXPECT_GT(bytes.size(), 8192u);  // several steps of decoding
    // With "37000s" the count is a multiple of 4096 (36864 is 9 x 4096) and with "0.7" it is not,
    // so both ways decoding can end are covered.
    EXPECT_EQ(c.wholeSteps, bytes.size() % 4096 == 0) << bytes.size();
    // The clip decoded to memory must hold exactly the bytes the streamed clip delivers, no more
    // and no fewer.
    EXPECT_EQ(int(bytes.size()), decoded->dataSize());
    EXPECT_EQ(bytes, clipBytes(decoded));
  }
}

TEST_F(ResourcesTest, AdoptsSheetsAndClipsMadeElsewhere) {
  res.createSpriteSheet("a/sprites.sht", false);
  lang::Ptr<game::SpriteSheet> made = new game::SpriteSheet(ctx->createImage("made.png"));
  game::Sprite* own = made->createSprite("own", 0, 0, 3, 4, 0, 0);
  // Adding under the existing key "sprites" replaces the loaded sheet: its sprite "own" is
  // registered and "a" of the old sheet is gone.
  res.addSpriteSheet("sprites", made);
  EXPECT_EQ(made.ptr(), res.getSpriteSheet("sprites"));
  EXPECT_EQ(own, res.getSprite("own"));
  EXPECT_EQ(nullptr, res.getSprite("a"));
  lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet;
  lang::Ptr<game::CompoSprite> compo = new game::CompoSprite;
  compo->addSprite(0, "own", 0, 0, own);
  set->add("mine", compo);
  res.addCompoSpriteSet("mine", set);
  EXPECT_EQ(compo.ptr(), res.getCompoSprite("mine"));
  // Width 3 comes from the single part "own" (3 x 4, pivot 0,0) at offset (0, 0).
  EXPECT_EQ(3, res.getSpriteWidth("mine"));

  res.createAudioOutput({1, 16, 8000});
  const char samples[6] = {1, 2, 3, 4, 5, 6};
  // Six bytes of 16-bit mono are three samples; the clip delivers them unchanged.
  audio::AudioClip* memory = res.createAudio("memory", samples, 6, {1, 16, 8000});
  EXPECT_EQ(std::string(samples, 6), clipBytes(memory));
  lang::Array<lang::Ptr<audio::AudioClip> > parts;
  parts.add(memory);
  parts.add(memory);
  // A composite clip delivers its parts one after another: the same 6 bytes twice, 12 in all, and
  // one clip may appear twice among the parts.
  audio::AudioClip* both = res.createCompositeAudio("both", parts);
  EXPECT_EQ(std::string(samples, 6) + std::string(samples, 6), clipBytes(both));
  EXPECT_EQ(both, res.getAudioClip("both"));
}

TEST_F(ResourcesTest, TheClipRectangleGoesToTheRenderState) {
  // Before any call the clip rectangle spans -10000 to 10000 on both axes.
  EXPECT_EQ(gr::Rect(-10000, -10000, 10000, 10000), res.getClipRect());
  res.setClipRect(gr::Rect(1, 2, 30, 40));
  EXPECT_EQ(gr::Rect(1, 2, 30, 40), res.getClipRect());
  // setClipRect also writes the rectangle into the context's 2D render state.
  EXPECT_EQ(gr::Rect(1, 2, 30, 40), ctx->getRenderState2D().clipRect);
}

TEST_F(ResourcesTest, TheLoadQueueLoadsEachFileOnce) {
  res.queueCreateSpriteSheet("a/sprites.sht");
  res.queueCreateSpriteSheet("a/sprites.sht");
  res.queueCreateSystemFont("Helvetica");
  res.queueCreateTextGroupSet("texts.txt");
  // The repeated sprite sheet counts once, so four queue calls give size 3.
  EXPECT_EQ(3, res.queueSize());
  // One loadQueued loads one entry, here the sprite sheet queued first.
  res.loadQueued();
  EXPECT_NE(nullptr, res.getSpriteSheet("sprites"));
  res.loadAllQueued();
  EXPECT_EQ(0, res.queueSize());
  EXPECT_NE(nullptr, res.getTextGroupSet("texts"));
}

TEST_F(ResourcesTest, TheLoadQueueLoadsEveryKindAsItsCreateDoes) {
  res.createAudioOutput({1, 16, 22050});
  // An MP3 file tells its size only when decoded: a streamed clip of it answers -1.
  ASSERT_TRUE(makeSineMp3(files.folder.path(), "short", "0.2"));
  res.queueCreateSpriteSheet("a/sprites.sht");  // the composites' sprites
  res.queueCreateCompoSpriteSet("compos.cmp");
  res.queueCreateBitmapFont("font.fnt");
  res.queueCreateBitmapFont("font.fnt");
  // Audio entries are told apart by their clip names, not by their files.
  res.queueCreateAudio("short.mp3", "queued");
  res.queueCreateAudio("tone.wav", "queued");
  res.queueCreateAudio("short.mp3", "again");
  // Five entries: the sheet, the composite set, one font (its repeat is dropped) and two audio
  // names, since the second "queued" entry shares its name with the first.
  EXPECT_EQ(5, res.queueSize());
  res.loadQueued();
  // Two loads take the first two entries in queue order, the sheet and the composite set; the
  // audio clip "queued" does not exist yet.
  res.loadQueued();
  EXPECT_NE(nullptr, res.getCompoSpriteSet("compos"));
  EXPECT_NE(nullptr, res.getCompoSprite("c"));
  EXPECT_EQ(nullptr, res.getAudioClip("queued"));
  res.loadAllQueued();
  EXPECT_EQ(0, res.queueSize());
  res.useFont("font");
  ASSERT_NE(nullptr, res.getFont());
  // Tracking 1 shows the font came from font.fnt in the top folder, not from b/font.fnt.
  EXPECT_EQ(1, res.getFontTracking());
  // Queued audio is streamed.
  EXPECT_EQ(-1, res.createAudio("short.mp3", "streamed", true)->dataSize());
  EXPECT_LT(0, res.createAudio("short.mp3", "decoded", false)->dataSize());
  for (const char* name : {"queued", "again"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(nullptr, res.getAudioClip(name));
    // Each queued clip reports -1, as the clip created with streaming above does.
    EXPECT_EQ(-1, res.getAudioClip(name)->dataSize());
  }
}

}  // namespace
