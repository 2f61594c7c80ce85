/*
 * File helpers for tests: a temporary folder that removes itself, whole-file reads and writes that
 * throw on failure, repeatable filler bytes, a sorted folder listing, and the mapping of host
 * paths to the Z: drive the Wine prefix sees.
 */
#include "tests/support/test_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<int> serial{0};
  // The clock count keeps names apart across processes, and the serial keeps apart two folders
  // made within one tick of one process.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("bandas-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored, since a destructor must not throw.
  std::filesystem::remove_all(path_, ignored);
}

Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

Bytes Scribble(std::size_t size) {
  Bytes bytes(size);
  // One linear congruential step per byte, keeping the state's top eight bits. The same size
  // always gives the same bytes, and a shorter result is a prefix of a longer one.
  std::uint32_t state = 0x2545F491;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path WindowsPathOfHostFile(const std::string& hostPath) {
  std::filesystem::path path = std::filesystem::u8path(hostPath);
  // Only a path starting with '/' is mapped, so /work/build/x.exe becomes Z:\work\build\x.exe. Any
  // other path is returned unchanged.
  if (hostPath.rfind('/', 0) != 0) return path;
  std::wstring windows = L"Z:" + path.wstring();
  for (wchar_t& c : windows)
    if (c == L'/') c = L'\\';
  return windows;
}

}  // namespace testing_support
