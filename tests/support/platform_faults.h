#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Faults provoked for real, one implementation per platform.
namespace testing_support {

// Holds the file the way another program would to keep everyone else out:
// a share-mode-0 handle on Windows, an exclusive flock elsewhere.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::filesystem::path& file);
  ~ExclusiveHolder();
  ExclusiveHolder(const ExclusiveHolder&) = delete;
  ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;
  bool holds() const { return handle_ != -1; }

 private:
  std::intptr_t handle_ = -1;
};

void MakeReadOnly(const std::filesystem::path& file);
bool CanOpenForWriting(const std::filesystem::path& file);

// Runs `write` where no file may grow past `limit` bytes, so a write request
// crossing it comes back short. Returns why it could not, or "" when it ran.
std::string WriteWithFileSizeLimit(std::size_t limit, const std::function<void()>& write);

// Runs `act` in a child process with a tmpfs of `bytes` mounted at a fresh
// folder in a mount namespace of its own, so that the mount goes with the
// child whatever happens: `arrange` fills the folder, then it is remounted
// read-only when asked, then `act` runs and says whether all was as it
// should be. A read-only file system stops root too. Returns why it could
// not run (no right to mount, no such thing on this platform), else "" and
// `act`'s answer in `passed`.
std::string OnPrivateTmpfs(std::size_t bytes, bool readOnly,
                           const std::function<void(const std::filesystem::path&)>& arrange,
                           const std::function<bool(const std::filesystem::path&)>& act,
                           bool* passed);

}  // namespace testing_support
