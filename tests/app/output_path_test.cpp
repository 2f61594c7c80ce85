#include "app/output_path.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/app/long_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/shell_recorder/shell_association.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

std::wstring Text(const WideText& text) { return std::wstring(text.c_str(), text.length()); }

TEST(OutputPathForTest, IsTheExecutablesFolderThenThePictureName) {
  EXPECT_EQ(Text(OutputPathFor(L"C:\\Tools\\Bands\\app.exe")), L"C:\\Tools\\Bands\\prueba.bmp");
  EXPECT_EQ(Text(OutputPathFor(L"D:\\app.exe")), L"D:\\prueba.bmp");
  const std::wstring folder = LongFolder(L"C:\\Tools").wstring() + L"\\";
  EXPECT_EQ(Text(OutputPathFor((folder + L"app.exe").c_str())), folder + L"prueba.bmp");
}

// A module path that could not be read gives no picture path at all, never a
// bare name that would land in the current folder.
TEST(OutputPathForTest, IsEmptyWithoutAFolder) {
  for (const wchar_t* unreadable : {L"", static_cast<const wchar_t*>(nullptr), L"app.exe"}) {
    EXPECT_EQ(Text(OutputPathFor(unreadable)), L"") << (unreadable ? unreadable : L"(null)");
  }
}

// Stands in for GetModuleFileNameW over a path made up on the first call,
// `Extra` characters longer than the first buffer offered, so that the cases
// need not know that buffer's size.
int Extra = 0;
std::wstring MadeUpPath;

DWORD ReadMadeUpPath(wchar_t* buffer, DWORD size) {
  if (MadeUpPath.empty()) {
    const std::size_t length = static_cast<std::size_t>(static_cast<long>(size) + Extra);
    MadeUpPath = L"C:\\";
    for (std::size_t i = 0; MadeUpPath.size() + 4 < length; ++i)
      MadeUpPath += i % 9 == 8 ? L'\\' : static_cast<wchar_t>(L'a' + i % 26);
    MadeUpPath += L".exe";
  }
  // As the real call: a path that does not fit with its terminating null is
  // cut to fit with one, and the buffer's size comes back.
  const std::size_t copied = std::min<std::size_t>(MadeUpPath.size(), size - 1);
  std::copy_n(MadeUpPath.data(), copied, buffer);
  buffer[copied] = L'\0';
  return MadeUpPath.size() < size ? static_cast<DWORD>(MadeUpPath.size()) : size;
}

TEST(WholeModulePathTest, ComesBackWholeHoweverItMeetsTheFirstBuffer) {
  const struct {
    const char* name;
    int extra;
  } cases[] = {
      {"one short of the first buffer", -1},
      {"exactly the first buffer: cut", 0},
      {"far longer than any first buffer", 30000},
  };
  for (const auto& c : cases) {
    Extra = c.extra;
    MadeUpPath.clear();
    const std::wstring read = Text(WholeModulePath(&ReadMadeUpPath));
    EXPECT_EQ(read.size(), MadeUpPath.size()) << c.name;
    EXPECT_TRUE(read == MadeUpPath) << c.name;
  }
}

struct ProbeFolder {
  const char* name;
  bool longFolder;
};

void PrintTo(const ProbeFolder& folder, std::ostream* out) { *out << folder.name; }

class GetExecutableFolderTest : public testing::TestWithParam<ProbeFolder> {};

// The real module path, read by a copy of a probe program started from a
// folder named outside the ANSI code page, and from one past 260 characters.
TEST_P(GetExecutableFolderTest, ReadsTheWholeModulePath) {
  TempDir dir;
  const fs::path top = dir / L"Bandas \u00F1 \u8272\u5F69";
  const LongFolderTree removal(top);
  const fs::path folder = GetParam().longFolder ? LongFolder(top) : top;
  fs::create_directories(folder);
  const fs::path probe = folder / L"sonda.exe";
  fs::copy_file(WindowsPathOfHostFile(BANDAS_OUTPUT_PATH_PROBE), probe);
  const fs::path report = dir / "report.bin";

  ChildProcess::Options options;
  options.creationFlags = CREATE_NO_WINDOW;
  const ChildProcess run(probe.wstring(), L" \"" + report.wstring() + L"\"", options);
  if (!run.started()) {
    GTEST_SKIP() << "Wine cannot start a program from a path of " << probe.native().size()
                 << " characters (error " << run.startError() << ")";
  }
  const DWORD exitCode = run.WaitForExit(30000);
  ASSERT_NE(exitCode, STILL_ACTIVE) << "the probe did not finish within 30 s";
  ASSERT_EQ(exitCode, 0u);

  const Bytes bytes = ReadBytes(report);
  const std::wstring reported(reinterpret_cast<const wchar_t*>(bytes.data()),
                              bytes.size() / sizeof(wchar_t));
  EXPECT_EQ(reported, folder.wstring() + L"\\prueba.bmp");
}

INSTANTIATE_TEST_SUITE_P(Folders, GetExecutableFolderTest,
                         testing::Values(ProbeFolder{"NonAnsi", false},
                                         ProbeFolder{"LongNonAnsi", true}),
                         [](const testing::TestParamInfo<ProbeFolder>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
