// The leak checker of sanitizer builds reads mesa-lsan.supp beside this file: Mesa's
// llvmpipe drops a few of its own blocks at random while it compiles drawing code for
// new pipeline states, which would otherwise fail a run now and then.
//
// The checker asks for its options before the program's static objects are made, so
// the text is put together in a plain buffer without the library.

// Runs before the sanitizer has set up its shadow memory, so it must not be instrumented.
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char*
__lsan_default_options() {
  static char options[4096];
  static const char prefix[] = "suppressions=";
  static const char name[] = "mesa-lsan.supp";
  const char* file = __FILE__;
  int length = 0;
  int lastSlash = -1;
  for (int i = 0; file[i]; ++i) {
    if (file[i] == '/') {
      lastSlash = i;
    }
  }
  const int room = int(sizeof options) - int(sizeof prefix) - int(sizeof name) - 1;
  if (lastSlash < 0 || lastSlash >= room) {
    return "";
  }
  for (int i = 0; prefix[i]; ++i) {
    options[length++] = prefix[i];
  }
  for (int i = 0; i <= lastSlash; ++i) {
    options[length++] = file[i];
  }
  for (int i = 0; name[i]; ++i) {
    options[length++] = name[i];
  }
  options[length] = '\0';
  return options;
}
