/*
 * Maps member files to byte ranges inside larger bundle files, and builds such bundles. parseIndex
 * reads a text index of entries with four fields (bundle, member, offset and size) separated by
 * commas or newlines. It checks each range against its bundle's length and records it through
 * addFile, and the lookups then fetch the stored descriptor. generateBundle works the other way:
 * it joins every found file into one bundle and writes one index line per file. Names are made
 * relative to a prefix, so parseIndex can resolve them against its base directory.
 */
#include "io/FileBundle.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/FileOutputStream.h"
#include "io/FindFile.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "io/std/FileStreamSupport.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Integer.h"
#include "lang/OutOfMemoryException.h"

namespace io {

namespace {

// Splits the index text in place into tokens separated by runs of commas and newlines,
// remembering the line each token starts on.
class IndexTokens {
 public:
  // Tokens are cut out of the caller's buffer, which must stay alive and writable while they are
  // in use.
  explicit IndexTokens(char* text) : m_next(text), m_line(1) {}

  // The next token, or null at the end of the text.
  const char* next(int* line) {
    // Runs of separators are skipped together, so empty fields never appear as tokens.
    while (*m_next == ',' || *m_next == '\n') {
      if (*m_next == '\n') {
        ++m_line;
      }
      ++m_next;
    }
    if (!*m_next) {
      return nullptr;
    }
    char* token = m_next;
    *line = m_line;
    while (*m_next && *m_next != ',' && *m_next != '\n') {
      ++m_next;
    }
    if (*m_next) {
      // The separator becomes the token's terminator; a newline is counted first.
      if (*m_next == '\n') {
        ++m_line;
      }
      *m_next++ = 0;
    }
    return token;
  }

 private:
  char* m_next;
  int m_line;
};

[[noreturn]] void throwCorrupted() {
  lang::throwError(DataCorruptedException(lang::Format("FileBundle corrupted")));
}

// The length of a bundle file in bytes, or -1 when it cannot be read.
int64_t bundleLength(const lang::String& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return -1;
  }
  int64_t length = -1;
  // The length is measured by seeking to the end; a directory, or a file that cannot seek, stays
  // at -1.
  if (!isDirectory(file) && std::fseek(file, 0, SEEK_END) == 0) {
    length = std::ftell(file);
  }
  std::fclose(file);
  return length;
}

// The text after the first occurrence of prefix, or the whole path without one.
lang::String afterPrefix(const lang::String& path, const lang::String& prefix) {
  // The first occurrence anywhere in the path counts: data/levels/a.lvl with prefix data/ gives
  // levels/a.lvl.
  const int at = path.indexOf(prefix, 0);
  if (at < 0) {
    return path;
  }
  return lang::String().assign(path, at + prefix.length());
}

// The reader splits fields at commas and newlines and drops empty ones, so such a name
// could not be read back as written.
void checkListable(const lang::String& name, const lang::String& indexFile) {
  const char* text = name.c_str();
  // An empty name fails, as does one holding a comma, a newline or a zero byte.
  bool listable = name.length() > 0;
  for (int i = 0; i < name.length(); ++i) {
    if (text[i] == ',' || text[i] == '\n' || text[i] == 0) {
      listable = false;
    }
  }
  if (!listable) {
    lang::throwError(IOException(lang::Format(
        "Cannot list \"{0}\" in bundle index {1}: a name must not be empty or hold a comma "
        "or a line break",
        name, indexFile)));
  }
}

}  // namespace

FileBundle::FileBundle() {}

FileBundle::~FileBundle() {}

void FileBundle::parseIndex(const lang::String& indexFile, const lang::String& baseDir) {
  lang::Array<char> text;
  {
    FileInputStream in(indexFile);
    const int announced = in.available();
    // Room is needed for the terminating zero added below, and INT_MAX bytes plus one would
    // overflow the int size.
    if (announced >= INT_MAX) {
      lang::throw_OutOfMemoryException();
    }
    // The zero at the end is what stops the tokenizer.
    text.resize(announced + 1, 0);
    const int got = in.read(text.data(), announced);
    text[got] = 0;
  }
  // Bundle lengths are looked up once per bundle file; -1 marks one that cannot be read.
  lang::Hashtable<lang::String, int64_t, lang::Hash<lang::String> > lengths;
  IndexTokens tokens(text.data());
  int line = 0;
  const char* first = tokens.next(&line);
  // An index without any entry is treated as corrupt.
  if (!first) {
    throwCorrupted();
  }
  // The fields after an entry's first one must all be there.
  const auto nextField = [&]() {
    const char* token = tokens.next(&line);
    if (!token) {
      throwCorrupted();
    }
    return token;
  };
  for (; first; first = tokens.next(&line)) {
    const int entryLine = line;
    // Both names are joined to baseDir, so an index lists them relative to it.
    const lang::String bundle = PathName(baseDir, lang::String(first)).toString();
    const lang::String member = PathName(baseDir, lang::String(nextField())).toString();
    const int offset = lang::Integer::parse(nextField());
    const int size = lang::Integer::parse(nextField());

    // Each bundle is opened for its length only once, however many entries name it.
    if (!lengths.containsKey(bundle)) {
      lengths.put(bundle, bundleLength(bundle));
    }
    const int64_t length = lengths.get(bundle);
    if (length < 0) {
      lang::throwError(DataCorruptedException(
          lang::Format("FileBundle corrupted: {0} line {1}: cannot read bundle file {2}", indexFile,
                       double(entryLine), bundle)));
    }
    // The sum is taken in 64 bits so large values cannot overflow. Example: offset 90 with size 20
    // in a 100-byte bundle reaches 110 and throws.
    if (offset < 0 || size < 0 || int64_t(offset) + size > length) {
      lang::throwError(DataCorruptedException(
          lang::Format("FileBundle corrupted: {0} line {1}: {2} at offset {3} with size {4} lies "
                       "outside {5} of {6} bytes",
                       indexFile, double(entryLine), member, double(offset), double(size), bundle,
                       double(length))));
    }
    addFile(member, bundle, offset, size);
  }
}

