/*
 * Carries out single user actions on the running dialog from outside, each through messages to the
 * program's own windows. ChooseItem and ClickSwatch start an action. WaitForColorDialog polls for
 * up to ten seconds until the modal colour dialog exists. CloseColorDialog closes it and confirms
 * through a round trip that the main dialog is responsive again.
 */
#include "tests/e2e/dialog_actions.h"

#include <chrono>

namespace e2e {
namespace {
constexpr std::chrono::milliseconds kColorDialogBound{10000};
}  // namespace

bool ChooseItem(const Program& program, int list, int index, int code) {
  HWND window = program.Control(list);
  // CB_SETCURSEL changes the selection without notifying the parent. The WM_COMMAND with the
  // list's id and the notification code is therefore sent by hand, as the combo box would send it
  // for a user.
  return program.Send(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0) &&
         program.Send(program.dialog(), WM_COMMAND, MAKEWPARAM(list, code),
                      reinterpret_cast<LPARAM>(window));
}

void ClickSwatch(const Program& program, int row) {
  // Rows count from 1 here, so row 1 is kRows[0]. The point (6, 6) lies inside the swatch's client
  // area.
  HWND swatch = program.Control(kRows[row - 1].swatch);
  ::PostMessageW(swatch, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
  ::PostMessageW(swatch, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
}

HWND WaitForColorDialog(const Program& program) {
  const auto deadline = std::chrono::steady_clock::now() + kColorDialogBound;
  HWND found = nullptr;
  // Polls every 5 ms on the program's thread and returns null if the bound passes first.
  while ((found = ui_testing::FindColorDialog(program.thread())) == nullptr &&
         std::chrono::steady_clock::now() < deadline) {
    ::Sleep(5);
  }
  return found;
}

bool CloseColorDialog(const Program& program, HWND colour, ui_testing::CloseBy how) {
  ui_testing::Close(colour, how);
  const auto deadline = std::chrono::steady_clock::now() + kColorDialogBound;
  while (::IsWindow(colour) && std::chrono::steady_clock::now() < deadline) ::Sleep(2);
  // A closed window is not enough: Sync checks that the main dialog's thread is handling messages
  // again.
  return !::IsWindow(colour) && program.Sync();
}

}  // namespace e2e
