/*
 * Checks the main dialog's controls, fonts, tab order, place and caption against fixed values.
 * SetUpTestSuite runs the dialog once through RunMainDialogScript, and its callback copies each
 * fact into file-level variables that the TEST_F cases only read. A second suite sets the screen
 * resolution in the registry and runs a separate probe executable as a child process. It then
 * compares the probe's first output line, the label font, and the rest of its output against a run
 * at 96.
 */
#include "ui/main_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tests/ui/dialog_script.h"
#include "tests/ui/layout_facts.h"

namespace {

using testing_support::ControlFacts;
using testing_support::RunMainDialogScript;

// One row per control, in creation order. For combo boxes, height is the dropped-down height.
struct Expected {
  const wchar_t* className;
  int id;
  const wchar_t* text;
  int x, y, width, height;
  LONG style;
};

// These style values are compared exactly with each control's style. The tests also use kList to
// recognise combo boxes and kLabel to recognise labels.
constexpr LONG kList = 0x50010102, kLabel = 0x50000000, kSwatch = 0x5080010D, kButton = 0x50010000;

// Creation order. Texts as the ANSI code page 1252 turns them into UTF-16.
const Expected kLayout[] = {
    {L"ComboBox", 1001, L"", 8, 24, 248, 130, kList},
    {L"Static", 1002, L"Elige n\u00famero de bandas", 15, 8, 241, 16, kLabel},
    {L"Static", 1003, L"1\u00ba color", 8, 56, 96, 16, kLabel},
    {L"ComboBox", 1004, L"", 104, 50, 120, 65, kList},
    {L"Static", 1005, L"", 232, 48, 24, 24, kSwatch},
    {L"ComboBox", 1006, L"", 104, 80, 120, 65, kList},
    {L"Static", 1007, L"2\u00ba color", 8, 86, 96, 16, kLabel},
    {L"Static", 1008, L"", 232, 78, 24, 24, kSwatch},
    {L"ComboBox", 1009, L"", 104, 142, 120, 65, kList},
    {L"Static", 1010, L"3\u00ba color", 8, 118, 96, 16, kLabel},
    {L"ComboBox", 1011, L"", 104, 112, 120, 65, kList},
    {L"Static", 1012, L"", 232, 110, 24, 24, kSwatch},
    {L"Static", 1013, L"4\u00ba color", 8, 148, 96, 16, kLabel},
    {L"Static", 1014, L"", 232, 140, 24, 24, kSwatch},
    {L"ComboBox", 1015, L"", 104, 237, 120, 65, kList},
    {L"ComboBox", 1016, L"", 104, 175, 120, 65, kList},
    {L"Static", 1017, L"5\u00ba color", 8, 181, 96, 16, kLabel},
    {L"Static", 1018, L"", 232, 173, 24, 24, kSwatch},
    {L"Static", 1019, L"6\u00ba color", 8, 213, 96, 16, kLabel},
    {L"ComboBox", 1020, L"", 104, 207, 120, 65, kList},
    {L"Static", 1021, L"", 232, 205, 24, 24, kSwatch},
    {L"Static", 1022, L"7\u00ba color", 8, 243, 96, 16, kLabel},
    {L"Static", 1023, L"", 232, 235, 24, 24, kSwatch},
    {L"Button", 1024, L"Crear", 183, 271, 75, 24, kButton},
};

// Filled once by the script callback and read by every test. If the run yields nothing, Controls
// stays empty and the size assertions fail first.
std::vector<ControlFacts> Controls;
HFONT DialogFont;
RECT Client, Outer;
std::wstring Caption;
std::vector<int> TabOrder;
LOGFONTW LabelLogFont;
int LabelLogFontSize;

// One run of the dialog, read once for the tests below.
class MainDialogLayout : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RunMainDialogScript({[](HWND dialog) {
      Controls = testing_support::ReadControls(dialog);
      // The dialog's own font, which every non-label control is expected to share.
      DialogFont = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
      ::GetClientRect(dialog, &Client);
      ::GetWindowRect(dialog, &Outer);
      // A caption longer than 63 characters would be cut off; the expected one has 17.
      wchar_t text[64] = {};
      ::GetWindowTextW(dialog, text, 64);
      Caption = text;
      // GetObjectW gives the number of bytes it wrote. The test checks that this equals
      // sizeof(LOGFONTW), which shows that the handle was a font.
      LabelLogFontSize = ::GetObjectW(
          reinterpret_cast<HFONT>(::SendDlgItemMessageW(dialog, 1002, WM_GETFONT, 0, 0)),
          sizeof LabelLogFont, &LabelLogFont);
      // Walks the tab stops forward from the first list. It stops at a null item, on returning to
      // the first list, or after 30 entries if the walk cycles without passing it.
      HWND first = ::GetDlgItem(dialog, 1001);
      HWND item = first;
      do {
        TabOrder.push_back(::GetDlgCtrlID(item));
        item = ::GetNextDlgTabItem(dialog, item, FALSE);
      } while (item && item != first && TabOrder.size() < 30);
    }});
  }
};

