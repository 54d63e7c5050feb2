/*
 * Measures and prints benchmark figures, with a value below 0 meaning not measured: median drops
 * it and printValue shows a dash. cpuSecondsOver prints a request, sleeps through the window, then
 * polls for the reply file.
 */
#include "bench_report.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ulvane_bench {

namespace {

const char meterReply[] = "C:\\ulvane-cpu-meter.txt";

void printValue(double value, int decimals) {
  if (value < 0)
    printf("-");
  else
    printf("%.*f", decimals, value);
}

}  // namespace

double nowMs() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  // For 3, -1, 1, 4, 2 the sorted rest is 1, 2, 3, 4, and index 4 / 2 gives 3.
  return values[values.size() / 2];
}

void printFigure(const std::string& figure, double value, double baseline, double targetRatio, int decimals) {
  printf("BENCH\t%s\t", figure.c_str());
  printValue(value, decimals);
  printf("\t");
  printValue(baseline, decimals);
  printf("\t");
  printValue(targetRatio, 2);
  printf("\n");
  fflush(stdout);
}

double cpuSecondsOver(const char* imageName, unsigned seconds) {
  char prefix[1024];
  DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
  if (n == 0 || n >= sizeof prefix) return -1;
  // A reply left from an earlier request would be taken for this one's.
  DeleteFileA(meterReply);
  // The reply file is the prefix's drive_c/ulvane-cpu-meter.txt.
  printf("CPU-METER\t%u\t%s\t%s\n", seconds, prefix, imageName);
  // Unflushed, the request could sit in the buffer while the program sleeps.
  fflush(stdout);
  // No polling during the window: it would cost the prefix CPU of its own.
  Sleep(seconds * 1000);
  // 600 tries 50 ms apart wait about 30 s; a file without a number yet is tried again.
  for (int i = 0; i < 600; ++i) {
    FILE* f = fopen(meterReply, "r");
    if (f) {
      double cpu = -1;
      bool read = fscanf(f, "%lf", &cpu) == 1;
      fclose(f);
      if (read) return cpu;
    }
    Sleep(50);
  }
  return -1;
}

}  // namespace ulvane_bench
