#include "io/AtomicFileOutputStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "io/IOException.h"
#include "io/PathName.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Format.h"

namespace io {

namespace {

// What the stream puts between its target's name and its six letters. Every name a script
// saves under is refused when it holds a ':' (io::isNameInsideRoot), so no finished save
// can look like a temporary file, whatever its rights.
const char kTemporaryMarker[] = ":tmp-";
// The marker where the folder refuses a ':' name (FAT and exFAT answer EINVAL, through FUSE
// ENOENT or EPERM; a folder that refuses it for another cause, no right or no room,
// refuses this one as well, and the first refusal is reported). Such a folder
// accepts no name that a script could not save under as well (it refuses ':' and NUL,
// the only bytes a script's name may not hold, and keeps no rights of its own that could
// tell files apart), so these names are never swept: a write killed there leaves its
// temporary file for good rather than risk a finished save.
const char kFallbackMarker[] = ".tmp-";
const size_t kMarkerLength = sizeof kTemporaryMarker - 1;
const char kUniqueAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const size_t kUniqueLetters = 6;
// Names tried before the stream gives up; a name is taken already only by chance.
const int kCreateAttempts = 100;
const mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
const mode_t kPermissionBits = 0777;
// Taken for the process's mask when it cannot be read: a new file is then owner-only,
// never more open than the mask asked for.
const mode_t kMaskWhenUnknown = 077;
// Where the kernel shows the calling thread's mask (since Linux 4.7).
const char kThreadStatusPath[] = "/proc/thread-self/status";

// No path the engine joins is longer than a PathName holds, and every folder on it takes
// at least two of its bytes: no save lies deeper below a swept folder.
const int kDeepestSaveFolder = PathName::BUFFER_SIZE / 2;

bool isUniqueLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "<target>:tmp-XXXXXX" with a target name of at least one character.
bool hasTemporaryName(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 1 + kMarkerLength + kUniqueLetters ||
      std::memcmp(name + length - kUniqueLetters - kMarkerLength, kTemporaryMarker,
                  kMarkerLength) != 0) {
    return false;
  }
  for (size_t i = length - kUniqueLetters; i < length; ++i) {
    if (!isUniqueLetter(name[i])) {
      return false;
    }
  }
  return true;
}

// The six letters of a temporary name, from the kernel's random source; false (with errno
// set) when it fails.
bool drawUniqueLetters(char* letters) {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != ssize_t(sizeof bits)) {
    return false;
  }
  const size_t alphabet = sizeof kUniqueAlphabet - 1;
  for (size_t i = 0; i < kUniqueLetters; ++i) {
    letters[i] = kUniqueAlphabet[bits % alphabet];
    bits /= alphabet;
  }
  letters[kUniqueLetters] = 0;
  return true;
}

// What creates a temporary file and what gives it the target's name: open(2), rename(2)
// and link(2), unless a test put its own calls in their place.
AtomicFileOutputStream::CreateCall createCall = nullptr;
AtomicFileOutputStream::PlaceCall placeCall = nullptr;
lang::String maskStatusPath;

int createFile(const char* path, int flags, mode_t mode) {
  return createCall ? createCall(path, flags, mode) : open(path, flags, mode);
}

int placeFile(const char* temporaryPath, const char* path,
              AtomicFileOutputStream::Placing placing) {
  if (placeCall) {
    return placeCall(temporaryPath, path, placing);
  }
  return placing == AtomicFileOutputStream::Placing::REPLACE ? std::rename(temporaryPath, path)
                                                             : link(temporaryPath, path);
}

