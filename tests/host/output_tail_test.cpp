/*
 * Feeds bytes to an OutputTail with keepOutput and reads them back with outputTailText. The tail
 * starts zeroed and gathers output over several calls; reading does not change it, so a test can
 * read, add more and read again. The tests cover what is kept, where it is cut and how it fits the
 * reader's buffer.
 */
#include "output_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string textOf(const OutputTail& tail, size_t size = 4096) {
  // Filled with marks, so the terminator checked below must have been written by the call.
  std::string buffer(size, '#');
  size_t length = outputTailText(tail, &buffer[0], size);
  EXPECT_EQ('\0', buffer[length]);
  return buffer.substr(0, length);
}

std::string numberedLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(OutputTail, KeepsEverythingWhileItFitsWithoutTheLastLineEnd) {
  OutputTail tail = {};
  EXPECT_EQ("", textOf(tail));
  keepOutput(tail, "Error: Could not find or load main class X\r\n", 44);
  keepOutput(tail, "", 0);
  EXPECT_EQ("Error: Could not find or load main class X", textOf(tail));
  // The line end left out of the text above is still in the tail and shows once more output
  // follows.
  keepOutput(tail, "partial", 7);
  EXPECT_EQ("Error: Could not find or load main class X\r\npartial", textOf(tail));
}

// Written in pieces of every size, also larger than the tail at once: the
// newest bytes are kept, starting with a whole line.
TEST(OutputTail, KeepsTheLastWholeLinesOfAbout2KiB) {
  const std::string all = numberedLines(1, 2000);
  for (size_t piece : {size_t(1), size_t(7), size_t(100), outputTailBytes, size_t(5000), all.size()}) {
    OutputTail tail = {};
    for (size_t at = 0; at < all.size(); at += piece) keepOutput(tail, all.data() + at, std::min(piece, all.size() - at));
    std::string text = textOf(tail);
    EXPECT_LE(text.size(), outputTailBytes) << piece;
    EXPECT_GT(text.size(), outputTailBytes - 20) << piece;
    EXPECT_EQ(0u, text.find("line ")) << piece;
    EXPECT_EQ(all.substr(all.size() - text.size() - 2, text.size()), text) << piece;
  }
}

TEST(OutputTail, ALineLongerThanTheTailLeavesNothingCutAndNulBecomesAQuestionMark) {
  OutputTail tail = {};
  std::string longLine(3000, 'a');
  keepOutput(tail, longLine.data(), longLine.size());
  EXPECT_EQ("", textOf(tail));
  // The line feed ends the overlong line, so "x" starts a whole one; the explicit length carries
  // the NUL through.
  keepOutput(tail, "\nx\0y\n", 5);
  EXPECT_EQ("x?y", textOf(tail));
}

TEST(OutputTail, AShortBufferGetsTheNewestBytesTerminated) {
  OutputTail tail = {};
  keepOutput(tail, "first\r\nsecond\r\n", 15);
  // Five bytes hold four characters and the terminator, so here even a line is cut.
  EXPECT_EQ("cond", textOf(tail, 5));
  EXPECT_EQ("", textOf(tail, 1));
  char none = '#';
  EXPECT_EQ(0u, outputTailText(tail, &none, 0));
  EXPECT_EQ('#', none);
}

}  // namespace
