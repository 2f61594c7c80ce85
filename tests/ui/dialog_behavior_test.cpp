/*
 * Runs the real dialog, ShowMainDialog, in its own modal loop and drives it from inside. A
 * one-shot timer hands the test's body the dialog and then closes it, while a watchdog thread ends
 * runs that hang. The body acts as the controls would, setting a combo box selection or pressing
 * on a swatch and sending the matching WM_COMMAND. It then reads back the band table, the enabled
 * state of each row and the swatch pixels. ColorDialogAnswer answers the colour picker that a
 * swatch opens, and the last tests call ReadListNumber on combo boxes made for them alone.
 */
#include "ui/dialog_behavior.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

#include "core/band_table.h"
#include "tests/ui/color_dialog_driver.h"
#include "ui/main_dialog.h"

namespace {

using ui_testing::CloseBy;
using ui_testing::ColorDialogAnswer;

// The rows as the dialog must have them, written down here independently.
struct Row {
  // One row's three control identifiers, which Enabled picks one column of through a pointer to
  // member.
  int label, list, swatch;
};
// Rows 1 to 7 in screen order: kRows[row - 1] is row row.
constexpr Row kRows[7] = {{1003, 1004, 1005}, {1007, 1006, 1008}, {1010, 1011, 1012},
                          {1013, 1009, 1014}, {1017, 1016, 1018}, {1019, 1020, 1021},
                          {1022, 1015, 1023}};
constexpr int kCountList = 1001;
constexpr int kCountLabel = 1002;
constexpr int kCreateButton = 1024;
// The colour every band is expected to hold at start, and the colour the picker is expected to
// open on.
constexpr COLORREF kGrey = 0x00808080;
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;

struct WindowCloser {
  void operator()(HWND window) const { ::DestroyWindow(window); }
};
using Window = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

// ---- Running the real dialog ------------------------------------------------

std::function<void(HWND)> Body;

// Stops the enumeration by returning FALSE at the first window of the thread with the main
// dialog's title. The title is read into 32 characters, which is enough for that title.
BOOL CALLBACK MatchMainDialog(HWND window, LPARAM found) {
  wchar_t title[32] = {};
  ::InternalGetWindowText(window, title, 32);  // asks no thread
  if (std::wstring(title) != L"Bandas de colores") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Called both from the test's thread and from the watchdog, which passes the test thread's id.
HWND FindMainDialog(DWORD thread) {
  HWND found = nullptr;
  ::EnumThreadWindows(thread, MatchMainDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The timer is killed before the body runs, so it fires once even when the body pumps messages or
// opens the picker. SC_CLOSE afterwards ends ShowMainDialog as the close box would. When no main
// dialog window is found, the body does not run.
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (HWND dialog = FindMainDialog(::GetCurrentThreadId())) {
    Body(dialog);
    ::SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

// What "Crear" ran in the current run: the dialog is handed this action.
int CreatePresses = 0;
void CountCreatePress() { ++CreatePresses; }

// Runs ShowMainDialog and `body` on its thread from a timer tick inside the
// modal loop, then closes the dialog as the close box does. A watchdog ends a
// run that is still going after 30 s, so nothing hangs.
void RunMainDialog(std::function<void(HWND)> body) {
  // Tick is a plain timer callback with no context, so it reaches the body through this global.
  // CreatePresses is reset so that counts start again for each run.
  Body = std::move(body);
  CreatePresses = 0;
  const DWORD thread = ::GetCurrentThreadId();
  std::atomic<bool> done{false};
  std::atomic<bool> timedOut{false};
  // The watchdog only posts to the windows and never sends, so it never waits on the test thread.
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) ::Sleep(20);
    // Past the deadline, every colour dialog that comes is refused and the
    // main dialog told to close until the run is over.
    while (!done) {
      timedOut = true;
      if (HWND colour = ui_testing::FindColorDialog(thread)) {
        ::PostMessageW(colour, WM_COMMAND, IDCANCEL, 0);
      }
      if (HWND dialog = FindMainDialog(thread)) {
        ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      ::Sleep(200);
    }
  });
  ::SetTimer(nullptr, 0, 1, Tick);
  // The 1 ms thread timer set above can only fire once this thread pumps messages, that is, inside
  // ShowMainDialog's modal loop.
  EXPECT_EQ(ShowMainDialog(nullptr, &CountCreatePress), 0);
  // done is set only after the dialog has returned, and it stops the watchdog's loops.
  done = true;
  watchdog.join();
  EXPECT_FALSE(timedOut) << "the dialog had to be closed by the watchdog";
}

// ---- What a user does, as the controls report it ---------------------------

void Notify(HWND dialog, int id, int code) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Selects item in list, or clears the selection with -1, then sends the notification the list
// would send, by default CBN_SELCHANGE.
void Choose(HWND dialog, int list, int item, int code = CBN_SELCHANGE) {
  ::SendMessageW(::GetDlgItem(dialog, list), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  Notify(dialog, list, code);
}

// The count list starts at 2, so count 5 is item 3, and the width lists start at 2 px, so 12 px is
// item 10. Rows are counted from 1.
void ChooseCount(HWND dialog, int count) { Choose(dialog, kCountList, count - 2); }
void ChooseWidth(HWND dialog, int row, int width) {
  Choose(dialog, kRows[row - 1].list, width - 2);
}

// A press and a release sent straight to the swatch at (5, 5), inside its client area, with no
// message pumped in between.
void ClickSwatch(HWND dialog, int row) {
  HWND swatch = ::GetDlgItem(dialog, kRows[row - 1].swatch);
  ::SendMessageW(swatch, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageW(swatch, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// ---- What the dialog shows ---------------------------------------------------

std::wstring TextOf(HWND dialog, int id) {
  wchar_t text[64] = {};
  ::GetWindowTextW(::GetDlgItem(dialog, id), text, 64);
  return text;
}

// One character per row, '1' enabled and '0' disabled.
std::string Enabled(HWND dialog, int Row::*control) {
  // For example, after a count of 4 the list column gives "1111000".
  std::string rows;
  for (const Row& row : kRows)
    rows += ::IsWindowEnabled(::GetDlgItem(dialog, row.*control)) ? '1' : '0';
  return rows;
}

// EnabledRows(3) is "1110000": the first count rows are enabled and the other 7 - count disabled.
std::string EnabledRows(int count) { return std::string(count, '1') + std::string(7 - count, '0'); }

COLORREF SwatchColour(HWND dialog, int row) {
  HWND swatch = ::GetDlgItem(dialog, kRows[row - 1].swatch);
  HDC dc = ::GetDC(swatch);
  // (10, 10) lies inside the swatch's 22-pixel picture, away from its edges.
  const COLORREF colour = ::GetPixel(dc, 10, 10);
  ::ReleaseDC(swatch, dc);
  return colour;
}

// ---- After start ---------------------------------------------------------------

TEST(DialogStart, ShowsTwoBandsOfFivePixelsOnWhiteSwatchesWithTheTableAtItsDefaults) {
  // Whatever the table held, the dialog starts from the defaults.
  SetBandCount(6);
  SetBandWidth(3, 44);
  SetBandColor(7, kRed);
  // The count of 6, row 3's 44 px and row 7's red set above must all come back as 2, 5 px and
  // grey.
  RunMainDialog([](HWND dialog) {
    EXPECT_EQ(TextOf(dialog, kCountList), L"2 colores");
    HWND countList = ::GetDlgItem(dialog, kCountList);
    // Six counts, 2 to 7, and 49 widths per list, 2 to 50 px.
    ASSERT_EQ(::SendMessageW(countList, CB_GETCOUNT, 0, 0), 6);
    for (int row = 1; row <= 7; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(TextOf(dialog, kRows[row - 1].list), L"05 px");
      EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, kRows[row - 1].list), CB_GETCOUNT, 0, 0), 49);
      EXPECT_EQ(SwatchColour(dialog, row), 0x00FFFFFFu);
      EXPECT_EQ(GetBand(row).color, kGrey);
      EXPECT_EQ(GetBand(row).width, 5);
    }
    EXPECT_EQ(GetBandCount(), 2);
    EXPECT_EQ(Enabled(dialog, &Row::list), "1100000");
    EXPECT_EQ(Enabled(dialog, &Row::swatch), "1100000");
    // Labels stay enabled whatever the count, and only lists and swatches follow it.
    EXPECT_EQ(Enabled(dialog, &Row::label), "1111111");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, kCountLabel)));
  });
}

TEST(DialogStart, ListsHoldTheCountsAndWidthsInOrder) {
  RunMainDialog([](HWND dialog) {
    auto item = [dialog](int id, int index) {
      wchar_t text[32] = {};
      ::SendMessageW(::GetDlgItem(dialog, id), CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text));
      return std::wstring(text);
    };
    for (int n = 2; n <= 7; ++n)
      EXPECT_EQ(item(kCountList, n - 2), std::to_wstring(n) + L" colores");
    for (const Row& row : kRows) {
      for (int w = 2; w <= 50; ++w) {
        // Widths below 10 have a leading zero, so item 3 reads "05 px".
        const std::wstring number = (w < 10 ? L"0" : L"") + std::to_wstring(w);
        EXPECT_EQ(item(row.list, w - 2), number + L" px");
      }
    }
  });
}

