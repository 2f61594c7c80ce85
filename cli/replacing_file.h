#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bmp_writer.h"

namespace cli {

// A new regular file that takes the place of `path` only once it is whole
// and on the disk: the bytes go to a temporary file created exclusively in
// the same folder, which Commit() syncs, closes and moves over `path`, and
// then makes the move itself durable. Anything short of the move, a stop
// request included (see stop_requests.h), removes the temporary file and
// leaves `path` as it was; so does a refusal found before the temporary file
// is made (a folder this user may not add to, or, in a sticky folder, an old
// file of someone else's). What the user set on the old file stays: its
// permission bits, its extended attributes and ACL, and its owner and group
// where this user may set them (on Windows, its attributes and security),
// and the temporary file never lets in more than the old file did. A
// symbolic link is followed, and the file that it points to is the one
// replaced, in that file's folder. Only for a regular file or none
// (destination.h). Paths are UTF-8. One implementation per platform, chosen
// by the build.
class ReplacingFile final : public ByteSink {
 public:
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False when the temporary file could not be made; see Failure().
  bool IsOpen() const { return handle_ != kClosed; }
  bool Write(const void* data, std::size_t size) override;
  bool Commit();
  // True once the new file has taken the place of `path`, even when the step
  // after the move that makes it durable then failed.
  bool Replaced() const { return replaced_; }
  // The system's reason for the first step that failed; "" while none has.
  const std::string& Failure() const { return failure_; }
  // The old file's extended attributes that this user may not set, and so
  // that the new file lacks (never on Windows, where the replace keeps all).
  const std::vector<std::string>& AttributesNotKept() const { return notKept_; }

 private:
  static constexpr std::intptr_t kClosed = -1;
  bool Fail();
  void Discard();

  std::string path_;  // the file replaced: links followed
  std::string temporary_;
  std::intptr_t handle_ = kClosed;
  std::string failure_;
  std::vector<std::string> notKept_;
  bool replaced_ = false;
};

}  // namespace cli
