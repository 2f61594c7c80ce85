// The built program run as a separate process: exit code, what it wrote and
// where, and what it left alone. The same table runs natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "bandas_version.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/expected_picture.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::RunOptions;
using cli_testing::RunProgram;
using cli_testing::RunResult;
using testing_support::Bytes;
using testing_support::ExpectedBmpFile;
using testing_support::FileNames;
using testing_support::ReadBytes;
using testing_support::Scribble;
using testing_support::TempDir;

// The name Draws expects by default, and the name of the picture every CliFolder already holds, so
// a run without -o has to replace it in place.
constexpr char kOldPicture[] = "prueba.bmp";
// Means standard output both as an argument after -o and as RunCase::picture.
constexpr char kStandardOutput[] = "-";

// The programs under test: the plain one that is installed, natively its
// sanitized twin, and in the Windows release's tree the copy that the zip
// ships.
struct Program {
  std::string name;
  std::string path;
};

// Gives googletest the program's name to show in place of the struct's bytes in its messages.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

// The plain program is always listed. The other two are added only when the build defines their
// macros, so the parameter table grows from one to three programs.
std::vector<Program> Programs() {
  std::vector<Program> programs{{"Plain", BANDAS_CLI_EXE}};
#ifdef BANDAS_CLI_CHECKED_EXE
  programs.push_back({"Sanitized", BANDAS_CLI_CHECKED_EXE});
#endif
#ifdef BANDAS_CLI_SHIPPED_EXE
  programs.push_back({"Shipped", BANDAS_CLI_SHIPPED_EXE});
#endif
  return programs;
}