// ---- The band count --------------------------------------------------------------

class BandCountTest : public ::testing::TestWithParam<int> {};

TEST_P(BandCountTest, EnablesTheRowsUpToTheCount) {
  const int count = GetParam();
  RunMainDialog([count](HWND dialog) {
    // From all seven rows down, and from two up, to see both directions.
    ChooseCount(dialog, 7);
    ChooseCount(dialog, count);
    EXPECT_EQ(GetBandCount(), count);
    EXPECT_EQ(Enabled(dialog, &Row::list), EnabledRows(count));
    EXPECT_EQ(Enabled(dialog, &Row::swatch), EnabledRows(count));
    ChooseCount(dialog, 2);
    ChooseCount(dialog, count);
    EXPECT_EQ(Enabled(dialog, &Row::list), EnabledRows(count));
    EXPECT_EQ(Enabled(dialog, &Row::swatch), EnabledRows(count));
    EXPECT_EQ(Enabled(dialog, &Row::label), "1111111");
  });
}

// Range(2, 8) stops before 8, so the counts run from 2 to 7.
INSTANTIATE_TEST_SUITE_P(Counts, BandCountTest, ::testing::Range(2, 8));

TEST(BandCount, LoweringItKeepsTheWidthsOfTheRowsItDisables) {
  RunMainDialog([](HWND dialog) {
    ChooseCount(dialog, 7);
    // Row 6 is disabled by the count of 3, yet keeps both its band's 40 and its list's text.
    ChooseWidth(dialog, 6, 40);
    ChooseCount(dialog, 3);
    EXPECT_EQ(Enabled(dialog, &Row::list), "1110000");
    EXPECT_EQ(GetBand(6).width, 40);
    EXPECT_EQ(TextOf(dialog, kRows[5].list), L"40 px");
  });
}

