#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/device_file.h"
#include "cli/write_all_posix.h"

namespace cli {
namespace {

int AsDescriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

// Not truncated: a device or a FIFO has nothing to cut, and O_TRUNC would
// cut a regular file put there since it was looked at.
DeviceFile::DeviceFile(const std::string& path)
    : handle_(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) {
  if (!IsOpen()) Fail();
}

DeviceFile::~DeviceFile() {
  if (IsOpen()) ::close(AsDescriptor(handle_));
}

bool DeviceFile::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return false;
  return WriteAll(AsDescriptor(handle_), data, size) || Fail();
}

bool DeviceFile::Close() {
  if (!IsOpen()) return false;
  // A disk taken whole keeps bytes back as a file does; EINVAL: a terminal,
  // a FIFO or a character device, which keep none.
  const bool synced = ::fsync(AsDescriptor(handle_)) == 0 || errno == EINVAL;
  const int reason = errno;
  // close() reports write errors that some devices keep until then.
  if (::close(AsDescriptor(std::exchange(handle_, kClosed))) != 0) return Fail();
  errno = reason;
  return synced || Fail();
}

bool DeviceFile::Fail() {
  if (failure_.empty()) failure_ = std::strerror(errno);
  if (IsOpen()) ::close(AsDescriptor(std::exchange(handle_, kClosed)));
  return false;
}

}  // namespace cli
