/*
 * Builds the child's environment in two passes of one routine: the first adds up lengths, the
 * second writes into memory of exactly that size. The writing pass does not check for room, so the
 * inputs must not change between the two. The start of each host entry alone decides whether it is
 * dropped, copied or given the Java directory in front.
 */
#include "environment_block.h"

#include "ascii_text.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

enum class Treatment { Skip, Copy, PrefixPath };

Treatment treatmentOf(const char* entry) {
  // Entries such as "=C:=C:\work" record a drive's current directory.
  if (entry[0] == '=') return Treatment::Skip;
  if (startsWithIgnoringAsciiCase(entry, "CLASSPATH=")) return Treatment::Skip;
  // The "=" in the prefix keeps PATHEXT from being taken for PATH.
  if (startsWithIgnoringAsciiCase(entry, "PATH=")) return Treatment::PrefixPath;
  return Treatment::Copy;
}

// Appends the parts as one entry with its terminating zero; a null `out` only
// measures.
void putEntry(char* out, size_t* at, std::initializer_list<const char*> parts) {
  for (const char* part : parts) {
    size_t length = strlen(part);
    if (out) memcpy(out + *at, part, length);
    *at += length;
  }
  if (out) out[*at] = '\0';
  *at += 1;
}

// One routine both measures (null `out`) and writes the block, so the two
// can never disagree.
size_t writeBlock(char* out, const char* hostBlock, const char* javaDirectory, const char* classPath) {
  bool hostHasPath = false;
  // Needs its own pass, because a PATH of our own goes in front of the host's entries.
  for (const char* entry = hostBlock; entry && *entry; entry += strlen(entry) + 1)
    if (treatmentOf(entry) == Treatment::PrefixPath) hostHasPath = true;

  size_t at = 0;
  if (!hostHasPath) putEntry(out, &at, {"PATH=", javaDirectory});
  putEntry(out, &at, {"CLASSPATH=", classPath});
  for (const char* entry = hostBlock; entry && *entry; entry += strlen(entry) + 1) {
    switch (treatmentOf(entry)) {
      case Treatment::Skip:
        break;
      case Treatment::Copy:
        putEntry(out, &at, {entry});
        break;
      case Treatment::PrefixPath:
        putEntry(out, &at, {"PATH=", javaDirectory, ";", entry + strlen("PATH=")});
        break;
    }
  }
  if (out) out[at] = '\0';
  // With no host block, directory "J" and class path "C", the entries take 7 and 12 bytes and the
  // closing zero makes 20.
  return at + 1;
}

}  // namespace

char* buildEnvironmentBlock(const char* hostBlock, const char* javaDirectory, const char* classPath,
                            size_t* blockSize) {
  size_t size = writeBlock(nullptr, hostBlock, javaDirectory, classPath);
  char* block = static_cast<char*>(malloc(size));
  if (!block) return nullptr;
  writeBlock(block, hostBlock, javaDirectory, classPath);
  if (blockSize) *blockSize = size;
  return block;
}
