/*
 * On POSIX the standard streams are plain descriptors written through WriteAll, so a pipe that
 * takes only part of a write gets the rest on the next call.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/standard_streams.h"
#include "cli/write_all_posix.h"

namespace cli {

StandardOutput::StandardOutput() = default;

bool StandardOutput::Write(const void* data, std::size_t size) {
  if (WriteAll(STDOUT_FILENO, data, size)) return true;
  // Only the first failure's reason is kept, and later failed writes leave it unchanged.
  if (failure_.empty()) failure_ = std::strerror(errno);
  return false;
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool PrintToOutput(const std::string& text) {
  return WriteAll(STDOUT_FILENO, text.data(), text.size());
}

bool PrintToError(const std::string& text) {
  return WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace cli
