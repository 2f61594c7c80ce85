#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "cli/extended_attributes_posix.h"
#include "cli/replacing_file.h"
#include "cli/stop_requests.h"
#include "cli/write_all_posix.h"

namespace cli {
namespace {

// Names taken by earlier runs that died are stepped over, up to this many.
constexpr int kNameTries = 100;
// Links followed before the chain counts as a loop, as the kernel counts.
constexpr int kMaxLinks = 40;

int AsDescriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// The folder part of a path, separator included; "" for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A rename is a change to the folder: until the folder is synced, a power
// cut may bring back the old name's file. False with errno set.
bool SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // EINVAL: a file system that has no way to sync a folder, nothing to wait for.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const int reason = errno;
  ::close(fd);
  errno = reason;
  return synced;
}

// The file that `path` names once every symbolic link in its last part is
// followed, a link's relative target read from the link's own folder: what
// `>` in a shell writes, so that the link stays a link. A dangling link
// gives the file that it would point to. False with errno set on a loop.
bool FollowLinks(std::string& path) {
  for (int followed = 0; followed < kMaxLinks; ++followed) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    // Some file systems (/proc) give a link no size.
    std::string target(std::max<std::size_t>(status.st_size, PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), &target[0], target.size());
    // A link that changed under us is read again from the start of the loop.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) continue;
    target.resize(static_cast<std::size_t>(length));
    path = target[0] == '/' ? target : FolderOf(path) + target;
  }
  errno = ELOOP;
  return false;
}

// The folder as a message shows it.
std::string Shown(const std::string& folder) {
  if (folder.empty()) return "'.'";
  return "'" + (folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder) + "'";
}

bool HasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, sets) != 0) return false;
  return (sets[capability / 32].effective & (1u << (capability % 32))) != 0;
}

// In a sticky folder (/tmp) only the file's owner, the folder's owner or a
// process with CAP_FOWNER may rename over a file; the kernel would say so
// only at the rename, after every byte was written and synced.
bool MayReplaceIn(const struct stat& folder, const struct stat& old) {
  if ((folder.st_mode & S_ISVTX) == 0) return true;
  const uid_t self = ::geteuid();
  return old.st_uid == self || folder.st_uid == self || HasCapability(CAP_FOWNER);
}

// Why this user cannot put a new file in the place of `path`, found before
// anything is made; "" when nothing stands in the way. `old`: the regular
// file there, or null for none.
std::string ReasonNotToReplace(const std::string& path, const struct stat* old) {
  // rename() would replace a file that this user may not write; a plain
  // create, and MoveFileExW on Windows, would refuse it.
  if (old != nullptr && ::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
  const std::string folder = FolderOf(path);
  const char* folderPath = folder.empty() ? "." : folder.c_str();
  if (::access(folderPath, W_OK | X_OK) != 0) {
    if (errno == EACCES) return "this user may not add files to the folder " + Shown(folder);
    return "the folder " + Shown(folder) + ": " + std::strerror(errno);
  }
  struct stat status {};
  if (old != nullptr && ::stat(folderPath, &status) == 0 && !MayReplaceIn(status, *old)) {
    return "the folder " + Shown(folder) +
           " is sticky and the file belongs to another user: only they may replace it";
  }
  return "";
}

// The owner and group are kept where this user may set them (root; the
// group for a member of it) and otherwise left as the create made them, as
// an editor does.
void KeepOwner(int fd, const struct stat& old) {
  const bool kept = ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                    ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
  static_cast<void>(kept);  // when neither is this user's to give: the create's own
}

// The old file's owner and group, then its extended attributes (its ACL
// among them), then its permission bits: a private picture stays private, a
// shared one stays shared.
bool KeepWhatTheUserSet(int fd, const std::string& path, const struct stat& old,
                        std::vector<std::string>& notKept) {
  KeepOwner(fd, old);
  if (!CopyExtendedAttributes(path, fd, notKept)) return false;
  // After the change of owner, which clears the set-id bits, and after the
  // ACL, whose mask the group bits are. The writes that follow clear the
  // set-id bits again for anyone but root, as any write to such a file does.
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) : path_(path) {
  if (!FollowLinks(path_)) {
    Fail();
    return;
  }
  struct stat old {};
  const bool found = ::stat(path_.c_str(), &old) == 0;
  if (!found && errno != ENOENT) {
    Fail();
    return;
  }
  const bool replacesAFile = found && S_ISREG(old.st_mode);
  const std::string refusal = ReasonNotToReplace(path_, replacesAFile ? &old : nullptr);
  if (!refusal.empty()) {
    failure_ = refusal;
    return;
  }
  // Private at first: until the old file's owner, group and ACL are on it,
  // its mode alone must let no one in whom the old file kept out. A file
  // made new has nothing to keep private and is created as any new file is:
  // through the umask, or the folder's default ACL, which a later chmod
  // could not give.
  const mode_t createMode = replacesAFile ? old.st_mode & 0600 : 0666;
  // In the folder of the file replaced, which a link may name elsewhere: a
  // rename moves a name within one file system only.
  const std::string stem = FolderOf(path_) + ".bandas-cli-" + std::to_string(::getpid()) + "-";
  // A stop signal between the create and the record of the name would leave
  // the file behind.
  const StopRequestsHeld held;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string candidate = stem + std::to_string(attempt) + ".tmp";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd >= 0) {
      handle_ = fd;
      temporary_ = std::move(candidate);
      SetFileToRemoveOnStop(temporary_);
      if (replacesAFile && !KeepWhatTheUserSet(fd, path_, old, notKept_)) Fail();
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
  // The data reaches the disk before the name points at it: otherwise a power
  // cut could leave `path` naming a file whose blocks were never written.
  if (::fsync(AsDescriptor(handle_)) != 0) return Fail();
  // close() reports write errors that a file system keeps until then.
  if (::close(AsDescriptor(std::exchange(handle_, kClosed))) != 0) return Fail();
  {
    // Once moved, the name is no longer the temporary file's to remove.
    const StopRequestsHeld held;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail();
    SetFileToRemoveOnStop("");
    temporary_.clear();
    replaced_ = true;
  }
  return SyncFolderOf(path_) || Fail();
}

bool ReplacingFile::Fail() {
  if (failure_.empty()) failure_ = std::strerror(errno);
  Discard();
  return false;
}

void ReplacingFile::Discard() {
  const StopRequestsHeld held;
  if (IsOpen()) ::close(AsDescriptor(std::exchange(handle_, kClosed)));
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    SetFileToRemoveOnStop("");
    temporary_.clear();
  }
}

}  // namespace cli
