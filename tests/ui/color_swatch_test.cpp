/*
 * Checks the seven colour swatches of the main dialog through RunMainDialogScript, whose callbacks
 * are handed the dialog. The tests cover their size and white start, a filled colour that survives
 * being covered or disabled, click and double-click notifications and the focus, keys that must
 * neither move the focus nor close the dialog, and GDI objects. Colours are read back as painted
 * with GetPixel, and notifications are counted in the messages Seen() recorded during the run.
 */
#include "ui/color_swatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/dialog_script.h"
#include "tests/ui/gdi_count.h"
#include "ui/controls.h"

namespace {

using testing_support::ClickCentre;
using testing_support::RunMainDialogScript;
using testing_support::Seen;
using testing_support::SeenMessage;
using ui_testing::GdiObjectCount;

constexpr COLORREF kRed = 0x0000FF, kWhite = 0xFFFFFF;
// The same seven identifiers as the swatch column of the dialog's rows.
const int kSwatches[] = {1005, 1008, 1012, 1014, 1018, 1021, 1023};

// The swatch's inside as painted: its four corners and centre, if all agree.
COLORREF InsideColor(HWND swatch) {
  HDC dc = ::GetDC(swatch);
  // A 22-pixel client area runs from 0 to 21, so these are its four corner pixels and one near the
  // centre. Any disagreement gives CLR_INVALID, which equals no colour.
  const COLORREF colors[] = {::GetPixel(dc, 0, 0), ::GetPixel(dc, 21, 0), ::GetPixel(dc, 0, 21),
                             ::GetPixel(dc, 21, 21), ::GetPixel(dc, 11, 11)};
  ::ReleaseDC(swatch, dc);
  for (COLORREF c : colors) {
    if (c != colors[0]) return CLR_INVALID;
  }
  return colors[0];
}

COLORREF FrameColor(HWND swatch) {
  // The window DC starts at the window's own top-left corner, outside the client area, so pixel
  // (0, 0) lies on the frame.
  HDC dc = ::GetWindowDC(swatch);
  const COLORREF color = ::GetPixel(dc, 0, 0);
  ::ReleaseDC(swatch, dc);
  return color;
}

int CountNotifications(int id, int code) {
  // WM_COMMAND messages from control id with notification code, among those recorded in the last
  // run.
  return static_cast<int>(std::count_if(Seen().begin(), Seen().end(), [&](const SeenMessage& m) {
    return m.message == WM_COMMAND && LOWORD(m.wParam) == id && HIWORD(m.wParam) == code;
  }));
}

TEST(ColorSwatch, EverySwatchIsA22PixelWhitePictureInsideTheFrame) {
  RunMainDialogScript({[](HWND dialog) {
    for (int id : kSwatches) {
      SCOPED_TRACE(id);
      HWND swatch = ::GetDlgItem(dialog, id);
      RECT client{};
      ::GetClientRect(swatch, &client);
      EXPECT_EQ(client.right, 22);
      EXPECT_EQ(client.bottom, 22);
      EXPECT_EQ(InsideColor(swatch), kWhite);
      EXPECT_NE(FrameColor(swatch), kWhite);
    }
  }});
}

TEST(ColorSwatch, FilledColourShowsAtOnceAndAfterBeingCoveredOrDisabled) {
  COLORREF filled = 0, covered = 0, disabled = 0, otherSwatch = 0;
  RunMainDialogScript({
      [&](HWND dialog) {
        // Only band 2 is filled and redrawn, so band 1's swatch still reading white shows that the
        // fill reached one swatch only.
        FillSwatch(dialog, IDC_BAND2_COLOR, kRed);
        RedrawSwatch(dialog, IDC_BAND2_COLOR);
        filled = InsideColor(::GetDlgItem(dialog, IDC_BAND2_COLOR));
        otherSwatch = InsideColor(::GetDlgItem(dialog, IDC_BAND1_COLOR));
      },
      [&](HWND dialog) {
        HWND swatch = ::GetDlgItem(dialog, IDC_BAND2_COLOR);
        RECT rect{};
        ::GetWindowRect(swatch, &rect);
        // A topmost popup hides the swatch from 10 pixels above and to the left of it while 50 ms
        // of messages are pumped.
        HWND cover =
            ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, rect.left - 10,
                              rect.top - 10, 60, 60, nullptr, nullptr, nullptr, nullptr);
        testing_support::Pump(50);
        ::DestroyWindow(cover);
        // Erased and painted again: the picture comes back, not the band.
        ::InvalidateRect(swatch, nullptr, TRUE);
        ::UpdateWindow(dialog);
        ::UpdateWindow(swatch);
        covered = InsideColor(swatch);
        ::EnableWindow(swatch, FALSE);
        ::InvalidateRect(swatch, nullptr, TRUE);
        ::UpdateWindow(swatch);
        disabled = InsideColor(swatch);
      },
  });
  EXPECT_EQ(filled, kRed);
  EXPECT_EQ(otherSwatch, kWhite);
  EXPECT_EQ(covered, kRed);
  EXPECT_EQ(disabled, kRed);
}

