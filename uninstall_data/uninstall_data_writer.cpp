// The text description of an installation and its encoding as uninstall data.
#include "uninstall_data_writer.h"

#include <cstddef>
#include <limits>

#include "ascii_text.h"
#include "little_endian.h"
#include "path_text.h"

namespace {

const size_t kLongestName = 519;

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool parseNumber(const std::string& text, uint32_t limit, uint32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (n > limit) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

// A text the reader gives back unchanged: at most 519 bytes, no zero byte.
bool storable(const std::string& text) { return text.size() <= kLongestName && text.find('\0') == std::string::npos; }

bool blankLine(const std::string& line) {
  for (char c : line)
    if (!isBlank(c)) return false;
  return true;
}

// Fails with the field (1-based) and the reason; 0 for the line as a whole.
bool fail(size_t field, const char* reason, size_t* badField, const char** why) {
  *badField = field;
  *why = reason;
  return false;
}

// A name of a file or directory record: one the uninstaller would take.
bool checkName(const std::string& name, size_t* badField, const char** why) {
  if (name.find(':') != std::string::npos)
    return fail(2, "the name holds a colon: it names a drive or a stream, not a name inside the installation directory",
                badField, why);
  if (!isSafeRelativeName(name.c_str()))
    return fail(2, "the name has a \"..\" component: it leaves the installation directory", badField, why);
  return true;
}

bool parseLine(const std::vector<std::string>& f, UninstallDescription& d, size_t* badField, const char** why) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].size() > kLongestName) return fail(i + 1, "longer than 519 bytes", badField, why);
    if (f[i].find('\0') != std::string::npos) return fail(i + 1, "holds a zero byte", badField, why);
  }
  const std::string& kind = f[0];
  if (kind == "file") {
    if (f.size() != 2 && f.size() != 3 && f.size() != 5)
      return fail(0, "a file record has 2, 3 or 5 tab-separated fields: file, NAME[, FLAG[, FIRST, SECOND]]",
                  badField, why);
    if (!checkName(f[1], badField, why)) return false;
    UninstallFileRecord record;
    record.name = f[1];
    uint32_t flag = 0;
    if (f.size() >= 3 && !parseNumber(f[2], 255, flag))
      return fail(3, "the flag is a number from 0 to 255", badField, why);
    record.flag = static_cast<uint8_t>(flag);
    const uint32_t anyWord = std::numeric_limits<uint32_t>::max();
    if (f.size() == 5 && !parseNumber(f[3], anyWord, record.firstValue))
      return fail(4, "a number from 0 to 4294967295", badField, why);
    if (f.size() == 5 && !parseNumber(f[4], anyWord, record.secondValue))
      return fail(5, "a number from 0 to 4294967295", badField, why);
    d.files.push_back(record);
    return true;
  }
  if (kind == "group") {
    if (f.size() != 3)
      return fail(0, "a group record has 3 tab-separated fields: group, CAPTION, TARGET", badField, why);
    d.groupItems.push_back(UninstallGroupItem{f[1], f[2]});
    return true;
  }
  if (kind == "dir") {
    if (f.size() != 2) return fail(0, "a dir record has 2 tab-separated fields: dir, NAME", badField, why);
    if (!checkName(f[1], badField, why)) return false;
    d.directories.push_back(f[1]);
    return true;
  }
  return fail(1, "not a record kind: \"file\", \"group\" or \"dir\" (in lower case, tab-separated)", badField, why);
}

void appendWord(std::string& block, uint32_t value) {
  unsigned char word[4];
  writeLittleEndian(word, value, sizeof word);
  block.append(reinterpret_cast<const char*>(word), sizeof word);
}

void appendCounted(std::string& block, const std::string& text) {
  appendWord(block, static_cast<uint32_t>(text.size()));
  block += text;
}

template <typename List>
bool countable(const List& list) {
  return list.size() <= std::numeric_limits<uint32_t>::max();
}

}  // namespace

// Lines may end in CR LF (a description written on Windows). A name field may
// be empty: the format allows an empty counted string.
bool parseUninstallDescription(const std::string& text, UninstallDescription& description, DescriptionFault* fault) {
  description = UninstallDescription();
  UninstallDescription parsed;
  size_t number = 0;
  const char byteOrderMark[] = "\xEF\xBB\xBF";
  size_t start = text.compare(0, 3, byteOrderMark) == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (blankLine(line) || line[0] == '#') continue;
    size_t field = 0;
    const char* why = "";
    if (!parseLine(splitTabs(line), parsed, &field, &why)) {
      if (fault) *fault = DescriptionFault{number, field, why};
      return false;
    }
  }
  description = std::move(parsed);
  return true;
}

bool encodeUninstallData(const UninstallDescription& description, uint32_t imageSize, std::string& block) {
  block.clear();
  if (!countable(description.files) || !countable(description.groupItems) || !countable(description.directories))
    return false;
  std::string out;
  for (const UninstallFileRecord& f : description.files) {
    if (!storable(f.name)) return false;
    appendWord(out, f.firstValue);
    appendWord(out, f.secondValue);
    out.push_back(static_cast<char>(f.flag));
    appendCounted(out, f.name);
  }
  for (const UninstallGroupItem& g : description.groupItems) {
    if (!storable(g.caption) || !storable(g.target)) return false;
    appendCounted(out, g.caption);
    appendCounted(out, g.target);
  }
  for (const std::string& d : description.directories) {
    if (!storable(d)) return false;
    appendCounted(out, d);
  }
  appendWord(out, imageSize);
  appendWord(out, static_cast<uint32_t>(description.files.size()));
  appendWord(out, 0);  // reserved
  appendWord(out, static_cast<uint32_t>(description.groupItems.size()));
  appendWord(out, static_cast<uint32_t>(description.directories.size()));
  block.swap(out);
  return true;
}
