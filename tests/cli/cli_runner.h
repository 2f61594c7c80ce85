#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

// Runs a built bandas-cli as a separate process, the way a shell would, and
// collects what it did. Every wait is bounded; a program still running then
// is killed.
namespace cli_testing {

struct RunOptions {
  std::filesystem::path folder;  // the program's current folder
  // Where standard output goes; empty: into a file read back as `output`.
  std::filesystem::path output;
  // Only where the platform has them (POSIX):
  std::size_t fileSizeLimit = 0;    // RLIMIT_FSIZE; 0: none
  int umask = -1;                   // -1: the test's own
  std::string path;                 // PATH; empty: the test's
  std::vector<int> ignoredSignals;  // ignored from the start, as under nohup
  bool leakChecks = true;           // false: LeakSanitizer off (it cannot run under strace)
  // Called with the program's process id once it runs, before the wait.
  std::function<void(int)> whileRunning;
};

struct RunResult {
  std::string failure;  // why the program could not be run; "" when it ran
  int exitCode = -1;    // -1: it did not exit by itself within the bound
  int signal = 0;       // the signal that killed it (POSIX); 0: none did
  testing_support::Bytes output;
  std::string error;  // what it wrote to standard error
};

// `arguments` follow the program's name; text is UTF-8.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options);

// The exit code of a sanitizer's report, so that it cannot pass for one of
// the program's own.
constexpr int kSanitizerExit = 97;

}  // namespace cli_testing