TEST(ColorSwatch, ClickTakesTheFocusBeforeTheDialogHearsOfIt) {
  HWND swatch = nullptr;
  RunMainDialogScript({
      [&](HWND dialog) {
        swatch = ::GetDlgItem(dialog, IDC_BAND1_COLOR);
        ::SetFocus(::GetDlgItem(dialog, IDC_BAND_COUNT));
      },
      [&](HWND) { ClickCentre(swatch); },
      [&](HWND) { testing_support::Pump(400); },  // past the double-click time
      [&](HWND) { ClickCentre(swatch, true); },
  });
  std::vector<const SeenMessage*> reports;
  for (const SeenMessage& m : Seen()) {
    if (m.message == WM_COMMAND && LOWORD(m.wParam) == IDC_BAND1_COLOR) reports.push_back(&m);
  }
  // There are three reports: each single press gives a click, and the double click's second press
  // adds STN_DBLCLK. The first report must find the focus already moved from the count list to the
  // swatch, and must carry the swatch's handle.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(HIWORD(reports[0]->wParam), STN_CLICKED);
  EXPECT_EQ(reports[0]->focus, swatch);
  EXPECT_EQ(reports[0]->lParam, reinterpret_cast<LPARAM>(swatch));
  EXPECT_EQ(HIWORD(reports[1]->wParam), STN_CLICKED);
  EXPECT_EQ(HIWORD(reports[2]->wParam), STN_DBLCLK);
}

TEST(ColorSwatch, DisabledSwatchReportsNoClick) {
  RunMainDialogScript({
      [](HWND dialog) { ::EnableWindow(::GetDlgItem(dialog, IDC_BAND3_COLOR), FALSE); },
      [](HWND dialog) { ClickCentre(::GetDlgItem(dialog, IDC_BAND3_COLOR), true); },
  });
  EXPECT_EQ(CountNotifications(IDC_BAND3_COLOR, STN_CLICKED), 0);
  EXPECT_EQ(CountNotifications(IDC_BAND3_COLOR, STN_DBLCLK), 0);
}

