// The text side of effect files: loading, include expansion and tokens.

#include <cstring>

#include "gr/gl/GL_EffectParser.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

// INCLUDE_LENGTH is 8: the directive word without the array's terminating NUL.
const char INCLUDE[] = "#include";
const int INCLUDE_LENGTH = sizeof(INCLUDE) - 1;

// Bytes that end a word; the last five are tokens of their own.
bool isSeparator(char c) {
  // NUL counts as a separator, so word scanning stops at the end of the text.
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case ';':
    case '=':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

bool isOneCharacterToken(char c) {
  return c == '#' || c == ';' || c == '=' || c == '{' || c == '}';
}

bool contains(const lang::Array<lang::String>& names, const lang::String& name) {
  for (const lang::String& seen : names) {
    if (seen == name) {
      return true;
    }
  }
  return false;
}

bool startsWith(const lang::String& text, const char* prefix) {
  const int length = int(std::strlen(prefix));
  return text.length() >= length && std::memcmp(text.c_str(), prefix, size_t(length)) == 0;
}

}  // namespace

// The stream's available count is taken as the whole size, and the buffer gets one extra byte for
// the NUL. For example, a 10-byte file fills text[0..9] and text[10] is 0.
void GL_EffectParser::loadFileContent(const lang::String& path, lang::Array<char>& text) {
  io::FileInputStream in(path);
  const int size = in.available();
  if (size < 0) {
    lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", path)));
  }
  text.resize(size + 1, '\0');
  int done = 0;
  while (done < size) {
    const int got = in.read(text.data() + done, size - done);
    // A read that delivers nothing before size bytes have arrived is reported as a truncated file.
    if (got <= 0) {
      lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", path)));
    }
    done += got;
  }
  text[size] = '\0';
}

void GL_EffectParser::loadAndPreProcess(const lang::String& path,
                                        const lang::Array<lang::String>& lines,
                                        lang::Array<char>& text) {
  loadFileContent(path, text);
  lang::String prefix;
  for (const lang::String& line : lines) {
    prefix.append(line);
    prefix.append(1, '\n');
  }
  // The prefix goes in before include expansion, so an #include among the prefix lines is expanded
  // too.
  text.add(0, 0, prefix.c_str(), prefix.length());
  parseIncludes(text, path);
}

bool GL_EffectParser::findIncludeFilename(const char* text, const lang::String& file,
                                          lang::String& name, const char*& begin,
                                          const char*& end) {
  // strstr finds the first occurrence anywhere in the text, not only at the start of a line.
  const char* directive = std::strstr(text, INCLUDE);
  if (!directive) {
    return false;
  }
  const char* afterWord = directive + INCLUDE_LENGTH;
  // lineEnd stops at CR, LF or the terminating NUL, and the quotes are searched for only between
  // the word and that point.
  const char* lineEnd = afterWord + std::strcspn(afterWord, "\r\n");
  const char* open =
      static_cast<const char*>(std::memchr(afterWord, '"', size_t(lineEnd - afterWord)));
  const char* close =
      open ? static_cast<const char*>(std::memchr(open + 1, '"', size_t(lineEnd - open - 1)))
           : nullptr;
  if (!close) {
    lang::throwError(GraphicsException(lang::Format("File {0}: Malformed #include!", file)));
  }
  // For #include "light.glsl", name becomes light.glsl; end excludes the line break, which stays
  // in the text after the replacement.
  name.assign(open + 1, int(close - open - 1));
  begin = directive;
  end = lineEnd;
  return true;
}

void GL_EffectParser::parseIncludes(lang::Array<char>& text, const lang::String& path) {
  const io::PathName file(path);
  const lang::String folder = file.parent().toString();
  // Every include of one expansion counts once, so a text can grow only by the files of
  // the folder and every cycle ends here.
  lang::Array<lang::String> seen;
  // The including file counts as seen, so including itself is reported. A name included a second
  // time anywhere in the expansion is reported the same way, whether or not it forms a cycle.
  seen.add(file.filename());
  lang::String name;
  const char* begin = nullptr;
  const char* end = nullptr;
  // Each round rescans from the start, so includes brought in by an included file are found in
  // later rounds.
  while (findIncludeFilename(text.data(), path, name, begin, end)) {
    if (contains(seen, name)) {
      lang::throwError(GraphicsException(lang::Format(
          "File {0} contains cyclic dependencies ({1}) which are not supported!", path, name)));
    }
    seen.add(name);
    const int first = int(begin - text.data());
    const int last = int(end - text.data());
    lang::Array<char> included;
    // Names resolve against the top file's folder, whichever file wrote the include. The included
    // bytes, without their NUL, take the place of the directive from '#' to the line end.
    loadFileContent(resolveInFolder(folder, name, path), included);
    text.add(first, last, included.data(), included.size() - 1);
  }
}

lang::String GL_EffectParser::resolveInFolder(const lang::String& folder, const lang::String& name,
                                              const lang::String& referrer) {
  const lang::String resolved = io::PathName(folder, name).toString();
  // With a folder such as "fx", only results beginning "fx/" pass; with no folder, results that
  // are absolute or start by going up are refused.
  const bool inside = folder.length() == 0 ? !startsWith(resolved, "/") &&
                                                 !startsWith(resolved, "../") && !(resolved == "..")
                                           : startsWith(resolved, (folder + "/").c_str());
  if (!inside || name.length() == 0) {
    lang::throwError(GraphicsException(
        lang::Format("File {0}: \"{1}\" is not a file of the shader folder", referrer, name)));
  }
  return resolved;
}

void GL_EffectParser::tokenize(const char* text, lang::Array<lang::String>& tokens,
                               lang::Array<int>& lineNumbers) {
  int line = 1;
  // Each round reads one word, then handles the separator after it; the loop's ++cursor steps past
  // that separator.
  for (const char* cursor = text;; ++cursor) {
    const char* word = cursor;
    while (!isSeparator(*cursor)) {
      ++cursor;
    }
    if (cursor > word) {
      lang::String token;
      token.assign(word, int(cursor - word));
      tokens.add(token);
      lineNumbers.add(line);
    }
    if (*cursor == '\0') {
      return;
    }
    if (isOneCharacterToken(*cursor)) {
      lang::String token;
      token.assign(1, *cursor);
      tokens.add(token);
      lineNumbers.add(line);
    } else if (*cursor == '\n') {
      ++line;
    }
  }
}

}  // namespace gr
