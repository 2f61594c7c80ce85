/*
 * Provokes real faults on POSIX systems: an exclusive flock, read-only permission bits, a
 * file-size limit and a private tmpfs. The file-size limit and the tmpfs both work in a forked
 * child, so the test process keeps its own limits and mounts. The tmpfs child reports through a
 * pipe, writing either a one-character outcome or a longer reason.
 */
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/test_files.h"

#include "tests/support/platform_faults.h"

namespace testing_support {

ExclusiveHolder::ExclusiveHolder(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  // LOCK_NB makes a lock that someone else holds fail at once instead of waiting, and handle_ then
  // stays -1.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  handle_ = fd;
}

ExclusiveHolder::~ExclusiveHolder() {
  if (holds()) ::close(static_cast<int>(handle_));
}

// Permission bits do not stop root; only a read-only mount does.
void MakeReadOnly(const std::filesystem::path& file) { ::chmod(file.c_str(), 0444); }

bool CanOpenForWriting(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The limit is set in a child, so the test process keeps its own.
std::string WriteWithFileSizeLimit(std::size_t limit, const std::function<void()>& write) {
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a short write, not a killed process
    const rlimit cap{limit, limit};
    // Exit code 2 here, like any non-zero or abnormal end, makes the parent report that the child
    // did not finish.
    if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(2);
    write();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the limited child did not finish";
  return "";
}

namespace {

// The child's outcomes: what it writes to the pipe before it exits.
constexpr char kPassed = 'P';
constexpr char kFailed = 'F';

[[noreturn]] void Report(int pipe, const std::string& message) {
  // A failed or short write leaves the parent with an empty report, which it treats as a broken
  // child.
  const ssize_t ignored = ::write(pipe, message.data(), message.size());
  (void)ignored;  // the parent reads a short report as a broken child
  ::_exit(0);
}

std::string Why(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

}  // namespace

std::string OnPrivateTmpfs(std::size_t bytes, bool readOnly,
                           const std::function<void(const std::filesystem::path&)>& arrange,
                           const std::function<bool(const std::filesystem::path&)>& act,
                           bool* passed) {
  *passed = false;
  // The folder is made before the fork, so the child mounts on the same path, and the parent's
  // TempDir removes it afterwards.
  TempDir mountPoint;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return Why("pipe");
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return Why("fork");
  }
  if (child == 0) {
    ::close(pipe[0]);
    const std::string size = "size=" + std::to_string(bytes);
    const char* folder = mountPoint.path().c_str();
    // A mount namespace of its own means the tmpfs ends with the child, even if it crashes.
    if (::unshare(CLONE_NEWNS) != 0) Report(pipe[1], "cannot mount here: " + Why("unshare"));
    // Nothing mounted here may reach the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      Report(pipe[1], "cannot mount here: " + Why("mount --make-rprivate /"));
    if (::mount("bandas-test", folder, "tmpfs", 0, size.c_str()) != 0)
      Report(pipe[1], "cannot mount here: " + Why("mount tmpfs"));
    arrange(mountPoint.path());
    if (readOnly && ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      Report(pipe[1], "cannot mount here: " + Why("remount read-only"));
    // A single character is the outcome; anything longer read by the parent is a reason why it
    // could not run.
    Report(pipe[1], std::string(1, act(mountPoint.path()) ? kPassed : kFailed));
  }
  ::close(pipe[1]);
  std::string report;
  char buffer[256];
  // Reading ends at end of file once the child exits, because the parent closed its own write end
  // first.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that died in `arrange` or `act` leaves no report and lands here.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
    return "the child on the tmpfs ended without a report";
  }
  if (report.size() > 1) return report;
  *passed = report[0] == kPassed;
  return "";
}

}  // namespace testing_support
