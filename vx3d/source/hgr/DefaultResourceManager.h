#pragma once

// The standard resource manager: creates resources through the graphics context, caches
// them by name, maps bare texture names to real files (found by a folder scan, listed in
// a texture list file or taken from the bundle index) and can replace texture file
// extensions. Textures, cube textures and first-requested particle systems it returns
// are held by its caches; shaders and particle-system copies are new objects nobody
// holds yet.

#include "gr/Context.h"
#include "gr/CubeTexture.h"
#include "gr/Texture.h"
#include "hgr/ParticleSystem.h"
#include "hgr/ResourceManager.h"
#include "io/PathName.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

namespace io {
class FileBundle;
}

namespace hgr {

class DefaultResourceManager : public ResourceManager {
 public:
  // One texture-cache entry.
  struct TextureResource {
    // Null until a load succeeds.
    lang::Ptr<gr::Texture> texture;
    // The real file behind a bare name; empty unless a lookup or a scan filled it.
    lang::String filename;
  };

  // Longest line of a texture list file.
  static constexpr int MAX_LIST_LINE = 255;

  // Keeps a reference to the context until the manager goes.
  explicit DefaultResourceManager(gr::Context* context);
  ~DefaultResourceManager() override;

  DefaultResourceManager(const DefaultResourceManager&) = delete;
  DefaultResourceManager& operator=(const DefaultResourceManager&) = delete;

  // The context's shader; not cached.
  gr::Shader* getShader(const lang::String& name, int flags) override;
  // Cached by name; a name that does not load is retried under its base name (the file
  // name without folder and extension), whose entry a scan or list may have pointed at
  // the real file. Only the retry's failure reaches the caller.
  gr::Texture* getTexture(const lang::String& name) override;
  // Cached by name; a failure leaves the entry empty, so the next request tries again.
  gr::CubeTexture* getCubeTexture(const lang::String& name) override;
  // Cached by the base name of the description file: the first request for a name
  // returns the cached system itself, every later one a new copy of it that nobody holds
  // yet. A failed load passes its exception on and caches nothing.
  ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& textureFolder,
                                    const lang::String& shaderFolder) override;

  // Replaces the last four characters (".ext") of texture file names before they load;
  // the extension includes its dot, and empty switches replacement off.
  void replaceTextureExtension(const lang::String& extension);
  // The file actually loaded for a texture name.
  lang::String getTextureSystemFilename(const lang::String& name) const;
  // True when the cache has an entry under the name or its base name.
  bool isTextureCached(const lang::String& name) const;

  // Registers every image file that matches the pattern (sub-folders included) under its
  // base name; the first file found for a base name wins.
  void findTextureResources(const lang::String& pattern);
  // Registers the bundle's members that lie in the folder of path, the same way.
  void getTextureResourcesFromBundleIndex(const lang::String& path, io::FileBundle* bundle);
  // Registers each line of the list file as a file in the folder; later lines win. A
  // line that is absolute or climbs out of the folder, or is longer than MAX_LIST_LINE,
  // throws io::IOException.
  void getTextureResources(const io::PathName& folder, const lang::String& listFile);

  // Drops the textures only the cache holds and returns the bytes they used; their
  // entries stay, so they load again on the next request.
  int releaseUnusedTextures();

  // Makes and installs a manager for the context when none is installed; returns the
  // current one.
  static ResourceManager* get(gr::Context* context);
  // Makes the manager current (counted); null uninstalls.
  static void set(ResourceManager* manager);

 private:
  // First registration wins; a later one only logs a warning.
  void registerTextureFile(const lang::String& path);
  // Later lines win.
  void registerListedTexture(const lang::String& root, const lang::String& line,
                             const lang::String& listFile);
  static lang::String baseName(const lang::String& name);

  lang::String m_textureExtension;
  lang::Ptr<gr::Context> m_context;
  lang::Hashtable<lang::String, TextureResource> m_textures;
  lang::Hashtable<lang::String, lang::Ptr<gr::CubeTexture> > m_cubeTextures;
  lang::Hashtable<lang::String, lang::Ptr<ParticleSystem> > m_particleSystems;
};

}  // namespace hgr