TEST(ColorSwatch, NavigationKeysDoNothingWhileItHasTheFocusButAltF4Closes) {
  HWND swatch = nullptr;
  HWND focusAfterKeys = nullptr;
  bool openAfterKeys = false;
  const int result = RunMainDialogScript({
      [&](HWND dialog) {
        swatch = ::GetDlgItem(dialog, IDC_BAND1_COLOR);
        ClickCentre(swatch);
      },
      [&](HWND) {
        // Each key is posted as a WM_KEYDOWN with a repeat count of 1 and a WM_KEYUP with the
        // previous-state and transition bits set. None of them may move the focus, close the
        // dialog, or send IDOK or IDCANCEL.
        for (WPARAM key : {VK_TAB, VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT, VK_RETURN, VK_ESCAPE}) {
          ::PostMessageW(swatch, WM_KEYDOWN, key, 1);
          if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
            // What TranslateMessage would make of them.
            ::PostMessageW(swatch, WM_CHAR,
                           key == VK_TAB      ? L'\t'
                           : key == VK_RETURN ? L'\r'
                                              : 27,
                           1);
          }
          ::PostMessageW(swatch, WM_KEYUP, key, 0xC0000001);
        }
        testing_support::Pump(100);
        focusAfterKeys = ::GetFocus();
        openAfterKeys = ::IsWindow(swatch) != FALSE;
      },
      [&](HWND) {
        // Alt held: bit 29 of the key data.
        ::PostMessageW(swatch, WM_SYSKEYDOWN, VK_F4, 0x20000001);
        testing_support::Pump(200);
      },
      [&](HWND) { ADD_FAILURE() << "Alt+F4 left the dialog open"; },
  });
  EXPECT_EQ(focusAfterKeys, swatch);
  EXPECT_TRUE(openAfterKeys);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(CountNotifications(IDOK, 0), 0);
  EXPECT_EQ(CountNotifications(IDCANCEL, 0), 0);
  // Alt+F4 must reach the dialog as the close command. The low four bits of its wParam are masked
  // off, because the system uses them.
  EXPECT_TRUE(std::any_of(Seen().begin(), Seen().end(), [](const SeenMessage& m) {
    return m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE;
  }));
}

// Where the system counts no GDI objects (Wine), the pictures show their
// release this way: a run whose swatches were never released would leave
// the next runs without room for theirs. From the third run on the callback
// claims the last message for itself, which must not keep them either.
TEST(ColorSwatch, EveryRunGetsSevenWhiteSwatches) {
  // Runs 3 to 6 have the WM_NCDESTROY answer installed. Each run paints band 1 red, which the next
  // run must not find.
  for (int run = 1; run <= 6; ++run) {
    if (run >= 3) {
      testing_support::Answer = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        return message == WM_NCDESTROY ? 1 : 0;
      };
    }
    int white = 0;
    RunMainDialogScript({[&](HWND dialog) {
      // Each comparison adds 1 or 0, so seven white swatches give 7.
      for (int id : kSwatches) white += InsideColor(::GetDlgItem(dialog, id)) == kWhite;
      FillSwatch(dialog, IDC_BAND1_COLOR, kRed);
    }});
    EXPECT_EQ(white, 7) << "run " << run;
  }
}

// Wine counts no GDI objects per process, so the test counts what the
// program's code creates and deletes: a few hundred repaints of a swatch, each
// after a fill or after being uncovered, keep nothing, and the closed dialog
// leaves nothing behind.
TEST(ColorSwatch, RepaintsKeepNoGdiObjectsAndTheClosedDialogNone) {
  GdiObjectCount count;
  ASSERT_EQ(count.failure(), "");
  constexpr int kRepaints = 300;
  long open = 0, repainted = 0;
  RunMainDialogScript({[&](HWND dialog) {
    open = count.live();
    HWND swatch = ::GetDlgItem(dialog, IDC_BAND1_COLOR);
    for (int repaint = 0; repaint < kRepaints; ++repaint) {
      // Even repaints fill white and odd ones red, so every fill changes the colour.
      FillSwatch(dialog, IDC_BAND1_COLOR, repaint % 2 ? kRed : kWhite);
      ::InvalidateRect(swatch, nullptr, TRUE);
      ::UpdateWindow(swatch);
    }
    repainted = count.live();
  }});
  // The count taken while open must be above zero, or the two equalities after it would pass with
  // nothing counted.
  EXPECT_GT(open, 0) << "the open dialog holds no GDI object: nothing was counted";
  EXPECT_EQ(repainted, open) << "GDI objects kept by " << kRepaints << " repaints";
  EXPECT_EQ(count.live(), 0) << "GDI objects left by the closed dialog";
}

}  // namespace
