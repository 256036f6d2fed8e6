/*
 * Checks that a radio group's choice is stored as a name and not as an index. The names in
 * kSepNames pair with the captions by position, so "comma" stands for item 1, shown as "CSV". Each
 * test keeps its ini file in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/file_routines.h"
#include "platform/qt/radio_group.h"
#include "qt_test_app.h"
#include "test_support.h"
#include "widgets/control_routines.h"

namespace orvex {
namespace {

const std::vector<std::string> kSepNames{"tab", "comma"};

TEST(RadioChoice, LoadSelectsTheNamedItemOrLeavesTheGroupAlone) {
  testing::TempDir dir;
  const std::string ini = dir.file("set.ini");
  struct Case {
    const char* stored;
    int expectedIndex;
    bool expectedFound;
  };
  // Every case starts at index 0, so for "tab" only the found flag tells a hit from a miss.
  // "Comma" misses because the match is case-sensitive.
  for (const Case& c : {Case{"comma", 1, true}, Case{"tab", 0, true}, Case{"Comma", 0, false},
                        Case{"semicolon", 0, false}}) {
    ASSERT_TRUE(WriteSetting(ini, "Sep", c.stored));
    RadioGroup group;
    group.SetItems({"TAB", "CSV"});
    group.SetItemIndex(0);
    bool found = false;
    LoadRadioChoice(group, ini, "Sep", kSepNames, found);
    EXPECT_EQ(group.ItemIndex(), c.expectedIndex) << c.stored;
    EXPECT_EQ(found, c.expectedFound) << c.stored;
  }
}

TEST(RadioChoice, SaveWritesTheChosenNameAndNothingWithoutAChoice) {
  testing::TempDir dir;
  const std::string ini = dir.file("set.ini");
  RadioGroup group;
  group.SetItems({"TAB", "CSV"});
  // Having no choice counts as success, so the result alone does not tell whether a file was
  // written.
  EXPECT_TRUE(SaveRadioChoice(group, ini, "Sep", kSepNames));
  EXPECT_FALSE(std::filesystem::exists(ini));  // nothing chosen: nothing written

  group.SetItemIndex(1);
  EXPECT_TRUE(SaveRadioChoice(group, ini, "Sep", kSepNames));
  std::string value;
  ReadSetting(ini, "Sep", value);
  EXPECT_EQ(value, "comma");

  // A fresh group has no choice yet, so index 1 can only come from the file.
  RadioGroup other;
  other.SetItems({"TAB", "CSV"});
  bool found = false;
  LoadRadioChoice(other, ini, "Sep", kSepNames, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(other.ItemIndex(), 1);
}

}  // namespace
}  // namespace orvex
