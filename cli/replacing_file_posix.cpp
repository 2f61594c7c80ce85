#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/replacing_file.h"
#include "cli/write_all_posix.h"

namespace cli {
namespace {

// Names taken by earlier runs that died are stepped over, up to this many.
constexpr int kNameTries = 100;

int AsDescriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// The folder part of a path, separator included; "" for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) : path_(path) {
  // rename() would replace a file that this user may not write; a plain
  // create, and MoveFileExW on Windows, would refuse it.
  if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) {
    Fail();
    return;
  }
  const std::string stem = FolderOf(path) + ".bandas-cli-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string candidate = stem + std::to_string(attempt) + ".tmp";
    // 0666 through the umask, the mode a plain create gives, not mkstemp's 0600.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      temporary_ = std::move(candidate);
      return;
    }
    if (errno != EEXIST) break;
  }
  Fail();
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return false;
  return WriteAll(AsDescriptor(handle_), data, size) || Fail();
}

bool ReplacingFile::Commit() {
  if (!IsOpen()) return false;
  // close() reports write errors that a file system keeps until then.
  if (::close(AsDescriptor(std::exchange(handle_, kClosed))) != 0) return Fail();
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail();
  temporary_.clear();
  return true;
}

bool ReplacingFile::Fail() {
  if (failure_.empty()) failure_ = std::strerror(errno);
  Discard();
  return false;
}

void ReplacingFile::Discard() {
  if (IsOpen()) ::close(AsDescriptor(std::exchange(handle_, kClosed)));
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, std::string()).c_str());
}

}  // namespace cli
