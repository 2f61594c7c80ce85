#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bmp_writer.h"

namespace cli {

// A new file that takes the place of `path` only once it is whole and on the
// disk: the bytes go to a temporary file created exclusively in the same
// folder, which Commit() syncs, closes and moves over `path`, and then makes
// the move itself durable. Anything short of the move, a stop request
// included (see stop_requests.h), removes the temporary file and leaves
// `path` as it was. What the user set on the old file stays: its mode, and
// its owner and group where this user may set them (on Windows, its
// attributes and security); a symbolic link is followed, and the file that
// it points to is the one replaced, in that file's folder. Paths are UTF-8.
// One implementation per platform, chosen by the build.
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

 private:
  static constexpr std::intptr_t kClosed = -1;
  bool Fail();
  void Discard();

  std::string path_;  // the file replaced: links followed
  std::string temporary_;
  std::intptr_t handle_ = kClosed;
  std::string failure_;
  bool replaced_ = false;
};

}  // namespace cli
