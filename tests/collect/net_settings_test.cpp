/*
 * Checks how network settings are read from an ini file and how the option form shows, validates
 * and stores them. LoadNetSettings replaces missing or unusable values by defaults and limits. The
 * form loads the file when it is activated or shown, the test then changes its fields as a user
 * would, and SaveNetSettings writes them back or refuses. Stored reads the raw text of a key, so a
 * test can tell what was written from what is in effect. The last test checks the wording and line
 * width of the help texts.
 */
#include "collect/net_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "test_support.h"

namespace orvex {
namespace {

// The result starts empty, so an empty string can mean a missing key as well as a stored empty
// value.
std::string Stored(const std::string& file, const std::string& key) {
  std::string v;
  ReadSetting(file, key, v);
  return v;
}

TEST(NetSettings, KeysAreReadWithTheirDefaultsAndLimits) {
  testing::TempDir dir;
  std::string ini = dir.file("set.ini");
  NetSettings empty = LoadNetSettings(ini);
  EXPECT_FALSE(empty.isYmdErFl);
  EXPECT_EQ(empty.ErrRetry, 1);
  EXPECT_EQ(empty.ProxyPort, 0);
  EXPECT_EQ(empty.Connect, "");
  EXPECT_EQ(empty.ReDialTimes, 3);

  struct Case {
    std::string stored;
    int reDial;
    int retry;
  };
  // The same text is stored under both keys. As a redial count 50 reads as 48, the next lower
  // multiple of 3, 1 and -7 rise to 3, and 150 falls to 99. The retry column is limited to 0 to 10
  // when compared, so 150 is expected as 10 and -7 as 0.
  for (const Case& c : std::vector<Case>{{"50", 48, 48},
                                         {"1", 3, 1},
                                         {"150", 99, 150},
                                         {"abc", 3, 1},
                                         {"-7", 3, -7}}) {
    WriteSetting(ini, "ReDialTimes", c.stored);
    WriteSetting(ini, "ErrRetry", c.stored);
    NetSettings s = LoadNetSettings(ini);
    EXPECT_EQ(s.ReDialTimes, c.reDial) << c.stored;
    EXPECT_EQ(s.ErrRetry, std::clamp(c.retry, 0, 10)) << c.stored;
  }
  // Only the lower-case spelling counts as true here.
  WriteSetting(ini, "isYmdErFl", "TRUE");
  EXPECT_FALSE(LoadNetSettings(ini).isYmdErFl);
  WriteSetting(ini, "isYmdErFl", "true");
  // A number with trailing letters is not read as 80 but as 0.
  WriteSetting(ini, "ProxyPort", "80x");
  EXPECT_TRUE(LoadNetSettings(ini).isYmdErFl);
  EXPECT_EQ(LoadNetSettings(ini).ProxyPort, 0);
}

TEST(NetOptionForm, ShowingAndOkKeepWhatIsInEffect) {
  testing::TempDir dir;
  NetOptionForm form;
  form.SettingsFile = dir.file("set.ini");
  WriteSetting(form.SettingsFile, "RasEntryName", "Gone");
  WriteSetting(form.SettingsFile, "ProxyPort", "8080");
  // The file has to be filled before this call, which loads it into the form. The entry names come
  // unsorted to show that the form sorts them.
  form.FormActivate("20240305", {"Zeta", "Alpha"});
  EXPECT_EQ(cp932::ToUtf8(form.ErrLogItem1Text), "実行年月日毎に作成（例：\"20240305.ERR\"）");
  EXPECT_EQ(form.ErrRetryItem, 1);  // missing key: the 1 retry in effect
  EXPECT_EQ(form.AccessItem, 1);    // a port alone selects the proxy
  EXPECT_TRUE(form.ProxyEditsEnabled);
  EXPECT_EQ(form.RasEntries, (std::vector<std::string>{"Alpha", "Zeta"}));
  EXPECT_EQ(form.RasItem, -1);  // a stored name no longer listed
  std::string error;
  ASSERT_TRUE(form.SaveNetSettings(error));
  EXPECT_EQ(Stored(form.SettingsFile, "ErrRetry"), "1");
  // Nothing is selected in the list, so saving replaces the outdated name "Gone" by an empty one.
  EXPECT_EQ(Stored(form.SettingsFile, "RasEntryName"), "");
  EXPECT_EQ(Stored(form.SettingsFile, "isYmdErFl"), "false");
  EXPECT_EQ(Stored(form.SettingsFile, "Connect"), "non");
  EXPECT_EQ(Stored(form.SettingsFile, "ReDialTimes"), "3");
  EXPECT_EQ(Stored(form.SettingsFile, "ProxyPort"), "8080");

  // A retry count the dialog does not offer shows the first item.
  WriteSetting(form.SettingsFile, "ErrRetry", "4");
  form.ShowNetSettings({});
  EXPECT_EQ(form.ErrRetryItem, 0);

  // Direct access clears the proxy; the choice itself is not stored.
  form.rgAccessClick(0);
  ASSERT_TRUE(form.SaveNetSettings(error));
  EXPECT_EQ(Stored(form.SettingsFile, "Proxy"), "");
  EXPECT_EQ(Stored(form.SettingsFile, "ProxyPort"), "0");
}

TEST(NetOptionForm, RefusesAPortOutsideTheRange) {
  testing::TempDir dir;
  NetOptionForm form;
  form.SettingsFile = dir.file("set.ini");
  form.ShowNetSettings({});
  // Selects the proxy after the form was shown, since showing sets the fields from the file.
  form.rgAccessClick(1);
  form.ProxyText = "proxy.local";
  std::string error;
  for (const char* bad : {"65536", "-1"}) {
    form.ProxyPortText = bad;
    EXPECT_FALSE(form.SaveNetSettings(error)) << bad;
    EXPECT_FALSE(error.empty());
    // The valid proxy name must not be stored either: the port is checked before anything is
    // written.
    EXPECT_EQ(Stored(form.SettingsFile, "Proxy"), "");  // nothing written
  }
  form.ProxyPortText = "65535";
  EXPECT_TRUE(form.SaveNetSettings(error));
  EXPECT_EQ(form.Values.Proxy, "proxy.local");
  EXPECT_EQ(form.Values.ProxyPort, 65535);
  // A text that is no number is kept as typed and reads as 0.
  form.ProxyPortText = "http";
  EXPECT_TRUE(form.SaveNetSettings(error));
  EXPECT_EQ(Stored(form.SettingsFile, "ProxyPort"), "http");
  EXPECT_EQ(form.Values.ProxyPort, 0);

  // Leaving the field trims the blanks and adds the closing backslash.
  form.TempDirText = "  C:\\tmp ";
  form.edTempDirExit();
  EXPECT_EQ(form.TempDirText, "C:\\tmp\\");
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// The dial-up help speaks of this system's dial-up (NetworkManager through
// nmcli), and the FAQ keeps its layout: every line 78 bytes wide.
TEST(NetSettings, DialUpHelpAndFaqSpeakOfNetworkManagerAndKeepTheirLayout) {
  for (const std::string* text : {&NetOptionForm::RasHintText(), &NetOptionForm::FaqText()}) {
    const std::string utf8 = cp932::ToUtf8(*text);
    EXPECT_NE(utf8.find("network-manager"), std::string::npos) << utf8;
    for (const char* windowsWord : {"Windows", "RAS", "マイコンピュータ", "コントロールパネル"})
      EXPECT_EQ(utf8.find(windowsWord), std::string::npos) << windowsWord;
  }
  EXPECT_NE(cp932::ToUtf8(NetOptionForm::RasHintText()).find("nmcli con add type pppoe"), std::string::npos);
  std::size_t from = 0;
  // Measured in CP932, where a double-byte character counts as two bytes; the UTF-8 form would
  // give other lengths.
  const std::string& faq = NetOptionForm::FaqText();
  // The last line has no line end, so find gives npos and the minimum turns that into the text's
  // size. The loop also runs at from == size, so a line end at the very end would count as an
  // empty line and fail the width check.
  for (int line = 1; from <= faq.size(); ++line) {
    const std::size_t end = std::min(faq.find('\n', from), faq.size());
    EXPECT_EQ(end - from, 78u) << "line " << line;
    from = end + 1;
  }
}

}  // namespace
}  // namespace orvex
