#pragma once

// A modal alert with a title, a text and a set of buttons chosen by type. show() blocks
// until a button is pressed and answers with the button's result code. The screen side is
// a replaceable back end (AlertBoxBackEnd); with none installed, or when it cannot show
// the alert, the text goes to standard error and the type's default answer is returned.

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class AlertBoxBackEnd;
class AlertBoxImpl;
class AlertBoxListener;

class AlertBox : public lang::Object {
 public:
  // Button sets.
  enum Type {
    TYPE_OK = 0,
    TYPE_OKCANCEL = 1,
    TYPE_ABORTRETRYIGNORE = 2,
    TYPE_YESNO = 3,
    TYPE_RETRYCANCEL = 4,
  };

  // The result codes of the buttons.
  enum Result {
    RESULT_OK = 1,
    RESULT_CANCEL = 2,
    RESULT_ABORT = 3,
    RESULT_RETRY = 4,
    RESULT_IGNORE = 5,
    RESULT_YES = 6,
    RESULT_NO = 7,
  };

  AlertBox();
  ~AlertBox() override;

  AlertBox(const AlertBox&) = delete;
  AlertBox& operator=(const AlertBox&) = delete;

  // Shows the alert and returns the result of the button pressed; a listener (may be
  // null) gets the same value. A type outside the table shows a single "Ok" (result 1).
  int show(const lang::String& title, const lang::String& text, int type,
           AlertBoxListener* listener);

  // The buttons of a type (a type outside the table has the single "Ok").
  static int buttonCount(int type);
  static const char* buttonLabel(int type, int index);
  static int buttonResult(int type, int index);
  // The answer when no button could be pressed: the first button's result.
  static int defaultResult(int type);

  // The back end every alert box uses; not owned; null removes it.
  static void setBackEnd(AlertBoxBackEnd* backEnd);
  static AlertBoxBackEnd* getBackEnd();

 private:
  lang::Ptr<AlertBoxImpl> m_impl;
};

}  // namespace pf