TEST_F(MainDialogLayout, ControlsAsTheTableSaysInCreationOrder) {
  ASSERT_EQ(Controls.size(), std::size(kLayout));
  for (std::size_t i = 0; i < Controls.size(); ++i) {
    const ControlFacts& got = Controls[i];
    const Expected& want = kLayout[i];
    SCOPED_TRACE(testing::Message() << "control " << i + 1 << ", id " << want.id);
    // Class names are compared without regard to case.
    EXPECT_EQ(_wcsicmp(got.className.c_str(), want.className), 0);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.rect.left, want.x);
    EXPECT_EQ(got.rect.top, want.y);
    EXPECT_EQ(got.rect.right - got.rect.left, want.width);
    if (want.style == kList) {
      // The height given is the list's dropped down; closed, its font decides.
      EXPECT_EQ(got.droppedBottom, want.y + want.height);
    } else {
      // Static controls and the button keep the given height exactly.
      EXPECT_EQ(got.rect.bottom - got.rect.top, want.height);
    }
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.exStyle, 0);
  }
}

TEST_F(MainDialogLayout, WindowPlaceSizeAndCaption) {
  EXPECT_EQ(Client.right, 268);
  EXPECT_EQ(Client.bottom, 303);
  EXPECT_EQ(Outer.left, 105);
  EXPECT_EQ(Outer.top, 114);
  // Outer is the window rectangle including caption and frame, so it is taller than the 303-pixel
  // client area.
  EXPECT_GT(Outer.bottom - Outer.top, 303);  // the caption and frame are outside
  EXPECT_EQ(Caption, L"Bandas de colores");
}

TEST_F(MainDialogLayout, TabOrderIsTheListsThenCrear) {
  // Only the lists and "Crear" are tab stops, and they come in creation order, not screen order.
  // For example, 1009 (y 142) is created before 1011 (y 112), so it comes first.
  EXPECT_EQ(TabOrder, (std::vector<int>{1001, 1004, 1006, 1009, 1011, 1015, 1016, 1020, 1024}));
}

TEST_F(MainDialogLayout, LabelsShareOneBoldFontTheRestUseTheDialogFont) {
  ASSERT_EQ(Controls.size(), std::size(kLayout));
  // Index 1 is id 1002, the first label created.
  HFONT labelFont = Controls[1].font;
  ASSERT_NE(labelFont, nullptr);
  EXPECT_NE(labelFont, DialogFont);
  for (std::size_t i = 0; i < Controls.size(); ++i) {
    // Swatches are Static controls too, but their style is kSwatch, so they are expected to use
    // the dialog font.
    const bool label = kLayout[i].style == kLabel;
    EXPECT_EQ(Controls[i].font, label ? labelFont : DialogFont) << "id " << kLayout[i].id;
  }
  const LOGFONTW& font = LabelLogFont;
  ASSERT_EQ(LabelLogFontSize, static_cast<int>(sizeof font));
  // -11 is the height at the normal resolution; the probe's 96 run is checked against the same
  // value.
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfEscapement, 0);
  EXPECT_EQ(font.lfOrientation, 0);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic | font.lfUnderline | font.lfStrikeOut | font.lfCharSet, 0);
  EXPECT_EQ(font.lfOutPrecision | font.lfClipPrecision | font.lfQuality | font.lfPitchAndFamily, 0);
  EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
  // The font belongs to the run: gone once it is over.
  EXPECT_EQ(::GetObjectType(labelFont), 0u);
}

