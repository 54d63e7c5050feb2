// A table of names, each with a flag, found ignoring the case of ASCII letters
// as Windows compares names. Its storage is kept when it is cleared. No system
// call.
#pragma once

#include <cstddef>
#include <cstdint>

class FoldedNameTable {
 public:
  FoldedNameTable() = default;
  FoldedNameTable(const FoldedNameTable&) = delete;
  FoldedNameTable& operator=(const FoldedNameTable&) = delete;
  ~FoldedNameTable();

  void clear();
  // Adds the first `length` bytes of `name` with `flag`; a name there already
  // (but for case) keeps its entry, its flag set when either is. False when
  // there is no memory for it.
  bool add(const char* name, size_t length, bool flag);
  // Whether the name is there, and its flag.
  bool find(const char* name, size_t length, bool* flag) const;
  uint32_t count() const { return entries_; }

 private:
  bool room(size_t bytes);

  char* text_ = nullptr;  // per entry: its flag ('0' or '1'), its name, a zero byte
  size_t used_ = 1;       // offset 0 stands for a free slot
  size_t textCapacity_ = 0;
  uint32_t* slots_ = nullptr;  // offset of an entry's name in text_, 0 when free
  uint32_t slotCount_ = 0;
  uint32_t entries_ = 0;
};
