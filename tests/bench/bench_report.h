// What a benchmark program hands to scripts/bench.sh, which runs it under Wine
// and reads its standard output:
//  - figure lines, one per figure, which bench.sh gathers into one table:
//      BENCH<TAB>figure (unit)<TAB>this project<TAB>baseline<TAB>target max ratio
//    ("-" where there is no baseline or no target);
//  - CPU meter requests. Under Wine, GetProcessTimes of another process and
//    a job's accounting do not show the CPU used, so CPU is measured from
//    Linux: the program asks, bench.sh reads /proc for the processes of this
//    Wine prefix over the window and answers in a file on C:.
// Figures are printed, never asserted.
#pragma once

#include <string>
#include <vector>

namespace ulvane_bench {

// Milliseconds of a steady clock.
double nowMs();
// The median of the measured values (those not below 0; the upper one of an
// even count); -1 when there are none.
double median(std::vector<double> values);

// One figure line. A value below 0 (not measured) is printed as "-", as is a
// baseline or target below 0.
void printFigure(const std::string& figure, double value, double baseline, double targetRatio, int decimals);

// CPU seconds that the processes of this prefix whose image is `imageName`
// (the file name, any case; "*" for every process of the prefix, Wine's own
// included) use over the next `seconds` seconds. -1 when nobody answers
// (the program runs without bench.sh).
double cpuSecondsOver(const char* imageName, unsigned seconds);

}  // namespace ulvane_bench
