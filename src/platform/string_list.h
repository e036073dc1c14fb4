#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "object.h"

namespace platform {

// Names with an object each, kept in insertion order; names compare without regard to case.
class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  // The first entry with this name, or -1.
  int IndexOf(std::string_view name) const;
  int AddObject(std::string name, TObject* object);
  void Delete(int index);
  const std::string& Strings(int index) const { return entries_[Checked(index)].Name; }
  TObject* Objects(int index) const { return entries_[Checked(index)].Object; }

 private:
  struct Entry {
    std::string Name;
    TObject* Object;
  };
  std::size_t Checked(int index) const;
  std::vector<Entry> entries_;
};

// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
bool SameText(std::string_view a, std::string_view b);

}  // namespace platform
