// The scene resource manager against the recording context, which loads real image files
// from a temporary folder and records every load: the texture cache with its base-name
// fallback, extension replacement, the three ways of registering files, and releasing
// unused textures.

#include "hgr/DefaultResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/Shader.h"
#include "io/FileBundle.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "support/TgaFile.h"
#include "support/gr/RecordingContext.h"

namespace {

// A width x height TGA file of distinct 32-bit pixels, pixel i 0xFF000000 | i.
std::vector<uint8_t> tgaFile(int width, int height) {
  // Writes small TGA images into a temporary folder, builds a DefaultResourceManager on a
  // recording context, and counts the recorded createTexture calls to see how often each file is
  // opened. Textures are cached under the name as requested. A list file, a folder scan or a
  // bundle index registers entries under a base name, the file name with no folder or extension.
  // When a requested name cannot be loaded, the manager retries through that base-name entry. Each
  // test gets its own folder, context and manager.
  return vxtest::tgaFile(width, height, [](int i) { return 0xFF000000u | uint32_t(i); });
}

class DefaultResourceManagerTest : public ::testing::Test {
 protected:
  // The manager is given the context's raw pointer. KeepsItsContextAliveUntilItGoes shows it adds
  // a reference of its own.
  DefaultResourceManagerTest()
      : context(new vxtest::RecordingContext(320, 240)),
        manager(new hgr::DefaultResourceManager(context.ptr())) {}

  // Creates the parent folders first, then returns the path folder.write gives back. Tests pass
  // that path to getTexture and loads().
  std::string image(const std::string& name, int width = 2, int height = 2) {
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      makeFolders(name.substr(0, slash));
    }
    return folder.write(name, tgaFile(width, height));
  }

  // Creates every prefix that ends before a '/', then the whole path: "a/b/c" makes a, a/b and
  // a/b/c. The search starts at index 1, so a leading '/' makes no empty prefix. The results of
  // mkdir are not checked.
  void makeFolders(const std::string& relative) {
    size_t at = 0;
    while ((at = relative.find('/', at + 1)) != std::string::npos) {
      mkdir((folder / relative.substr(0, at)).c_str(), 0755);
    }
    mkdir((folder / relative).c_str(), 0755);
  }

  size_t loads(const std::string& file) const {
    // Matches the whole recorded call prefix, so file must be spelled exactly as it was passed to
    // the load.
    return context->callsStartingWith("createTexture(" + file + ")").size();
  }

  vxtest::TempFolder folder;
  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::DefaultResourceManager> manager;
};

TEST_F(DefaultResourceManagerTest, LoadsATextureOnceAndKeepsItInTheCache) {
  const std::string path = image("a.tga", 4, 2);
  EXPECT_FALSE(manager->isTextureCached(path.c_str()));
  gr::Texture* texture = manager->getTexture(path.c_str());
  ASSERT_NE(nullptr, texture);
  EXPECT_EQ(4, texture->width());
  EXPECT_EQ(texture, manager->getTexture(path.c_str()));
  // The second request is answered from the cache with no new load.
  EXPECT_EQ(1u, loads(path));
  // Cached under the name as requested only: a base-name entry comes from a fallback or
  // a registration.
  EXPECT_TRUE(manager->isTextureCached(path.c_str()));
  EXPECT_FALSE(manager->isTextureCached("other/folder/a.png"));
  EXPECT_FALSE(manager->isTextureCached("a"));
  EXPECT_FALSE(manager->isTextureCached("b.tga"));
}

TEST_F(DefaultResourceManagerTest, AMissingNameLoadsThroughTheRegisteredBaseName) {
  const std::string real = image("textures/deep/wall.tga");
  folder.write("list.txt", "deep/wall.tga\n");
  manager->getTextureResources(io::PathName((folder / "textures").c_str()),
                               (folder / "list.txt").c_str());
  // "models/wall.tga" does not exist, so the load retries through the base name "wall" registered
  // by the list.
  gr::Texture* first = manager->getTexture("models/wall.tga");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, manager->getTexture("models/wall.tga"));
  EXPECT_EQ(first, manager->getTexture("wall"));
  EXPECT_EQ(1u, loads(real));
  // The full name keeps no texture, so each request tries it first again.
  EXPECT_EQ(2u, loads("models/wall.tga"));
}

TEST_F(DefaultResourceManagerTest, AMissingNameWithoutARegisteredFileFailsWithTheRetrysError) {
  const std::string missing = folder / "gone/none.tga";
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { manager->getTexture(missing.c_str()); });
  EXPECT_EQ("IOException", thrown.kind);
  // errno 2 is ENOENT, no such file. The message is the one from the retry.
  EXPECT_EQ("Failed to open " + missing + " with errno 2", thrown.message);
  // Both attempts used the requested name; the base-name entry remembers it.
  EXPECT_EQ(2u, loads(missing));
  EXPECT_TRUE(manager->isTextureCached("none"));
  // Once the file exists, the next request loads it.
  image("gone/none.tga");
  EXPECT_NE(nullptr, manager->getTexture(missing.c_str()));
}

