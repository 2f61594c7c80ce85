// Faults and hand-overs that only POSIX systems let a test provoke for real.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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
using testing_support::CanOpenForWriting;
using testing_support::ExpectedStartingBmpFile;
using testing_support::FileNames;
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
  std::vector<std::string> Names() const { return FileNames(folder_.path()); }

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
    fs::remove(picture_);
    RunOptions options = Options();
    options.umask = umask;
    const RunResult run = RunProgram(BANDAS_CLI_EXE, kBands, options);
    ASSERT_EQ(run.exitCode, 0) << run.error;
    struct stat status {};
    ASSERT_EQ(::stat(picture_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, static_cast<unsigned>(0666 & ~umask)) << "umask " << umask;
  }
}

// Cases whose name ends so need a user whom permissions stop: CTest runs
// them alone as nobody when the suite runs as root (cli_tests.AsOrdinaryUser).
constexpr char kOrdinaryUserSuffix[] = "AsOrdinaryUser";

bool NeedsOrdinaryUser(const std::string& name) {
  const std::string suffix = kOrdinaryUserSuffix;
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Owner {
  uid_t uid;
  gid_t gid;
};

// An owner and group other than the ones a new file of this user gets, that
// this user may give a file: root gives any; another user only a group of
// its own.
std::optional<Owner> OtherOwner() {
  if (::geteuid() == 0) return Owner{65534, 65534};
  gid_t groups[64];
  const int count = ::getgroups(64, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] != ::getegid()) return Owner{::geteuid(), groups[i]};
  }
  return std::nullopt;
}

struct ReplaceCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> links;  // name, target as written; in order
  std::string output;                                      // -o
  std::string file;       // what -o names once links are followed; "" for none
  mode_t oldMode;         // of the old file there; 0: there is none
  bool otherOwner;        // the old file has another owner and group
  std::string complaint;  // the system's reason for refusing; "" when it writes
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class CliReplaceTest : public CliPosixTest, public testing::WithParamInterface<ReplaceCase> {
 protected:
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> found;
    for (const fs::path& folder : {folder_.path(), folder_ / "fotos"}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".bandas-cli-", 0) == 0) found.push_back(name);
      }
    }
    return found;
  }
};

