/*
 * Maps an alert type to its fixed button set and runs the alert through the platform
 * implementation. show() builds the labels of the type's set in order and gets back the pressed
 * index, or -1, from AlertBoxImpl. It turns that index into the button's result code, tells the
 * listener and returns the code. The static queries read the same table, so they describe exactly
 * the buttons show() displays.
 */
#include "pf/AlertBox.h"

#include "pf/AlertBoxListener.h"
#include "pf/linux/AlertBoxImpl.h"

namespace pf {

namespace {

struct Button {
  const char* label;
  int result;
};

struct ButtonSet {
  int count;
  Button buttons[3];
};

// By type; a type outside the table uses the last entry, the standard single button.
const ButtonSet kButtonSets[] = {
    {1, {{"Ok", AlertBox::RESULT_OK}}},
    {2, {{"Ok", AlertBox::RESULT_OK}, {"Cancel", AlertBox::RESULT_CANCEL}}},
    {3,
     {{"Abort", AlertBox::RESULT_ABORT},
      {"Retry", AlertBox::RESULT_RETRY},
      {"Ignore", AlertBox::RESULT_IGNORE}}},
    {2, {{"Yes", AlertBox::RESULT_YES}, {"No", AlertBox::RESULT_NO}}},
    {2, {{"Retry", AlertBox::RESULT_RETRY}, {"Cancel", AlertBox::RESULT_CANCEL}}},
    {1, {{"Ok", AlertBox::RESULT_OK}}},
};

// Five types, and also the index of the fallback entry: the table holds one extra set after the
// last type.
const int kTypeCount = AlertBox::TYPE_RETRYCANCEL + 1;

// Example: type 3 picks the Yes/No set, while type 7 or -1 picks index 5, the single Ok.
const ButtonSet& buttonSet(int type) {
  return kButtonSets[type >= 0 && type < kTypeCount ? type : kTypeCount];
}

}  // namespace

AlertBox::AlertBox() : m_impl(new AlertBoxImpl()) {}

AlertBox::~AlertBox() {}

int AlertBox::show(const lang::String& title, const lang::String& text, int type,
                   AlertBoxListener* listener) {
  const ButtonSet& set = buttonSet(type);
  lang::Array<lang::String> labels;
  for (int i = 0; i < set.count; ++i) {
    labels.add(lang::String(set.buttons[i].label));
  }
  const int pressed = m_impl->show(title, text, labels);
  // -1 (no back end, or the alert could not be shown) falls back to the first button's result, the
  // same value defaultResult gives, e.g. RESULT_ABORT for TYPE_ABORTRETRYIGNORE.
  const int result = pressed >= 0 ? set.buttons[pressed].result : set.buttons[0].result;
  if (listener) {
    listener->alertBoxClosed(this, result);
  }
  return result;
}

int AlertBox::buttonCount(int type) {
  return buttonSet(type).count;
}

const char* AlertBox::buttonLabel(int type, int index) {
  const ButtonSet& set = buttonSet(type);
  // An index outside the set answers an empty label instead of reading unfilled buttons.
  return index >= 0 && index < set.count ? set.buttons[index].label : "";
}

int AlertBox::buttonResult(int type, int index) {
  const ButtonSet& set = buttonSet(type);
  return index >= 0 && index < set.count ? set.buttons[index].result : 0;
}

int AlertBox::defaultResult(int type) {
  return buttonSet(type).buttons[0].result;
}

void AlertBox::setBackEnd(AlertBoxBackEnd* backEnd) {
  AlertBoxImpl::setBackEnd(backEnd);
}

AlertBoxBackEnd* AlertBox::getBackEnd() {
  return AlertBoxImpl::backEnd();
}

}  // namespace pf
