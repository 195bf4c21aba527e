/*
 * Builds SDL's message-box record from the title, text and labels and shows it through m_show,
 * returning the pressed button's index or -1.
 */
#include "framework/linux/LinuxOSAlertBox.h"

#include <SDL.h>

#include <vector>

namespace framework {

LinuxOSAlertBox::LinuxOSAlertBox(ShowMessageBox show) : m_show(show ? show : SDL_ShowMessageBox) {}

int LinuxOSAlertBox::showAlert(const lang::String& title, const lang::String& text,
                               const lang::Array<lang::String>& buttons) {
  if (buttons.size() == 0) {
    return -1;
  }
  // Each button's id is its label index, so the pressed id can be returned as an index; text
  // points into the strings of buttons, which outlive the modal call.
  std::vector<SDL_MessageBoxButtonData> data(size_t(buttons.size()));
  for (int i = 0; i < buttons.size(); ++i) {
    data[size_t(i)].flags = 0;
    data[size_t(i)].buttonid = i;
    data[size_t(i)].text = buttons[i].c_str();
  }
  data.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

  SDL_MessageBoxData box;
  SDL_zero(box);
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = nullptr;
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = buttons.size();
  box.buttons = data.data();
  box.colorScheme = nullptr;

  int pressed = -1;
  if (m_show(&box, &pressed) != 0) {
    return -1;
  }
  // A failed call, or an id out of range, gives -1.
  return pressed >= 0 && pressed < buttons.size() ? pressed : -1;
}

}  // namespace framework
