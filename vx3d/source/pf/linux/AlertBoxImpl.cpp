/*
 * Shows an alert through the process-wide back end, or falls back to a line on standard error. The
 * pointer is atomic, so setBackEnd and show may run on different threads, and show reads it once.
 */
#include "pf/linux/AlertBoxImpl.h"

#include <atomic>
#include <cstdio>

#include "pf/AlertBoxBackEnd.h"

namespace pf {

namespace {

std::atomic<AlertBoxBackEnd*> g_backEnd(nullptr);

void writeToStandardError(const lang::String& title, const lang::String& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace

int AlertBoxImpl::show(const lang::String& title, const lang::String& text,
                       const lang::Array<lang::String>& buttons) {
  AlertBoxBackEnd* backEnd = g_backEnd.load();
  const int pressed = backEnd ? backEnd->showAlert(title, text, buttons) : -1;
  // A back end's index outside the buttons counts as failure: e.g. 3 for two buttons prints the
  // text and answers -1.
  if (pressed < 0 || pressed >= buttons.size()) {
    writeToStandardError(title, text);
    return -1;
  }
  return pressed;
}

void AlertBoxImpl::setBackEnd(AlertBoxBackEnd* backEnd) {
  g_backEnd.store(backEnd);
}

AlertBoxBackEnd* AlertBoxImpl::backEnd() {
  return g_backEnd.load();
}

}  // namespace pf
