// A console event that reaches the command line's writer part-way: Ctrl+C,
// Ctrl+Break and closing the console, sent for real to a console of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/windows_text.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::FileNames;
using testing_support::ReadBytes;
using testing_support::TempDir;

// Upper bound, in milliseconds, on both the wait for the writer to get part-way and the wait for
// it to exit.
constexpr DWORD kBoundMs = 30000;

// Wine's ntdll exports wine_get_version and Windows' does not, so finding that export tells the
// two apart.
bool IsWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

enum class Event { kCtrlC, kCtrlBreak, kCloseConsole };

struct EventCase {
  std::string name;
  Event event;
  int exitCode;
};

// Lets gtest show a case by its name in test output instead of dumping its bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

// Returning TRUE marks the event as handled, so the default handler does not end this test
// process.
BOOL WINAPI IgnoreEvent(DWORD) { return TRUE; }

// This process attached to the writer's console only while it sends the
// event, ignoring the event itself. "" once sent, else why not.
std::string Send(Event event, DWORD processId) {
  ::FreeConsole();
  if (!::AttachConsole(processId)) {
    return "cannot attach to the writer's console: " + cli::SystemReason(::GetLastError());
  }
  std::string failure;
  if (event == Event::kCloseConsole) {
    // The window is fetched while still attached, then this process detaches before posting
    // WM_CLOSE, so the close event that follows reaches the writer and not the test.
    const HWND window = ::GetConsoleWindow();
    ::FreeConsole();
    if (!window || !::PostMessageW(window, WM_CLOSE, 0, 0)) {
      return "cannot close the writer's console: " + cli::SystemReason(::GetLastError());
    }
    return "";
  }
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  ::SetConsoleCtrlHandler(IgnoreEvent, TRUE);
  const DWORD type = event == Event::kCtrlC ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
  // Process group 0 sends the event to every process on the console, this one included. The null
  // handler above ignores Ctrl+C, and IgnoreEvent absorbs Ctrl+Break, so only the writer reacts.
  if (!::GenerateConsoleCtrlEvent(type, 0)) {
    failure =
        "this system cannot send the event to a console: " + cli::SystemReason(::GetLastError());
  }
  ::FreeConsole();
  return failure;
}

class CliConsoleEventTest : public testing::TestWithParam<EventCase> {};

TEST_P(CliConsoleEventTest, MidWriteRemovesTheTemporaryFileAndKeepsTheOldOne) {
  const EventCase& c = GetParam();
  if (c.event == Event::kCloseConsole && IsWine()) {
    GTEST_SKIP() << "Wine ends a console's programs when its window closes without sending them "
                    "CTRL_CLOSE_EVENT";
  }
  TempDir folder;
  TempDir signals;
  const Bytes old = testing_support::Scribble(4 << 20);
  testing_support::WriteBytes(folder / "prueba.bmp", old);
  const fs::path ready = signals / "ready";

  testing_support::ChildProcess::Options start;
  // The writer gets a console of its own, so the event reaches it and not the console running the
  // tests.
  start.creationFlags = CREATE_NEW_CONSOLE;
  start.folder = folder.path().c_str();
  const testing_support::ChildProcess writer(
      testing_support::WindowsPathOfHostFile(CLI_PART_WRITER_EXE).wstring(),
      L" prueba.bmp \"" + ready.wstring() + L"\"", start);
  ASSERT_TRUE(writer.started()) << "SET-UP FAILED: cannot start the writer: error "
                                << writer.startError();
  // Polls every 10 ms and stops early if the writer exits without making the ready file, so the
  // assertion below reports it at once.
  for (DWORD waited = 0; !fs::exists(ready) && writer.Running() && waited < kBoundMs; waited += 10)
    ::Sleep(10);
  ASSERT_TRUE(fs::exists(ready)) << "the writer never got part-way";

  const std::string cannot = Send(c.event, writer.processId());
  // A system that cannot deliver the event skips the case instead of failing it.
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  // Exit codes follow the shell's 128 + signal rule: 130 for Ctrl+C and Ctrl+Break, 129 for
  // closing the console.
  EXPECT_EQ(writer.WaitForExit(kBoundMs), static_cast<DWORD>(c.exitCode));
  // Only the old picture remains, so no temporary file was left behind.
  EXPECT_EQ(FileNames(folder.path()), std::vector<std::string>{"prueba.bmp"});
  EXPECT_TRUE(ReadBytes(folder / "prueba.bmp") == old);
}

// As the signals that a POSIX terminal sends for the same: SIGINT, SIGHUP.
INSTANTIATE_TEST_SUITE_P(Events, CliConsoleEventTest,
                         testing::Values(EventCase{"CtrlC", Event::kCtrlC, 128 + 2},
                                         EventCase{"CtrlBreak", Event::kCtrlBreak, 128 + 2},
                                         EventCase{"CloseConsole", Event::kCloseConsole, 128 + 1}),
                         [](const testing::TestParamInfo<EventCase>& info) {
                           return info.param.name;
                         });

}  // namespace
