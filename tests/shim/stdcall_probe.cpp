#include "stdcall_probe.h"

StdcallResult callStdcall(const void* function, const DWORD* arguments, DWORD count) {
  DWORD value, espBefore, espAfter;
  DWORD scratchCount = count;
  const DWORD* scratchArguments = arguments;
  // The arguments are pushed last first; ESI and EDI survive the call under
  // every 32-bit Windows convention, so they keep the stack pointers.
  __asm__ volatile(
      "movl %%esp, %%esi\n\t"
      "1:\n\t"
      "testl %%ecx, %%ecx\n\t"
      "jz 2f\n\t"
      "pushl -4(%%edx,%%ecx,4)\n\t"
      "decl %%ecx\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      "call *%%eax\n\t"
      "movl %%esp, %%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(value), "=S"(espBefore), "=D"(espAfter), "+c"(scratchCount), "+d"(scratchArguments)
      : "0"(function)
      : "memory", "cc");
  return {value, espAfter - (espBefore - 4 * count)};
}
