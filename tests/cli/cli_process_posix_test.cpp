// Faults and hand-overs that only POSIX systems let a test provoke for real.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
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

// What the program draws when given no bands.
Bytes DefaultPicture() {
  return testing_support::ExpectedBmpFile(testing_support::UniformTable(0x808080, 5), 2);
}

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

// The program run under strace, which watches its calls or makes them fail or
// wait at the system's boundary, through a shell whose status is the one
// checked: what a user at a prompt sees.
class CliTracedTest : public CliPosixTest {
 protected:
  void SetUp() override {
    const RunResult probe = RunProgram(
        "/bin/sh", {"-c", "command -v strace >/dev/null || exit 3; strace -o /dev/null true"},
        Options());
    if (probe.exitCode == 3) FAIL() << "SET-UP FAILED, nothing was checked: no strace on PATH";
    if (probe.exitCode != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.error;
  }
  // `prelude`: shell commands before the run, such as a trap.
  RunResult RunTraced(const std::vector<std::string>& straceOptions,
                      const std::vector<std::string>& arguments,
                      const std::string& prelude = "") const {
    // LeakSanitizer cannot look at a process that strace already traces.
    std::vector<std::string> shell{
        "-c", prelude + "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -qq \"$@\"; exit $?",
        "sh"};
    shell.insert(shell.end(), straceOptions.begin(), straceOptions.end());
    shell.push_back("--");
    shell.push_back(kFaultedProgram);
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return RunProgram("/bin/sh", shell, Options());
  }
};

// What a strace -y log says about syncs and renames, one line each:
// "sync PATH" (the descriptor's file), "rename FROM -> TO" (as given).
std::vector<std::string> SyncsAndRenames(const fs::path& log) {
  std::vector<std::string> story;
  std::istringstream lines(Text(log));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t open = line.find('(');
    const std::string call = line.substr(0, open);
    if (call == "fsync" || call == "fdatasync") {
      const std::size_t from = line.find('<') + 1;
      story.push_back("sync " + line.substr(from, line.find(">)") - from));
    } else if (call.rfind("rename", 0) == 0) {
      std::vector<std::string> quoted;
      for (std::size_t at = line.find('"'); at != std::string::npos && quoted.size() < 2;
           at = line.find('"', line.find('"', at + 1) + 1)) {
        quoted.push_back(line.substr(at + 1, line.find('"', at + 1) - at - 1));
      }
      if (quoted.size() == 2) story.push_back("rename " + quoted[0] + " -> " + quoted[1]);
    }
  }
  return story;
}

struct SyncCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string folder;  // of the picture, inside the test's folder; "" for the test's folder
  std::string picture;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class CliSyncOrderTest : public CliTracedTest, public testing::WithParamInterface<SyncCase> {};

// The temporary file's data reaches the disk before its name takes the
// picture's place, and that change of the folder reaches it after.
TEST_P(CliSyncOrderTest, SyncsTheFileThenRenamesThenSyncsTheFolder) {
  const SyncCase& c = GetParam();
  fs::create_directories(folder_ / c.folder);
  const fs::path folder = fs::canonical(folder_ / c.folder);
  TempDir logs;
  const RunResult run = RunTraced({"-y", "-o", (logs / "trace").string(), "-e",
                                   "trace=openat,fsync,fdatasync,rename,renameat,renameat2,close"},
                                  c.arguments);
  ASSERT_EQ(run.exitCode, 0) << run.error;
  const std::vector<std::string> story = SyncsAndRenames(logs / "trace");
  ASSERT_EQ(story.size(), 3u) << Text(logs / "trace");
  const std::string arrow = " -> ";
  const std::string temporary = story[1].substr(7, story[1].find(arrow) - 7);
  EXPECT_EQ(fs::path(temporary).parent_path(), c.folder);
  EXPECT_EQ(fs::path(temporary).filename().string().rfind(".bandas-cli-", 0), 0u) << temporary;
  EXPECT_EQ(story[0], "sync " + (fs::canonical(folder_.path()) / temporary).string());
  EXPECT_EQ(story[1], "rename " + temporary + arrow + c.picture);
  EXPECT_EQ(story[2], "sync " + folder.string());
  EXPECT_TRUE(ReadBytes(folder_ / c.picture) == DefaultPicture());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CliSyncOrderTest,
    testing::Values(SyncCase{"BareName", {}, "", "prueba.bmp"},
                    SyncCase{"InAFolder", {"-o", "fotos/rayas.bmp"}, "fotos", "fotos/rayas.bmp"}),
    [](const testing::TestParamInfo<SyncCase>& info) { return info.param.name; });

