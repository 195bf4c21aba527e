#pragma once

// The table of files packed into bundle files, read from a bundle index. Once the game
// application installs it as io::FileInputStream::sm_fileBundle, every file stream on a
// listed path reads the member's byte range from its bundle file. generateBundle is the
// tool side: it packs a folder into one bundle file and writes the matching index.

#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io {

// Where one member lives.
struct FileDescriptor {
  // The bundle file's path, joined with the index's base directory.
  lang::String bundle;
  int offset;
  int size;

  FileDescriptor() : offset(0), size(0) {}
  FileDescriptor(const lang::String& bundle, int offset, int size)
      : bundle(bundle), offset(offset), size(size) {}
};

class FileBundle : public lang::Object {
 public:
  typedef lang::Hashtable<lang::String, FileDescriptor, lang::Hash<lang::String> > Table;
  typedef Table::Iterator Iterator;

  FileBundle();
  ~FileBundle() override;

  // Adds the entries of an index whose paths are relative to baseDir. Throws
  // io::DataCorruptedException when the index is malformed or an entry does not lie
  // inside its bundle file; entries read before the error stay.
  void parseIndex(const lang::String& indexFile, const lang::String& baseDir);

  // Sets the entry for file, replacing an earlier one.
  void addFile(const lang::String& file, const lang::String& bundle, int offset, int size);

  bool containsFile(const lang::String& file) const;
  // Each throws lang::Exception when file is not listed.
  int getOffset(const lang::String& file) const;
  int getSize(const lang::String& file) const;
  const lang::String& getBundle(const lang::String& file) const;

  // Walks the (path, descriptor) pairs in the table's order; the iterator tests false
  // once it has passed the last pair, as end() does.
  Iterator begin() const;
  Iterator end() const;

  // Packs the files matching searchPattern (subdirectories included) into bundleFile and
  // lists them in indexFile. Paths containing prefix are recorded from after it; paths
  // containing an excluded text (in any letter case), the index and the bundle itself
  // are left out.
  static void generateBundle(const lang::String& indexFile, const lang::String& bundleFile,
                             const lang::String& searchPattern, const lang::String& prefix,
                             const lang::Array<lang::String>& excludes);

 private:
  const FileDescriptor& descriptor(const lang::String& file) const;

  Table m_files;
};

}  // namespace io
