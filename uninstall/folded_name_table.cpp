// Names found ignoring the case of ASCII letters, in one open-addressed table.
#include "folded_name_table.h"

#include <cstdlib>
#include <cstring>

#include "ascii_text.h"

namespace {

uint32_t hashOf(const char* text, size_t length) { return static_cast<uint32_t>(foldedAsciiHash(text, length)); }

}  // namespace

FoldedNameTable::~FoldedNameTable() {
  free(text_);
  free(slots_);
}

void FoldedNameTable::clear() {
  used_ = 1;
  entries_ = 0;
  if (slots_) memset(slots_, 0, slotCount_ * sizeof *slots_);
}

bool FoldedNameTable::find(const char* name, size_t length, bool* flag) const {
  if (entries_ == 0) return false;
  for (uint32_t i = hashOf(name, length) & (slotCount_ - 1); slots_[i]; i = (i + 1) & (slotCount_ - 1)) {
    const char* entry = text_ + slots_[i];
    if (equalsIgnoringAsciiCase(entry, name, length) && entry[length] == '\0') {
      if (flag) *flag = entry[-1] == '1';
      return true;
    }
  }
  return false;
}

bool FoldedNameTable::add(const char* name, size_t length, bool flag) {
  if (length > 0x7FFFFF || !room(length + 2)) return false;
  uint32_t i = hashOf(name, length) & (slotCount_ - 1);
  for (; slots_[i]; i = (i + 1) & (slotCount_ - 1)) {
    char* entry = text_ + slots_[i];
    if (equalsIgnoringAsciiCase(entry, name, length) && entry[length] == '\0') {
      if (flag) entry[-1] = '1';
      return true;
    }
  }
  text_[used_] = flag ? '1' : '0';
  memcpy(text_ + used_ + 1, name, length);
  text_[used_ + 1 + length] = '\0';
  slots_[i] = static_cast<uint32_t>(used_ + 1);
  used_ += length + 2;
  ++entries_;
  return true;
}

// Room for `bytes` more text and one more entry in a table at most half full.
bool FoldedNameTable::room(size_t bytes) {
  if (used_ + bytes > textCapacity_) {
    size_t capacity = textCapacity_ ? textCapacity_ : 4096;
    while (used_ + bytes > capacity) capacity *= 2;
    if (capacity > 0x7FFFFFFF) return false;
    char* text = static_cast<char*>(realloc(text_, capacity));
    if (!text) return false;
    text_ = text;
    textCapacity_ = capacity;
  }
  if (2 * (entries_ + 1) <= slotCount_) return true;
  uint32_t count = slotCount_ ? 2 * slotCount_ : 256;
  uint32_t* slots = static_cast<uint32_t*>(calloc(count, sizeof *slots));
  if (!slots) return false;
  for (uint32_t j = 0; j < slotCount_; ++j) {
    if (!slots_[j]) continue;
    const char* entry = text_ + slots_[j];
    uint32_t i = hashOf(entry, strlen(entry)) & (count - 1);
    while (slots[i]) i = (i + 1) & (count - 1);
    slots[i] = slots_[j];
  }
  free(slots_);
  slots_ = slots;
  slotCount_ = count;
  return true;
}
