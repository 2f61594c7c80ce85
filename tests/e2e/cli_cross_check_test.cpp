// The two front ends on one core: bandas-cli.exe writes the very bytes that
// the dialog's "Crear" writes for the same band table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/band_table.h"
#include "tests/cli/cli_runner.h"
#include "tests/e2e/dialog_actions.h"
#include "tests/e2e/program_driver.h"
#include "tests/support/expected_picture.h"
#include "tests/support/shell_recorder/shell_association.h"
#include "tests/support/test_files.h"
#include "tests/ui/color_dialog_driver.h"

namespace {

using e2e::ChooseItem;
using e2e::kCountList;
using e2e::kRows;
using e2e::Program;
using testing_support::Bytes;
using testing_support::ExpectedBmpFile;
using testing_support::ReadBytes;
using testing_support::TempDir;

constexpr COLORREF kDefaultColour = 0x00808080;

// Clicks the swatch, which only posts the click, then waits for the colour dialog. It types the
// colour and closes with OK. The result is true only when the dialog appeared, went away, and the
// main dialog then answered a round trip.
bool PickColour(const Program& program, int row, COLORREF colour) {
  e2e::ClickSwatch(program, row);
  HWND dialog = e2e::WaitForColorDialog(program);
  if (dialog == nullptr) return false;
  ui_testing::TypeColor(dialog, colour);
  return e2e::CloseColorDialog(program, dialog, ui_testing::CloseBy::kOk);
}

// The band count first, so that every row it names can be reached.
::testing::AssertionResult SetTable(const Program& program, const std::vector<Band>& bands) {
  // With no bands, nothing is touched, so the dialog keeps its starting table. The expected
  // picture for that case then uses a count of 2.
  if (bands.empty()) return ::testing::AssertionSuccess();
  // Item 0 of the count list stands for 2 bands, so the index is the count minus 2: three bands
  // pick index 1.
  if (!ChooseItem(program, kCountList, static_cast<int>(bands.size()) - 2)) {
    return ::testing::AssertionFailure() << "the band count was not taken";
  }
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    // Width lists also start at 2 px, so 12 px is index 10. The row number is 1-based for messages
    // and ClickSwatch, while kRows is indexed from 0.
    if (!ChooseItem(program, kRows[i].list, bands[i].width - 2)) {
      return ::testing::AssertionFailure() << "row " << row << " took no width";
    }
    // Rows that keep the starting grey never open the colour dialog. A table of grey bands is
    // therefore set through the lists alone.
    if (bands[i].color != kDefaultColour && !PickColour(program, row, bands[i].color)) {
      return ::testing::AssertionFailure() << "row " << row << " took no colour";
    }
  }
  return ::testing::AssertionSuccess();
}

// WIDTH:RRGGBB, red first as a user types it.
std::string BandArgument(const Band& band) {
  char text[16];
  // COLORREF keeps red in its low byte, so the bytes are printed low byte first. For example,
  // {0x005028C8, 12} becomes "12:C82850".
  std::snprintf(text, sizeof text, "%d:%02X%02X%02X", band.width,
                static_cast<unsigned>(band.color & 0xFF),
                static_cast<unsigned>(band.color >> 8 & 0xFF),
                static_cast<unsigned>(band.color >> 16 & 0xFF));
  return text;
}

