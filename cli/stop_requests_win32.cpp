#include <windows.h>

#include "cli/stop_requests.h"
#include "cli/windows_text.h"

namespace cli {
namespace {

// The numbers of the POSIX signals that the console's events stand for.
constexpr int kInterrupt = 2;
constexpr int kHangUp = 1;

// The console's handler runs on a thread of its own: it and the writing
// thread take this lock to read or change the file's name. Never deleted, nor
// the name freed: an event may come while the program ends.
CRITICAL_SECTION& Lock() {
  static CRITICAL_SECTION* const section = [] {
    auto* made = new CRITICAL_SECTION;
    ::InitializeCriticalSection(made);
    return made;
  }();
  return *section;
}

std::wstring& FileToRemove() {
  static std::wstring* const name = new std::wstring;
  return *name;
}

BOOL WINAPI EndOnConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: signal = kInterrupt; break;
    case CTRL_CLOSE_EVENT: signal = kHangUp; break;
    default: return FALSE;
  }
  // Kept until the end: the writing thread must not move the file meanwhile.
  ::EnterCriticalSection(&Lock());
  // The writer's handle shares deletion: the name goes now, or at the latest
  // when the process's handles close below.
  if (!FileToRemove().empty()) ::DeleteFileW(FileToRemove().c_str());
  // Not ExitProcess: the writing thread may hold a lock of the runtime that
  // the libraries' clean-up on the way out would wait for.
  ::TerminateProcess(::GetCurrentProcess(), 128 + signal);
  return TRUE;
}

}  // namespace

void EndOnStopRequests() {
  // Both made here, not on the handler's thread in the middle of a write.
  Lock();
  FileToRemove();
  ::SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}

StopRequestsHeld::StopRequestsHeld() { ::EnterCriticalSection(&Lock()); }

StopRequestsHeld::~StopRequestsHeld() { ::LeaveCriticalSection(&Lock()); }

void SetFileToRemoveOnStop(const std::string& path) { FileToRemove() = Widen(path); }

}  // namespace cli
