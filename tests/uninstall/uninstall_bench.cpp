// uninstall_bench [files [directories]]
//
// Times UlvaneUninstall removing a large synthetic installation (by default
// 10,000 listed files in 100 directories), from the press of Yes to the
// success box, against a bare DeleteFileA/RemoveDirectoryA loop over a tree of
// the same shape, in one run. Prints both figures and their ratio.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "installed_tree.h"
#include "test_support.h"

using namespace flow_test;
using namespace ulvane_test;

namespace {

// Milliseconds from an arbitrary starting point, so only the difference of two calls means
// anything. With a frequency of 10,000,000 a counter of 25,000,000 gives 2500.
double now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// dirNN\fileNNNNN.jar, the files spread evenly over the directories, each
// directory listed after its files.
std::string syntheticDescription(unsigned files, unsigned directories) {
  std::string text;
  // The longest line is 26 characters as long as the numbers keep to their padded widths, which
  // the limits in main ensure (directory 999, file 99999 at most).
  char line[64];
  for (unsigned d = 0; d < directories; ++d) {
    // Stepping by the number of directories deals the files out in turn: 5 files in 2 directories
    // put 0, 2 and 4 in dir000 and 1 and 3 in dir001.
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

bool makeTree(const std::string& directory, const UninstallDescription& description) {
  return !directory.empty() && createListedTree(directory, description);
}

// Returns -1 when a step before the end of the timing fails, which main tells from a real time by
// its sign.
double timeUninstaller(const UninstallDescription& description, const std::string& text) {
  std::string directory = freshDirectory("Ulvane bench install");
  std::string temporary = freshDirectory("Ulvane bench temp");
  std::string executable;
  if (!makeTree(directory, description) || !installUninstaller(directory, text, &executable)) return -1;
  UninstallerRun run;
  HWND box = nullptr;
  if (!run.start(executable, temporary) || !waitForWindow("Confirm Uninstallation", 20000, &box)) return -1;
  // The clock starts after the tree is built and the confirmation is on screen, so neither setup
  // nor program start is counted.
  double start = now();
  pressButton(box, "&Yes");
  if (!waitForWindow("Finished", 600000, &box)) return -1;
  // Taken before OK is pressed, so closing the box and leaving the process stay out of the figure.
  double elapsed = now() - start;
  pressButton(box, "OK");
  DWORD exitCode = 0;
  run.waitForExit(10000, &exitCode);
  return elapsed;
}

// With `tryHoldingDirectory`, the loop also tries each file's directory right
// after the file, as the uninstaller does.
double timeBareLoop(const UninstallDescription& description, bool tryHoldingDirectory) {
  std::string directory = freshDirectory("Ulvane bench bare");
  if (!makeTree(directory, description)) return -1;
  double start = now();
  for (const UninstallFileRecord& file : description.files) {
    std::string path = joinPath(directory, file.name);
    DeleteFileA(path.c_str());
    // RemoveDirectoryA fails while the directory still holds something. With the default 100 files
    // in each, 99 tries are wasted and the one after the last file removes it.
    if (tryHoldingDirectory) RemoveDirectoryA(path.substr(0, path.find_last_of('\\')).c_str());
  }
  // Without the tries above, this loop removes the directories; with them it finds them already
  // gone, and the failing calls still count in the time.
  for (const std::string& name : description.directories) RemoveDirectoryA(joinPath(directory, name).c_str());
  double elapsed = now() - start;
  RemoveDirectoryA(directory.c_str());
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number, and a negative number becomes a huge unsigned one (-1
  // is 4294967295), so the range check below refuses both.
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
  double uninstaller = timeUninstaller(description, text);
  double bare = timeBareLoop(description, false);
  double bareWithDirectories = timeBareLoop(description, true);
  // The bare times are divisors below, so zero is refused for them as well as the -1 of a failed
  // run.
  if (uninstaller < 0 || bare <= 0 || bareWithDirectories <= 0) {
    fprintf(stderr, "uninstall_bench: a run failed\n");
    return 1;
  }
  printf("%u files in %u directories\n", files, directories);
  printf("UlvaneUninstall, Yes to success box: %.0f ms\n", uninstaller);
  printf("bare DeleteFileA/RemoveDirectoryA loop: %.0f ms\n", bare);
  printf("ratio: %.2f\n", uninstaller / bare);
  printf("(bare loop that also tries each file's directory after it: %.0f ms, ratio %.2f)\n", bareWithDirectories,
         uninstaller / bareWithDirectories);
  return 0;
}