struct CrossCase {
  // Becomes both the generated test name and the printed parameter.
  std::string name;
  std::vector<Band> bands;  // none: the dialog as it starts, the command line bare
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class CliCrossCheckTest : public ::testing::TestWithParam<CrossCase> {
 protected:
  // shell_ is declared after logs_, and members are built in declaration order, so its log folder
  // exists before the association is made. A failed association stops the case before any program
  // starts.
  void SetUp() override { ASSERT_EQ(shell_.failure(), ""); }

  TempDir logs_;
  testing_support::ShellAssociation shell_{logs_ / "launches.log"};
};

TEST_P(CliCrossCheckTest, TheCommandLineWritesWhatCrearWrites) {
  const std::vector<Band>& bands = GetParam().bands;
  TempDir dialogFolder;
  Bytes fromDialog;
  {
    // Scoped to this block, so the dialog's process is closed and waited for before the command
    // line runs in a separate folder.
    Program program(testing_support::WindowsPathOfHostFile(BANDAS_EXE), dialogFolder.path());
    ASSERT_EQ(program.failure(), "");
    ASSERT_TRUE(SetTable(program, bands));
    ASSERT_TRUE(program.PressCreate());
    // Read before the close is posted, while the picture is known to be written after PressCreate
    // returned.
    fromDialog = ReadBytes(program.Picture());
    ::PostMessageW(program.dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // Starts as a sentinel value that WaitForExit overwrites. EXPECT rather than ASSERT lets the
    // command-line half still run if the exit is slow.
    DWORD exitCode = 12345;
    EXPECT_TRUE(program.WaitForExit(10000, &exitCode));
  }

  TempDir cliFolder;
  std::vector<std::string> arguments;
  // An empty table gives a bare command line, which must match the dialog as it starts.
  for (const Band& band : bands) arguments.push_back(BandArgument(band));
  cli_testing::RunOptions options;
  options.folder = cliFolder.path();
  const cli_testing::RunResult run = cli_testing::RunProgram(BANDAS_CLI_EXE, arguments, options);
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.exitCode, 0) << run.error;
  // The command line is run without -o, so it is read from prueba.bmp in its folder.
  const Bytes fromCli = ReadBytes(cliFolder / "prueba.bmp");

  EXPECT_TRUE(fromCli == fromDialog) << "the two front ends wrote different files";
  // The expected table starts as grey bands of 5 px in every slot, then takes the case's bands in
  // order. The count falls back to 2 for the empty case, the same starting count the dialog and
  // the command line share.
  BandTable table = testing_support::UniformTable(kDefaultColour, 5);
  for (std::size_t i = 0; i < bands.size(); ++i) table.slot[i] = bands[i];
  const auto count = static_cast<std::int16_t>(bands.empty() ? 2 : bands.size());
  EXPECT_TRUE(fromCli == ExpectedBmpFile(table, count)) << "not the picture of the table";
}

// The three cases are: the untouched start; three rows with a grey middle row, so PickColour is
// skipped there; and all seven rows with only the last one coloured.
INSTANTIATE_TEST_SUITE_P(
    Tables, CliCrossCheckTest,
    ::testing::Values(CrossCase{"AsTheDialogStarts", {}},
                      CrossCase{"ThreeChosen",
                                {{0x005028C8, 12}, {kDefaultColour, 2}, {0x00A0501E, 50}}},
                      CrossCase{"SevenWidths",
                                {{kDefaultColour, 2},
                                 {kDefaultColour, 3},
                                 {kDefaultColour, 17},
                                 {kDefaultColour, 50},
                                 {kDefaultColour, 9},
                                 {kDefaultColour, 4},
                                 {0x0000FFFF, 31}}}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return info.param.name; });

// --open under Windows: the shell is asked to open the written file, by its
// full path, once, and only once it is whole.
TEST(CliShell, OpenHandsTheWrittenFileToTheShell) {
  TempDir logs;
  TempDir folder;
  testing_support::ShellAssociation shell(logs / "launches.log");
  // The association must be in place first, or there would be no launch log to read.
  ASSERT_EQ(shell.failure(), "");
  cli_testing::RunOptions options;
  options.folder = folder.path();
  const cli_testing::RunResult run =
      cli_testing::RunProgram(BANDAS_CLI_EXE, {"--open", "-o", "rayas.bmp"}, options);
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.exitCode, 0) << run.error;
  // The command line's own default: two grey bands of 5 px.
  const Bytes picture = ExpectedBmpFile(testing_support::UniformTable(kDefaultColour, 5), 2);
  // Exactly one launch is waited for. It must name the full path in the run's folder and find
  // there the same bytes as two grey 5 px bands.
  EXPECT_EQ(shell.WaitForLaunches(1),
            std::vector<std::wstring>{testing_support::Opened(folder / "rayas.bmp", picture)});
}

}  // namespace
