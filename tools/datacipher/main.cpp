// vx-datacipher: enciphers or deciphers one file with the data-file or the save-file key.
//
//   vx-datacipher encipher|decipher [--save-key] [--stamp-level] <input> <output>
//
// The keys are the game's own settings (VX_DATA_FILE_KEY, VX_SAVE_FILE_KEY and their
// _FILE forms), so the tool and the game always agree. --stamp-level (encipher only)
// sets the level's "filename" field to the output's last path component, which the level
// loader checks before it accepts a level: an assignment of the field already there on a
// line of its own (as a deciphered level that was stamped has) is replaced, so that a
// decipher and encipher round trip gives back the same file.
//
// The cipher hides files from casual reading; it is no protection (the keys ship with
// the program).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lang/Exception.h"
#include "lang/Format.h"
#include "levels/FileCipher.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: vx-datacipher encipher|decipher [--save-key] [--stamp-level] <input> "
               "<output>\n");
  return 2;
}

bool readFile(const char* path, std::string& bytes) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    return false;
  }
  char piece[4096];
  for (size_t count; (count = std::fread(piece, 1, sizeof piece, file)) > 0;) {
    bytes.append(piece, count);
  }
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool writeFile(const char* path, const cipher::Bytes& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    return false;
  }
  const bool written =
      std::fwrite(bytes.data(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
  return std::fclose(file) == 0 && written;
}

// Whether line assigns one string literal to the level's top-level "filename" field, as a
// stamp does: `filename = "..."` from the first column, nothing after it but blanks or a ';'.
bool isFileNameAssignment(const std::string& line) {
  const std::string field = "filename";
  if (line.compare(0, field.size(), field) != 0) {
    return false;
  }
  size_t at = line.find_first_not_of(" \t", field.size());
  if (at == std::string::npos || line[at] != '=') {
    return false;
  }
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '\'')) {
    return false;
  }
  const char quote = line[at];
  for (++at; at < line.size() && line[at] != quote; ++at) {
    if (line[at] == '\\') {
      ++at;
    }
  }
  return at < line.size() && line.find_first_not_of(" \t;\r", at + 1) == std::string::npos;
}

// The level loader wants the file's own name: the text without its earlier stamps, and the
// assignment of the output's name at its end.
std::string stampLevel(const std::string& text, const char* outputPath) {
  const char* slash = std::strrchr(outputPath, '/');
  const std::string name = slash ? slash + 1 : outputPath;
  std::string quoted;
  for (char c : name) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  std::string stamped;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (!isFileNameAssignment(line)) {
      stamped += line + '\n';
    }
    start = end + 1;
  }
  return stamped + "filename = \"" + quoted + "\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    return usage();
  }
  const std::string mode = argv[1];
  if (mode != "encipher" && mode != "decipher") {
    return usage();
  }
  bool saveKey = false;
  bool stamp = false;
  int next = 2;
  for (; next < argc - 2; ++next) {
    if (std::strcmp(argv[next], "--save-key") == 0) {
      saveKey = true;
    } else if (std::strcmp(argv[next], "--stamp-level") == 0) {
      stamp = true;
    } else {
      return usage();
    }
  }
  if (next != argc - 2 || (stamp && mode != "encipher")) {
    return usage();
  }
  const char* input = argv[argc - 2];
  const char* output = argv[argc - 1];

  cipher::Bytes key;
  try {
    key = cipher::configuredKey(saveKey ? cipher::SAVE_FILE_KEY : cipher::DATA_FILE_KEY);
  } catch (const lang::Throwable& e) {
    std::fprintf(stderr, "vx-datacipher: %s\n", e.getMessage().format().c_str());
    return 1;
  }
  std::string text;
  if (!readFile(input, text)) {
    std::fprintf(stderr, "vx-datacipher: cannot read %s\n", input);
    return 1;
  }
  if (stamp) {
    text = stampLevel(text, output);
  }
  cipher::Bytes in;
  in.resize(int(text.size()), 0);
  std::memcpy(in.data(), text.data(), text.size());
  cipher::Bytes out;
  const bool ok =
      mode == "encipher" ? cipher::encrypt(key, in, out) : cipher::decrypt(key, in, out);
  if (!ok) {
    std::fprintf(stderr, "vx-datacipher: %s does not %s with the %s key\n", input, mode.c_str(),
                 saveKey ? "save-file" : "data-file");
    return 1;
  }
  if (!writeFile(output, out)) {
    std::fprintf(stderr, "vx-datacipher: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
