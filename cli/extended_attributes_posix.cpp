#include "cli/extended_attributes_posix.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// Asks for the size, then for the bytes; again if they grew in between.
// False with errno set.
template <typename Read>
bool ReadSized(const Read& read, std::string& bytes) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = read(bytes.empty() ? nullptr : &bytes[0], bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The refusals that leave one attribute behind, not the whole write.
bool IsRefusal(int error) { return error == EPERM || error == EACCES || error == EOPNOTSUPP; }

}  // namespace

bool CopyExtendedAttributes(const std::string& from, int to, std::vector<std::string>& notKept) {
  std::string names;
  const auto list = [&](char* into, std::size_t size) {
    return ::listxattr(from.c_str(), into, size);
  };
  // ENOTSUP: a file system without attributes, so there are none to keep.
  if (!ReadSized(list, names)) return errno == EOPNOTSUPP;
  for (const char* name = names.c_str(); name < names.c_str() + names.size();
       name += std::strlen(name) + 1) {
    std::string value;
    const auto get = [&](void* into, std::size_t size) {
      return ::getxattr(from.c_str(), name, into, size);
    };
    if (!ReadSized(get, value)) {
      if (errno == ENODATA) continue;  // removed since the list was read
      if (!IsRefusal(errno)) return false;
      notKept.push_back(name);
      continue;
    }
    // One the new file already holds as it is (a label that every file of
    // the folder gets) is not set again: this user may not set it.
    std::string present;
    const auto getPresent = [&](void* into, std::size_t size) {
      return ::fgetxattr(to, name, into, size);
    };
    if (ReadSized(getPresent, present) && present == value) continue;
    if (::fsetxattr(to, name, value.data(), value.size(), 0) == 0) continue;
    if (!IsRefusal(errno)) return false;
    notKept.push_back(name);
  }
  return true;
}

}  // namespace cli
