#pragma once

// Creates or replaces a file atomically. The bytes go to a temporary file beside the
// target, which replaces the target only once everything has reached the disk, so a failed
// or interrupted write leaves the previous file intact. Used for the per-user saves, the
// files the game saves into its data folder and the scene writer's output.
//
// The temporary file is "<target>:tmp-XXXXXX", owner-only for as long as it has that name,
// so that a write killed at any moment leaves a file for nobody else that removeLeftovers
// recognises; the rights the file is to have come once it holds the target's name. A
// folder that refuses the ':' name in any way (FAT and exFAT, natively or through FUSE)
// gets "<target>.tmp-XXXXXX" instead, which the sweep leaves alone.

#include <cstdio>

#include "io/OutputStream.h"

namespace io {

class AtomicFileOutputStream : public OutputStream {
 public:
  // The rights the finished file has.
  enum class Rights {
    // Those of an ordinary write: a new file gets what the process's file mode mask
    // leaves of 0666, a replaced file keeps its own.
    USUAL,
    // Owner-only (0600), whatever the mask and the replaced file had: the player's saves.
    OWNER_ONLY,
  };

  // How the finished file takes the target's name.
  enum class Placing {
    // In place of any file of that name (rename(2)).
    REPLACE,
    // Only where no file of that name exists, never replacing one (link(2), or, where the
    // file system keeps no hard links, renameat2(2) with RENAME_NOREPLACE): a copy that
    // must be whole under its name and must not take another's.
    NEW_NAME_ONLY,
  };

  // Throws io::IOException when the file cannot be created, or when the path holds a NUL
  // byte (the file system would see another name).
  explicit AtomicFileOutputStream(const lang::String& path, Rights rights = Rights::USUAL,
                                  Placing placing = Placing::REPLACE);
  // Completes the write as close() does, unless an exception is passing through the
  // scope that made the stream: an interrupted write is dropped and the previous file
  // stays. A failure here can only be reported on standard error.
  ~AtomicFileOutputStream() override;

  AtomicFileOutputStream(const AtomicFileOutputStream&) = delete;
  AtomicFileOutputStream& operator=(const AtomicFileOutputStream&) = delete;

  // Any short write throws io::IOException.
  void write(const void* data, int count) override;
  // The full path of the target file.
  lang::String toString() const override;

  // Flushes the data to the disk and puts the file in place of the target; throws
  // io::IOException (and leaves the previous file intact) when that fails, and for
  // Placing::NEW_NAME_ONLY also when the name is taken. Rights that cannot be given once
  // the file holds its name (a file system that keeps none) leave it owner-only: the save
  // stands, never wider open than asked.
  void close();
  // close(), except that a name taken already (Placing::NEW_NAME_ONLY) drops the file and
  // returns false instead of throwing.
  bool closeUnlessTaken();

  // Removes from folder and every folder below it (not through symbolic links) the
  // temporary files of writes that never completed: a process killed while it wrote
  // leaves one for good. Only files of the stream's own naming ("<target>:tmp-XXXXXX",
  // six letters or digits; no name a script saves under holds a ':'), regular, owned by
  // this user, open to nobody else and not locked by a live writer are removed; anything
  // else stays, the ".tmp-" names of folders that refuse ':' included. Returns how many
  // were removed; a folder that cannot be read removes none.
  static int removeLeftovers(const lang::String& folder);

  // The call that creates a temporary file, with open(2)'s arguments and result. Tests
  // replace it to act as a folder that refuses names, or to look at a file as it is
  // created; null restores open(2).
  using CreateCall = int (*)(const char* path, int flags, unsigned mode);
  static void setCreateCall(CreateCall create);
  // The call that gives the finished file the target's name, with rename(2)'s arguments and
  // result and the placing asked for. Tests replace it to stop the process just before or
  // just after, or to act as a file system without hard links; null restores the usual.
  using PlaceCall = int (*)(const char* temporaryPath, const char* path, Placing placing);
  static void setPlaceCall(PlaceCall place);
  // The file the process's mask is read from (its status in /proc); tests name another to
  // see when it is read and how its absence or a missing "Umask:" line is taken. Empty
  // restores the usual.
  static void setMaskStatusPath(const lang::String& path);

 private:
  void discard();

  FILE* m_file;
  lang::String m_path;
  lang::String m_temporaryPath;
  Rights m_rights;
  Placing m_placing;
  int m_uncaughtAtOpen;
};

}  // namespace io