// Names longer than four characters lose their last four and gain the extension. "abcde" drops
// "bcde" and becomes "a.tga". An empty extension leaves every name as it is.
TEST_F(DefaultResourceManagerTest, ReplacesTheExtensionOfNamesLongerThanFourCharacters) {
  struct Case {
    const char* extension;
    const char* name;
    const char* loaded;
  };
  const Case cases[] = {
      {"", "a/b.png", "a/b.png"},
      {".tga", "a/b.png", "a/b.tga"},
      {".tga", "b.png", "b.tga"},
      // Four characters or fewer: the name as it is.
      {".tga", ".png", ".png"},
      {".tga", "abcd", "abcd"},
      {".tga", "abcde", "a.tga"},
      {".dds", "x", "x"},
      {".tga", "", ""},
  };
  for (const Case& c : cases) {
    manager->replaceTextureExtension(c.extension);
    EXPECT_EQ(std::string(c.loaded), manager->getTextureSystemFilename(c.name).c_str())
        << c.extension << " " << c.name;
  }
  manager->replaceTextureExtension(".tga");
  const std::string real = image("pic.tga");
  const std::string asked = folder / "pic.png";
  EXPECT_NE(nullptr, manager->getTexture(asked.c_str()));
  EXPECT_EQ(1u, loads(real));
  // Only the replaced name is opened. The requested "pic.png" never is.
  EXPECT_EQ(0u, loads(asked));
}

TEST_F(DefaultResourceManagerTest, AScanRegistersImageFilesAndTheFirstOfABaseNameWins) {
  const std::string top = image("scan/rock.tga");
  image("scan/sub/rock.tga");
  const std::string grass = image("scan/sub/grass.tga");
  folder.write("scan/notes.txt", "not an image");
  // The scan goes into subfolders and registers only image files, so "notes" gets no entry.
  manager->findTextureResources((folder / "scan/*").c_str());
  EXPECT_TRUE(manager->isTextureCached("rock"));
  EXPECT_TRUE(manager->isTextureCached("grass"));
  EXPECT_FALSE(manager->isTextureCached("notes"));
  manager->getTexture("level/rock.tga");
  manager->getTexture("grass.png");
  // The two "rock" files share a base name and the top-level one is loaded. A list file behaves
  // the other way: there the later line wins.
  EXPECT_EQ(1u, loads(top));
  EXPECT_EQ(1u, loads(grass));
}

TEST_F(DefaultResourceManagerTest, TheBundleIndexRegistersMembersOfTheFolder) {
  io::FileBundle bundle;
  // Two members lie under data/textures, one of them in a subfolder. The other two lie outside
  // that folder.
  bundle.addFile("data/textures/stone.tga", "b.bin", 0, 10);
  bundle.addFile("data/textures/more/moss.tga", "b.bin", 10, 10);
  bundle.addFile("data/sounds/boom.ogg", "b.bin", 20, 10);
  bundle.addFile("other/textures/stone.tga", "b.bin", 30, 10);
  manager->getTextureResourcesFromBundleIndex("data/textures/list.txt", &bundle);
  EXPECT_TRUE(manager->isTextureCached("stone"));
  EXPECT_TRUE(manager->isTextureCached("moss"));
  EXPECT_FALSE(manager->isTextureCached("boom"));
  // stone's entry names the member inside the folder: the load asks for that file.
  EXPECT_THROW(manager->getTexture("stone"), lang::Exception);
  // The load is attempted with the member's full name inside the folder, and throws.
  EXPECT_EQ(1u, loads("data/textures/stone.tga"));
  EXPECT_EQ(0u, loads("other/textures/stone.tga"));
}

TEST_F(DefaultResourceManagerTest, AListFileRegistersEveryLineWhateverItsEnd) {
  const std::string a = image("t/a.tga");
  const std::string b = image("t/x/b.tga");
  const std::string c = image("t/c.tga");
  image("t/old/c.tga");
  // The lines mix CRLF, LF and a last line with no end. old/c.tga comes before c.tga under the
  // same base name.
  folder.write("list.txt", "a.tga\r\nx/b.tga\nold/c.tga\r\nc.tga");
  manager->getTextureResources(io::PathName((folder / "t").c_str()), (folder / "list.txt").c_str());
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_NE(nullptr, manager->getTexture((std::string("elsewhere/") + name + ".tga").c_str()));
  }
  // Each request under "elsewhere/" does not exist and falls back to the registered file.
  EXPECT_EQ(1u, loads(a));
  EXPECT_EQ(1u, loads(b));
  // The later line for the same base name wins.
  EXPECT_EQ(1u, loads(c));
}

