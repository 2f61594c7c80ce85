// The real program driven from outside, the way a user's actions reach it.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/band_table.h"
#include "tests/e2e/dialog_actions.h"
#include "tests/e2e/program_driver.h"
#include "tests/support/expected_picture.h"
#include "tests/support/shell_recorder/shell_association.h"
#include "tests/support/test_files.h"
#include "tests/ui/color_dialog_driver.h"

namespace {

using e2e::ChooseItem;
using e2e::ClickSwatch;
using e2e::CloseColorDialog;
using e2e::kCountList;
using e2e::kRows;
using e2e::Program;
using e2e::WaitForColorDialog;
using testing_support::ExpectedBmpFile;
using testing_support::ShellAssociation;
using testing_support::TempDir;
using ui_testing::CloseBy;

// The dialog's executable is named by a host path and turned into a Windows path for the program
// to be copied and started.
std::filesystem::path ProgramPath() { return testing_support::WindowsPathOfHostFile(BANDAS_EXE); }

// What the band table must hold, kept by the driver from its own actions.
struct Model {
  // Matches the dialog as it starts: grey 5 px bands in every slot and a count of 2. Each driver
  // action updates this copy, and every "Crear" is checked against it.
  BandTable table = testing_support::UniformTable(0x00808080, 5);
  std::int16_t count = 2;
  int enabledRows = 2;  // a count outside 2..7 leaves the rows as they were
};

// Reads pixels of the program's windows from inside it: Wine's null display
// driver keeps each process's window pictures to itself, so a hook loads
// pixel_probe.cpp into the program to look (GetPixel on its window DC).
// A reader that cannot look says so in failure(); it never makes up a colour.
class PixelReader {
 public:
  // Each step either succeeds or records why in failure_ and returns, leaving the later handles
  // null. The destructor releases only what was acquired.
  explicit PixelReader(DWORD thread) {
    if (thread == 0) {
      failure_ = "no program thread to hook";  // 0 would hook every thread
      return;
    }
    const std::filesystem::path probe = testing_support::WindowsPathOfHostFile(BANDAS_PIXEL_PROBE);
    // Loaded into the test's own process so that SetWindowsHookExW has a module handle. The hook
    // then brings this module into the program's thread.
    module_ = ::LoadLibraryW(probe.c_str());
    if (module_ == nullptr) {
      failure_ = "cannot load the pixel probe " + probe.string() + " (error " +
                 std::to_string(::GetLastError()) + ")";
      return;
    }
    const auto hook = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(::GetProcAddress(module_, "ReadPixelHook")));
    if (hook == nullptr) {
      failure_ = "the pixel probe exports no ReadPixelHook";
      return;
    }
    // A message-only window (HWND_MESSAGE) that exists solely so the probe has somewhere to post
    // its answers.
    answers_ = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr);
    if (answers_ == nullptr) {
      failure_ = "no window to receive the probe's answers";
      return;
    }
    // WH_GETMESSAGE on that one thread makes the hook run whenever the program's thread takes a
    // message from its queue.
    hook_ = ::SetWindowsHookExW(WH_GETMESSAGE, hook, module_, thread);
    if (hook_ == nullptr) {
      failure_ = "the pixel probe's hook was not installed (error " +
                 std::to_string(::GetLastError()) + ")";
    }
  }
  ~PixelReader() {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
    if (answers_ != nullptr) ::DestroyWindow(answers_);
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  PixelReader(const PixelReader&) = delete;
  PixelReader& operator=(const PixelReader&) = delete;

  // "" when the probe is in place, else why not.
  const std::string& failure() const { return failure_; }

  // The colour at (10, 10) of the window's client area; nothing when no
  // answer came within the bound.
  std::optional<COLORREF> Read(HWND window) const {
    // Posts the request to the window with answers_ in wParam, so the probe knows where to reply.
    // It then polls answers_ for only the kPixel message, whose lParam carries the colour, and
    // gives up after kAnswerBound.
    if (hook_ == nullptr) return std::nullopt;
    ::PostMessageW(window, kReadPixel, reinterpret_cast<WPARAM>(answers_), 0);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
    MSG answer;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::PeekMessageW(&answer, answers_, kPixel, kPixel, PM_REMOVE)) {
        return static_cast<COLORREF>(answer.lParam);
      }
      ::Sleep(1);
    }
    return std::nullopt;
  }

  static constexpr std::chrono::seconds kAnswerBound{5};

 private:
  // A registered message gets the same number in every process for the same string, so the probe
  // in the program and this reader agree on both ids.
  const UINT kReadPixel = ::RegisterWindowMessageW(L"bandas-e2e-read-pixel");
  const UINT kPixel = ::RegisterWindowMessageW(L"bandas-e2e-pixel");
  HMODULE module_ = nullptr;
  HWND answers_ = nullptr;
  HHOOK hook_ = nullptr;
  std::string failure_;
};

