#pragma once

// What shows an alert on the screen. The platform layer installs one at start-up (the
// window system's message box); without one the alert's text goes to standard error.
// Tests install their own.

#include "lang/Array.h"
#include "lang/String.h"

namespace pf {

class AlertBoxBackEnd {
 public:
  virtual ~AlertBoxBackEnd() {}
  // Shows a modal alert with the buttons in order and returns the index of the button
  // pressed, or -1 when the alert could not be shown or was closed without a button.
  virtual int showAlert(const lang::String& title, const lang::String& text,
                        const lang::Array<lang::String>& buttons) = 0;
};

}  // namespace pf
