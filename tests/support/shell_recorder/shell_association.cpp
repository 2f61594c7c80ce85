/*
 * Points the shell's open command for .bmp files and for folders at the recorder, and turns the
 * recorder's log back into one wide string per launch for tests to compare with what Opened,
 * OpenedUnreadable and OpenedFolder build. The constructor writes three HKCR default values, each
 * through a Change that first notes what the key held or which part of its path it had to create.
 * Undo replays those notes newest first, from the destructor or before a move assignment takes
 * over another object's changes. Launches and WaitForLaunches only read the log file, so they can
 * be called at any time.
 */
#include "tests/support/shell_recorder/shell_association.h"

#include <windows.h>

#include <thread>
#include <utility>

#include "tests/support/shell_recorder/file_record.h"
#include "tests/support/test_files.h"

namespace testing_support {

namespace {

constexpr wchar_t kProgId[] = L"Bandas.ShellRecorder";

// UTF-8 to UTF-16 in two calls: the first, with no buffer, returns the length needed, and the
// second fills a string of that length. An empty input returns early, because a zero-length input
// makes the call fail.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], size);
  return out;
}

bool KeyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(opened);
  return true;
}

// The outermost key of `key` that does not exist yet, or "" when it does.
std::wstring FirstMissingKey(const std::wstring& key) {
  // Walks the path one backslash at a time: for "A\B\C" it checks "A", then "A\B", then the whole,
  // since substr with npos takes the rest. Any key that cannot be opened for reading counts as
  // missing. Deleting the returned prefix removes everything the value set below creates.
  for (std::size_t end = key.find(L'\\');; end = key.find(L'\\', end + 1)) {
    const std::wstring prefix = key.substr(0, end);
    if (!KeyExists(prefix)) return prefix;
    if (end == std::wstring::npos) return std::wstring();
  }
}

}  // namespace

// The line a contents-recording launch should leave: the path, a tab, then the size and hash
// record the recorder writes, widened so that it compares equal to an entry of Launches.
std::wstring Opened(const std::filesystem::path& path, const Bytes& contents) {
  Sha256 sha;
  sha.Add(contents.data(), contents.size());
  return path.wstring() + L"\t" + Wide(ContentsRecord(contents.size(), sha.Hex()));
}

std::wstring OpenedUnreadable(const std::filesystem::path& path, unsigned long error) {
  return path.wstring() + L"\t" + Wide(UnreadableRecord(error));
}

std::wstring OpenedFolder(const std::filesystem::path& path) {
  return path.wstring() + L"\tfolder";
}

// The default value of one key under HKCR: what it held before, or which of
// its keys were made for it.
struct ShellAssociation::Change {
  std::wstring key;
  std::wstring createdRoot;  // deleted whole on undo
  // Whether the key already held a default value. It is read only when no part of the key path was
  // missing, and oldType and oldData keep it byte for byte, type included, for Undo.
  bool hadValue = false;
  DWORD oldType = REG_NONE;
  std::vector<BYTE> oldData;

  // When part of the path is missing, no old value is read, because deleting createdRoot removes
  // the new value too. Otherwise the first RegGetValueW only measures the value, and RRF_NOEXPAND
  // keeps an expandable string as it was stored. The new REG_SZ size counts the terminating null.
  bool Apply(const std::wstring& data) {
    createdRoot = FirstMissingKey(key);
    if (createdRoot.empty()) {
      DWORD size = 0;
      hadValue = ::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_ANY | RRF_NOEXPAND,
                                &oldType, nullptr, &size) == ERROR_SUCCESS;
      oldData.resize(size);
      if (hadValue && size > 0)
        hadValue =
            ::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_ANY | RRF_NOEXPAND,
                           &oldType, oldData.data(), &size) == ERROR_SUCCESS;
    }
    return ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, data.c_str(),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }

  void Undo() const {
    if (!createdRoot.empty()) {
      ::RegDeleteTreeW(HKEY_CLASSES_ROOT, createdRoot.c_str());
    } else if (hadValue) {
      ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, oldType, oldData.data(),
                        static_cast<DWORD>(oldData.size()));
    } else {
      ::RegDeleteKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr);
    }
  }
};

// Stops at the first failure with failure_ set. The Change that failed stays in changes_ with the
// earlier ones, so the destructor still undoes every write made. A missing recorder writes
// nothing.
ShellAssociation::ShellAssociation(std::filesystem::path log, Records records)
    : log_(std::move(log)) {
  const std::filesystem::path recorder = WindowsPathOfHostFile(BANDAS_SHELL_RECORDER_EXE);
  if (!std::filesystem::exists(recorder)) {
    failure_ = "no recorder at " + recorder.string();
    return;
  }
  // For example "Z:\r.exe" --paths-only "Z:\log" "%1": the shell puts the path it opens in place
  // of %1, so each launch passes one argument after the log.
  const std::wstring command = L"\"" + recorder.wstring() + L"\"" +
                               (records == Records::kPathsOnly ? L" --paths-only" : L"") + L" \"" +
                               log_.wstring() + L"\" \"%1\"";
  const std::wstring progCommand = std::wstring(kProgId) + L"\\shell\\open\\command";
  // Folders go to the recorder too, so that a folder handed to the shell is
  // seen and no file browser starts.
  const std::pair<std::wstring, std::wstring> values[] = {
      {progCommand, command},
      {L".bmp", kProgId},
      {L"Folder\\shell\\open\\command", command},
  };
  for (const auto& [key, data] : values) {
    changes_.emplace_back();
    changes_.back().key = key;
    if (!changes_.back().Apply(data)) {
      failure_ = "cannot write HKCR registry values";
      return;
    }
  }
}

ShellAssociation::~ShellAssociation() { Undo(); }

// std::exchange leaves the moved-from object with no changes, so its destructor restores nothing
// this object now owns.
ShellAssociation::ShellAssociation(ShellAssociation&& other) noexcept
    : log_(std::move(other.log_)),
      changes_(std::exchange(other.changes_, {})),
      failure_(std::move(other.failure_)) {}

ShellAssociation& ShellAssociation::operator=(ShellAssociation&& other) noexcept {
  if (this != &other) {
    Undo();
    log_ = std::move(other.log_);
    changes_ = std::exchange(other.changes_, {});
    failure_ = std::move(other.failure_);
  }
  return *this;
}

// Newest first, so that a key made by a later change is gone before an
// earlier change puts its parent's value back.
void ShellAssociation::Undo() {
  for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) change->Undo();
  changes_.clear();
}

// Reads the whole log, decodes it as UTF-8 and splits it on '\n', dropping the line ends. A log
// not yet created gives no launches.
std::vector<std::wstring> ShellAssociation::Launches() const {
  std::error_code error;
  if (!std::filesystem::exists(log_, error)) return {};
  const Bytes bytes = ReadBytes(log_);
  const std::wstring text = Wide(std::string(bytes.begin(), bytes.end()));
  std::vector<std::wstring> launches;
  // A line without its end is a launch still being written.
  for (std::size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos;
       start = end + 1)
    launches.push_back(text.substr(start, end - start));
  return launches;
}

// Polls every 20 ms until count launches are logged or the deadline passes. It then always waits
// settle and reads once more, so the result may hold more than count entries, or fewer when none
// came in time.
std::vector<std::wstring> ShellAssociation::WaitForLaunches(
    std::size_t count, std::chrono::milliseconds within, std::chrono::milliseconds settle) const {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (Launches().size() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(settle);
  return Launches();
}

}  // namespace testing_support