TEST(BandCount, NoSelectionGivesZeroAndLeavesTheRowsAsTheyWere) {
  RunMainDialog([](HWND dialog) {
    ChooseCount(dialog, 4);
    // With no selection the count reads 0, while the enabled rows stay as the count of 4 left
    // them.
    Choose(dialog, kCountList, -1);
    EXPECT_EQ(GetBandCount(), 0);
    EXPECT_EQ(Enabled(dialog, &Row::list), "1111000");
    // ApplyBandCount with counts outside 2 to 7, including 0 and the 16-bit extremes, changes no
    // row.
    for (std::int16_t odd : {0, 1, 8, -1, 32767}) {
      ApplyBandCount(dialog, odd);
      EXPECT_EQ(Enabled(dialog, &Row::list), "1111000") << odd;
      EXPECT_EQ(Enabled(dialog, &Row::swatch), "1111000") << odd;
    }
    // Row 2's width list with no selection stores a width of 0 for band 2.
    Choose(dialog, kRows[1].list, -1);
    EXPECT_EQ(GetBand(2).width, 0);
  });
}

// ---- Widths ------------------------------------------------------------------------

class WidthListTest : public ::testing::TestWithParam<int> {};

TEST_P(WidthListTest, SetsTheWidthOfItsOwnBandOnly) {
  const int row = GetParam();
  RunMainDialog([row](HWND dialog) {
    ChooseCount(dialog, 7);
    ChooseWidth(dialog, row, 12);
    for (int band = 1; band <= 7; ++band) {
      // Only the chosen row's band gets 12 px, and every other band keeps the default 5.
      EXPECT_EQ(GetBand(band).width, band == row ? 12 : 5) << "band " << band;
    }
  });
}

// Row 4's list is 1009 and row 3's 1011: the identifiers are not in row order.
INSTANTIATE_TEST_SUITE_P(Rows, WidthListTest, ::testing::Range(1, 8));

