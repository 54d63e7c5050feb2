// The files of the program group's items, for a group removed without the
// shell: which captions name one, and the names handed to the removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_group_items.h"
#include "uninstall_lists.h"

TEST(GroupItemFiles, EachCaptionGivesItsLinkAndPifInTheGroupsFolder) {
  std::string block = std::string("Start Server") + '\0' + "Admin Console" + '\0';
  GroupItemFiles items;
  ASSERT_TRUE(items.build({block.data(), 2}));
  EXPECT_EQ((std::vector<std::string>{"Ulvane\\Start Server.lnk", "Ulvane\\Start Server.pif",
                                      "Ulvane\\Admin Console.lnk", "Ulvane\\Admin Console.pif"}),
            namesOf(items.files));
  EXPECT_EQ(std::vector<std::string>{"Ulvane"}, namesOf(items.directories));

  // No item: only the folder, which goes when empty.
  ASSERT_TRUE(items.build({nullptr, 0}));
  EXPECT_EQ(0u, items.files.count);
  EXPECT_EQ(std::vector<std::string>{"Ulvane"}, namesOf(items.directories));
}

TEST(GroupItemFiles, CaptionsThatNameNoFileOfTheFolderArePassedOver) {
  const char* refused[] = {"", "..", " . ", "...", "a\\b", "..\\..\\Startup\\x", "a/b", "C:x", "*", "a?",
                           "\"q\"", "<a>", "a|b", "tab\there"};
  std::string block;
  for (const char* caption : refused) {
    EXPECT_FALSE(isItemCaption(caption)) << caption;
    block += std::string(caption) + '\0';
  }
  for (const char* caption : {"Start Server", "a.b", ".hidden", "Ulvane 1.0 (64-bit)", "\xC4nderung"})
    EXPECT_TRUE(isItemCaption(caption)) << caption;
  block += std::string("Kept") + '\0';
  GroupItemFiles items;
  ASSERT_TRUE(items.build({block.data(), static_cast<uint32_t>(sizeof refused / sizeof *refused + 1)}));
  EXPECT_EQ((std::vector<std::string>{"Ulvane\\Kept.lnk", "Ulvane\\Kept.pif"}), namesOf(items.files));
}
