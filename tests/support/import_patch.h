#pragma once

// Windows only: a stand-in for one function that this executable imports.
namespace testing_support {

// Points one entry of this executable's import table at `standIn` while the
// object lives. Every call that the program's own code (linked into the
// test) makes to the function goes to the stand-in; calls made inside
// system DLLs do not. Not thread-safe: patch before the calls start.
class ImportPatch {
 public:
  ImportPatch(const char* dll, const char* function, const void* standIn);
  ~ImportPatch();
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  // False when this executable does not import the function from `dll`.
  bool patched() const { return slot_ != nullptr; }
  // What the entry pointed at before: the real function.
  template <typename Function>
  Function original() const {
    return reinterpret_cast<Function>(const_cast<void*>(original_));
  }

 private:
  const void** slot_ = nullptr;
  const void* original_ = nullptr;
};

// Whether this executable imports from `dll` a function whose name starts
// with `prefix` and is not one of `known` (null-terminated list); the first
// such name, or "".
const char* UnknownImport(const char* dll, const char* prefix, const char* const* known);

}  // namespace testing_support
