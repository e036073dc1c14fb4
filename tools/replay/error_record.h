#pragma once

#include <functional>
#include <string>

#include "platform/application.h"

namespace kelmoran_replay {

// The errors an application reports while this lives, recorded instead of shown; whatever took
// them before takes them again afterwards.
class ErrorRecord {
 public:
  explicit ErrorRecord(platform::TApplication& application);
  ~ErrorRecord();
  ErrorRecord(const ErrorRecord&) = delete;
  ErrorRecord& operator=(const ErrorRecord&) = delete;

  int Count() const { return count_; }
  // Empty until one is reported.
  const std::string& Last() const { return last_; }

 private:
  platform::TApplication& application_;
  std::function<void(const std::string&)> before_;
  int count_ = 0;
  std::string last_;
};

}  // namespace kelmoran_replay
