/*
 * Starts a copy of the program in a folder of its own and finds its main window by title. It then
 * exchanges messages with that window, with a time bound on every wait. The constructor copies the
 * executable, starts the child there and polls the child's thread for a visible window with the
 * wanted title. Send and Sync depend on that window handle. PictureBytes reads the prueba.bmp the
 * program writes into the same folder.
 */
#include "tests/e2e/program_driver.h"

#include <chrono>

namespace e2e {
namespace {

// The program has up to 30 s to show its window, even on a slow start.
constexpr DWORD kStartBoundMs = 30000;

// Holds a reference to the caller's title, so it must not outlive the string.
struct Search {
  const std::wstring& title;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM search) {
  wchar_t title[64] = {};
  ::InternalGetWindowText(window, title, 64);
  Search& wanted = *reinterpret_cast<Search*>(search);
  // Returning TRUE continues the enumeration; FALSE stops it at the first visible window with the
  // exact title.
  if (wanted.title != title || !::IsWindowVisible(window)) return TRUE;
  wanted.found = window;
  return FALSE;
}

}  // namespace

Program::Program(const std::filesystem::path& exe, const std::filesystem::path& folder,
                 const std::wstring& title)
    : folder_(folder) {
  const std::filesystem::path copy = folder / exe.filename();
  // The copy is skipped when the executable is already in the folder, so the program always runs
  // where its picture is written.
  if (copy != exe && !::CopyFileW(exe.c_str(), copy.c_str(), FALSE)) {
    failure_ = "cannot copy " + exe.string() + " (error " + std::to_string(::GetLastError()) + ")";
    return;
  }
  testing_support::ChildProcess::Options options;
  options.folder = folder.c_str();
  child_ = testing_support::ChildProcess(copy.wstring(), L"", options);
  if (!child_.started()) {
    failure_ = "cannot start " + copy.string();
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs);
  Search search{title};
  // Stops when the window is found, when the program ends, or at the deadline, polling every 20
  // ms.
  while (search.found == nullptr && Running() && std::chrono::steady_clock::now() < deadline) {
    ::EnumThreadWindows(child_.threadId(), MatchTitle, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) ::Sleep(20);
  }
  dialog_ = search.found;
  if (dialog_ == nullptr) {
    failure_ = "no window \"" + std::string(title.begin(), title.end()) + "\" appeared";
  }
}

bool Program::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                   double* ms) const {
  DWORD_PTR answer = 0;
  const auto start = std::chrono::steady_clock::now();
  const LRESULT ok =
      ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendBoundMs, &answer);
  if (ms != nullptr) {
    *ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  if (result != nullptr) *result = static_cast<LRESULT>(answer);
  return ok != 0;
}

testing_support::Bytes Program::PictureBytes() const {
  testing_support::Bytes bytes;
  HANDLE file = ::CreateFileW(Picture().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  // Files of 64 MiB or more, or an unknown size, give empty bytes. A short read keeps only what
  // was read.
  if (::GetFileSizeEx(file, &size) && size.QuadPart < (64 << 20)) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    bytes.resize(read);
  }
  ::CloseHandle(file);
  return bytes;
}

bool Program::WaitForExit(DWORD ms, DWORD* exitCode) const {
  *exitCode = child_.WaitForExit(ms);
  // The process counts as still running when the returned code equals STILL_ACTIVE.
  return *exitCode != STILL_ACTIVE;
}

}  // namespace e2e
