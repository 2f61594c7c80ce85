#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/standard_streams.h"

namespace cli {
namespace {

// Pipes take large writes in pieces; a signal can cut a request short.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

StandardOutput::StandardOutput() = default;

bool StandardOutput::Write(const void* data, std::size_t size) {
  if (WriteAll(STDOUT_FILENO, data, size)) return true;
  if (failure_.empty()) failure_ = std::strerror(errno);
  return false;
}

bool PrintToOutput(const std::string& text) {
  return WriteAll(STDOUT_FILENO, text.data(), text.size());
}

bool PrintToError(const std::string& text) {
  return WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace cli