TEST_F(DefaultResourceManagerTest, AListFileLineMustStayInsideItsFolderAndFitItsLength) {
  const io::PathName root((folder / "t").c_str());
  // A line of 255 characters is not refused for its length, but it cannot be joined under
  // any folder (a path holds at most 249 characters); one of 256 is refused for its length.
  const std::string longest = std::string(251, 'n') + ".tga";
  const std::string tooLong = std::string(252, 'n') + ".tga";
  // "sub/../fine.tga" goes up only as far as it went down, so it stays inside and is accepted.
  folder.write("ok.txt", "sub/../fine.tga\n" + std::string(196, 'm') + ".tga\n");
  manager->getTextureResources(root, (folder / "ok.txt").c_str());
  EXPECT_TRUE(manager->isTextureCached("fine"));
  EXPECT_TRUE(manager->isTextureCached(std::string(196, 'm').c_str()));
  const std::string list = folder / "bad.txt";
  const std::string t = folder / "t";
  struct Case {
    const char* label;
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"absolute", "/etc/passwd",
       "Invalid file name \"/etc/passwd\": it must stay inside \"" + t + "\""},
      {"climbing", "../secret.tga",
       "Invalid file name \"../secret.tga\": it must stay inside \"" + t + "\""},
      {"climbing later", "a/../../secret.tga",
       "Invalid file name \"a/../../secret.tga\": it must stay inside \"" + t + "\""},
      {"longest", longest, "Too long path name: \"" + longest + "\""},
      {"too long", tooLong, "Line longer than 255 characters in texture list " + list},
  };
  for (const Case& c : cases) {
    // "good.tga" comes first, so each refusal is raised on a later line of the file.
    folder.write("bad.txt", "good.tga\n" + c.line + "\n");
    const vxtest::Thrown thrown =
        vxtest::thrownBy([&] { manager->getTextureResources(root, list.c_str()); });
    EXPECT_EQ("IOException", thrown.kind) << c.label;
    EXPECT_EQ(c.message, thrown.message) << c.label;
  }
  const vxtest::Thrown missing =
      vxtest::thrownBy([&] { manager->getTextureResources(root, (folder / "none.txt").c_str()); });
  EXPECT_EQ("IOException", missing.kind);
}

TEST_F(DefaultResourceManagerTest, ReleasesOnlyTexturesNobodyElseHolds) {
  const std::string a = image("a.tga", 4, 2);
  const std::string b = image("b.tga", 8, 8);
  // With nothing loaded, nothing is released and the result is 0 bytes.
  EXPECT_EQ(0, manager->releaseUnusedTextures());
  lang::Ptr<gr::Texture> held = manager->getTexture(a.c_str());
  manager->getTexture(b.c_str());
  // The count is based on the 8 x 8 image's format. This getTexture call is answered from the
  // cache.
  const int bytes = 8 * 8 * (manager->getTexture(b.c_str())->format().bitsPerPixel() / 8);
  // Only b, held by the cache alone, is released. a stays because the test's Ptr still holds it.
  EXPECT_EQ(bytes, manager->releaseUnusedTextures());
  // A second release finds nothing left to free.
  EXPECT_EQ(0, manager->releaseUnusedTextures());
  // The held one stays; the released one loads again, its entry still there.
  EXPECT_EQ(held.ptr(), manager->getTexture(a.c_str()));
  EXPECT_TRUE(manager->isTextureCached(b.c_str()));
  manager->getTexture(b.c_str());
  EXPECT_EQ(1u, loads(a));
  // b is opened twice: once at first and once after its release.
  EXPECT_EQ(2u, loads(b));
}

TEST_F(DefaultResourceManagerTest, ShadersCubeTexturesAndParticleSystems) {
  lang::Ptr<gr::Shader> shader = manager->getShader("shaders/glow.fx", 3);
  ASSERT_NE(nullptr, shader.ptr());
  lang::Ptr<gr::Shader> again = manager->getShader("shaders/glow.fx", 3);
  // Each call creates a new shader. The recorded call uses "glow" and the number 3, without the
  // folder or extension.
  EXPECT_NE(shader.ptr(), again.ptr());
  EXPECT_EQ(2u, context->callsStartingWith("createShader(glow,3)").size());
  // Failures are not remembered: each repeated call fails again with the same kind and message.
  vxtest::expectFailures({
      {"cube", [&] { manager->getCubeTexture("sky.dds"); }, "GraphicsException",
       "Cube textures not supported"},
      {"cube again", [&] { manager->getCubeTexture("sky.dds"); }, "GraphicsException",
       "Cube textures not supported"},
      {"particles", [&] { manager->getParticleSystem("fx/smoke.prs", "tex", "shaders"); },
       "IOException", "Failed to open fx/smoke.prs with errno 2"},
      {"particles again", [&] { manager->getParticleSystem("fx/smoke.prs", "tex", "shaders"); },
       "IOException", "Failed to open fx/smoke.prs with errno 2"},
  });
}

TEST_F(DefaultResourceManagerTest, KeepsItsContextAliveUntilItGoes) {
  const int before = context->referenceCount();
  {
    lang::Ptr<hgr::DefaultResourceManager> other = new hgr::DefaultResourceManager(context.ptr());
    // The manager holds one more reference to the context while it exists, and gives it back when
    // it goes.
    EXPECT_EQ(before + 1, context->referenceCount());
  }
  EXPECT_EQ(before, context->referenceCount());
}

}  // namespace
