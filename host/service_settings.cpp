#include "service_settings.h"

#include "ascii_text.h"
#include "path_text.h"

#include <cstring>

namespace {

const char* const serviceKeys[] = {"serviceaccount", "servicestart", "servicedependson", "servicelogdir"};

struct Field {
  char* text;
  size_t capacity;
};

Field fieldOf(const char* name, ServiceSettings* s) {
  if (name == serviceKeys[0]) return {s->account, sizeof s->account};
  if (name == serviceKeys[1]) return {s->start, sizeof s->start};
  if (name == serviceKeys[2]) return {s->dependencies, sizeof s->dependencies};
  return {s->logDirectory, sizeof s->logDirectory};
}

bool isTrimBlank(char c) { return c == ' ' || c == '\t'; }

bool copyText(const char* text, char* buffer, size_t size) {
  size_t length = strlen(text);
  if (length >= size) return false;
  memcpy(buffer, text, length + 1);
  return true;
}

}  // namespace

const char* serviceSettingsKeyName(const char* key) {
  for (const char* name : serviceKeys)
    if (equalsIgnoringAsciiCase(key, name)) return name;
  return nullptr;
}

bool applyServiceSetting(const char* name, const char* value, ServiceSettings* settings) {
  Field field = fieldOf(name, settings);
  return copyText(value, field.text, field.capacity);
}

ServiceStart parseServiceStart(const char* text) {
  if (!*text || equalsIgnoringAsciiCase(text, "auto")) return ServiceStart::Automatic;
  if (equalsIgnoringAsciiCase(text, "delayed")) return ServiceStart::Delayed;
  if (equalsIgnoringAsciiCase(text, "manual")) return ServiceStart::Manual;
  return ServiceStart::Invalid;
}

AccountKind classifyAccount(const char* name, const char* serviceName) {
  if (!*name) return AccountKind::LocalSystem;
  size_t length = strlen(name);
  if (isTrimBlank(name[0]) || isTrimBlank(name[length - 1])) return AccountKind::Invalid;
  for (const char* c = name; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == '"') return AccountKind::Invalid;
  if (equalsIgnoringAsciiCase(name, "LocalSystem") || equalsIgnoringAsciiCase(name, ".\\LocalSystem") ||
      equalsIgnoringAsciiCase(name, "NT AUTHORITY\\SYSTEM"))
    return AccountKind::LocalSystem;
  if (equalsIgnoringAsciiCase(name, "LocalService") || equalsIgnoringAsciiCase(name, "NT AUTHORITY\\LocalService"))
    return AccountKind::LocalService;
  if (equalsIgnoringAsciiCase(name, "NetworkService") ||
      equalsIgnoringAsciiCase(name, "NT AUTHORITY\\NetworkService"))
    return AccountKind::NetworkService;
  static const char virtualDomain[] = "NT SERVICE\\";
  if (startsWithIgnoringAsciiCase(name, virtualDomain))
    return equalsIgnoringAsciiCase(name + sizeof virtualDomain - 1, serviceName) ? AccountKind::Virtual
                                                                                  : AccountKind::Invalid;
  // A domain part and a user part, neither empty: "DOMAIN\user", ".\user", "user@domain".
  const char* backslash = strchr(name, '\\');
  if (backslash && (backslash == name || !backslash[1] || strchr(backslash + 1, '\\'))) return AccountKind::Invalid;
  const char* at = strchr(name, '@');
  if (at && (backslash || at == name || !at[1])) return AccountKind::Invalid;
  if (name[length - 1] == '$') return length > 1 && name[length - 2] != '\\' ? AccountKind::GroupManaged
                                                                              : AccountKind::Invalid;
  return AccountKind::User;
}

