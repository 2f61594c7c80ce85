/*
 * Counts GDI objects created and not yet deleted by redirecting this executable's gdi32 imports of
 * six creating and deleting calls to counting wrappers. Each wrapper forwards to the real
 * function, whose address comes from the patch that replaced it. The constructor first refuses to
 * patch anything if gdi32 is imported for a "Create" call outside the watched table. Otherwise it
 * zeroes the counter, installs one patch per table row and notes any row whose name was not
 * imported. The counter and the patches are file-level, so only one count can be on at a time.
 */
#include "tests/ui/gdi_count.h"

#include <windows.h>

#include <memory>

#include "tests/support/import_patch.h"

namespace ui_testing {

namespace {

using testing_support::ImportPatch;

// Created minus deleted. The constructor zeroes it before patching, and every wrapper updates it.
long Live = 0;

// The real calls, filled in while a count is on.
HBRUSH(WINAPI* RealCreateSolidBrush)(COLORREF) = nullptr;
HDC(WINAPI* RealCreateCompatibleDC)(HDC) = nullptr;
HBITMAP(WINAPI* RealCreateCompatibleBitmap)(HDC, int, int) = nullptr;
HFONT(WINAPI* RealCreateFontIndirectW)(const LOGFONTW*) = nullptr;
BOOL(WINAPI* RealDeleteObject)(HGDIOBJ) = nullptr;
BOOL(WINAPI* RealDeleteDC)(HDC) = nullptr;

// Only a non-null handle counts, so a failed creation leaves the count unchanged.
template <typename Handle>
Handle Created(Handle handle) {
  if (handle) ++Live;
  return handle;
}

// Only a successful delete lowers the count. An object made before the count began and deleted
// during it still lowers it, so live() can go below zero.
BOOL Deleted(BOOL ok) {
  if (ok) --Live;
  return ok;
}

HBRUSH WINAPI CountedCreateSolidBrush(COLORREF color) {
  return Created(RealCreateSolidBrush(color));
}
HDC WINAPI CountedCreateCompatibleDC(HDC dc) { return Created(RealCreateCompatibleDC(dc)); }
HBITMAP WINAPI CountedCreateCompatibleBitmap(HDC dc, int width, int height) {
  return Created(RealCreateCompatibleBitmap(dc, width, height));
}
HFONT WINAPI CountedCreateFontIndirectW(const LOGFONTW* font) {
  return Created(RealCreateFontIndirectW(font));
}
BOOL WINAPI CountedDeleteObject(HGDIOBJ object) { return Deleted(RealDeleteObject(object)); }
BOOL WINAPI CountedDeleteDC(HDC dc) { return Deleted(RealDeleteDC(dc)); }

struct Watched {
  const char* name;
  const void* standIn;
  void** real;
};

// Function is deduced from both arguments, so a wrapper and its real-call slot must have the same
// signature. Both are then cast to untyped pointers so that one table can hold all six.
template <typename Function>
Watched Watch(const char* name, Function standIn, Function* real) {
  return {name, reinterpret_cast<const void*>(standIn), reinterpret_cast<void**>(real)};
}

const Watched kWatched[] = {
    Watch("CreateSolidBrush", &CountedCreateSolidBrush, &RealCreateSolidBrush),
    Watch("CreateCompatibleDC", &CountedCreateCompatibleDC, &RealCreateCompatibleDC),
    Watch("CreateCompatibleBitmap", &CountedCreateCompatibleBitmap, &RealCreateCompatibleBitmap),
    Watch("CreateFontIndirectW", &CountedCreateFontIndirectW, &RealCreateFontIndirectW),
    Watch("DeleteObject", &CountedDeleteObject, &RealDeleteObject),
    Watch("DeleteDC", &CountedDeleteDC, &RealDeleteDC),
};
constexpr int kWatchedCount = sizeof kWatched / sizeof kWatched[0];

// The patches of the count that is on.
std::unique_ptr<ImportPatch> Patches[kWatchedCount];

}  // namespace

GdiObjectCount::GdiObjectCount() {
  // A creating call the count does not know would make objects unseen.
  const char* known[kWatchedCount + 1] = {};
  for (int i = 0; i < kWatchedCount; ++i) known[i] = kWatched[i].name;
  const char* unknown = testing_support::UnknownImport("gdi32.dll", "Create", known);
  // A non-empty result names an uncounted creating import. Nothing is then patched, and Live keeps
  // its old value.
  if (*unknown) {
    failure_ = std::string("gdi32's ") + unknown + " is imported but not counted";
    return;
  }
  Live = 0;
  for (int i = 0; i < kWatchedCount; ++i) {
    // The real call's address is taken from the patch, so the wrapper forwards to what the import
    // held before.
    Patches[i] = std::make_unique<ImportPatch>("gdi32.dll", kWatched[i].name, kWatched[i].standIn);
    *kWatched[i].real = Patches[i]->original<void*>();
  }
  // A name that is not imported only adds to failure_, with entries separated by "; ". The other
  // patches stay in place.
  for (int i = 0; i < kWatchedCount; ++i) {
    if (!Patches[i]->patched()) failure_ += std::string(kWatched[i].name) + " is not imported; ";
  }
}

GdiObjectCount::~GdiObjectCount() {
  // Slots left empty by an early return in the constructor are simply reset again.
  for (auto& patch : Patches) patch.reset();
}

long GdiObjectCount::live() const { return Live; }

}  // namespace ui_testing