TEST(Lists, EveryNotificationStoresTheSelectionAgain) {
  RunMainDialog([](HWND dialog) {
    // Each of the seven codes gets a fresh width: 2, 9, 16 and so on up to 44, all within the
    // list's 2 to 50.
    int width = 2;
    for (int code : {CBN_KILLFOCUS, CBN_SETFOCUS, CBN_DROPDOWN, CBN_CLOSEUP, CBN_EDITCHANGE,
                     CBN_SELENDOK, 0x7777}) {
      SCOPED_TRACE(code);
      Choose(dialog, kCountList, 1, code);  // "3 colores"
      EXPECT_EQ(GetBandCount(), 3);
      Choose(dialog, kCountList, 4, code);  // "6 colores"
      EXPECT_EQ(GetBandCount(), 6);
      Choose(dialog, kRows[3].list, width - 2, code);
      EXPECT_EQ(GetBand(4).width, width);
      width += 7;
    }
  });
}

// ---- Colours -----------------------------------------------------------------------

TEST(SwatchClick, AcceptedColourGoesToTheBandAndTheSwatchAtOnce) {
  RunMainDialog([](HWND dialog) {
    RECT main;
    ::GetWindowRect(dialog, &main);
    // The answer is set up before the click that opens the picker and finished after it, and
    // seen() tells whether the picker came.
    ColorDialogAnswer first([](HWND colour) {
      ui_testing::TypeColor(colour, kRed);
      Close(colour, CloseBy::kOk);
    });
    ClickSwatch(dialog, 2);
    first.Finish();
    ASSERT_TRUE(first.seen());
    // The picker opens fully open, 30 pixels right of and below the main dialog's top-left corner,
    // on grey.
    EXPECT_EQ(first.opened().rect.left, main.left + 30);
    EXPECT_EQ(first.opened().rect.top, main.top + 30);
    EXPECT_TRUE(first.opened().fullyOpen);
    EXPECT_EQ(RGB(first.opened().red, first.opened().green, first.opened().blue), kGrey);
    EXPECT_EQ(GetBand(2).color, kRed);
    EXPECT_EQ(SwatchColour(dialog, 2), kRed);  // no message pumped since
    EXPECT_EQ(SwatchColour(dialog, 1), 0x00FFFFFFu);
    EXPECT_EQ(GetBand(1).color, kGrey);

    // The picker starts on grey again, not on the band's colour; a double
    // click's second press picks as well.
    ColorDialogAnswer second([](HWND colour) {
      ui_testing::TypeColor(colour, 0);
      Close(colour, CloseBy::kOk);
    });
    // This notification alone, STN_DBLCLK from row 2's swatch, opens the picker as a click does.
    Notify(dialog, kRows[1].swatch, STN_DBLCLK);
    second.Finish();
    ASSERT_TRUE(second.seen());
    EXPECT_EQ(RGB(second.opened().red, second.opened().green, second.opened().blue), kGrey);
    // Black, 0, is taken like any other colour.
    EXPECT_EQ(GetBand(2).color, 0u);
    EXPECT_EQ(SwatchColour(dialog, 2), 0u);
  });
}

class NoColourTest : public ::testing::TestWithParam<CloseBy> {};

TEST_P(NoColourTest, LeavesTheBandAndTheSwatchAsTheyWere) {
  const CloseBy how = GetParam();
  RunMainDialog([how](HWND dialog) {
    ChooseCount(dialog, 4);
    // Band 3 is first made blue, so a refused pick that wrote either the red typed or the grey it
    // opened on would show.
    ColorDialogAnswer blue([](HWND colour) {
      ui_testing::TypeColor(colour, kBlue);
      Close(colour, CloseBy::kOk);
    });
    ClickSwatch(dialog, 3);
    blue.Finish();
    ColorDialogAnswer refuse([how](HWND colour) {
      ui_testing::TypeColor(colour, kRed);
      Close(colour, how);
    });
    ClickSwatch(dialog, 3);
    refuse.Finish();
    ASSERT_TRUE(refuse.seen());
    // However the pick was refused, the picker must not be left open.
    EXPECT_FALSE(refuse.leftOpen());
    EXPECT_EQ(GetBand(3).color, kBlue);
    EXPECT_EQ(SwatchColour(dialog, 3), kBlue);
  });
}

// The last argument names each instance after its way of closing, through NameOf.
INSTANTIATE_TEST_SUITE_P(Ways, NoColourTest,
                         ::testing::Values(CloseBy::kCancel, CloseBy::kEscape, CloseBy::kCloseBox),
                         [](const ::testing::TestParamInfo<CloseBy>& info) {
                           return std::string(ui_testing::NameOf(info.param));
                         });

