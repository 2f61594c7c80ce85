#pragma once

#include <string>

namespace ui_testing {

// Counts the GDI objects that this executable's own code has created and not
// yet deleted, by standing in for its imports of gdi32's creating and
// deleting calls while the object lives. Wine counts no GDI objects per
// process (GetGuiResources gives 0), so a leak shows here instead; and an
// object made without an owner is counted as well as one made through
// ui/gdi_handles.h. One at a time, on the thread that paints.
class GdiObjectCount {
 public:
  GdiObjectCount();
  ~GdiObjectCount();
  GdiObjectCount(const GdiObjectCount&) = delete;
  GdiObjectCount& operator=(const GdiObjectCount&) = delete;

  // "" when every creating and deleting call is watched, else why not.
  const std::string& failure() const { return failure_; }
  // Created minus deleted since the count began.
  long live() const;

 private:
  std::string failure_;
};

}  // namespace ui_testing
