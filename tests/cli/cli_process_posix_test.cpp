// Faults and hand-overs that only POSIX systems let a test provoke for real.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/support/expected_picture.h"
#include "tests/support/platform_faults.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::RunOptions;
using cli_testing::RunProgram;
using cli_testing::RunResult;
using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::Scribble;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Error paths run under the sanitizers where the build has them.
#ifdef BANDAS_CLI_CHECKED_EXE
constexpr char kFaultedProgram[] = BANDAS_CLI_CHECKED_EXE;
#else
constexpr char kFaultedProgram[] = BANDAS_CLI_EXE;
#endif

const std::vector<std::string> kBands = {"10:FF0000", "10:0000FF"};

std::string Text(const fs::path& file) {
  const Bytes bytes = fs::exists(file) ? ReadBytes(file) : Bytes();
  return std::string(bytes.begin(), bytes.end());
}

class CliPosixTest : public testing::Test {
 protected:
  RunOptions Options() const {
    RunOptions options;
    options.folder = folder_.path();
    return options;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  TempDir folder_;
  fs::path picture_ = folder_ / "prueba.bmp";
};

// The limit stops the temporary file at 1 MiB: the old 4 MiB file must come
// through whole, and the part-written one must go.
TEST_F(CliPosixTest, AWriteStoppedPartWayLeavesTheOldFileWhole) {
  const Bytes old = Scribble(4 << 20);
  WriteBytes(picture_, old);
  RunOptions options = Options();
  options.fileSizeLimit = 1 << 20;
  const RunResult run = RunProgram(kFaultedProgram, kBands, options);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.error.find("cannot write 'prueba.bmp': File too large"), std::string::npos)
      << run.error;
  EXPECT_TRUE(ReadBytes(picture_) == old);
  EXPECT_EQ(Names(), std::vector<std::string>{"prueba.bmp"});
}

TEST_F(CliPosixTest, AFailedWriteToStandardOutputIsReported) {
  RunOptions options = Options();
  options.output = "/dev/full";
  const RunResult run = RunProgram(kFaultedProgram, {"-o", "-"}, options);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.error.find("cannot write to standard output: No space left on device"),
            std::string::npos)
      << run.error;
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// The temporary file becomes the picture: it must carry the mode a plain
// create would give, not the owner-only mode of a private temporary file.
TEST_F(CliPosixTest, TheNewFileHasTheModeThatTheUmaskGives) {
  for (const int umask : {022, 002, 077}) {
    RunOptions options = Options();
    options.umask = umask;
    const RunResult run = RunProgram(BANDAS_CLI_EXE, kBands, options);
    ASSERT_EQ(run.exitCode, 0) << run.error;
    struct stat status {};
    ASSERT_EQ(::stat(picture_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, static_cast<unsigned>(0666 & ~umask)) << "umask " << umask;
  }
}

TEST_F(CliPosixTest, AFileThisUserMayNotWriteIsNotReplaced) {
  const Bytes old = Scribble(1000);
  WriteBytes(picture_, old);
  testing_support::MakeReadOnly(picture_);
  if (testing_support::CanOpenForWriting(picture_)) {
    GTEST_SKIP() << "this user may write read-only files (root)";
  }
  const RunResult run = RunProgram(BANDAS_CLI_EXE, kBands, Options());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.error.find("cannot write 'prueba.bmp': Permission denied"), std::string::npos)
      << run.error;
  EXPECT_TRUE(ReadBytes(picture_) == old);
}

// A stand-in xdg-open found first on PATH logs what it was given, then keeps
// running as a viewer would; the program must end without waiting for it.
class CliOpenTest : public CliPosixTest {
 protected:
  void SetUp() override {
    const fs::path opener = bin_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "printf '%s\\n' \"$*\" > \""
                          << (logs_ / "opened.part").string() << "\"\n"
                          << "mv \"" << (logs_ / "opened.part").string() << "\" \"" << log_.string()
                          << "\"\n"
                          << "sleep 5\n"
                             "echo closed >> \""
                          << log_.string() << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
  }
  // The stand-in's folder first, or alone, so that no real opener is found.
  RunOptions OpenerOptions(bool alone = false) const {
    RunOptions options = Options();
    const char* path = std::getenv("PATH");
    options.path = bin_.path().string();
    if (!alone) options.path += ":" + std::string(path ? path : "/usr/bin:/bin");
    return options;
  }
  std::string WaitForLog() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(log_) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Text(log_);
  }

  TempDir bin_;
  TempDir logs_;
  fs::path log_ = logs_ / "opened";
};

TEST_F(CliOpenTest, HandsTheWrittenFileToTheOpenerWithoutWaitingForIt) {
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = RunProgram(
      BANDAS_CLI_EXE, {"--open", "-o", "-rayas.bmp", "2:000000", "2:FFFFFF"}, OpenerOptions());
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.exitCode, 0) << run.error;
  EXPECT_LT(took, std::chrono::seconds(5)) << "the program waited for the viewer";
  // The absolute path: a name starting with '-' would read as an option.
  EXPECT_EQ(WaitForLog(), (folder_ / "-rayas.bmp").string() + "\n");
  BandTable table = testing_support::UniformTable(0x000000, 2);
  table.slot[1].color = 0xFFFFFF;
  EXPECT_TRUE(ReadBytes(folder_ / "-rayas.bmp") == testing_support::ExpectedBmpFile(table, 2));
}

TEST_F(CliOpenTest, NothingIsOpenedWhenTheWriteFails) {
  const RunResult run =
      RunProgram(BANDAS_CLI_EXE, {"--open", "-o", "missing/rayas.bmp"}, OpenerOptions());
  EXPECT_EQ(run.exitCode, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(CliOpenTest, AMissingOpenerIsReportedAfterTheWrite) {
  fs::remove(bin_ / "xdg-open");
  const RunResult run = RunProgram(kFaultedProgram, {"--open"}, OpenerOptions(true));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.error.find("wrote 'prueba.bmp' but cannot open it: xdg-open: "), std::string::npos)
      << run.error;
  EXPECT_TRUE(ReadBytes(picture_) ==
              testing_support::ExpectedBmpFile(testing_support::UniformTable(0x808080, 5), 2));
}

}  // namespace
