// The network settings: how the program reaches the internet, stored under
// eight keys of "set.ini", and the model of the dialog that edits them.
//
//   key           stored text                      read as (key absent)
//   isYmdErFl     "false" / "true"                 true only for "true" (false)
//   ErrRetry      "0" "1" "2" "3" "5"              the integer, 1 when no number,
//                                                  kept within 0..10 (1)
//   TempDir       folder text                      the text; nothing uses it
//   Proxy         host name or IP address          the text ("")
//   ProxyPort     the port as typed                the integer, 0 when no number (0)
//   Connect       "non" / "startup" / "collect"    the text ("" acts as "non")
//   RasEntryName  dial-up entry name               the text ("")
//   ReDialTimes   decimal                          3 when no number, kept within 3..99,
//                                                  rounded down to a multiple of 3
//
// The dialog model holds the state of the dialog's controls; the window in
// collect/windows only mirrors it.
#pragma once

#include <string>
#include <vector>

namespace orvex {

struct NetSettings {
  bool isYmdErFl = true;
  int ErrRetry = 1;
  std::string TempDir;
  std::string Proxy;
  int ProxyPort = 0;
  std::string Connect = "non";
  std::string RasEntryName;
  int ReDialTimes = 3;
};

// Reads the eight keys (a missing file is created empty, as every settings
// read does).
NetSettings LoadNetSettings(const std::string& settingsFile);

// Names stored per item of the dialog's radio groups.
extern const std::vector<std::string> kErrLogNames;   // "false", "true"
extern const std::vector<std::string> kRetryNames;    // "0", "1", "2", "3", "5"
extern const std::vector<std::string> kConnectNames;  // "non", "startup", "collect"

// The network settings dialog without its widgets.
class NetOptionForm {
 public:
  std::string SettingsFile = "set.ini";
  std::string FormCaption;  // "オプション"; the main window sets "ネットワーク設定"
  NetSettings Values;       // what the file holds since the last load

  // The controls.
  int ErrLogItem = 0;
  std::string ErrLogItem1Text;   // "実行年月日毎に作成（例：\"yyyymmdd.ERR\"）"
  int ErrRetryItem = 0;
  int AccessItem = 0;            // 0 direct, 1 proxy
  std::string ProxyText;
  std::string ProxyPortText = "0";
  bool ProxyEditsEnabled = false;
  int ConnectItem = 0;
  std::vector<std::string> RasEntries;  // sorted
  int RasItem = -1;                     // -1: no selection
  std::string TempDirText;
  int ReDialTimes = 3;

  NetOptionForm();

  void LoadNetSettings();
  // Activation: the date example of item 1, then ShowNetSettings. `today` is
  // "yyyymmdd"; `entryNames` are the dial-up entries of the system.
  void FormActivate(const std::string& today, const std::vector<std::string>& entryNames);
  // Fills the controls from the file, once per showing.
  void ShowNetSettings(const std::vector<std::string>& entryNames);
  void UpdateProxyEdits();
  void rgAccessClick(int item);
  // Refuses a proxy port outside 0..65535 (false, `error` says why, nothing is
  // written). Otherwise writes the controls to the file and loads them again;
  // false with `error` when the file cannot be written.
  bool SaveNetSettings(std::string& error);
  // The folder edit's exit: trimmed, with a trailing "\" when not empty.
  void edTempDirExit();

  // Texts of the two help buttons.
  static const std::string& RasHintText();
  static const std::string& FaqText();
};

}  // namespace orvex