// link(2)'s answers where the file system keeps no hard links (FAT and exFAT, some FUSE
// file systems).
bool meansNoHardLinks(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives the temporary file the name path, where no file of that name exists; 0, or -1
// with errno set (EEXIST when the name is taken). The temporary name is gone afterwards
// unless the call failed.
int placeUnderNewName(const char* temporaryPath, const char* path) {
  if (placeFile(temporaryPath, path, AtomicFileOutputStream::Placing::NEW_NAME_ONLY) == 0) {
    // Both names hold the file now; the lock, still held, keeps the sweep off the
    // temporary one until it is gone.
    ::unlink(temporaryPath);
    return 0;
  }
  const int error = errno;
  if (!meansNoHardLinks(error)) {
    return -1;
  }
  // The FAT and exFAT drivers take the rename that refuses to replace; a file system that
  // knows neither call gets no copy rather than one that could take another's name.
  if (renameat2(AT_FDCWD, temporaryPath, AT_FDCWD, path, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EEXIST) {
    errno = error;
  }
  return -1;
}

// Creates the temporary file of path under a new name, owner-only, and locks it: the lock,
// held until the file has the target's name, is what keeps the sweep of a second running
// program away from it. A folder that refuses the ':' name in any way but as taken gets
// one of the fallback naming; when that fails too, errno tells why the first was refused.
// Returns the descriptor, or -1 with errno set.
int createLocked(const lang::String& path, lang::String* temporaryPath) {
  const char* marker = kTemporaryMarker;
  int firstError = 0;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    char letters[kUniqueLetters + 1];
    if (!drawUniqueLetters(letters)) {
      return -1;
    }
    *temporaryPath = path + marker + letters;
    const int descriptor =
        createFile(temporaryPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (descriptor < 0 && errno == EEXIST) {
      continue;
    }
    if (descriptor < 0 && marker == kTemporaryMarker) {
      firstError = errno;
      marker = kFallbackMarker;
      continue;
    }
    if (descriptor < 0) {
      errno = firstError != 0 ? firstError : errno;
      return -1;
    }
    // Where the file system keeps no locks, the sweep cannot take one either and leaves
    // the file: a failed lock costs the clean-up, not the save.
    (void)flock(descriptor, LOCK_EX);
    struct stat created;
    if (fstat(descriptor, &created) != 0) {
      const int error = errno;
      ::unlink(temporaryPath->c_str());
      ::close(descriptor);
      errno = error;
      return -1;
    }
    // A sweep that came between the creation and the lock removed the file: another name.
    if (created.st_nlink > 0) {
      return descriptor;
    }
    ::close(descriptor);
  }
  errno = EEXIST;
  return -1;
}

// The process's file mode mask. umask(2) tells it only by changing it, which would give a
// file that another thread creates meanwhile the wrong rights; the kernel shows it in the
// thread's status instead (since Linux 4.7).
mode_t processMask() {
  FILE* status =
      std::fopen(maskStatusPath.length() > 0 ? maskStatusPath.c_str() : kThreadStatusPath, "re");
  if (!status) {
    return kMaskWhenUnknown;
  }
  mode_t mask = kMaskWhenUnknown;
  char line[256];
  bool atLineStart = true;
  while (std::fgets(line, sizeof line, status)) {
    unsigned value = 0;
    if (atLineStart && std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = mode_t(value) & kPermissionBits;
      break;
    }
    // A line longer than the buffer comes in pieces; only its first one starts a line.
    atLineStart = std::strchr(line, '\n') != nullptr;
  }
  std::fclose(status);
  return mask;
}

// The rights the finished file takes once it has the target's name, read before it has:
// afterwards the target is the file itself.
mode_t finalMode(const lang::String& path, AtomicFileOutputStream::Rights rights,
                 AtomicFileOutputStream::Placing placing) {
  if (rights == AtomicFileOutputStream::Rights::OWNER_ONLY) {
    return kOwnerOnly;
  }
  // Writing over a file keeps its rights; the mask, read from a file, is read only for a
  // new one.
  struct stat target;
  if (placing == AtomicFileOutputStream::Placing::REPLACE && stat(path.c_str(), &target) == 0 &&
      S_ISREG(target.st_mode)) {
    return target.st_mode & kPermissionBits;
  }
  return 0666 & ~processMask();
}

// The rules of a leftover: a temporary file is created owner-only, so a file others may
// use is no temporary file of this user's.
bool isOwnPrivateFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
         (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool isSameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary file name of folder when it keeps the rules of a leftover and no
// writer holds its lock.
bool removeIfAbandoned(int folder, const char* name) {
  struct stat named;
  // Only a regular file is opened: opening a device or a pipe could block or act.
  if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnPrivateFile(named)) {
    return false;
  }
  const int descriptor =
      openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  // Once locked, the name is looked at again: a writer that finished in the meantime
  // gave its file the target's name, and the name may be another file's by now.
  struct stat opened;
  struct stat locked;
  const bool removed = fstat(descriptor, &opened) == 0 && isOwnPrivateFile(opened) &&
                       flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
                       fstatat(folder, name, &locked, AT_SYMLINK_NOFOLLOW) == 0 &&
                       isSameFile(locked, opened) && unlinkat(folder, name, 0) == 0;
  ::close(descriptor);
  return removed;
}

bool isDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Sweeps the open folder and the folders below it, down to depth; takes over the
// descriptor.
int sweepFolder(int descriptor, int depth) {
  DIR* dir = fdopendir(descriptor);
  if (!dir) {
    ::close(descriptor);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (hasTemporaryName(name)) {
      removed += removeIfAbandoned(dirfd(dir), name) ? 1 : 0;
    } else if (depth > 0 && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) &&
               !isDotEntry(name)) {
      // A save may go to any folder below. Links are not followed, so the sweep stays
      // inside and never walks a loop.
      const int below =
          openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (below >= 0) {
        removed += sweepFolder(below, depth - 1);
      }
    }
  }
  closedir(dir);
  return removed;
}

}  // namespace