struct FailedSyncCase {
  std::string name;
  int failingSync;  // 1: the temporary file's, 2: the folder's
  std::string complaint;
  bool replaced;
};

void PrintTo(const FailedSyncCase& c, std::ostream* os) { *os << c.name; }

class CliFailedSyncTest : public CliTracedTest,
                          public testing::WithParamInterface<FailedSyncCase> {};

// The device's answer EIO, given at the system call itself.
TEST_P(CliFailedSyncTest, IsAFailedWrite) {
  const FailedSyncCase& c = GetParam();
  const Bytes old = Scribble(4 << 20);
  WriteBytes(picture_, old);
  const RunResult run = RunTraced({"-o", "/dev/null", "-e", "trace=fsync", "-e",
                                   "inject=fsync:error=EIO:when=" + std::to_string(c.failingSync)},
                                  {});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.error.find(c.complaint + "Input/output error"), std::string::npos) << run.error;
  EXPECT_EQ(Names(), std::vector<std::string>{"prueba.bmp"});
  if (c.replaced) {
    EXPECT_TRUE(ReadBytes(picture_) == DefaultPicture());
  } else {
    EXPECT_TRUE(ReadBytes(picture_) == old);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Syncs, CliFailedSyncTest,
    testing::Values(FailedSyncCase{"OfTheTemporaryFile", 1, "cannot write 'prueba.bmp': ", false},
                    // The new file is in place; the old one cannot come back.
                    FailedSyncCase{
                        "OfTheFolder", 2,
                        "wrote 'prueba.bmp' but cannot make sure that it would survive a power "
                        "cut: ",
                        true}),
    [](const testing::TestParamInfo<FailedSyncCase>& info) { return info.param.name; });

struct StopCase {
  std::string name;
  int signal;
  std::string prelude;  // shell commands before the run
  int exitCode;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class CliStopTest : public CliTracedTest, public testing::WithParamInterface<StopCase> {
 protected:
  // Once the temporary file holds its first bytes, the signal goes to the
  // program it names (the process id is part of the name). False when no
  // such file showed.
  bool SignalMidWrite(int signal) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder_.path(), error)) {
        const std::string name = entry.path().filename().string();
        const std::string stem = ".bandas-cli-";
        if (name.rfind(stem, 0) != 0 || fs::file_size(entry.path(), error) == 0 || error) continue;
        return ::kill(std::stoi(name.substr(stem.size())), signal) == 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

// Each write waits at its start, so the signal comes between the first and
// the last bytes of the picture.
TEST_P(CliStopTest, MidWriteRemovesTheTemporaryFileAndKeepsTheOldOne) {
  const StopCase& c = GetParam();
  const Bytes old = Scribble(4 << 20);
  WriteBytes(picture_, old);
  std::atomic<bool> signalled{false};
  std::thread stopper([&] { signalled = SignalMidWrite(c.signal); });
  const RunResult run =
      RunTraced({"-o", "/dev/null", "-e", "trace=write", "-e", "inject=write:delay_enter=500000"},
                {}, c.prelude);
  stopper.join();
  ASSERT_TRUE(signalled) << "no part-written temporary file showed: " << run.error;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.error;
  EXPECT_EQ(Names(), std::vector<std::string>{"prueba.bmp"});
  if (c.exitCode == 0) {
    EXPECT_TRUE(ReadBytes(picture_) == DefaultPicture());
  } else {
    EXPECT_TRUE(ReadBytes(picture_) == old);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CliStopTest,
    testing::Values(StopCase{"Interrupt", SIGINT, "", 128 + SIGINT},
                    StopCase{"Terminate", SIGTERM, "", 128 + SIGTERM},
                    StopCase{"HangUp", SIGHUP, "", 128 + SIGHUP},
                    // As under nohup: the write goes on to the end.
                    StopCase{"HangUpIgnoredFromTheStart", SIGHUP, "trap '' HUP; ", 0}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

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
  EXPECT_TRUE(ReadBytes(picture_) == DefaultPicture());
}

}  // namespace
