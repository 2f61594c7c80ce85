#include "tests/support/import_patch.h"

#include <windows.h>

#include <cstring>

namespace testing_support {

namespace {

const BYTE* Base() { return reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr)); }

template <typename T>
const T* At(DWORD offset) {
  // `offset` is relative to the load address of the executable, not a file position.
  return reinterpret_cast<const T*>(Base() + offset);
}

const IMAGE_IMPORT_DESCRIPTOR* FirstImport() {
  const auto* dos = At<IMAGE_DOS_HEADER>(0);
  // e_lfanew in the DOS header gives where the NT headers start.
  const auto* nt = At<IMAGE_NT_HEADERS>(static_cast<DWORD>(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  return imports.VirtualAddress ? At<IMAGE_IMPORT_DESCRIPTOR>(imports.VirtualAddress) : nullptr;
}

// Calls `visit(name, slot)` for each function imported by name from `dll`;
// stops at the first visit that returns true.
template <typename Visit>
void ForEachImport(const char* dll, Visit visit) {
  // The descriptor array ends at an entry whose Name is zero.
  for (const IMAGE_IMPORT_DESCRIPTOR* entry = FirstImport(); entry && entry->Name; ++entry) {
    // The DLL name is compared without regard to case. A descriptor without OriginalFirstThunk is
    // skipped, since its names cannot be read.
    if (::lstrcmpiA(At<char>(entry->Name), dll) != 0 || !entry->OriginalFirstThunk) continue;
    const auto* names = At<IMAGE_THUNK_DATA>(entry->OriginalFirstThunk);
    auto* slots = const_cast<IMAGE_THUNK_DATA*>(At<IMAGE_THUNK_DATA>(entry->FirstThunk));
    // Names and slots run side by side; both lists end at a zero entry.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Functions imported by ordinal have no name to compare, so they are never visited.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = At<IMAGE_IMPORT_BY_NAME>(static_cast<DWORD>(names->u1.AddressOfData));
      if (visit(reinterpret_cast<const char*>(byName->Name),
                reinterpret_cast<const void**>(&slots->u1.Function)))
        return;
    }
  }
}

// The slot's page is made writable for the one store, then its old protection is put back.
void Write(const void** slot, const void* value) {
  DWORD old = 0;
  ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  *slot = value;
  ::VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

ImportPatch::ImportPatch(const char* dll, const char* function, const void* standIn) {
  ForEachImport(dll, [&](const char* name, const void** slot) {
    // The comparison is exact and case-sensitive. The first match wins, and no match leaves slot_
    // null, so the destructor restores nothing.
    if (std::strcmp(name, function) != 0) return false;
    slot_ = slot;
    return true;
  });
  if (!slot_) return;
  original_ = *slot_;
  Write(slot_, standIn);
}

ImportPatch::~ImportPatch() {
  if (slot_) Write(slot_, original_);
}

const char* UnknownImport(const char* dll, const char* prefix, const char* const* known) {
  const char* unknown = "";
  ForEachImport(dll, [&](const char* name, const void**) {
    // Only names starting with `prefix` are checked against `known`.
    if (std::strncmp(name, prefix, std::strlen(prefix)) != 0) return false;
    for (const char* const* k = known; *k; ++k) {
      if (std::strcmp(name, *k) == 0) return false;
    }
    // The name points into the loaded image, so it stays valid while the executable is loaded.
    unknown = name;
    return true;
  });
  return unknown;
}

}  // namespace testing_support