AtomicFileOutputStream::AtomicFileOutputStream(const lang::String& path, Rights rights,
                                               Placing placing)
    : m_file(nullptr),
      m_path(path),
      m_rights(rights),
      m_placing(placing),
      m_uncaughtAtOpen(std::uncaught_exceptions()) {
  int error = EINVAL;
  // The file system would end the name at a NUL byte and write another file.
  if (!holdsZeroByte(m_path)) {
    const int descriptor = createLocked(m_path, &m_temporaryPath);
    error = errno;
    if (descriptor >= 0) {
      m_file = fdopen(descriptor, "wb");
      if (!m_file) {
        error = errno;
        ::unlink(m_temporaryPath.c_str());
        ::close(descriptor);
      }
    }
  }
  if (!m_file) {
    lang::throwError(IOException(lang::Format("Failed to open {0} for writing, with errno {1}",
                                              shownPath(m_path), double(error))));
  }
}

AtomicFileOutputStream::~AtomicFileOutputStream() {
  if (!m_file) {
    return;
  }
  if (std::uncaught_exceptions() > m_uncaughtAtOpen) {
    discard();
    return;
  }
  try {
    close();
  } catch (...) {
    std::fprintf(stderr, "Failed to save %s\n", m_path.c_str());
  }
}

void AtomicFileOutputStream::write(const void* data, int count) {
  writeFile(m_file, data, count, m_path);
}

lang::String AtomicFileOutputStream::toString() const {
  return m_path;
}

void AtomicFileOutputStream::close() {
  if (!closeUnlessTaken()) {
    lang::throwError(
        IOException(lang::Format("Failed to close {0} with errno {1}", m_path, double(EEXIST))));
  }
}

bool AtomicFileOutputStream::closeUnlessTaken() {
  if (!m_file) {
    return true;
  }
  FILE* file = m_file;
  m_file = nullptr;
  int error = 0;
  if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
    error = errno;
  }
  const mode_t mode = error == 0 ? finalMode(m_path, m_rights, m_placing) : kOwnerOnly;
  if (error == 0) {
    const int placed = m_placing == Placing::REPLACE
                           ? placeFile(m_temporaryPath.c_str(), m_path.c_str(), Placing::REPLACE)
                           : placeUnderNewName(m_temporaryPath.c_str(), m_path.c_str());
    error = placed == 0 ? 0 : errno;
  }
  if (error != 0) {
    ::unlink(m_temporaryPath.c_str());
  } else {
    // Only now, under the target's name, may the file be wider open than owner-only: a
    // process killed before leaves a temporary file the sweep takes, one killed between
    // leaves the whole file owner-only, never wider than asked. When the rights cannot be
    // given (a file system that keeps none of its own) the save stands as it is: its
    // bytes are in place, and the previous file is gone.
    (void)fchmod(fileno(file), mode);
  }
  // Closing releases the lock, now that the file has its final name or none. The bytes
  // reached the disk already, so closing has nothing left to fail on.
  std::fclose(file);
  if (error == EEXIST && m_placing == Placing::NEW_NAME_ONLY) {
    return false;
  }
  if (error != 0) {
    lang::throwError(
        IOException(lang::Format("Failed to close {0} with errno {1}", m_path, double(error))));
  }
  return true;
}

void AtomicFileOutputStream::setCreateCall(CreateCall create) {
  createCall = create;
}

void AtomicFileOutputStream::setPlaceCall(PlaceCall place) {
  placeCall = place;
}

void AtomicFileOutputStream::setMaskStatusPath(const lang::String& path) {
  maskStatusPath = path;
}

int AtomicFileOutputStream::removeLeftovers(const lang::String& folder) {
  const int descriptor =
      folder.length() > 0 ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  return descriptor < 0 ? 0 : sweepFolder(descriptor, kDeepestSaveFolder);
}

void AtomicFileOutputStream::discard() {
  // Unlinked while still locked: once the lock goes, the name may become another write's.
  ::unlink(m_temporaryPath.c_str());
  std::fclose(m_file);
  m_file = nullptr;
}

}  // namespace io
