/*
 * Resolves resource names through caches keyed by name and creates misses through the graphics
 * context. A texture entry pairs a loaded texture with the real file registered for a base name.
 * The scan, bundle and list functions only fill in those file names, and getTexture uses them when
 * the literal name fails to load. Every texture load goes through getTextureSystemFilename, so
 * extension replacement applies on each path. get and set keep the process-wide manager in
 * Globals.
 */
#include "hgr/DefaultResourceManager.h"

#include "gr/Shader.h"
#include "hgr/Globals.h"
#include "io/FileBundle.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "io/FindFile.h"
#include "io/IOException.h"
#include "io/RootedPath.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/SurfaceFormat.h"

namespace hgr {

namespace {

// Length of the ".ext" a replacement extension takes the place of.
const int REPLACED_SUFFIX_LENGTH = 4;

}  // namespace

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : m_context(context) {}

DefaultResourceManager::~DefaultResourceManager() {
  // Textures go before the caches and the context they were made by; the particle
  // systems hold textures and shaders of their own.
  m_textures.clear();
  m_particleSystems.clear();
}

gr::Shader* DefaultResourceManager::getShader(const lang::String& name, int flags) {
  return m_context->createShader(name, flags);
}

gr::Texture* DefaultResourceManager::getTexture(const lang::String& name) {
  {
    // operator[] adds an empty entry for a new name, so even a failed load leaves an entry that
    // isTextureCached reports.
    TextureResource& entry = m_textures[name];
    if (entry.texture) {
      return entry.texture.ptr();
    }
    try {
      entry.texture = m_context->createTexture(getTextureSystemFilename(name));
      return entry.texture.ptr();
    } catch (...) {
      // Retried below under the base name, whose entry may name the real file.
    }
  }
  // Looked up again: adding this entry may move the one above.
  TextureResource& fallback = m_textures[baseName(name)];
  if (!fallback.texture) {
    // An unregistered base name falls back to the requested name itself: "maps/rock.tga" is tried
    // again under the key "rock". Its failure reaches the caller, and the filename stays set.
    if (fallback.filename.length() == 0) {
      fallback.filename = name;
    }
    fallback.texture = m_context->createTexture(getTextureSystemFilename(fallback.filename));
  }
  return fallback.texture.ptr();
}

gr::CubeTexture* DefaultResourceManager::getCubeTexture(const lang::String& name) {
  lang::Ptr<gr::CubeTexture>& entry = m_cubeTextures[name];
  if (!entry) {
    entry = m_context->createCubeTexture(name);
  }
  return entry.ptr();
}

ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name,
                                                          const lang::String& textureFolder,
                                                          const lang::String& shaderFolder) {
  const lang::String key = baseName(name);
  if (ParticleSystem* cached = m_particleSystems.get(key)) {
    return new ParticleSystem(*cached);
  }
  lang::Ptr<ParticleSystem> loaded =
      new ParticleSystem(m_context, name, this, textureFolder, shaderFolder);
  m_particleSystems.put(key, loaded);
  return loaded;
}

void DefaultResourceManager::replaceTextureExtension(const lang::String& extension) {
  m_textureExtension = extension;
}

lang::String DefaultResourceManager::getTextureSystemFilename(const lang::String& name) const {
  // Example: "rock.tga" with the extension ".dds" becomes "rock.dds"; a name of four characters or
  // fewer, such as "a.tg", is returned unchanged.
  if (m_textureExtension.length() == 0 || name.length() <= REPLACED_SUFFIX_LENGTH) {
    return name;
  }
  lang::String replaced;
  replaced.assign(name, 0, unsigned(name.length() - REPLACED_SUFFIX_LENGTH));
  replaced += m_textureExtension;
  return replaced;
}

bool DefaultResourceManager::isTextureCached(const lang::String& name) const {
  return m_textures.containsKey(name) || m_textures.containsKey(baseName(name));
}

void DefaultResourceManager::registerTextureFile(const lang::String& path) {
  TextureResource& entry = m_textures[baseName(path)];
  if (entry.filename.length() == 0) {
    entry.filename = path;
  } else {
    lang::Debug::printf("Warning: Ambiguous texture files? \"%s\" (cached) and \"%s\" (ignored)\n",
                        entry.filename.c_str(), path.c_str());
  }
}

