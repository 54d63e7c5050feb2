// The environment block of the Java process, made from the host's own.
#pragma once

#include <cstddef>

// `hostBlock` is a Windows ANSI environment block: "name=value" strings, each
// ended by a zero byte, then one more zero byte (nullptr counts as empty).
// The new block holds, in order: "PATH=<javaDirectory>" only when the host has
// no PATH; "CLASSPATH=<classPath>"; then every host variable in its order,
// except those whose text begins with "=", with PATH (any letter case) written
// as "PATH=<javaDirectory>;<old value>" and any host CLASSPATH left out.
// Gives the block, allocated with malloc and never freed by the host, and its
// size in bytes; nullptr when it cannot be allocated.
char* buildEnvironmentBlock(const char* hostBlock, const char* javaDirectory, const char* classPath,
                            size_t* blockSize);
