#include "tests/support/file_permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The powers that let a process read, write or change a file its mode forbids. All lie in the
// first word of the capability sets.
constexpr uint32_t kFileOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool ReadCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool WriteCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FilePermissionsApply::FilePermissionsApply() {
  __user_cap_data_struct data[2] = {};
  if (!ReadCapabilities(data))
    return;
  savedEffective_ = data[0].effective;
  if ((data[0].effective & kFileOverrides) == 0) {
    applied_ = true;  // nothing to drop: an ordinary user
    return;
  }
  // Only the effective set changes: the powers stay permitted, so they can be taken back.
  data[0].effective &= ~kFileOverrides;
  dropped_ = WriteCapabilities(data);
  applied_ = dropped_;
}

FilePermissionsApply::~FilePermissionsApply() {
  if (!dropped_)
    return;
  __user_cap_data_struct data[2] = {};
  if (!ReadCapabilities(data))
    return;
  data[0].effective = savedEffective_;
  WriteCapabilities(data);
}