void DefaultResourceManager::findTextureResources(const lang::String& pattern) {
  for (io::FindFile find(pattern, io::FindFile::FLAG_RECURSE); find.more(); find.next()) {
    const lang::String path = find.data().path.toString();
    // Files whose name gives no known format are skipped, so only recognised image files get
    // registered.
    if (io::guessFileFormat(path) == io::FILEFORMAT_UNKNOWN) {
      continue;
    }
    registerTextureFile(path);
  }
}

void DefaultResourceManager::getTextureResourcesFromBundleIndex(const lang::String& path,
                                                                io::FileBundle* bundle) {
  const lang::String folder = io::PathName(path).parent().toString();
  // This is a substring test: a member matches when the folder text appears anywhere in its path.
  for (io::FileBundle::Iterator it = bundle->begin(); it; ++it) {
    const lang::String member = io::PathName(it.key()).toString();
    if (member.indexOf(folder) >= 0) {
      registerTextureFile(member);
    }
  }
}

void DefaultResourceManager::getTextureResources(const io::PathName& folder,
                                                 const lang::String& listFile) {
  io::FileInputStream in(listFile);
  const lang::String root = folder.toString();
  lang::String line;
  bool pending = false;
  char buffer[512];
  for (;;) {
    // Reads in 512-byte blocks; line and pending carry over between reads, so a line may span two
    // blocks.
    const int got = in.read(buffer, int(sizeof(buffer)));
    for (int i = 0; i < got; ++i) {
      const char c = buffer[i];
      // Carriage returns are dropped, so CRLF and LF lists read the same.
      if (c == '\r') {
        continue;
      }
      if (c != '\n') {
        line.append(1, c);
        pending = true;
        continue;
      }
      registerListedTexture(root, line, listFile);
      line = lang::String();
      pending = false;
    }
    // The bytes of the block are handled before the loop ends on a zero or negative count.
    if (got <= 0) {
      break;
    }
  }
  // A last line with no newline after it is still registered.
  if (pending) {
    registerListedTexture(root, line, listFile);
  }
}

int DefaultResourceManager::releaseUnusedTextures() {
  int freed = 0;
  for (lang::Hashtable<lang::String, TextureResource>::Iterator it = m_textures.getIterator(); it;
       ++it) {
    lang::Ptr<gr::Texture>& texture = it.value().texture;
    // A count of 1 means only this cache entry holds the texture. Example: 256 x 256 at 32 bits
    // per pixel frees 256 x 256 x 4 = 262144 bytes.
    if (texture && texture->referenceCount() == 1) {
      freed += texture->width() * texture->height() * (texture->format().bitsPerPixel() / 8);
      texture = nullptr;
    }
  }
  return freed;
}

ResourceManager* DefaultResourceManager::get(gr::Context* context) {
  Globals* globals = Globals::getOrCreate();
  // Only the first call's context is used; later calls return the installed manager whatever
  // context they pass.
  if (!globals->resourceManager) {
    globals->resourceManager = new DefaultResourceManager(context);
  }
  return globals->resourceManager.ptr();
}

void DefaultResourceManager::set(ResourceManager* manager) {
  Globals::getOrCreate()->resourceManager = manager;
}

void DefaultResourceManager::registerListedTexture(const lang::String& root,
                                                   const lang::String& line,
                                                   const lang::String& listFile) {
  // A line of exactly 255 characters is accepted; one of 256 throws.
  if (line.length() > MAX_LIST_LINE) {
    lang::throwError(io::IOException(lang::Format(
        "Line longer than {1} characters in texture list {0}", listFile, double(MAX_LIST_LINE))));
  }
  const lang::String path = io::pathUnderRoot(root, line);
  // This overwrites any earlier filename for the base name, but a texture already loaded for that
  // entry is kept.
  m_textures[baseName(path)].filename = path;
}

lang::String DefaultResourceManager::baseName(const lang::String& name) {
  return io::PathName(name).basename();
}

}  // namespace hgr
