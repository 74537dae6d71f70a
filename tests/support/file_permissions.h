// Root opens any file whatever its mode, so a test of what a user meets when a file may not be
// read would prove nothing when the suite runs as root (as it does in CI). This takes that power
// away from the calling thread, and from every thread it starts meanwhile, for the object's
// lifetime; the permission bits then apply as they do for anyone else.
#pragma once

#include <cstdint>

class FilePermissionsApply {
 public:
  FilePermissionsApply();
  ~FilePermissionsApply();
  FilePermissionsApply(const FilePermissionsApply&) = delete;
  FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

  // False when the powers could not be dropped: the test cannot show what it means to.
  bool applied() const { return applied_; }

 private:
  bool applied_ = false;
  bool dropped_ = false;
  uint32_t savedEffective_ = 0;
};
