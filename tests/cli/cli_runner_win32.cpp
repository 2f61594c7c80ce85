/*
 * Starts a program for a test on Windows and collects its exit code and output. RunProgram opens
 * two inheritable files for standard output and error, builds a command line by quoting each UTF-8
 * argument, starts the program through ChildProcess with those handles, and waits up to kBoundMs.
 * The handles close when the inner block ends, and then both files are read back. The POSIX-only
 * fields of RunOptions are not used here, and signal stays 0.
 */
#include <windows.h>

#include <memory>

#include "tests/cli/cli_runner.h"
#include "tests/support/child_process.h"

namespace cli_testing {
namespace {

constexpr DWORD kBoundMs = 60000;

// unique_ptr skips its deleter only for null, but a failed CreateFileW gives INVALID_HANDLE_VALUE
// instead, hence the check.
struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle InheritableFile(const std::filesystem::path& path) {
  // The handles are inheritable so that the child can use them as its standard handles;
  // CREATE_ALWAYS empties any file already there.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return Handle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// One argument as the C runtime's command-line reader gives it back.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument still gets quotes, or it would vanish. Backslashes matter only before a
  // quote: x, one backslash, a quote becomes x, three backslashes, a quote. A trailing run of n
  // backslashes is doubled so that the closing quote stays a quote.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options) {
  testing_support::TempDir capture;
  const std::filesystem::path output = options.output.empty() ? capture / "stdout" : options.output;
  const std::filesystem::path error = capture / "stderr";
  std::wstring commandLine;
  for (const std::string& argument : arguments) {
    commandLine += L" " + Quoted(std::filesystem::u8path(argument).wstring());
  }

  RunResult result;
  {
    const Handle out = InheritableFile(output);
    const Handle err = InheritableFile(error);
    if (out.get() == INVALID_HANDLE_VALUE || err.get() == INVALID_HANDLE_VALUE) {
      result.failure = "cannot make the output files";
      return result;
    }
    testing_support::ChildProcess::Options start;
    start.folder = options.folder.c_str();
    start.output = out.get();
    start.error = err.get();
    const testing_support::ChildProcess child(
        testing_support::WindowsPathOfHostFile(program).wstring(), commandLine, start);
    if (!child.started()) {
      result.failure = "cannot start " + program + ": error " + std::to_string(child.startError());
      return result;
    }
    const DWORD code = child.WaitForExit(kBoundMs);
    // STILL_ACTIVE is taken as no exit within the bound and stored as -1.
    result.exitCode = code == STILL_ACTIVE ? -1 : static_cast<int>(code);
  }
  if (options.output.empty()) result.output = testing_support::ReadBytes(output);
  const testing_support::Bytes errorBytes = testing_support::ReadBytes(error);
  result.error.assign(errorBytes.begin(), errorBytes.end());
  return result;
}

}  // namespace cli_testing
