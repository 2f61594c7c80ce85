#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bmp_writer.h"

namespace cli {

// Something other than a regular file that -o names (see destination.h),
// opened as it is and written into; nothing is made, moved or removed. The
// open waits as the shell's `>` does: a FIFO, until it has a reader.
// One implementation per platform, chosen by the build.
class DeviceFile final : public ByteSink {
 public:
  explicit DeviceFile(const std::string& path);
  ~DeviceFile();
  DeviceFile(const DeviceFile&) = delete;
  DeviceFile& operator=(const DeviceFile&) = delete;

  // False when it could not be opened; see Failure().
  bool IsOpen() const { return handle_ != kClosed; }
  bool Write(const void* data, std::size_t size) override;
  // Hands the bytes to the device (where it keeps any) and closes it.
  bool Close();
  // The system's reason for the first step that failed; "" while none has.
  const std::string& Failure() const { return failure_; }

 private:
  static constexpr std::intptr_t kClosed = -1;
  bool Fail();

  std::intptr_t handle_ = kClosed;
  std::string failure_;
};

}  // namespace cli
