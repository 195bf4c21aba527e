// Preloaded into the programs the tests start in sanitizer builds: dlclose does nothing,
// so that a library loaded at run time stays mapped until the leak checker runs at exit.
// Mesa unloads its driver when the display closes; without this the leak checker cannot
// name the driver in the stacks of the blocks it loses, and lsan.supp cannot match them.

void* vx_keep_libraries_handle;

int dlclose(void* handle) {
  vx_keep_libraries_handle = handle;
  return 0;
}
