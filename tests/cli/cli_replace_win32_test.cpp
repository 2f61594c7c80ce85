// What the user set on a file that the command line replaces, and a console
// as standard output, on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/support/child_process.h"
#include "tests/support/expected_picture.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ExpectedStartingBmpFile;
using testing_support::FileNames;
using testing_support::ReadBytes;
using testing_support::TempDir;

// The wait, in milliseconds, that RunInAConsole gives the program before returning whatever
// WaitForExit reports.
constexpr DWORD kBoundMs = 60000;

// One run of the attributes test: the attributes put on the old file before the program runs, and
// whether the program must leave that file as it was.
struct AttributeCase {
  std::string name;
  DWORD attributes;  // of the old file
  bool refused;      // the old file may not be written
};

// gtest prints a case by its name alone.
void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class CliAttributesTest : public testing::TestWithParam<AttributeCase> {};

// The program runs with no arguments in a folder holding only a 1000-byte prueba.bmp, which it
// replaces. It must leave no other file beside it and the same attributes on it. It must either
// write the starting picture, or, when refused, keep the old bytes and exit 1.
TEST_P(CliAttributesTest, StayOnTheFileReplaced) {
  const AttributeCase& c = GetParam();
  TempDir folder;
  const fs::path picture = folder / "prueba.bmp";
  const Bytes old = testing_support::Scribble(1000);
  testing_support::WriteBytes(picture, old);
  ASSERT_TRUE(::SetFileAttributesW(picture.c_str(), c.attributes));
  const DWORD before = ::GetFileAttributesW(picture.c_str());
  // Only the bits asked for are checked, since the file system may add others. The later check
  // compares with all of `before`, so any added bit must survive the replacement too.
  ASSERT_EQ(before & c.attributes, c.attributes) << "SET-UP FAILED: this file system keeps no "
                                                    "such attributes";
  cli_testing::RunOptions options;
  options.folder = folder.path();
  const cli_testing::RunResult run = cli_testing::RunProgram(BANDAS_CLI_EXE, {}, options);
  // A non-empty failure means the program never ran, so nothing after this line would test it.
  ASSERT_EQ(run.failure, "");
  // A single name shows that no temporary file was left beside the one replaced.
  EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{"prueba.bmp"});
  EXPECT_EQ(::GetFileAttributesW(picture.c_str()), before);
  if (c.refused) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.error.find("cannot write 'prueba.bmp': "), std::string::npos) << run.error;
    EXPECT_TRUE(ReadBytes(picture) == old);
  } else {
    EXPECT_EQ(run.exitCode, 0) << run.error;
    EXPECT_TRUE(ReadBytes(picture) == ExpectedStartingBmpFile());
  }
  ::SetFileAttributesW(picture.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The name generator makes each case's name part of the test's name, such as
// Attributes/CliAttributesTest.StayOnTheFileReplaced/ReadOnly.
INSTANTIATE_TEST_SUITE_P(
    Attributes, CliAttributesTest,
    testing::Values(AttributeCase{"HiddenAndSystem", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                                  false},
                    AttributeCase{"ReadOnly", FILE_ATTRIBUTE_READONLY, true}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return info.param.name; });

// A device name is written into, as the shell's `> NUL` writes into it:
// nothing is made beside it, and no file takes its name.
TEST(CliDevices, AreWrittenIntoAsTheyAre) {
  TempDir folder;
  const Bytes old = testing_support::Scribble(1000);
  testing_support::WriteBytes(folder / "prueba.bmp", old);
  cli_testing::RunOptions options;
  options.folder = folder.path();
  for (const std::string device : {"NUL", "nul", "\\\\.\\NUL"}) {
    const cli_testing::RunResult run =
        cli_testing::RunProgram(BANDAS_CLI_EXE, {"-o", device}, options);
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.exitCode, 0) << device << ": " << run.error;
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{"prueba.bmp"}) << device;
    EXPECT_TRUE(ReadBytes(folder / "prueba.bmp") == old);
  }
}

// A console of its own, which the program's standard output and error are.
DWORD RunInAConsole(const fs::path& folder, const std::wstring& arguments) {
  // No output handles are given, so with CREATE_NEW_CONSOLE the program writes to its new console.
  // A start that fails returns STILL_ACTIVE, which equals no exit code expected here.
  testing_support::ChildProcess::Options start;
  start.creationFlags = CREATE_NEW_CONSOLE;
  start.folder = folder.c_str();
  const testing_support::ChildProcess program(
      testing_support::WindowsPathOfHostFile(BANDAS_CLI_EXE).wstring(), arguments, start);
  if (!program.started()) return STILL_ACTIVE;
  return program.WaitForExit(kBoundMs);
}

TEST(CliConsole, BinaryToAConsoleIsRefusedUnlessForced) {
  TempDir folder;
  // Each argument string starts with a blank because it follows the program's name on the command
  // line. Unforced, output to a console is refused with exit 2; forced with -f, it is written and
  // the exit is 0. The folder must stay empty, so no file named '-' may appear.
  EXPECT_EQ(RunInAConsole(folder.path(), L" -o -"), 2u);
  EXPECT_EQ(RunInAConsole(folder.path(), L" -f -o -"), 0u);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
