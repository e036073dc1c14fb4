/*
 * Keeps names, each with an object pointer, in a plain vector: lookup by name scans from the
 * front, and Delete shares one throwing range check with the accessors.
 */
#include "string_list.h"

#include <algorithm>

namespace platform {

namespace {
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  // The sizes come first because std::equal reads b for as long as a lasts.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

int TStringList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (SameText(entries_[i].Name, name)) return static_cast<int>(i);
  }
  return -1;
}

int TStringList::AddObject(std::string name, TObject* object) {
  entries_.push_back({std::move(name), object});
  return Count() - 1;
}

void TStringList::Delete(int index) {
  // Later entries move down by one index; the object itself is not deleted.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(Checked(index)));
}

std::size_t TStringList::Checked(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
    throw EPlatformError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return static_cast<std::size_t>(index);
}

}  // namespace platform