// Wine reads the screen resolution from the registry when a process starts,
// so each resolution is a child process.
void SetLogPixels(DWORD value) {
  HKEY key = nullptr;
  // ASSERT_EQ returns only from this helper. The calling test still runs its probe, but it is
  // marked failed.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
  ::RegCloseKey(key);
}

std::wstring ProbePath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // Keeps everything up to and including the last backslash, so the probe is looked for next to
  // this executable. With no backslash, npos + 1 wraps to 0 and only the probe's name is used.
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"bandas_layout_probe.exe";
}

// What the probe wrote, or why there is nothing to look at.
struct ProbeRun {
  std::string text;
  // Empty when the probe finished with exit code 0 and its output file could be opened.
  std::string failure;
};

ProbeRun RunProbe(const std::filesystem::path& output) {
  {
    const testing_support::ChildProcess probe(ProbePath(), L" \"" + output.wstring() + L"\"");
    if (!probe.started()) {
      return {"",
              "cannot start the layout probe (error " + std::to_string(probe.startError()) + ")"};
    }
    // STILL_ACTIVE is taken as the 30000 ms wait running out.
    const DWORD exitCode = probe.WaitForExit(30000);
    if (exitCode == STILL_ACTIVE) return {"", "the layout probe did not finish within 30 s"};
    if (exitCode != 0) return {"", "the layout probe exited with " + std::to_string(exitCode)};
  }
  // Binary mode keeps the probe's bytes and line endings unchanged for the comparison.
  std::ifstream in(output, std::ios::binary);
  if (!in) return {"", "the layout probe wrote no " + output.string()};
  std::stringstream text;
  text << in.rdbuf();
  return {text.str(), ""};
}

// Each parameter is a resolution in pixels per inch and the label lfHeight expected at it.
class LabelFontAtResolution : public testing::TestWithParam<std::pair<DWORD, LONG>> {};

TEST_P(LabelFontAtResolution, GrowsWhileTheRectanglesStay) {
  testing_support::TempDir temp;
  const auto [pixelsPerInch, height] = GetParam();
  SetLogPixels(pixelsPerInch);
  const ProbeRun high = RunProbe(temp / "probe.txt");
  // Both runs happen before any assertion, so the registry is back at 96 even when the
  // high-resolution run fails.
  SetLogPixels(96);
  const ProbeRun normal = RunProbe(temp / "probe96.txt");
  ASSERT_EQ(high.failure, "");
  ASSERT_EQ(normal.failure, "");
  const std::string& atResolution = high.text;
  const std::string& atNormal = normal.text;
  // The first line holds the label font as "font <lfHeight> <lfWeight>".
  const std::string fontLine = atResolution.substr(0, atResolution.find('\n'));
  EXPECT_EQ(fontLine, "font " + std::to_string(height) + " 700");
  EXPECT_EQ(atNormal.substr(0, atNormal.find('\n')), "font -11 700");
  // Everything from the first newline on must match between the two runs: only the font may change
  // with resolution.
  EXPECT_EQ(atResolution.substr(atResolution.find('\n')), atNormal.substr(atNormal.find('\n')));
}

// Each instance is named by its resolution, so the two tests end in "/120" and "/144".
INSTANTIATE_TEST_SUITE_P(PixelsPerInch, LabelFontAtResolution,
                         testing::Values(std::pair<DWORD, LONG>{120, -13},
                                         std::pair<DWORD, LONG>{144, -16}),
                         [](const auto& info) { return std::to_string(info.param.first); });

}  // namespace