constexpr COLORREF kDefined = 0x00305070;

// The colour is added to the custom colours and the picker cancelled, so band 1 stays grey. The
// picker opened later for band 5 still offers that colour in its first custom cell.
TEST(SwatchClick, ACustomColourDefinedForOneBandIsOfferedForAnother) {
  RunMainDialog([](HWND dialog) {
    ColorDialogAnswer define([](HWND colour) {
      ui_testing::TypeColor(colour, kDefined);
      ui_testing::AddCustomColor(colour);
      Close(colour, CloseBy::kCancel);
    });
    ClickSwatch(dialog, 1);
    define.Finish();
    // A count of 5 enables row 5 before its swatch is clicked.
    ChooseCount(dialog, 5);
    ColorDialogAnswer reuse([](HWND colour) {
      ui_testing::ClickFirstCustomCell(colour);
      Close(colour, CloseBy::kOk);
    });
    ClickSwatch(dialog, 5);
    reuse.Finish();
    ASSERT_TRUE(reuse.seen());
    EXPECT_EQ(GetBand(5).color, kDefined);
    EXPECT_EQ(GetBand(1).color, kGrey);
  });
}

TEST(SwatchClick, EnablingAndDisablingSwatchesNeverOpensTheColourDialog) {
  RunMainDialog([](HWND dialog) {
    ColorDialogAnswer watch([](HWND colour) { Close(colour, CloseBy::kCancel); });
    // Six count changes, up and down, and then an enable and a disable notification from every
    // swatch. The answer would cancel any picker that opened.
    for (int count : {7, 2, 5, 3, 7, 2}) ChooseCount(dialog, count);
    for (const Row& row : kRows) {
      Notify(dialog, row.swatch, STN_ENABLE);
      Notify(dialog, row.swatch, STN_DISABLE);
    }
    watch.Finish();
    EXPECT_FALSE(watch.seen());
  });
}

// ---- "Crear" -------------------------------------------------------------------------

// The action handed in runs once for each notification of code 0 or 1 (a
// click, and the code the swatches use for a double-click), and for nothing
// else the button reports.
TEST(CreateButton, RunsTheHandedActionOncePerClick) {
  RunMainDialog([](HWND dialog) {
    // None of these codes is 0 or 1, so none may run the action.
    for (int code : {STN_ENABLE, STN_DISABLE, BN_DBLCLK, BN_SETFOCUS, BN_KILLFOCUS, 0x7777})
      Notify(dialog, kCreateButton, code);
    EXPECT_EQ(CreatePresses, 0);
    Notify(dialog, kCreateButton, BN_CLICKED);
    Notify(dialog, kCreateButton, STN_DBLCLK);
    EXPECT_EQ(CreatePresses, 2);
  });
}

// ---- Focus and results ---------------------------------------------------------------

TEST(Focus, IsGivenBackToTheControlThatHadItWhenTheDialogIsActivatedAgain) {
  RunMainDialog([](HWND dialog) {
    ::SetFocus(::GetDlgItem(dialog, kRows[1].list));
    HWND had = ::GetFocus();
    ASSERT_NE(had, nullptr);
    // A second visible top-level window takes activation, and with it the focus, away from the
    // dialog.
    Window other(::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                   400, 400, 200, 100, nullptr, nullptr, nullptr, nullptr));
    ::SetActiveWindow(other.get());
    EXPECT_NE(::GetFocus(), had);
    ::SetActiveWindow(dialog);
    EXPECT_EQ(::GetFocus(), had);

    // The dialog's own handling alone, whatever the dialog manager restores:
    // deactivation remembers the focus, activation gives it back once.
    ::SendMessageW(dialog, WM_NCACTIVATE, FALSE, 0);
    HWND countList = ::GetDlgItem(dialog, kCountList);
    ::SetFocus(countList);
    ::SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
    // Activation gives back the control remembered at deactivation, even though the count list
    // held the focus in between.
    EXPECT_EQ(::GetFocus(), had);
    ::SetFocus(countList);
    HWND now = ::GetFocus();
    ::SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
    // A second activation with no deactivation in between leaves the focus where it is.
    EXPECT_EQ(::GetFocus(), now);
  });
}

