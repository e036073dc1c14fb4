/*
 * Swaps the application's OnException handler for a counting one; nested records must end in
 * reverse order to restore it.
 */
#include "error_record.h"

namespace kelmoran_replay {

ErrorRecord::ErrorRecord(platform::TApplication& application)
    : application_(application), before_(application.OnException) {
  application_.OnException = [this](const std::string& message) {
    ++count_;
    last_ = message;
  };
}

ErrorRecord::~ErrorRecord() { application_.OnException = before_; }

}  // namespace kelmoran_replay
