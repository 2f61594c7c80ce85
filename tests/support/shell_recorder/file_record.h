#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the recorder writes down about the file it was handed, and what a
// test expects of it, in the same words: "SIZE<TAB>SHA-256 in hex" for a
// file read whole, "folder", or "unreadable (error N)".
namespace testing_support {

// The SHA-256 of the bytes in lower-case hex; "" when the system cannot make one.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const void* data, std::size_t size);
  std::string Hex();

 private:
  std::uintptr_t provider_ = 0;
  std::uintptr_t hash_ = 0;
  bool ok_ = false;
};

std::string ContentsRecord(std::size_t size, const std::string& sha256);
std::string UnreadableRecord(unsigned long error);

// The record of the file or folder at `path` as it is now.
std::string RecordOf(const wchar_t* path);

}  // namespace testing_support