TEST(Results, AreZeroForEveryMessage) {
  RunMainDialog([](HWND dialog) {
    // Called directly, outside the dialog manager: the procedure returns 0 for initialisation,
    // commands, activation, sizing and an unknown message alike.
    EXPECT_EQ(MainDialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(dialog), 0), 0);
    EXPECT_EQ(MainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(kCountList, CBN_SELCHANGE), 0), 0);
    EXPECT_EQ(MainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0), 0);
    EXPECT_EQ(MainDialogProc(dialog, WM_NCACTIVATE, TRUE, 0), 0);
    EXPECT_EQ(MainDialogProc(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(268, 303)), 0);
    EXPECT_EQ(MainDialogProc(dialog, WM_USER + 5, 1, 2), 0);
  });
}

// ---- ReadListNumber on lists of its own ------------------------------------------------

struct ReadCase {
  // The item text, how many of its characters ReadListNumber is asked to read, and the number it
  // must return.
  const wchar_t* text;
  int characters;
  int number;
};

// Lets gtest print a case as its number and length instead of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.number << " from " << c.characters << " characters";
}

class ReadListNumberTest : public ::testing::TestWithParam<ReadCase> {
 protected:
  // A popup drop-down combo box with an edit field, made for each test and destroyed with the
  // fixture.
  Window list_{::CreateWindowExW(0, L"COMBOBOX", L"", WS_POPUP | CBS_DROPDOWN, 0, 0, 120, 65,
                                 nullptr, nullptr, nullptr, nullptr)};
};

TEST_P(ReadListNumberTest, ReadsTheSelectedItem) {
  const ReadCase& c = GetParam();
  ASSERT_NE(list_.get(), nullptr);
  ::SendMessageW(list_.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"99 other"));
  // The case's text is added after "99 other", so reading the first item instead of the selected
  // one would give 99.
  const LRESULT item =
      ::SendMessageW(list_.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.text));
  ::SendMessageW(list_.get(), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  // What is typed into the edit field is never read.
  ::SetWindowTextW(list_.get(), L"42");
  EXPECT_EQ(ReadListNumber(list_.get(), c.characters), c.number);
}

// "12 px" read with 1 character gives 1, and a fraction rounds, 2.51 to 3. Text that does not
// start with a number, or holds only blanks, gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadListNumberTest,
    ::testing::Values(ReadCase{L"2 colores", 1, 2}, ReadCase{L"7 colores", 1, 7},
                      ReadCase{L"02 px", 2, 2}, ReadCase{L"05 px", 2, 5}, ReadCase{L"50 px", 2, 50},
                      ReadCase{L"12 px", 1, 1},       // only the characters asked for
                      ReadCase{L"7", 5, 7},           // fewer than asked
                      ReadCase{L" \t\r\n8 x", 6, 8},  // leading blanks skipped
                      ReadCase{L"px 12", 5, 0}, ReadCase{L"", 2, 0}, ReadCase{L"   ", 3, 0},
                      ReadCase{L"2.5", 3, 2}, ReadCase{L"3.5", 3, 4},  // ties to even
                      ReadCase{L"2.51", 4, 3}, ReadCase{L"-7 px", 2, -7},
                      ReadCase{L"99999999999999999999", 20, 32767},  // held in 16 bits
                      ReadCase{L"-99999999999999999999", 21, -32768}));

TEST(ReadListNumber, WithoutASelectionGivesZero) {
  Window list(::CreateWindowExW(0, L"COMBOBOX", L"", WS_POPUP | CBS_DROPDOWN, 0, 0, 120, 65,
                                nullptr, nullptr, nullptr, nullptr));
  ::SendMessageW(list.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"12 px"));
  ::SetWindowTextW(list.get(), L"33");
  // The list holds an item and its edit field holds text, yet with nothing selected the result is
  // 0.
  EXPECT_EQ(ReadListNumber(list.get(), 2), 0);
}

TEST(ReadListNumber, ALongItemIsReadSafely) {
  Window list(::CreateWindowExW(0, L"COMBOBOX", L"", WS_POPUP | CBS_DROPDOWN, 0, 0, 120, 65,
                                nullptr, nullptr, nullptr, nullptr));
  // The item is 5002 characters long. Reading 2 of them gives 17, and reading 6000 takes every
  // digit and clamps the result to 32767.
  const std::wstring text = L"17" + std::wstring(5000, L'9');
  ::SendMessageW(list.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ::SendMessageW(list.get(), CB_SETCURSEL, 0, 0);
  EXPECT_EQ(ReadListNumber(list.get(), 2), 17);
  EXPECT_EQ(ReadListNumber(list.get(), 6000), 32767);
}

}  // namespace
