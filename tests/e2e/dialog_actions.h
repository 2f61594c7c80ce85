#pragma once

#include <windows.h>

#include "tests/e2e/program_driver.h"
#include "tests/ui/color_dialog_driver.h"

// A user's actions on the real dialog, as its controls would report them.
namespace e2e {

// The rows as the dialog must have them, written down here independently.
struct Row {
  int list, swatch;
};
constexpr Row kRows[7] = {{1004, 1005}, {1006, 1008}, {1011, 1012}, {1009, 1014},
                          {1016, 1018}, {1020, 1021}, {1015, 1023}};
constexpr int kCountList = 1001;

// Picks item `index` of a list (-1: none) and lets the dialog hear of it.
bool ChooseItem(const Program& program, int list, int index, int code = CBN_SELCHANGE);

// A click on row `row`'s swatch (1 to 7), posted: the colour dialog it opens
// runs its own modal loop.
void ClickSwatch(const Program& program, int row);

// The program's colour dialog once it is on screen; null after the bound.
HWND WaitForColorDialog(const Program& program);

// Closes the colour dialog and waits until the main dialog runs again.
bool CloseColorDialog(const Program& program, HWND colour, ui_testing::CloseBy how);

}  // namespace e2e
