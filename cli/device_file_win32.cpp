#include <windows.h>

#include <utility>

#include "cli/device_file.h"
#include "cli/windows_text.h"
#include "cli/write_all_win32.h"

namespace cli {
namespace {

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

DeviceFile::DeviceFile(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {
  if (!IsOpen()) Fail();
}

DeviceFile::~DeviceFile() {
  if (IsOpen()) ::CloseHandle(AsHandle(handle_));
}

bool DeviceFile::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return false;
  return WriteAll(AsHandle(handle_), data, size) || Fail();
}

// A device keeps no bytes back that FlushFileBuffers would send on (NUL and
// a console refuse it), so closing is all.
bool DeviceFile::Close() {
  if (!IsOpen()) return false;
  return ::CloseHandle(AsHandle(std::exchange(handle_, kClosed))) || Fail();
}

bool DeviceFile::Fail() {
  if (failure_.empty()) failure_ = SystemReason(::GetLastError());
  if (IsOpen()) ::CloseHandle(AsHandle(std::exchange(handle_, kClosed)));
  return false;
}

}  // namespace cli
