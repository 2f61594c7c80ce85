/*
 * Gives the Windows forms of the fault helpers. Exclusive holding and read-only are done with file
 * sharing modes and attributes, while the two helpers Windows cannot provide only return why.
 */
#include <windows.h>

#include "tests/support/platform_faults.h"

namespace testing_support {

ExclusiveHolder::ExclusiveHolder(const std::filesystem::path& file) {
  // Share mode 0 keeps every other opener out while the handle is held. OPEN_EXISTING means a
  // missing file is never held.
  const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<std::intptr_t>(h);
}

ExclusiveHolder::~ExclusiveHolder() {
  if (holds()) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void MakeReadOnly(const std::filesystem::path& file) {
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
}

bool CanOpenForWriting(const std::filesystem::path& file) {
  // Both kinds of sharing are allowed, so the open fails only where writing itself is refused or
  // another holder shares nothing.
  const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::string WriteWithFileSizeLimit(std::size_t, const std::function<void()>&) {
  // The non-empty reason tells the caller the test cannot run here.
  return "Windows has no per-process file size limit to make a write come back short";
}

std::string OnPrivateTmpfs(std::size_t, bool,
                           const std::function<void(const std::filesystem::path&)>&,
                           const std::function<bool(const std::filesystem::path&)>&, bool*) {
  // The reason comes back without `passed` being written.
  return "a Windows program cannot mount a file system of its own";
}

}  // namespace testing_support
