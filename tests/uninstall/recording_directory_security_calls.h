// What the recording directory security calls saw (see
// recording_directory_security_calls.cpp).
#pragma once

#include <string>
#include <vector>

namespace directory_security_test {

// One descriptor set on a directory, as it was passed.
struct SecuritySet {
  std::string path;
  unsigned long which = 0;       // the SECURITY_INFORMATION passed
  std::string owner;             // as a SID string, "" when none
  bool daclProtected = false;    // SE_DACL_PROTECTED in its control
  std::vector<std::string> entries;  // "TYPE FLAGS MASK SID" each
  bool couldBeRenamed = false;   // a rename of the directory succeeded then (it was moved back)
  size_t pendingBefore = 0;      // names scheduled for the restart by then
  bool set = false;              // what the real call gave
};

extern std::vector<SecuritySet> recorded;

}  // namespace directory_security_test
