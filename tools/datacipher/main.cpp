// vx-datacipher: enciphers or deciphers one file with the data-file or the save-file key.
//
//   vx-datacipher encipher|decipher [--save-key] [--stamp-level] <input> <output>
//
// The keys are the game's own settings (VX_DATA_FILE_KEY, VX_SAVE_FILE_KEY and their
// _FILE forms), so the tool and the game always agree. --stamp-level (encipher only)
// appends the assignment of the level's "filename" field, the output's last path
// component, which the level loader checks before it accepts a level.
//
// The cipher hides files from casual reading; it is no protection (the keys ship with
// the program).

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

// The level loader wants the file's own name; a later assignment replaces an earlier one.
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
  std::string stamped = text;
  if (!stamped.empty() && stamped.back() != '\n') {
    stamped += '\n';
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
