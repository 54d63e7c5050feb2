// uninstall_bench [files [directories]]
//
// Times UlvaneUninstall removing a large synthetic installation (by default
// 10,000 listed files in 100 directories), from the press of Yes to the
// success box, with and without a log (/LOG=<file>, a line for each name),
// against a bare DeleteFileA/RemoveDirectoryA loop over a tree of the same
// shape: five runs of each, taking turns, and their medians. Prints
// the figures for a reader, and for scripts/bench.sh its line
//   BENCH<TAB>figure (unit)<TAB>this project<TAB>baseline<TAB>target max ratio
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_report.h"
#include "installed_tree.h"
#include "test_support.h"

using namespace flow_test;
using namespace ulvane_bench;
using namespace ulvane_test;

namespace {

// An odd count, so that the median is one of the measured times and not the mean of two.
const int runs = 5;
// Only printed and handed to printFigure: a ratio above it does not change the exit code.
const double targetRatio = 1.20;

// 10000 -> "10,000"
std::string grouped(unsigned n) {
  std::string digits = std::to_string(n), text;
  // A comma goes before a digit when the digits still to come, this one included, are a multiple
  // of three; testing i keeps it from the front. With 10000 that happens once, at i = 2 with three
  // digits left; 100000 has six left at i = 0 and gets no leading comma.
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// dirNN\fileNNNNN.jar, the files spread evenly over the directories, each
// directory listed after its files.
std::string syntheticDescription(unsigned files, unsigned directories) {
  std::string text;
  // With the limits main sets, the longest line is "file\tdir999\\file99999.jar\n", 26 characters
  // and the zero.
  char line[64];
  for (unsigned d = 0; d < directories; ++d) {
    // File f belongs to directory f % directories: with 10000 and 100, directory 7 gets files 7,
    // 107 and so on up to 9907. With fewer files than directories, the last directories stay empty
    // but are still listed below.
    for (unsigned f = d; f < files; f += directories) {
      snprintf(line, sizeof line, "file\tdir%03u\\file%05u.jar\n", d, f);
      text += line;
    }
  }
  for (unsigned d = 0; d < directories; ++d) {
    snprintf(line, sizeof line, "dir\tdir%03u\n", d);
    text += line;
  }
  return text;
}

// Turns down an empty directory name, so callers can pass on what freshDirectory returned without
// checking it first.
bool makeTree(const std::string& directory, const UninstallDescription& description) {
  return !directory.empty() && createListedTree(directory, description);
}

// With `logged`, the run writes its log into a directory of its own, checked
// afterwards to hold a line for every listed file.
double timeUninstaller(const UninstallDescription& description, const std::string& text, bool logged) {
  std::string directory = freshDirectory("Ulvane bench install");
  std::string temporary = freshDirectory("Ulvane bench temp");
  std::string log = logged ? freshDirectory("Ulvane bench log") + "\\uninstall.log" : "";
  std::string executable;
  if (!makeTree(directory, description) || !installUninstaller(directory, text, &executable)) return -1;
  UninstallerRun run;
  HWND box = nullptr;
  if (!run.start(executable, temporary, logged ? "/LOG=\"" + log + "\"" : "") ||
      !waitForWindow("Confirm Uninstallation", 20000, &box))
    return -1;
  double start = nowMs();
  pressButton(box, "&Yes");
  if (!waitForWindow("Finished", 600000, &box)) return -1;
  double elapsed = nowMs() - start;
  pressButton(box, "OK");
  DWORD exitCode = 0;
  run.waitForExit(10000, &exitCode);
  if (logged) {
    std::string lines;
    size_t count = 0;
    if (readFile(log, &lines))
      for (size_t at = lines.find("removed"); at != std::string::npos; at = lines.find("removed", at + 1)) ++count;
    if (count < description.files.size()) {
      fprintf(stderr, "uninstall_bench: the log tells %u removals, not %u\n", static_cast<unsigned>(count),
              static_cast<unsigned>(description.files.size()));
      return -1;
    }
  }
  return elapsed;
}

double timeBareLoop(const UninstallDescription& description) {
  std::string directory = freshDirectory("Ulvane bench bare");
  if (!makeTree(directory, description)) return -1;
  // The paths are joined before the clock starts, which leaves only the delete calls inside the
  // measured time.
  std::vector<std::string> files, directories;
  for (const UninstallFileRecord& file : description.files) files.push_back(joinPath(directory, file.name));
  for (const std::string& name : description.directories) directories.push_back(joinPath(directory, name));
  double start = nowMs();
  for (const std::string& path : files) DeleteFileA(path.c_str());
  // Must follow the files: RemoveDirectoryA removes only empty directories.
  for (const std::string& path : directories) RemoveDirectoryA(path.c_str());
  double elapsed = nowMs() - start;
  RemoveDirectoryA(directory.c_str());
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned files = argc > 1 ? static_cast<unsigned>(atoi(argv[1])) : 10000;
  unsigned directories = argc > 2 ? static_cast<unsigned>(atoi(argv[2])) : 100;
  if (files == 0 || directories == 0 || directories > 1000 || files > 100000) {
    fprintf(stderr, "usage: uninstall_bench [files [directories]]\n");
    return 2;
  }
  std::string text = syntheticDescription(files, directories);
  UninstallDescription description;
  if (!parseUninstallDescription(text, description, nullptr)) {
    fprintf(stderr, "uninstall_bench: the synthetic description does not parse\n");
    return 1;
  }
  std::vector<double> uninstaller, logged, bare;
  for (int i = 0; i < runs; ++i) {
    uninstaller.push_back(timeUninstaller(description, text, false));
    logged.push_back(timeUninstaller(description, text, true));
    bare.push_back(timeBareLoop(description));
    if (uninstaller.back() < 0 || logged.back() < 0 || bare.back() <= 0) {
      fprintf(stderr, "uninstall_bench: a run failed\n");
      return 1;
    }
    printf("run %d: UlvaneUninstall %.0f ms, with /LOG %.0f ms, bare loop %.0f ms\n", i + 1, uninstaller.back(),
           logged.back(), bare.back());
  }
  double u = median(uninstaller), l = median(logged), b = median(bare);
  printf("%u files in %u directories, median of %d runs\n", files, directories, runs);
  printf("UlvaneUninstall, Yes to success box: %.0f ms\n", u);
  printf("UlvaneUninstall /LOG=<file>, Yes to success box: %.0f ms\n", l);
  printf("bare DeleteFileA/RemoveDirectoryA loop: %.0f ms\n", b);
  printf("ratios: %.2f, with /LOG %.2f (target at most %.2f)\n", u / b, l / b, targetRatio);
  const std::string what = grouped(files) + " listed files in " + std::to_string(directories) + " directories";
  printFigure("removal of " + what + " (ms, median of " + std::to_string(runs) + ")", u, b, targetRatio, 1);
  printFigure("removal of " + what + " with /LOG=<file> (ms, median of " + std::to_string(runs) + ")", l, b,
              targetRatio, 1);
  return 0;
}