struct RunCase {
  std::string name;
  std::vector<std::string> arguments;
  int exitCode;
  std::vector<Band> bands;                 // the picture's bands from the top; none: the defaults
  std::string picture;                     // where it must be: a name in the folder, or "-"
  std::vector<std::string> keyWords = {};  // on standard error
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// A case that must succeed with exit 0 and no key words. Its picture lands on the old picture's
// name unless another target is given.
RunCase Draws(std::string name, std::vector<std::string> arguments, std::vector<Band> bands,
              std::string picture = kOldPicture) {
  return {std::move(name), std::move(arguments), 0, std::move(bands), std::move(picture)};
}

// A case that must fail. Its picture stays empty and its bands stay empty, since the test body
// returns before reading either when the exit code is nonzero.
RunCase Fails(std::string name, std::vector<std::string> arguments, int exitCode,
              std::vector<std::string> keyWords) {
  return {std::move(name), std::move(arguments), exitCode, {}, "", std::move(keyWords)};
}

// The expectation from the band list alone: the dialog's defaults in every
// slot, the given bands over the first.
Bytes PictureOf(const std::vector<Band>& bands) {
  // Every slot starts at the same default before the given bands overwrite slots 0 upward. No case
  // has more than seven bands.
  BandTable table = testing_support::UniformTable(0x00808080, 5);
  for (std::size_t i = 0; i < bands.size(); ++i) table.slot[i] = bands[i];
  // The band count written into the expectation is 2 when no bands were given, otherwise the
  // list's size. For example, "TwoBands" overwrites slots 0 and 1 and asks for 2, and
  // "SevenOfFiftyInEveryForm" asks for 7.
  return ExpectedBmpFile(table, bands.empty() ? 2 : static_cast<std::int16_t>(bands.size()));
}

::testing::AssertionResult Mentions(const std::string& text,
                                    const std::vector<std::string>& words) {
  // Each word must appear as a substring somewhere in the text, in any order. The first one
  // missing is reported. An empty list always succeeds.
  for (const std::string& word : words) {
    if (text.find(word) == std::string::npos) {
      return ::testing::AssertionFailure() << "'" << word << "' missing from: " << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// A folder holding an old picture longer than any new one, so that a file
// left as it was, or overwritten without being cut, shows.
class CliFolder {
 public:
  // The old picture is on disk before any run, so each check of it compares against these exact
  // bytes.
  CliFolder() { testing_support::WriteBytes(folder_ / kOldPicture, old_); }
  const fs::path& path() const { return folder_.path(); }
  // u8path reads the name as UTF-8, so the non-ASCII case names the same file the program was
  // asked to create.
  fs::path operator/(const std::string& name) const { return folder_ / fs::u8path(name); }
  // Compares the whole contents, so a file that was overwritten but not cut to the new length
  // still fails.
  bool OldPictureIsWhole() const { return ReadBytes(folder_ / kOldPicture) == old_; }
  RunOptions Options() const {
    RunOptions options;
    options.folder = folder_.path();
    return options;
  }

 private:
  TempDir folder_;
  // 4 << 20 bytes, that is 4 MiB of scribble.
  Bytes old_ = Scribble(4 << 20);
};

// googletest builds a new fixture for each test, so every program and case pair gets its own
// temporary folder.
class CliRunTest : public testing::TestWithParam<std::tuple<Program, RunCase>> {
 protected:
  CliFolder folder_;
};

TEST_P(CliRunTest, WritesThePictureOrTouchesNothing) {
  const Program& program = std::get<0>(GetParam());
  const RunCase& c = std::get<1>(GetParam());
  const RunResult run = RunProgram(program.path, c.arguments, folder_.Options());
  // An empty failure string is required before the exit code is looked at at all.
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.exitCode, c.exitCode) << "standard error: " << run.error;

  // A failing run must print nothing on standard output and leave the folder exactly as it was:
  // one file, byte for byte intact. Usage errors, which exit with 2, must also print the usage
  // line.
  if (c.exitCode != 0) {
    EXPECT_TRUE(run.output.empty());
    EXPECT_TRUE(Mentions(run.error, c.keyWords));
    if (c.exitCode == 2) {
      EXPECT_TRUE(Mentions(run.error, {"usage: bandas-cli"}));
    }
    EXPECT_EQ(FileNames(folder_.path()), std::vector<std::string>{kOldPicture});
    EXPECT_TRUE(folder_.OldPictureIsWhole());
    return;
  }
  EXPECT_EQ(run.error, "");
  const Bytes expected = PictureOf(c.bands);
  // A picture sent to standard output must match byte for byte, while the folder stays untouched.
  if (c.picture == kStandardOutput) {
    EXPECT_TRUE(run.output == expected)
        << "standard output is not the picture (" << run.output.size() << " bytes)";
    EXPECT_EQ(FileNames(folder_.path()), std::vector<std::string>{kOldPicture});
    EXPECT_TRUE(folder_.OldPictureIsWhole());
    return;
  }
  EXPECT_TRUE(run.output.empty());
  EXPECT_TRUE(ReadBytes(folder_ / c.picture) == expected) << c.picture << " is not the picture";
  // Sorting and dropping duplicates makes the expected listing one name when the target is the old
  // picture. For example, the default case gives {"prueba.bmp"}, while "NamedOutput" gives
  // {"prueba.bmp", "rayas.bmp"}. Any extra name is taken as a leftover temporary file.
  std::vector<std::string> names{kOldPicture, c.picture};
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(FileNames(folder_.path()), names) << "a temporary file was left behind";
  // When the target was the old picture itself, it was meant to be replaced, so it is only checked
  // when another name was written.
  if (c.picture != kOldPicture) {
    EXPECT_TRUE(folder_.OldPictureIsWhole());
  }
}

// Each case runs once per program. Colours are given as RRGGBB text, and the expected bands hold
// them with the bytes reversed: "C82850" becomes 0x5028C8. The list of bands is the reverse of the
// order on the command line.
const std::vector<RunCase> kRunCases = {
    Draws("NoBandsDrawsTheDialogsDefault", {}, {}),
    Draws("TwoBands", {"10:FF0000", "10:0000FF"}, {{0x0000FF, 10}, {0xFF0000, 10}}),
    Draws("SevenOfFiftyInEveryForm",
          {"50:C82850", "50:#1e50a0", "50:#FFFFFF", "50:000000", "50:123456", "50:aBcDeF",
           "50:808080"},
          {{0x5028C8, 50},
           {0xA0501E, 50},
           {0xFFFFFF, 50},
           {0x000000, 50},
           {0x563412, 50},
           {0xEFCDAB, 50},
           {0x808080, 50}}),
    Draws("ThinBandsToStandardOutput", {"-o", "-", "2:123456", "3:abcdef", "2:#000000"},
          {{0x563412, 2}, {0xEFCDAB, 3}, {0x000000, 2}}, kStandardOutput),
    Draws("DefaultToStandardOutput", {"--output", "-"}, {}, kStandardOutput),
    Draws("NamedOutput", {"4:C82850", "--output", "rayas.bmp", "4:FFFFFF", "4:1E50A0"},
          {{0x5028C8, 4}, {0xFFFFFF, 4}, {0xA0501E, 4}}, "rayas.bmp"),
    // A name outside any ANSI code page reaches the file system whole.
    Draws("NameOutsideAscii", {"-o", "bandas-ñandú-日本.bmp", "2:FFFFFF", "2:000000"},
          {{0xFFFFFF, 2}, {0x000000, 2}}, "bandas-ñandú-日本.bmp"),
    Fails("UnknownOption", {"--colour", "5:000000"}, 2, {"'--colour'", "unknown option"}),
    Fails("WidthOutsideTheRange", {"51:000000", "5:FFFFFF"}, 2, {"'51:000000'", "2 to 50"}),
    Fails("ColourNotSixHexDigits", {"5:00000", "5:FFFFFF"}, 2, {"'5:00000'", "six hex digits"}),
    Fails("OneBand", {"5:000000"}, 2, {"'5:000000'", "2 to 7 bands"}),
    Fails("EightBands",
          {"2:000000", "2:000000", "2:000000", "2:000000", "2:000000", "2:000000", "2:000000",
           "2:FFFFFF"},
          2, {"'2:FFFFFF'", "2 to 7 bands"}),
    Fails("OutputWithoutFile", {"5:000000", "5:FFFFFF", "-o"}, 2, {"'-o'", "FILE"}),
    Fails("MissingFolder", {"-o", "missing/rayas.bmp", "5:000000", "5:FFFFFF"}, 1,
          {"cannot write 'missing/rayas.bmp': "}),
};

// Combines every program with every case and names each test by joining the two names, for example
// "Plain_TwoBands".
INSTANTIATE_TEST_SUITE_P(Runs, CliRunTest,
                         testing::Combine(testing::ValuesIn(Programs()),
                                          testing::ValuesIn(kRunCases)),
                         [](const testing::TestParamInfo<CliRunTest::ParamType>& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// Runs only the plain program. Neither request may write anything into the folder.
TEST(CliProcess, HelpAndVersionGoToStandardOutput) {
  CliFolder folder;
  const RunResult help = RunProgram(BANDAS_CLI_EXE, {"--help"}, folder.Options());
  ASSERT_EQ(help.failure, "");
  EXPECT_EQ(help.exitCode, 0);
  const std::string helpText(help.output.begin(), help.output.end());
  // rfind with position 0 equal to 0 means the text starts with the usage line.
  EXPECT_EQ(helpText.rfind("usage: bandas-cli [-o FILE] [-f] [--open] [WIDTH:COLOUR ...]", 0), 0u);
  EXPECT_TRUE(Mentions(helpText, {"Example:", "bandas-cli -o "}));
  // What a replace does to the rest, which the manual page says from here.
  EXPECT_TRUE(
      Mentions(helpText, {"hard-linked FILE keeps the old picture",
                          "mode (permissions, sticky bit), ACL and extended attributes",
                          "set-user-ID and set-group-ID", "written into as it is", "/dev/stdout"}));

  const RunResult version = RunProgram(BANDAS_CLI_EXE, {"--version"}, folder.Options());
  EXPECT_EQ(version.exitCode, 0);
  const std::string versionText(version.output.begin(), version.output.end());
  // Again a starts-with check, here against the version string the build defines.
  EXPECT_EQ(versionText.rfind(std::string("bandas-cli ") + BANDAS_VERSION_TEXT, 0), 0u)
      << versionText;
  // Both runs must leave standard error empty.
  EXPECT_EQ(help.error + version.error, "");
  EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{kOldPicture});
}

// Told for what it is, before anything is written, however it is named.
TEST(CliProcess, AFolderIsRefusedForWhatItIs) {
  CliFolder folder;
  // A directory takes the output's name, so writing there must be refused.
  fs::create_directory(folder / "rayas.bmp");
  // Three spellings: the directory's bare name, the name with a trailing slash, and "." for the
  // folder itself.
  for (const std::string output : {"rayas.bmp", "rayas.bmp/", "."}) {
    const RunResult run = RunProgram(BANDAS_CLI_EXE, {"-o", output}, folder.Options());
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.exitCode, 1) << output;
    EXPECT_TRUE(Mentions(run.error, {"bandas-cli: cannot write '" + output + "': it is a folder"}));
    // Nothing may be added or left behind: the directory stays empty and the old picture stays
    // whole.
    EXPECT_EQ(FileNames(folder.path()), (std::vector<std::string>{kOldPicture, "rayas.bmp"}));
    EXPECT_TRUE(fs::is_empty(folder / "rayas.bmp"));
    EXPECT_TRUE(folder.OldPictureIsWhole());
  }
}

}  // namespace