::testing::AssertionResult SwatchShows(const PixelReader& pixels, const Program& program, int row,
                                       COLORREF expected) {
  // A missing answer and a wrong colour are reported differently, so a timeout is never mistaken
  // for a colour.
  const std::optional<COLORREF> seen = pixels.Read(program.Control(kRows[row - 1].swatch));
  if (!seen) {
    return ::testing::AssertionFailure() << "swatch " << row << ": no answer within "
                                         << PixelReader::kAnswerBound.count() << " s";
  }
  if (seen == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "swatch " << row << " shows 0x" << std::hex << *seen << " instead of 0x" << expected;
}

// One character per row for all seven rows. '1' means the list and swatch are both enabled, '0'
// means both disabled, and '?' means they disagree. A disagreement never equals what RowsUpTo
// builds.
std::string EnabledRows(const Program& program) {
  std::string rows;
  for (const e2e::Row& row : kRows) {
    const bool list = ::IsWindowEnabled(program.Control(row.list));
    const bool swatch = ::IsWindowEnabled(program.Control(row.swatch));
    rows += list && swatch ? '1' : (!list && !swatch ? '0' : '?');
  }
  return rows;
}

// For example, a count of 4 gives "1111000".
std::string RowsUpTo(int count) { return std::string(count, '1') + std::string(7 - count, '0'); }

class ProgramTest : public ::testing::Test {
 protected:
  // The members are built in declaration order, so the program is already running and hooked
  // before SetUp checks the three failure() messages.
  void SetUp() override {
    ASSERT_EQ(shell_.failure(), "");
    ASSERT_EQ(program_.failure(), "");
    ASSERT_EQ(pixels_.failure(), "");
  }

  TempDir logs_;
  TempDir folder_;
  ShellAssociation shell_{logs_ / "launches.log"};
  Program program_{ProgramPath(), folder_.path()};
  PixelReader pixels_{program_.thread()};
};

// ---- The road of the main event ------------------------------------------------------

TEST_F(ProgramTest, TheRoadOfTheMainEvent) {
  constexpr COLORREF kChosen = 0x00CC6633;
  // Index 2 is a count of 4, which must enable exactly rows 1 to 4.
  ASSERT_TRUE(ChooseItem(program_, kCountList, 2));  // "4 colores"
  EXPECT_EQ(EnabledRows(program_), RowsUpTo(4));
  ASSERT_TRUE(ChooseItem(program_, kRows[1].list, 10));  // "12 px"

  RECT main;
  ASSERT_TRUE(::GetWindowRect(program_.dialog(), &main));
  ClickSwatch(program_, 2);
  HWND colour = WaitForColorDialog(program_);
  ASSERT_NE(colour, nullptr) << "no colour dialog after a click on row 2's swatch";
  const ui_testing::ColorDialogView opened = ui_testing::Look(colour);
  // The colour dialog must open 30 px right of and below the main dialog's corner, start on the
  // swatch's grey, and be fully open.
  EXPECT_EQ(opened.rect.left, main.left + 30);
  EXPECT_EQ(opened.rect.top, main.top + 30);
  EXPECT_EQ(RGB(opened.red, opened.green, opened.blue), 0x00808080u);
  EXPECT_TRUE(opened.fullyOpen);
  ui_testing::TypeColor(colour, kChosen);
  ASSERT_TRUE(CloseColorDialog(program_, colour, CloseBy::kOk));
  EXPECT_TRUE(SwatchShows(pixels_, program_, 2, kChosen));
  EXPECT_TRUE(SwatchShows(pixels_, program_, 1, 0x00FFFFFF));

  // "Crear" acts on a click only.
  ASSERT_TRUE(program_.Send(program_.dialog(), WM_COMMAND,
                            MAKEWPARAM(e2e::kCreateButton, BN_SETFOCUS),
                            reinterpret_cast<LPARAM>(program_.Control(e2e::kCreateButton))));
  EXPECT_FALSE(std::filesystem::exists(program_.Picture()));

  ASSERT_TRUE(program_.PressCreate());
  Model model;
  model.count = 4;
  model.table.slot[1] = Band{kChosen, 12};
  EXPECT_TRUE(program_.PictureBytes() == ExpectedBmpFile(model.table, model.count))
      << "prueba.bmp is not the picture of the band table";
  // After "Crear", the shell must be asked exactly once to open prueba.bmp, and the file must then
  // hold the expected picture.
  EXPECT_EQ(shell_.WaitForLaunches(1),
            std::vector<std::wstring>{testing_support::Opened(
                program_.Picture(), ExpectedBmpFile(model.table, model.count))});
  // tools/make-readme-pictures keeps this picture for the README.
  if (const char* keep = std::getenv("BANDAS_KEEP_PICTURE")) {
    const std::filesystem::path copy = testing_support::WindowsPathOfHostFile(keep);
    // Copied only when BANDAS_KEEP_PICTURE names a destination. A failed copy marks the test but
    // does not stop it.
    EXPECT_TRUE(::CopyFileW(program_.Picture().c_str(), copy.c_str(), FALSE)) << keep;
  }

  // Esc is no way out; the close box is.
  ::PostMessageW(program_.dialog(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  ::PostMessageW(program_.dialog(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
  // The 200 ms wait between two round trips gives a close a chance to happen. The program must
  // still be running with its window visible afterwards.
  ASSERT_TRUE(program_.Sync());
  ::Sleep(200);
  ASSERT_TRUE(program_.Sync());
  EXPECT_TRUE(program_.Running());
  EXPECT_TRUE(::IsWindowVisible(program_.dialog()));

  ::PostMessageW(program_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  DWORD exitCode = 12345;
  ASSERT_TRUE(program_.WaitForExit(10000, &exitCode)) << "the program did not end";
  EXPECT_EQ(exitCode, 0u);
}

// ---- A seeded soak run ---------------------------------------------------------------

unsigned long EnvironmentNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  // An unset or empty variable gives the fallback. Text that is not a number gives 0 through
  // strtoul.
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// Random but reproducible: the same seed gives the same actions.
class Dice {
 public:
  // Only the low 32 bits of the seed reach the engine.
  explicit Dice(unsigned long seed) : engine_(static_cast<std::uint32_t>(seed)) {}
  // Returns a value from 0 to n-1, so n must be positive.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  // Keeps the low 24 bits, so the COLORREF's top byte is always zero.
  COLORREF Colour() { return engine_() & 0x00FFFFFF; }

 private:
  std::mt19937 engine_;
};

struct SoakCounts {
  int countChoices = 0, widthChoices = 0, typed = 0, accepted = 0, refused = 0, creates = 0;
  // Each action's duration is added to the slot for its kind. Accepted and refused colours share
  // slot 3.
  double seconds[5] = {};  // per kind of action, in the order above (colours together)
};

TEST_F(ProgramTest, SeededSoakRun) {
  // Both variables are optional: without them, the run uses a fixed seed and 2000 actions.
  const unsigned long seed = EnvironmentNumber("BANDAS_SOAK_SEED", 20261211);
  const unsigned long actions = EnvironmentNumber("BANDAS_SOAK_ACTIONS", 2000);
  SCOPED_TRACE("soak seed " + std::to_string(seed) +
               " (BANDAS_SOAK_SEED and BANDAS_SOAK_ACTIONS repeat or lengthen the run)");
  Dice dice(seed);
  Model model;
  SoakCounts counts;
  std::size_t launches = 0;
  const auto start = std::chrono::steady_clock::now();
  for (unsigned long action = 0; action < actions; ++action) {
    SCOPED_TRACE("action " + std::to_string(action));
    const int roll = dice.Below(100);
    const auto began = std::chrono::steady_clock::now();
    // Out of 100 rolls, 0 to 14 choose a count (15 %), 15 to 87 a width (73 %), 88 to 92 a typed
    // digit (5 %), 93 to 97 a swatch (5 %), and 98 to 99 "Crear" (2 %).
    const int kind = roll < 15 ? 0 : roll < 88 ? 1 : roll < 93 ? 2 : roll < 98 ? 3 : 4;
    if (kind == 0) {  // a band count
      // Index 0 to 5 stands for 2 to 7 bands, so the enabled rows must follow exactly.
      const int index = dice.Below(6);
      ASSERT_TRUE(ChooseItem(program_, kCountList, index));
      model.count = static_cast<std::int16_t>(index + 2);
      model.enabledRows = model.count;
      ++counts.countChoices;
      ASSERT_EQ(EnabledRows(program_), RowsUpTo(model.enabledRows));
    } else if (kind == 1) {  // a width in a row the user can reach
      // Rows are drawn only from the enabled ones, which always number 2 to 7.
      const int row = 1 + dice.Below(model.enabledRows);
      // Index 0 to 48 stands for widths of 2 to 50 px. The width must be taken whether the
      // notification is CBN_SELCHANGE or CBN_CLOSEUP.
      const int index = dice.Below(49);
      ASSERT_TRUE(ChooseItem(program_, kRows[row - 1].list, index,
                             dice.Below(2) ? CBN_SELCHANGE : CBN_CLOSEUP));
      model.table.slot[row - 1].width = static_cast<std::int16_t>(index + 2);
      ++counts.widthChoices;
    } else if (kind == 2) {  // a character typed into a list's edit field
      const bool countList = dice.Below(3) == 0;
      const int row = 1 + dice.Below(model.enabledRows);
      const int id = countList ? kCountList : kRows[row - 1].list;
      // The combo box's edit field is its first child window. The digit is sent with a repeat
      // count of 1.
      HWND edit = ::GetWindow(program_.Control(id), GW_CHILD);
      ASSERT_TRUE(program_.Send(edit, WM_CHAR, static_cast<WPARAM>('0' + dice.Below(10)), 1));
      ASSERT_TRUE(program_.Sync());
      // The typed text is never read; the list's selection, whatever the
      // combo box made of it, is.
      LRESULT selected = 0;
      ASSERT_TRUE(program_.Send(program_.Control(id), CB_GETCURSEL, 0, 0, &selected));
      // The model follows the list's selection: index 3 means 5. No selection means 0. A count of
      // 0 leaves the enabled rows as they were.
      const int number = selected == CB_ERR ? 0 : static_cast<int>(selected) + 2;
      if (countList) {
        model.count = static_cast<std::int16_t>(number);
        if (number >= 2) model.enabledRows = number;
        ASSERT_EQ(EnabledRows(program_), RowsUpTo(model.enabledRows));
      } else {
        model.table.slot[row - 1].width = static_cast<std::int16_t>(number);
      }
      ++counts.typed;
    } else if (kind == 3) {  // a swatch click, answered or refused
      const int row = 1 + dice.Below(model.enabledRows);
      const bool accept = dice.Below(10) < 7;
      const COLORREF colour = dice.Colour();
      // One of the CloseBy values numbered 1 to 3, drawn on every swatch action but used only when
      // the colour is refused.
      const CloseBy refusal = static_cast<CloseBy>(1 + dice.Below(3));
      // Read before the click so that a refused dialog can be shown to leave the swatch exactly as
      // it was.
      const std::optional<COLORREF> before = pixels_.Read(program_.Control(kRows[row - 1].swatch));
      ASSERT_TRUE(before.has_value()) << "swatch " << row << ": no answer before the click";
      ClickSwatch(program_, row);
      HWND dialog = WaitForColorDialog(program_);
      ASSERT_NE(dialog, nullptr) << "no colour dialog for row " << row;
      ui_testing::TypeColor(dialog, colour);
      ASSERT_TRUE(CloseColorDialog(program_, dialog, accept ? CloseBy::kOk : refusal));
      if (accept) {
        // The model takes the colour only on OK. A refusal leaves the slot unchanged.
        model.table.slot[row - 1].color = colour;
        ++counts.accepted;
        ASSERT_TRUE(SwatchShows(pixels_, program_, row, colour));
      } else {
        ++counts.refused;
        ASSERT_TRUE(SwatchShows(pixels_, program_, row, *before));
      }
    } else {  // "Crear"
      ASSERT_TRUE(program_.PressCreate());
      ++counts.creates;
      ASSERT_TRUE(program_.PictureBytes() == ExpectedBmpFile(model.table, model.count))
          << "prueba.bmp differs from the picture of the model table";
      // Every "Crear" should lead to one shell launch. All of them are awaited together at the
      // end.
      ++launches;
    }
    counts.seconds[kind] +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  }
  // Up to 60 s for all the recorded launches, since the run may end with several opens still to be
  // logged.
  EXPECT_EQ(shell_.WaitForLaunches(launches, std::chrono::seconds(60)).size(), launches);
  ::PostMessageW(program_.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  DWORD exitCode = 12345;
  ASSERT_TRUE(program_.WaitForExit(10000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The seed and the counts are printed so a run can be repeated and its mix of actions seen.
  std::printf(
      "soak seed %lu: %lu actions in %.1f s: %d counts, %d widths, %d typed characters, "
      "%d colours accepted, %d refused, %d \"Crear\"\n",
      seed, actions, seconds, counts.countChoices, counts.widthChoices, counts.typed,
      counts.accepted, counts.refused, counts.creates);
  std::printf(
      "soak seconds by kind: counts %.1f, widths %.1f, typed %.1f, colours %.1f, Crear %.1f\n",
      counts.seconds[0], counts.seconds[1], counts.seconds[2], counts.seconds[3],
      counts.seconds[4]);
}

}  // namespace