bool registeredAccountName(AccountKind kind, const char* name, char* buffer, size_t size) {
  if (size) buffer[0] = '\0';
  switch (kind) {
    case AccountKind::LocalSystem:
      return copyText("LocalSystem", buffer, size);
    case AccountKind::LocalService:
      return copyText("NT AUTHORITY\\LocalService", buffer, size);
    case AccountKind::NetworkService:
      return copyText("NT AUTHORITY\\NetworkService", buffer, size);
    case AccountKind::Virtual:
      return copyText(name, buffer, size);
    case AccountKind::GroupManaged:
    case AccountKind::User: {
      if (strchr(name, '\\') || strchr(name, '@')) return copyText(name, buffer, size);
      size_t length = strlen(name);
      if (length + 3 > size) return false;
      buffer[0] = '.';
      buffer[1] = '\\';
      memcpy(buffer + 2, name, length + 1);
      return true;
    }
    case AccountKind::Invalid:
      break;
  }
  return false;
}

bool accountNeedsPassword(AccountKind kind) { return kind == AccountKind::User; }

bool accountNeedsLogonRight(AccountKind kind) { return kind == AccountKind::User || kind == AccountKind::GroupManaged; }

unsigned accountOldestWindows(AccountKind kind) {
  switch (kind) {
    case AccountKind::LocalService:
    case AccountKind::NetworkService:
      return 501;
    case AccountKind::Virtual:
      return 601;
    case AccountKind::GroupManaged:
      return 602;
    default:
      return 500;
  }
}

const char* accountOldestWindowsName(AccountKind kind) {
  switch (kind) {
    case AccountKind::LocalService:
    case AccountKind::NetworkService:
      return "Windows XP";
    case AccountKind::Virtual:
      return "Windows 7 and Windows Server 2008 R2";
    case AccountKind::GroupManaged:
      return "Windows 8 and Windows Server 2012";
    default:
      return "Windows 2000";
  }
}

bool buildDependencyList(const char* text, char* list, size_t size, size_t* count) {
  *count = 0;
  if (size < 2) return false;
  size_t used = 0;
  const char* start = text;
  for (;;) {
    const char* end = strchr(start, ';');
    if (!end) end = start + strlen(start);
    const char* first = start;
    const char* last = end;
    while (first < last && isBlank(*first)) ++first;
    while (last > first && isBlank(last[-1])) --last;
    size_t length = static_cast<size_t>(last - first);
    if (length) {
      // The name, its zero, and room for the list's final zero.
      if (used + length + 2 > size) {
        *count = 0;
        list[0] = list[1] = '\0';
        return false;
      }
      memcpy(list + used, first, length);
      used += length;
      list[used++] = '\0';
      ++*count;
    }
    if (!*end) break;
    start = end + 1;
  }
  list[used] = '\0';
  if (used == 0) list[1] = '\0';
  return true;
}

bool isFullPath(const char* path) {
  bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
               isPathSeparator(path[2]);
  bool share = isPathSeparator(path[0]) && isPathSeparator(path[1]) && path[2] && !isPathSeparator(path[2]);
  return drive || share;
}

namespace {

// The next component of `path` from *at: its start and length; separators
// before it skipped. Length 0 at the end.
size_t nextComponent(const char** at, const char** start) {
  const char* p = *at;
  while (isPathSeparator(*p)) ++p;
  *start = p;
  while (*p && !isPathSeparator(*p)) ++p;
  *at = p;
  return static_cast<size_t>(p - *start);
}

}  // namespace

PathRelation relatePaths(const char* first, const char* second) {
  // A share path and a drive path never meet.
  if ((isPathSeparator(first[0]) && isPathSeparator(first[1])) !=
      (isPathSeparator(second[0]) && isPathSeparator(second[1])))
    return PathRelation::Apart;
  const char* a = first;
  const char* b = second;
  for (;;) {
    const char* aStart;
    const char* bStart;
    size_t aLength = nextComponent(&a, &aStart);
    size_t bLength = nextComponent(&b, &bStart);
    if (!aLength && !bLength) return PathRelation::Same;
    if (!aLength) return PathRelation::SecondInsideFirst;
    if (!bLength) return PathRelation::FirstInsideSecond;
    if (aLength != bLength || !equalsIgnoringAsciiCase(aStart, bStart, aLength)) return PathRelation::Apart;
  }
}