void FileBundle::addFile(const lang::String& file, const lang::String& bundle, int offset,
                         int size) {
  m_files.put(file, FileDescriptor(bundle, offset, size));
}

bool FileBundle::containsFile(const lang::String& file) const {
  return m_files.containsKey(file);
}

// Shared by the three getters; an unknown name throws lang::Exception rather than returning a
// default.
const FileDescriptor& FileBundle::descriptor(const lang::String& file) const {
  if (!m_files.containsKey(file)) {
    lang::throwError(lang::Exception(lang::Format("File not found in bundle")));
  }
  return m_files.get(file);
}

int FileBundle::getOffset(const lang::String& file) const {
  return descriptor(file).offset;
}

int FileBundle::getSize(const lang::String& file) const {
  return descriptor(file).size;
}

const lang::String& FileBundle::getBundle(const lang::String& file) const {
  return descriptor(file).bundle;
}

FileBundle::Iterator FileBundle::begin() const {
  return m_files.getIterator();
}

FileBundle::Iterator FileBundle::end() const {
  return Iterator(nullptr, 0, 0, nullptr);
}

void FileBundle::generateBundle(const lang::String& indexFile, const lang::String& bundleFile,
                                const lang::String& searchPattern, const lang::String& prefix,
                                const lang::Array<lang::String>& excludes) {
  // These are matched in lower case as substrings of every found path. The output files are
  // therefore never packed into themselves, and an exclude rejects any path that contains it.
  lang::Array<lang::String> exclusions;
  exclusions.add(PathName(indexFile).filename().toLowerCase());
  exclusions.add(PathName(bundleFile).filename().toLowerCase());
  for (int i = 0; i < excludes.size(); ++i) {
    exclusions.add(PathName(excludes[i]).toString().toLowerCase());
  }

  const lang::String bundlePath = PathName(bundleFile).toString();
  FileOutputStream index(indexFile);
  FileOutputStream bundle(bundlePath);
  const lang::String pattern = PathName(searchPattern).toString();
  const lang::String prefixPath = PathName(prefix).toString();
  const lang::String bundleName = afterPrefix(bundlePath, prefixPath);
  // Checked before any file is packed, since every index line starts with this name.
  checkListable(bundleName, indexFile);

  // Kept in 64 bits so its sum with the next size can be compared against INT_MAX, the largest
  // offset parseIndex reads back as an int.
  int64_t offset = 0;
  lang::Array<char> bytes;
  for (FindFile found(pattern, FindFile::FLAG_RECURSE); found.more(); found.next()) {
    const FindFile::Data& data = found.data();
    // Directories, and files that other users could have changed, are not packed.
    if (data.attributes & (FindFile::ATTRIB_OTHERS_WRITABLE | FindFile::ATTRIB_DIRECTORY)) {
      continue;
    }
    const lang::String path = data.path.toString();
    const lang::String lowerPath = path.toLowerCase();
    bool excluded = false;
    for (int i = 0; i < exclusions.size() && !excluded; ++i) {
      excluded = lowerPath.indexOf(exclusions[i], 0) >= 0;
    }
    if (excluded) {
      continue;
    }
    const lang::String memberName = afterPrefix(path, prefixPath);
    checkListable(memberName, indexFile);

    FileInputStream member(path);
    const int size = member.available();
    if (offset + size > INT_MAX) {
      lang::throwError(IOException(
          lang::Format("Bundle {0} cannot hold {1}: offsets are limited to 2147483647 bytes",
                       bundlePath, path)));
    }
    bytes.resize(size, 0);
    // A short read throws rather than leaving the recorded offsets out of step with the bundle's
    // contents.
    if (member.read(bytes.data(), size) != size) {
      lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", path)));
    }
    bundle.write(bytes.data(), size);
    // Writes one index line per member, in the field order parseIndex expects: bundle, member,
    // offset, size.
    const lang::String line =
        lang::Format("{0},{1},{2d},{3d}\n", bundleName, memberName, double(offset), double(size))
            .format();
    index.write(line.c_str(), line.length());
    offset += size;
  }
  bundle.close();
  index.close();
}

}  // namespace io
