#pragma once

// The alert box's screen side on this platform: SDL's modal message box. Start-up
// installs one with pf::AlertBox::setBackEnd; when SDL cannot show the box (no display)
// the alert box falls back to standard error. The header shows SDL's message-box record
// so that tests can check what a fake in place of SDL's call receives.

#include <SDL_messagebox.h>

#include "pf/AlertBoxBackEnd.h"

namespace framework {

class LinuxOSAlertBox : public pf::AlertBoxBackEnd {
 public:
  // SDL_ShowMessageBox's shape: 0 and the pressed button's id on success.
  typedef int (*ShowMessageBox)(const SDL_MessageBoxData* data, int* buttonId);

  // Tests pass a fake in place of SDL's call.
  explicit LinuxOSAlertBox(ShowMessageBox show = nullptr);

  // The buttons run left to right; Return presses the first and Escape the last.
  int showAlert(const lang::String& title, const lang::String& text,
                const lang::Array<lang::String>& buttons) override;

 private:
  ShowMessageBox m_show;
};

}  // namespace framework
