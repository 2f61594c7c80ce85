/*
 * Runs a program as a child process for a test and collects what it did. RunProgram builds argv
 * and the environment in the parent and forks. The child (BecomeProgram) points standard output
 * and error at files in a temporary capture folder, moves to the asked folder, sets signals, umask
 * and the file-size limit, then execs the program by its path. The parent calls whileRunning,
 * waits with a deadline, and reads both files back before the capture folder is removed. Exit
 * codes 126 and 127, which the child uses when its set-up or exec fails, are turned into a
 * failure.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/cli/cli_runner.h"

extern char** environ;

namespace cli_testing {
namespace {

constexpr auto kBound = std::chrono::seconds(60);

// For example "ASAN_OPTIONS" gives "ASAN_OPTIONS=exitcode=97", 97 being kSanitizerExit.
std::string SanitizerOptions(const char* name) {
  return std::string(name) + "=exitcode=" + std::to_string(kSanitizerExit);
}

// The test's environment, with the sanitizers' exit code set and PATH as asked.
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Inherited sanitizer settings are dropped, so the child sees only the entries added below;
    // PATH is dropped only when a replacement is given.
    if (text.rfind("ASAN_OPTIONS=", 0) == 0 || text.rfind("UBSAN_OPTIONS=", 0) == 0) continue;
    if (!options.path.empty() && text.rfind("PATH=", 0) == 0) continue;
    environment.push_back(text);
  }
  // With leak checks off this reads "ASAN_OPTIONS=exitcode=97:detect_leaks=0".
  environment.push_back(SanitizerOptions("ASAN_OPTIONS") +
                        (options.leakChecks ? "" : ":detect_leaks=0"));
  environment.push_back(SanitizerOptions("UBSAN_OPTIONS"));
  if (!options.path.empty()) environment.push_back("PATH=" + options.path);
  return environment;
}

// A null-terminated array of pointers into `texts`, as execve takes it; it stays valid only while
// `texts` lives unchanged. RunProgram builds both arrays before fork, so the child only reads
// memory that is already there.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(&text[0]);
  pointers.push_back(nullptr);
  return pointers;
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeProgram(char** argv, char** envp, const char* folder, const char* output,
                                const char* error, const RunOptions& options) {
  // O_CLOEXEC closes these originals at exec; the copies dup2 makes on 1 and 2 do not carry the
  // flag, so only standard output and error stay open in the program.
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(error, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Any set-up failure exits 126, which RunProgram reports as a failure to start.
  if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
      ::chdir(folder) != 0) {
    ::_exit(126);
  }
  // As a shell's foreground command gets them, whatever the test was started with.
  for (const int stop : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(stop, SIG_DFL);
  // These are set after the defaults, so a signal in both lists ends up ignored, such as SIGHUP in
  // a run made like one under nohup.
  for (const int ignored : options.ignoredSignals) ::signal(ignored, SIG_IGN);
  if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
  if (options.fileSizeLimit > 0) {
    // Soft and hard limits are both set to the cap.
    const rlimit cap{options.fileSizeLimit, options.fileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(126);
  }
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

// The wait status itself: a program killed by a signal is told from one that
// exited with 128 + its number.
void WaitBounded(pid_t child, RunResult& result) {
  // Polls every 5 ms. At the deadline the child is killed and reaped, but result is left as it
  // was, so a run cut short reads exitCode -1 and signal 0.
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // For example, a child killed from outside by SIGKILL gives signal 9 and keeps exitCode -1.
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options) {
  testing_support::TempDir capture;
  // When the caller names an output file, standard output goes there and result.output stays
  // empty.
  const std::filesystem::path output = options.output.empty() ? capture / "stdout" : options.output;
  const std::filesystem::path error = capture / "stderr";
  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(argvTexts);
  std::vector<char*> envp = Pointers(environment);

  RunResult result;
  const pid_t child = ::fork();
  if (child < 0) {
    result.failure = std::string("fork: ") + std::strerror(errno);
    return result;
  }
  if (child == 0) {
    BecomeProgram(argv.data(), envp.data(), options.folder.c_str(), output.c_str(), error.c_str(),
                  options);
  }
  // The child may still be running here, or may already have exited.
  if (options.whileRunning) options.whileRunning(child);
  WaitBounded(child, result);
  if (result.exitCode == 126 || result.exitCode == 127)
    result.failure = "could not start " + program;
  // Both files are read before `capture`'s destructor removes them.
  if (options.output.empty()) result.output = testing_support::ReadBytes(output);
  const testing_support::Bytes errorBytes = testing_support::ReadBytes(error);
  result.error.assign(errorBytes.begin(), errorBytes.end());
  return result;
}

}  // namespace cli_testing
