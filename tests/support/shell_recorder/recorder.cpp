// Stands in for the picture viewer: the shell starts it to open a file, and
// it appends what it was asked to open to a log and exits, showing nothing.
//   shell_recorder.exe [--paths-only] LOG [ARGUMENTS...]
// Each launch adds one UTF-8 line: the arguments after LOG, tab-separated,
// then, read as soon as it starts, what the last one names: its size and
// SHA-256, or that it is a folder or cannot be read (file_record.h). A file
// handed over before it was whole or closed shows in those. With
// --paths-only the file is not opened: its reading would hold it open, as a
// viewer does, while a run that times the presses goes on.
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>

#include "tests/support/shell_recorder/file_record.h"

namespace {

struct LocalFreer {
  void operator()(LPWSTR* p) const { ::LocalFree(p); }
};

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size,
                        nullptr, nullptr);
  return out;
}

// Launches close together take turns: an append is not atomic everywhere
// (two at once were seen to lose a line under Wine), so a recorder that finds
// another one writing waits for it, within a bound. Readers are let in.
HANDLE OpenForAppendAlone(const wchar_t* log) {
  constexpr int kTries = 500;
  constexpr DWORD kPauseMs = 20;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const HANDLE file = ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION) return file;
    ::Sleep(kPauseMs);
  }
  return INVALID_HANDLE_VALUE;
}

// One write per launch.
bool AppendLine(const wchar_t* log, const std::string& line) {
  const HANDLE file = OpenForAppendAlone(log);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == line.size();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFreer> args(::CommandLineToArgvW(::GetCommandLineW(), &count));
  const bool pathsOnly = args && count > 1 && std::wstring(args.get()[1]) == L"--paths-only";
  const int logAt = pathsOnly ? 2 : 1;
  if (!args || count <= logAt) return 2;
  std::wstring line;
  for (int i = logAt + 1; i < count; ++i) {
    if (i > logAt + 1) line += L'\t';
    line += args.get()[i];
  }
  const std::string record = count > logAt + 1 && !pathsOnly
                                 ? "\t" + testing_support::RecordOf(args.get()[count - 1])
                                 : "";
  return AppendLine(args.get()[logAt], Utf8(line) + record + "\n") ? 0 : 1;
}
