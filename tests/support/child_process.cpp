/*
 * Starts a program through CreateProcessW and owns its process and thread handles until End closes
 * them. A start that fails leaves info_ zeroed, so started() is false and every later call does
 * nothing or reports the program as not running. Moves hand the handles over and zero the source,
 * so only one object ever closes them.
 */
#include "tests/support/child_process.h"

#include <utility>

namespace testing_support {

namespace {
constexpr DWORD kKillBoundMs = 10000;
}  // namespace

ChildProcess::ChildProcess(const std::wstring& exe, const std::wstring& arguments,
                           const Options& options) {
  // The arguments are appended with nothing in between, so a caller that passes arguments must
  // begin them with a space.
  std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (options.showCommand >= 0) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(options.showCommand);
  }
  const bool redirected = options.output != nullptr || options.error != nullptr;
  if (redirected) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = options.output ? options.output : ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = options.error ? options.error : ::GetStdHandle(STD_ERROR_HANDLE);
  }
  // The command line is passed as a writable buffer because CreateProcessW may change it. Handles
  // are inherited only when output or error was given.
  if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, redirected ? TRUE : FALSE,
                        options.creationFlags, nullptr, options.folder, &startup, &info_)) {
    startError_ = ::GetLastError();
    // Zeroing the handles here makes started() false, so the destructor closes nothing.
    info_ = PROCESS_INFORMATION{};
  }
}

ChildProcess::~ChildProcess() { End(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : info_(std::exchange(other.info_, PROCESS_INFORMATION{})), startError_(other.startError_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    End();
    info_ = std::exchange(other.info_, PROCESS_INFORMATION{});
    startError_ = other.startError_;
  }
  return *this;
}

// A program still running is killed with exit code 1, and the wait for it is bounded by
// kKillBoundMs.
void ChildProcess::End() {
  if (!started()) return;
  if (Running()) {
    ::TerminateProcess(info_.hProcess, 1);
    ::WaitForSingleObject(info_.hProcess, kKillBoundMs);
  }
  ::CloseHandle(info_.hThread);
  ::CloseHandle(info_.hProcess);
  info_ = PROCESS_INFORMATION{};
}

bool ChildProcess::Running() const {
  return started() && ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

// STILL_ACTIVE comes back both when nothing was started and when `ms` runs out first.
DWORD ChildProcess::WaitForExit(DWORD ms) const {
  DWORD code = STILL_ACTIVE;
  if (started() && ::WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(info_.hProcess, &code);
  }
  return code;
}

}  // namespace testing_support