// Under umask 022, which alone would give a new file 644 and this user's
// own group.
TEST_P(CliReplaceTest, KeepsWhatTheUserSetOnTheFileReplaced) {
  const ReplaceCase& c = GetParam();
  fs::create_directory(folder_ / "fotos");
  const Bytes old = Scribble(1000);
  const fs::path file = folder_ / c.file;
  struct stat before {};
  if (c.oldMode != 0) {
    WriteBytes(file, old);
    if (c.otherOwner) {
      const std::optional<Owner> owner = OtherOwner();
      if (!owner) GTEST_SKIP() << "this user belongs to no group but its own";
      ASSERT_EQ(::chown(file.c_str(), owner->uid, owner->gid), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), c.oldMode), 0);
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Asked of the file itself, not of the user id: root without its
    // capabilities is stopped like anyone.
    if (NeedsOrdinaryUser(c.name) && CanOpenForWriting(file)) {
      GTEST_SKIP() << "this user may write any file; CTest runs this case as an ordinary user";
    }
  }
  for (const auto& [name, target] : c.links) fs::create_symlink(target, folder_ / name);
  RunOptions options = Options();
  options.umask = 022;
  const RunResult run = RunProgram(kFaultedProgram, {"-o", c.output}, options);
  ASSERT_EQ(run.failure, "");

  for (const auto& [name, target] : c.links) {
    EXPECT_TRUE(fs::is_symlink(folder_ / name)) << name << " is no longer a link";
    if (fs::is_symlink(folder_ / name)) {
      EXPECT_EQ(fs::read_symlink(folder_ / name), target);
    }
  }
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  if (!c.complaint.empty()) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.error.find("cannot write '" + c.output + "': " + c.complaint), std::string::npos)
        << run.error;
    if (c.oldMode != 0) {
      EXPECT_TRUE(ReadBytes(file) == old);
    }
    return;
  }
  ASSERT_EQ(run.exitCode, 0) << run.error;
  EXPECT_TRUE(ReadBytes(file) == ExpectedStartingBmpFile());
  struct stat after {};
  ASSERT_EQ(::lstat(file.c_str(), &after), 0);
  EXPECT_TRUE(S_ISREG(after.st_mode));
  EXPECT_EQ(after.st_mode & 07777, c.oldMode != 0 ? c.oldMode : 0644u);
  if (c.oldMode != 0) {
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliReplaceTest,
    testing::Values(
        ReplaceCase{"Mode600", {}, "prueba.bmp", "prueba.bmp", 0600, false, ""},
        ReplaceCase{"Mode640", {}, "prueba.bmp", "prueba.bmp", 0640, false, ""},
        // The folder lets this user replace the file; the file's mode says not to.
        ReplaceCase{"Mode444AsOrdinaryUser",
                    {},
                    "prueba.bmp",
                    "prueba.bmp",
                    0444,
                    false,
                    "Permission denied"},
        ReplaceCase{"AnotherOwnerAndGroup", {}, "prueba.bmp", "prueba.bmp", 0640, true, ""},
        ReplaceCase{
            "ALink", {{"link.bmp", "prueba.bmp"}}, "link.bmp", "prueba.bmp", 0600, false, ""},
        ReplaceCase{"ALinkToALink",
                    {{"b.bmp", "prueba.bmp"}, {"a.bmp", "b.bmp"}},
                    "a.bmp",
                    "prueba.bmp",
                    0640,
                    false,
                    ""},
        // Its target is created, with the mode a new file gets.
        ReplaceCase{
            "ADanglingLink", {{"link.bmp", "nueva.bmp"}}, "link.bmp", "nueva.bmp", 0, false, ""},
        ReplaceCase{"ALinkIntoAnotherFolder",
                    {{"link.bmp", "fotos/rayas.bmp"}},
                    "link.bmp",
                    "fotos/rayas.bmp",
                    0600,
                    false,
                    ""},
        // A relative target is read from the folder of the link that holds it.
        ReplaceCase{"ALinkToALinkInAnotherFolder",
                    {{"fotos/b.bmp", "../prueba.bmp"}, {"a.bmp", "fotos/b.bmp"}},
                    "a.bmp",
                    "prueba.bmp",
                    0640,
                    false,
                    ""},
        ReplaceCase{"ALoopOfLinks",
                    {{"a.bmp", "b.bmp"}, {"b.bmp", "a.bmp"}},
                    "a.bmp",
                    "",
                    0,
                    false,
                    "Too many levels of symbolic links"}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

// A real pseudo-terminal as standard output, read from its other side.
class CliTerminalTest : public CliPosixTest {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0) << "SET-UP FAILED: posix_openpt: " << std::strerror(errno);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    terminal_ = ::ptsname(master_);
    // Held open, so that the terminal does not hang up between runs.
    slave_ = ::open(terminal_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    // The bytes pass unchanged: no line end becomes CR LF.
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &raw), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  // What reaches the terminal until `size` bytes or a second of silence.
  Bytes Read(std::size_t size) const {
    Bytes bytes;
    char buffer[65536];
    pollfd ready{master_, POLLIN, 0};
    while (bytes.size() < size && ::poll(&ready, 1, 1000) == 1) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }
  RunOptions TerminalOptions() const {
    RunOptions options = Options();
    options.output = terminal_;
    return options;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string terminal_;
};

// Named or not, standard output is the terminal.
TEST_F(CliTerminalTest, BinaryToATerminalIsRefused) {
  for (const char* output : {"-", "/dev/stdout"}) {
    // Read all along, so that a program that writes anyway is not held up.
    Bytes received;
    std::thread reader([&] { received = Read(ExpectedStartingBmpFile().size()); });
    const RunResult run = RunProgram(kFaultedProgram, {"-o", output}, TerminalOptions());
    reader.join();
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.exitCode, 2) << output;
    for (const char* words :
         {"standard output is a terminal", "redirect it", "-o FILE", "-f", "usage: bandas-cli"}) {
      EXPECT_NE(run.error.find(words), std::string::npos) << run.error;
    }
    EXPECT_EQ(received.size(), 0u) << output;
  }
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_F(CliTerminalTest, ForceWritesToTheTerminalAnyway) {
  const Bytes expected = ExpectedStartingBmpFile();
  for (const char* force : {"-f", "--force"}) {
    Bytes received;
    std::thread reader([&] { received = Read(expected.size()); });
    const RunResult run = RunProgram(BANDAS_CLI_EXE, {force, "-o", "-"}, TerminalOptions());
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << force << ": " << run.error;
    EXPECT_TRUE(received == expected) << force << ": " << received.size() << " bytes";
  }
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// The program run under strace, which watches its calls or makes them fail or
// wait at the system's boundary. strace ends as its program ended, by the
// same signal or with the same exit code.
class CliTracedTest : public CliPosixTest {
 protected:
  void SetUp() override {
    const RunResult probe = RunProgram(
        "/bin/sh", {"-c", "command -v strace || exit 3; strace -o /dev/null true >&2"}, Options());
    if (probe.exitCode == 3) FAIL() << "SET-UP FAILED, nothing was checked: no strace on PATH";
    if (probe.exitCode != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.error;
    strace_.assign(probe.output.begin(), probe.output.end());
    strace_.erase(strace_.find_last_not_of('\n') + 1);
  }
  RunResult RunTraced(const std::vector<std::string>& straceOptions,
                      const std::vector<std::string>& arguments,
                      RunOptions options = RunOptions()) const {
    std::vector<std::string> command{"-qq"};
    command.insert(command.end(), straceOptions.begin(), straceOptions.end());
    command.push_back("--");
    command.push_back(kFaultedProgram);
    command.insert(command.end(), arguments.begin(), arguments.end());
    options.folder = folder_.path();
    // LeakSanitizer cannot look at a process that strace already traces.
    options.leakChecks = false;
    return RunProgram(strace_, command, options);
  }
  // Once the temporary file shows (holding bytes, when asked), the signal
  // goes to the program it names (the process id is part of the name).
  // False when no such file showed.
  bool SignalOnceTheTemporaryFileShows(int signal, bool holdingBytes) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder_.path(), error)) {
        const std::string name = entry.path().filename().string();
        const std::string stem = ".bandas-cli-";
        if (name.rfind(stem, 0) != 0) continue;
        if (holdingBytes && (fs::file_size(entry.path(), error) == 0 || error)) continue;
        return ::kill(std::stoi(name.substr(stem.size())), signal) == 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::string strace_;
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
  std::string link = "";  // a link made first, to the picture
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class CliSyncOrderTest : public CliTracedTest, public testing::WithParamInterface<SyncCase> {};

// The temporary file's data reaches the disk before its name takes the
// picture's place, and that change of the folder reaches it after.
TEST_P(CliSyncOrderTest, SyncsTheFileThenRenamesThenSyncsTheFolder) {
  const SyncCase& c = GetParam();
  fs::create_directories(folder_ / c.folder);
  const fs::path folder = fs::canonical(folder_ / c.folder);
  if (!c.link.empty()) fs::create_symlink(c.picture, folder_ / c.link);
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
  EXPECT_TRUE(ReadBytes(folder_ / c.picture) == ExpectedStartingBmpFile());
  if (!c.link.empty()) {
    EXPECT_TRUE(fs::is_symlink(folder_ / c.link));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CliSyncOrderTest,
    testing::Values(SyncCase{"BareName", {}, "", "prueba.bmp"},
                    SyncCase{"InAFolder", {"-o", "fotos/rayas.bmp"}, "fotos", "fotos/rayas.bmp"},
                    // Made beside the file that the link names: a rename stays
                    // within one file system, and one folder's sync covers it.
                    SyncCase{"ThroughALinkIntoAnotherFolder",
                             {"-o", "rayas.bmp"},
                             "fotos",
                             "fotos/rayas.bmp",
                             "rayas.bmp"}),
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
    EXPECT_TRUE(ReadBytes(picture_) == ExpectedStartingBmpFile());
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
  bool ignoredFromTheStart;  // as under nohup: the program goes on
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kStops[] = {
    {"Interrupt", SIGINT, false}, {"Terminate", SIGTERM, false}, {"HangUp", SIGHUP, false}};

std::string StopName(const testing::TestParamInfo<StopCase>& info) { return info.param.name; }

class CliStopTest : public CliTracedTest, public testing::WithParamInterface<StopCase> {};

// Each write waits at its start, so the signal comes between the first and
// the last bytes of the picture. The program ends killed by the signal
// itself, so that a shell shows 128 + its number and a script running it
// stops on Ctrl+C.
TEST_P(CliStopTest, MidWriteRemovesTheTemporaryFileAndKeepsTheOldOne) {
  const StopCase& c = GetParam();
  const Bytes old = Scribble(4 << 20);
  WriteBytes(picture_, old);
  RunOptions options;
  if (c.ignoredFromTheStart) options.ignoredSignals = {c.signal};
  std::atomic<bool> signalled{false};
  std::thread stopper([&] { signalled = SignalOnceTheTemporaryFileShows(c.signal, true); });
  const RunResult run =
      RunTraced({"-o", "/dev/null", "-e", "trace=write", "-e", "inject=write:delay_enter=500000"},
                {}, options);
  stopper.join();
  ASSERT_TRUE(signalled) << "no part-written temporary file showed: " << run.error;
  EXPECT_EQ(Names(), std::vector<std::string>{"prueba.bmp"});
  if (c.ignoredFromTheStart) {
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0) << run.error;
    EXPECT_TRUE(ReadBytes(picture_) == ExpectedStartingBmpFile());
  } else {
    EXPECT_EQ(run.signal, c.signal) << "exit code " << run.exitCode << ": " << run.error;
    EXPECT_TRUE(ReadBytes(picture_) == old);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopTest,
                         testing::Values(kStops[0], kStops[1], kStops[2],
                                         StopCase{"HangUpIgnoredFromTheStart", SIGHUP, true}),
                         StopName);

// The create waits in the kernel with the file already made: a signal then
// must still find the name to remove.
TEST_F(CliTracedTest, AStopWhileTheTemporaryFileIsCreatedLeavesNoFile) {
  const Bytes old = Scribble(1000);
  WriteBytes(picture_, old);
  // Which of the program's openat calls makes the file: the same one every run.
  TempDir logs;
  const RunResult counted = RunTraced({"-o", (logs / "trace").string(), "-e", "trace=openat"}, {});
  ASSERT_EQ(counted.exitCode, 0) << counted.error;
  int create = 0;
  {
    std::istringstream lines(Text(logs / "trace"));
    int calls = 0;
    for (std::string line; std::getline(lines, line) && create == 0;) {
      if (line.rfind("openat(", 0) != 0) continue;
      ++calls;
      if (line.find(".bandas-cli-") != std::string::npos) create = calls;
    }
  }
  ASSERT_GT(create, 0) << Text(logs / "trace");
  WriteBytes(picture_, old);

  std::atomic<bool> signalled{false};
  std::thread stopper([&] { signalled = SignalOnceTheTemporaryFileShows(SIGTERM, false); });
  const RunResult run =
      RunTraced({"-o", "/dev/null", "-e", "trace=openat", "-e",
                 "inject=openat:delay_exit=2000000:when=" + std::to_string(create)},
                {});
  stopper.join();
  ASSERT_TRUE(signalled) << "no temporary file showed: " << run.error;
  EXPECT_EQ(run.signal, SIGTERM) << "exit code " << run.exitCode << ": " << run.error;
  EXPECT_EQ(Names(), std::vector<std::string>{"prueba.bmp"});
  EXPECT_TRUE(ReadBytes(picture_) == old);
}

// Straight from the test, without strace: the program blocks on a pipe that
// is full, and the test reads the wait status itself.
class CliStopOnAPipeTest : public CliPosixTest, public testing::WithParamInterface<StopCase> {};

TEST_P(CliStopOnAPipeTest, EndsKilledByTheSignal) {
  const StopCase& c = GetParam();
  TempDir pipes;
  const fs::path pipe = pipes / "picture";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened first without waiting, so that the program's open finds a reader.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunOptions options = Options();
  options.output = pipe;
  bool signalled = false;
  options.whileRunning = [&](int program) {
    pollfd ready{reader, POLLIN, 0};
    if (::poll(&ready, 1, 30000) == 1) signalled = ::kill(program, c.signal) == 0;
  };
  const RunResult run = RunProgram(kFaultedProgram, {"-o", "-"}, options);
  ::close(reader);
  ASSERT_TRUE(signalled) << "nothing reached the pipe: " << run.error;
  EXPECT_EQ(run.signal, c.signal) << "exit code " << run.exitCode << ": " << run.error;
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopOnAPipeTest, testing::ValuesIn(kStops), StopName);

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
  EXPECT_TRUE(ReadBytes(picture_) == ExpectedStartingBmpFile());
}

// ---- What -o names when it is no regular file ----

// Read as a FIFO's reader reads, until the writer has closed it and the
// run is over; nonblocking, so that a program that never opens it cannot
// hold the test.
Bytes ReadUntilClosed(int reader, const std::atomic<bool>& runOver) {
  Bytes bytes;
  char buffer[65536];
  for (;;) {
    pollfd ready{reader, POLLIN, 0};
    ::poll(&ready, 1, 100);
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) {
      bytes.insert(bytes.end(), buffer, buffer + n);
    } else if (runOver) {
      return bytes;
    }
  }
}

TEST_F(CliPosixTest, AFifoGetsThePictureAndStaysAFifo) {
  const fs::path fifo = folder_ / "rayas.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Opened first without waiting, so that the program's open finds a reader.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::atomic<bool> runOver{false};
  Bytes received;
  std::thread reading([&] { received = ReadUntilClosed(reader, runOver); });
  const RunResult run = RunProgram(kFaultedProgram, {"-o", "rayas.bmp"}, Options());
  runOver = true;
  reading.join();
  ::close(reader);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.exitCode, 0) << run.error;
  EXPECT_TRUE(received == ExpectedStartingBmpFile()) << received.size() << " bytes";
  struct stat after {};
  ASSERT_EQ(::lstat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
  EXPECT_EQ(Names(), std::vector<std::string>{"rayas.bmp"});
}

struct DeviceCase {
  std::string name;
  unsigned major, minor;  // of the node that the test makes
  bool throughALink;
  std::string complaint;  // the system's reason for a failed write; "" when it takes the bytes
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class CliDeviceTest : public CliPosixTest, public testing::WithParamInterface<DeviceCase> {};

// Nodes of the test's own stand in for the machine's: as root, a program
// that renames over a device would turn /dev/null into a regular file.
TEST_P(CliDeviceTest, IsWrittenIntoAndStaysTheDevice) {
  const DeviceCase& c = GetParam();
  const fs::path node = folder_ / "device";
  const dev_t numbers = makedev(c.major, c.minor);
  if (::mknod(node.c_str(), S_IFCHR | 0666, numbers) != 0) {
    GTEST_SKIP() << "mknod: " << std::strerror(errno) << ": only root may make a device node";
  }
  std::string output = "device";
  std::vector<std::string> names{"device"};
  if (c.throughALink) {
    fs::create_symlink("device", folder_ / "link");
    output = "link";
    names.push_back("link");
  }
  const RunResult run = RunProgram(kFaultedProgram, {"-o", output}, Options());
  ASSERT_EQ(run.failure, "");
  if (c.complaint.empty()) {
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.error, "");
  } else {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.error.find("cannot write '" + output + "': " + c.complaint), std::string::npos)
        << run.error;
  }
  struct stat after {};
  ASSERT_EQ(::lstat(node.c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "no longer a character device";
  EXPECT_EQ(after.st_rdev, numbers);
  EXPECT_EQ(Names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, CliDeviceTest,
    testing::Values(DeviceCase{"Null", 1, 3, false, ""},
                    DeviceCase{"NullThroughALink", 1, 3, true, ""},
                    // The device's own refusal is the program's failure.
                    DeviceCase{"Full", 1, 7, false, "No space left on device"}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

struct ShellCase {
  std::string name;
  std::string script;  // run by sh with the program as $0
  bool intoFile;       // the shell writes "before", the picture, "after" into ./out
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.name; }

class CliOwnStandardOutputTest : public CliPosixTest,
                                 public testing::WithParamInterface<ShellCase> {};

// A name of the file that standard output already is goes through standard
// output: a pipe has no name to rename over, and a shell's file keeps what
// the shell wrote around the picture.
TEST_P(CliOwnStandardOutputTest, IsWrittenThroughStandardOutput) {
  const ShellCase& c = GetParam();
  const RunResult run = RunProgram("/bin/sh", {"-c", c.script, kFaultedProgram}, Options());
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.error, "");
  const Bytes picture = ExpectedStartingBmpFile();
  if (!c.intoFile) {
    EXPECT_TRUE(run.output == picture) << run.output.size() << " bytes";
    EXPECT_EQ(Names(), std::vector<std::string>{});
    return;
  }
  const std::string before = "before\n", after = "after\n";
  Bytes expected(before.begin(), before.end());
  expected.insert(expected.end(), picture.begin(), picture.end());
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_TRUE(ReadBytes(folder_ / "out") == expected)
      << Text(folder_ / "out").substr(0, 20) << "… " << fs::file_size(folder_ / "out") << " bytes";
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliOwnStandardOutputTest,
    testing::Values(
        ShellCase{"DevStdoutIntoAPipe", R"({ "$0" -o /dev/stdout || echo "exit $?" >&2; } | cat)",
                  false},
        ShellCase{"ProcSelfFdIntoAPipe",
                  R"({ "$0" -o /proc/self/fd/1 || echo "exit $?" >&2; } | cat)", false},
        ShellCase{"DevStdoutIntoTheShellsFile",
                  R"({ echo before; "$0" -o /dev/stdout || echo "exit $?" >&2; echo after; } >out)",
                  true},
        ShellCase{"TheFilesOwnNameIntoTheShellsFile",
                  R"({ echo before; "$0" -o out || echo "exit $?" >&2; echo after; } >out)", true}),
    [](const testing::TestParamInfo<ShellCase>& info) { return info.param.name; });

// Nothing is drawn for a viewer that could not be given a file.
TEST_F(CliPosixTest, OpenNeedsAFileAndStandardOutputIsNone) {
  const RunResult run = RunProgram(kFaultedProgram, {"--open", "-o", "/dev/stdout"}, Options());
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.error.find("'--open' needs a file to open; '/dev/stdout' is none"),
            std::string::npos)
      << run.error;
  EXPECT_EQ(run.output.size(), 0u);
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

struct ClosedPipeCase {
  std::string name;
  bool ignoredFromTheStart;  // SIGPIPE, as some starters leave it
};

void PrintTo(const ClosedPipeCase& c, std::ostream* os) { *os << c.name; }

class CliClosedPipeTest : public CliPosixTest,
                          public testing::WithParamInterface<ClosedPipeCase> {};

// `bandas-cli -o - | head -c 10`: the reader takes ten bytes and goes. The
// test reads the wait status itself.
TEST_P(CliClosedPipeTest, EndsTheProgramAsItEndsCat) {
  const ClosedPipeCase& c = GetParam();
  TempDir pipes;
  const fs::path pipe = pipes / "picture";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunOptions options = Options();
  options.output = pipe;
  if (c.ignoredFromTheStart) options.ignoredSignals = {SIGPIPE};
  Bytes head(10);
  ssize_t taken = 0;
  options.whileRunning = [&](int) {
    pollfd ready{reader, POLLIN, 0};
    if (::poll(&ready, 1, 30000) == 1) taken = ::read(reader, head.data(), head.size());
    ::close(std::exchange(reader, -1));
  };
  const RunResult run = RunProgram(kFaultedProgram, {"-o", "-"}, options);
  ASSERT_EQ(taken, 10) << "nothing reached the pipe: " << run.error;
  if (c.ignoredFromTheStart) {
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.error.find("cannot write to standard output: Broken pipe"), std::string::npos)
        << run.error;
  } else {
    EXPECT_EQ(run.signal, SIGPIPE) << "exit code " << run.exitCode;
    EXPECT_EQ(run.error, "");
  }
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

INSTANTIATE_TEST_SUITE_P(Readers, CliClosedPipeTest,
                         testing::Values(ClosedPipeCase{"Gone", false},
                                         ClosedPipeCase{"GoneWithSigpipeIgnored", true}),
                         [](const testing::TestParamInfo<ClosedPipeCase>& info) {
                           return info.param.name;
                         });

// ---- What the temporary file lets in, and what it carries over ----

struct CreateModeCase {
  std::string name;
  mode_t oldMode;          // 0: no old file
  std::string createMode;  // in the temporary file's creating call, as strace shows it
};

void PrintTo(const CreateModeCase& c, std::ostream* os) { *os << c.name; }

class CliCreateModeTest : public CliTracedTest,
                          public testing::WithParamInterface<CreateModeCase> {};

// Readers whom the old file kept out must not find the new picture while it
// is written: the create itself lets in no more than the old file did.
TEST_P(CliCreateModeTest, TheTemporaryFileStartsNoWiderThanTheOldOne) {
  const CreateModeCase& c = GetParam();
  if (c.oldMode != 0) {
    WriteBytes(picture_, Scribble(1000));
    ASSERT_EQ(::chmod(picture_.c_str(), c.oldMode), 0);
  }
  TempDir logs;
  RunOptions options;
  options.umask = 022;
  const RunResult run =
      RunTraced({"-o", (logs / "trace").string(), "-e", "trace=openat"}, {}, options);
  ASSERT_EQ(run.exitCode, 0) << run.error;
  std::string creates;
  std::istringstream lines(Text(logs / "trace"));
  for (std::string line; std::getline(lines, line);) {
    if (line.find(".bandas-cli-") == std::string::npos || line.find("O_CREAT") == std::string::npos)
      continue;
    const std::size_t close = line.rfind(')');
    const std::size_t comma = line.rfind(", ", close);
    creates += line.substr(comma + 2, close - comma - 2) + " ";
  }
  EXPECT_EQ(creates, c.createMode + " ") << Text(logs / "trace");
  struct stat after {};
  ASSERT_EQ(::stat(picture_.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, c.oldMode != 0 ? c.oldMode : 0644u);
}

INSTANTIATE_TEST_SUITE_P(OldModes, CliCreateModeTest,
                         testing::Values(CreateModeCase{"Private", 0600, "0600"},
                                         CreateModeCase{"GroupReadable", 0640, "0600"},
                                         CreateModeCase{"EveryoneReadable", 0644, "0600"},
                                         CreateModeCase{"WriteOnly", 0200, "0200"},
                                         // Nothing to keep private: what any new file gets, the
                                         // umask (or a folder's default ACL) applied by the system.
                                         CreateModeCase{"NoneYet", 0, "0666"}),
                         [](const testing::TestParamInfo<CreateModeCase>& info) {
                           return info.param.name;
                         });

// Every extended attribute of a file by name, its ACL among them.
std::map<std::string, std::string> Attributes(const fs::path& file) {
  std::map<std::string, std::string> attributes;
  char names[65536];
  const ssize_t size = ::listxattr(file.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[65536];
    const ssize_t length = ::getxattr(file.c_str(), names + at, value, sizeof value);
    attributes[names + at] = length < 0 ? "unreadable" : std::string(value, length);
  }
  return attributes;
}

// Set with the user's own tools; nothing was checked when they fail. A file
// system that keeps no ACL or attribute of that kind (a tmpfs of an older
// kernel) cannot show what a replace does to them: the case is skipped.
void RunSetUp(const fs::path& folder, const std::string& script) {
  RunOptions options;
  options.folder = folder;
  const RunResult set = RunProgram("/bin/sh", {"-c", script}, options);
  if (set.error.find("Operation not supported") != std::string::npos) {
    GTEST_SKIP() << "the test's folder keeps no such attributes: " << set.error;
  }
  ASSERT_EQ(set.exitCode, 0) << "SET-UP FAILED, nothing was checked: " << script << ": "
                             << set.error << "(setfacl and setfattr: packages acl and attr, "
                             << "which tools/dev setup installs)";
}

// A private picture shared with one more user through its ACL, and tagged:
// replaced, it is shared with that user and tagged still, and its owning
// group gains nothing (the group bits of a file with an ACL are its mask).
TEST_F(CliPosixTest, KeepsTheAclAndTheExtendedAttributes) {
  WriteBytes(picture_, Scribble(1000));
  ASSERT_EQ(::chmod(picture_.c_str(), 0600), 0);
  std::string script =
      "setfacl -m u:nobody:rw prueba.bmp && setfattr -n user.bandas -v rayas prueba.bmp";
  // Namespaces that only root may set, and so only root may keep.
  if (::geteuid() == 0) {
    script +=
        " && setfattr -n security.bandas -v 1 prueba.bmp"
        " && setfattr -n trusted.bandas -v 1 prueba.bmp";
  }
  ASSERT_NO_FATAL_FAILURE(RunSetUp(folder_.path(), script));
  if (IsSkipped()) return;
  const std::map<std::string, std::string> before = Attributes(picture_);
  ASSERT_EQ(before.count("system.posix_acl_access"), 1u);
  struct stat old {};
  ASSERT_EQ(::stat(picture_.c_str(), &old), 0);
  const RunResult run = RunProgram(kFaultedProgram, {}, Options());
  ASSERT_EQ(run.exitCode, 0) << run.error;
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(ReadBytes(picture_) == ExpectedStartingBmpFile());
  EXPECT_EQ(Attributes(picture_), before);
  struct stat after {};
  ASSERT_EQ(::stat(picture_.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, old.st_mode);
}

// ---- Other users' files, as root makes them and as the user meets them ----

// Root makes the files of a colleague (uid and gid 4242) and a group the
// user shares with that colleague (4243), then runs the program as the
// user, nobody, with that group as a supplementary one, through setpriv.
constexpr uid_t kUser = 65534;
constexpr gid_t kUserGroup = 65534;
constexpr uid_t kColleague = 4242;
constexpr gid_t kSharedGroup = 4243;

class CliOtherUsersTest : public CliPosixTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "only root may give files to other users and run the program as one";
    }
    const RunResult probe = RunProgram("/bin/sh", {"-c", "command -v setpriv"}, Options());
    ASSERT_EQ(probe.exitCode, 0) << "SET-UP FAILED: no setpriv (package util-linux)";
    setpriv_.assign(probe.output.begin(), probe.output.end());
    setpriv_.erase(setpriv_.find_last_not_of('\n') + 1);
    // A copy that the user reaches wherever the build tree is.
    fs::copy_file(kFaultedProgram, program_);
    fs::permissions(programs_.path(), fs::perms(0755));
    fs::permissions(program_, fs::perms(0755));
    ASSERT_EQ(
        RunProgram(setpriv_, AsTheUser({"/bin/sh", "-c", "test -x \"$0\"", program_}), Options())
            .exitCode,
        0)
        << "SET-UP FAILED: the user cannot reach " << program_;
  }
  // setpriv's arguments that run `command` as the user.
  static std::vector<std::string> AsTheUser(const std::vector<std::string>& command) {
    std::vector<std::string> arguments{"--reuid=" + std::to_string(kUser),
                                       "--regid=" + std::to_string(kUserGroup),
                                       "--groups=" + std::to_string(kSharedGroup), "--"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
  }
  void SetFolder(uid_t owner, gid_t group, mode_t mode) const {
    ASSERT_EQ(::chown(folder_.path().c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(folder_.path().c_str(), mode), 0);
  }
  void MakeOldPicture(uid_t owner, gid_t group, mode_t mode) const {
    WriteBytes(picture_, old_);
    ASSERT_EQ(::chown(picture_.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(picture_.c_str(), mode), 0);
  }
  RunResult RunAsTheUser() const {
    return RunProgram(setpriv_, AsTheUser({program_.string()}), Options());
  }

  std::string setpriv_;
  TempDir programs_;
  fs::path program_ = programs_ / "bandas-cli";
  Bytes old_ = Scribble(1000);
};

// A colleague's group-writable picture in a shared folder: the user may not
// give the new file the colleague as owner, but may give it the group, and
// must, or the colleague's group would lose it.
TEST_F(CliOtherUsersTest, AGroupSharedWithAColleagueIsKept) {
  ASSERT_NO_FATAL_FAILURE(SetFolder(0, kSharedGroup, 0775));
  ASSERT_NO_FATAL_FAILURE(MakeOldPicture(kColleague, kSharedGroup, 0664));
  const RunResult run = RunAsTheUser();
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.exitCode, 0) << run.error;
  EXPECT_TRUE(ReadBytes(picture_) == ExpectedStartingBmpFile());
  struct stat after {};
  ASSERT_EQ(::stat(picture_.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, kUser);
  EXPECT_EQ(after.st_gid, kSharedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
}

// The user's own picture, which root tagged in a namespace that only root
// may set: the rest stays, and a warning names what could not.
TEST_F(CliOtherUsersTest, AnAttributeTheUserMayNotSetIsNamedInAWarning) {
  ASSERT_NO_FATAL_FAILURE(SetFolder(kUser, kUserGroup, 0755));
  ASSERT_NO_FATAL_FAILURE(MakeOldPicture(kUser, kUserGroup, 0640));
  ASSERT_NO_FATAL_FAILURE(
      RunSetUp(folder_.path(),
               "setfacl -m u:4242:r prueba.bmp && setfattr -n user.bandas -v rayas prueba.bmp && "
               "setfattr -n security.bandas -v 1 prueba.bmp"));
  if (IsSkipped()) return;
  std::map<std::string, std::string> kept = Attributes(picture_);
  ASSERT_EQ(kept.erase("security.bandas"), 1u);
  const RunResult run = RunAsTheUser();
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.error,
            "bandas-cli: wrote 'prueba.bmp' without the old file's attribute security.bandas, "
            "which this user may not set\n");
  EXPECT_TRUE(ReadBytes(picture_) == ExpectedStartingBmpFile());
  EXPECT_EQ(Attributes(picture_), kept);
}

// The names made in a folder while it is watched, as the kernel tells them.
class MadeInFolder {
 public:
  explicit MadeInFolder(const fs::path& folder)
      : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (watch_ >= 0) ::inotify_add_watch(watch_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~MadeInFolder() {
    if (watch_ >= 0) ::close(watch_);
  }
  MadeInFolder(const MadeInFolder&) = delete;
  MadeInFolder& operator=(const MadeInFolder&) = delete;
  bool Watches() const { return watch_ >= 0; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(watch_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.push_back(event->len > 0 ? event->name : "");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int watch_;
};

struct RefusalCase {
  std::string name;
  mode_t folderMode;  // of a folder that root owns
  std::string complaint;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CliRefusalTest : public CliOtherUsersTest, public testing::WithParamInterface<RefusalCase> {};

// A colleague's picture that everyone may write, in a folder where the user
// may not put another file in its place: told with the cause, before a file
// is made or a byte written.
TEST_P(CliRefusalTest, NamesTheCauseBeforeWriting) {
  const RefusalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(SetFolder(0, 0, c.folderMode));
  ASSERT_NO_FATAL_FAILURE(MakeOldPicture(kColleague, kColleague, 0666));
  const MadeInFolder made(folder_.path());
  ASSERT_TRUE(made.Watches()) << "SET-UP FAILED: inotify: " << std::strerror(errno);
  const RunResult run = RunAsTheUser();
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.error, "bandas-cli: cannot write 'prueba.bmp': " + c.complaint + "\n");
  EXPECT_EQ(made.Names(), std::vector<std::string>{});
  EXPECT_TRUE(ReadBytes(picture_) == old_);
  EXPECT_EQ(Names(), std::vector<std::string>{"prueba.bmp"});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CliRefusalTest,
    testing::Values(
        RefusalCase{"NotTheUsersToAddTo", 0755, "this user may not add files to the folder '.'"},
        // As /tmp: anyone may add a file, only its owner may replace it.
        RefusalCase{"Sticky", 01777,
                    "the folder '.' is sticky and the file belongs to another user: only they "
                    "may replace it"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// ---- A temporary name already taken ----

// A run that died leaves its temporary file behind under a name made of its
// process id. A pid namespace of its own gives the program a known id (1),
// so that the test can take its first name beforehand.
TEST_F(CliPosixTest, ATakenTemporaryNameIsSteppedOverAndLeftAlone) {
  const RunResult found = RunProgram("/bin/sh", {"-c", "command -v unshare"}, Options());
  ASSERT_EQ(found.exitCode, 0) << "SET-UP FAILED: no unshare (package util-linux)";
  std::vector<std::string> unshare{std::string(found.output.begin(), found.output.end() - 1)};
  // Anyone else needs a user namespace, in which it is root, for a pid one.
  if (::geteuid() != 0) unshare.insert(unshare.end(), {"--user", "--map-root-user"});
  unshare.insert(unshare.end(), {"--pid", "--fork"});

  std::vector<std::string> probe(unshare.begin() + 1, unshare.end());
  probe.insert(probe.end(), {"/bin/sh", "-c", "echo $$"});
  const RunResult pid = RunProgram(unshare[0], probe, Options());
  if (pid.exitCode != 0) GTEST_SKIP() << "no pid namespace here: " << pid.error;
  const std::string taken =
      ".bandas-cli-" + std::string(pid.output.begin(), pid.output.end() - 1) + "-0.tmp";
  const Bytes leftover = Scribble(1000);
  WriteBytes(folder_ / taken, leftover);

  std::vector<std::string> command(unshare.begin() + 1, unshare.end());
  command.push_back(kFaultedProgram);
  const RunResult run = RunProgram(unshare[0], command, Options());
  ASSERT_EQ(run.failure, "");
  ASSERT_EQ(run.exitCode, 0) << run.error;
  EXPECT_TRUE(ReadBytes(picture_) == ExpectedStartingBmpFile());
  EXPECT_TRUE(ReadBytes(folder_ / taken) == leftover);
  EXPECT_EQ(Names(), (std::vector<std::string>{taken, "prueba.bmp"}));
}

}  // namespace
