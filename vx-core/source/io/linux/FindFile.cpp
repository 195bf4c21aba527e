/*
 * Lists the paths matching a wildcard pattern, optionally also in every folder below the pattern's
 * folder, with each match's kind, write right for others, modification time and size. FindFile
 * forwards to Impl, which runs every glob search in its constructor and gathers all matches into
 * one glob_t. It then walks that list by index: more() tells whether a match is current, data()
 * gives it, and next() moves on, freeing the list after the last match.
 */
#include "io/FindFile.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <utility>

#include "lang/Array.h"
#include "lang/Debug.h"

namespace io {

namespace {

// Longest path handed to the glob function.
const int MAX_GLOB_PATH = 249;

// Returning 0 lets glob go on past a folder it cannot read instead of ending the search.
int onGlobError(const char* path, int error) {
  lang::Debug::printf("error_func(%d): %s\n", error, path);
  return 0;
}

int globPath(const PathName& path, int flags, glob_t* result) {
  char text[MAX_GLOB_PATH + 1];
  path.toString().get(text, sizeof(text));
  return glob(text, flags, onGlobError, result);
}

// A folder as the file system knows it, whatever path reached it.
typedef std::pair<dev_t, ino_t> FolderIdentity;

// Whether path is a directory (links followed) not listed in visited yet; adds it.
bool isNewDirectory(const char* path, std::set<FolderIdentity>& visited) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode) &&
         visited.insert(FolderIdentity(status.st_dev, status.st_ino)).second;
}

// Appends the subdirectories of directory to list, then the subtrees of each of them in
// the order appended. A folder reached again through a link is left out, so that links
// back up the tree cannot make the walk endless.
void collectSubdirectories(const lang::String& directory, lang::Array<lang::String>& list,
                           std::set<FolderIdentity>& visited) {
  glob_t found;
  std::memset(&found, 0, sizeof(found));
  const int first = list.size();
  // Plain files match "*" as well, so each match is checked with stat before it is listed.
  const int result = globPath(PathName(directory, lang::String("*")), GLOB_MARK, &found);
  // Other failures list nothing, but found is still freed below.
  if (result == 0 || result == GLOB_NOMATCH) {
    for (size_t i = 0; i < found.gl_pathc; ++i) {
      if (isNewDirectory(found.gl_pathv[i], visited)) {
        list.add(lang::String(found.gl_pathv[i]));
      }
    }
  }
  globfree(&found);
  // The bound is fixed before recursing, so folders the recursion appends are not searched again
  // by this loop; child is held by value because the recursion adds to list.
  const int last = list.size();
  for (int i = first; i < last; ++i) {
    const lang::String child = list[i];
    collectSubdirectories(child, list, visited);
  }
}

}  // namespace

class FindFile::Impl : public lang::Object {
 public:
  Impl(const lang::String& pattern, int flags) : m_flags(flags), m_index(0), m_found(false) {
    std::memset(&m_glob, 0, sizeof(m_glob));
    const PathName path(pattern);
    m_filePattern = path.filename();
    m_directory = path.parent().toString();
    if (m_flags & FLAG_RECURSE) {
      std::set<FolderIdentity> visited;
      // Marks the start folder visited ("." when the pattern has no folder part), so a link back
      // up to it is skipped.
      isNewDirectory(m_directory.length() > 0 ? m_directory.c_str() : ".", visited);
      collectSubdirectories(m_directory, m_directories, visited);
    }
    // The start folder goes last and is popped first. Example: with a holding b and c, and b
    // holding d, the list is a/b/, a/c/, a/b/d/, a, searched as a, a/b/d/, a/c/, a/b/.
    m_directories.add(m_directory);
    try {
      while (m_directories.size() > 0) {
        const int last = m_directories.size() - 1;
        const lang::String directory = m_directories[last];
        m_directories.remove(last);
        globDirectory(directory);
      }
      if (more()) {
        fill();
      }
    } catch (...) {
      freeGlob();
      throw;
    }
  }

  ~Impl() override { freeGlob(); }

  bool more() const { return m_found && size_t(m_index) < m_glob.gl_pathc; }

  const Data& data() const { return m_current; }

  void next() {
    if (!more()) {
      return;
    }
    ++m_index;
    if (more()) {
      fill();
    } else {
      // After the last match the list is freed; data() still returns the last filled entry.
      freeGlob();
    }
  }

 private:
  void globDirectory(const lang::String& directory) {
    const PathName path(directory, m_filePattern);
    // Once a search has matched, later results are appended; until then each unmatched search is
    // reset, since GLOB_APPEND needs the result of an earlier successful call.
    if (m_found) {
      globPath(path, GLOB_MARK | GLOB_APPEND, &m_glob);
      return;
    }
    if (globPath(path, GLOB_MARK, &m_glob) == 0 && m_glob.gl_pathc > 0) {
      m_found = true;
    } else {
      globfree(&m_glob);
      std::memset(&m_glob, 0, sizeof(m_glob));
    }
  }

  void fill() {
    const char* match = m_glob.gl_pathv[m_index];
    m_current = Data();
    struct stat status;
    if (stat(match, &status) == 0) {
      if (S_ISREG(status.st_mode)) {
        m_current.attributes |= ATTRIB_FILE;
      }
      if (status.st_mode & S_IWOTH) {
        m_current.attributes |= ATTRIB_OTHERS_WRITABLE;
      }
      if (S_ISDIR(status.st_mode)) {
        m_current.attributes |= ATTRIB_DIRECTORY;
      }
      m_current.time = int(status.st_mtime);
      m_current.size = int(static_cast<unsigned int>(status.st_size));
    }
    m_current.path = PathName(lang::String(match));
  }

  void freeGlob() {
    if (m_found) {
      globfree(&m_glob);
      std::memset(&m_glob, 0, sizeof(m_glob));
      m_found = false;
    }
  }

  lang::String m_filePattern;
  lang::String m_directory;
  int m_flags;
  lang::Array<lang::String> m_directories;
  Data m_current;
  int m_index;
  bool m_found;
  glob_t m_glob;
};

FindFile::FindFile(const lang::String& pattern, int flags) : m_impl(new Impl(pattern, flags)) {}

FindFile::~FindFile() {}

bool FindFile::more() const {
  return m_impl->more();
}

const FindFile::Data& FindFile::data() const {
  return m_impl->data();
}

void FindFile::next() {
  m_impl->next();
}

// Runs the whole search only to learn whether anything matched.
bool FindFile::isFileExist(const lang::String& pattern, int flags) {
  return FindFile(pattern, flags).more();
}

}  // namespace io
