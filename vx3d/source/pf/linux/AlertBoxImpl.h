#pragma once

// The alert box of this platform: the installed back end (the window system's message
// box), or standard error when there is none or it cannot show the alert.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class AlertBoxBackEnd;

class AlertBoxImpl : public lang::Object {
 public:
  // The index of the button pressed, or -1 when no button could be pressed.
  int show(const lang::String& title, const lang::String& text,
           const lang::Array<lang::String>& buttons);

  static void setBackEnd(AlertBoxBackEnd* backEnd);
  static AlertBoxBackEnd* backEnd();
};

}  // namespace pf
