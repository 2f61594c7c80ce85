#pragma once

#include <cstddef>
#include <string>

#include "core/bmp_writer.h"

namespace cli {

// The process's standard output taken as a byte stream (binary mode on
// Windows). Writes are retried until every byte is out or one fails.
class StandardOutput final : public ByteSink {
 public:
  StandardOutput();
  bool Write(const void* data, std::size_t size) override;
  // The system's reason for the failed write; "" while none has failed.
  const std::string& Failure() const { return failure_; }

 private:
  std::string failure_;
};

// True when standard output is a terminal (on Windows, a console).
bool StandardOutputIsTerminal();

// Writes UTF-8 text to standard output or standard error; false when it
// could not be written whole.
bool PrintToOutput(const std::string& text);
bool PrintToError(const std::string& text);

}  // namespace cli
