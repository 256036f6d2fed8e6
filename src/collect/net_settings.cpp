/*
 * Turns the stored network settings into a bounded struct and keeps the option dialog's controls
 * in step with them. Showing the dialog reloads the file into Values and derives the controls from
 * that; saving goes the other way, from the controls to the file, and then reloads Values. Radio
 * groups are held as positions in the name tables, so the order of those tables ties screen and
 * file together.
 */
#include "collect/net_settings.h"

#include <algorithm>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"

namespace orvex {

const std::vector<std::string> kErrLogNames = {"false", "true"};
// The position is the dialog item and the text is what gets stored, so "5" is item 4; inserting a
// name shifts the items after it.
const std::vector<std::string> kRetryNames = {"0", "1", "2", "3", "5"};
const std::vector<std::string> kConnectNames = {"non", "startup", "collect"};

namespace {

std::string Read(const std::string& file, const std::string& key) {
  std::string v;
  ReadSetting(file, key, v);
  return v;
}

// Exact, case-sensitive match; the first hit wins. On -1 the radio groups fall back to item 0,
// while the dial-up list keeps it as "no selection".
int IndexOf(const std::vector<std::string>& names, const std::string& text) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

NetSettings LoadNetSettings(const std::string& file) {
  NetSettings s;
  s.isYmdErFl = Read(file, "isYmdErFl") == "true";
  int n = 0;
  // n is shared by the numeric keys but read only after TryIntOf succeeded, so a number from an
  // earlier key cannot slip into a later one.
  s.ErrRetry = cp932::TryIntOf(Read(file, "ErrRetry"), n) ? n : 1;
  // More retries than this only delay a collection; fewer than none make no sense.
  if (s.ErrRetry < 0) s.ErrRetry = 0;
  if (s.ErrRetry > 10) s.ErrRetry = 10;
  s.TempDir = Read(file, "TempDir");
  s.Proxy = Read(file, "Proxy");
  s.ProxyPort = cp932::TryIntOf(Read(file, "ProxyPort"), n) ? n : 0;
  s.Connect = Read(file, "Connect");
  s.RasEntryName = Read(file, "RasEntryName");
  int r = cp932::TryIntOf(Read(file, "ReDialTimes"), n) ? n : 3;
  if (r < 3) r = 3;
  if (r > 99) r = 99;
  // Integer division drops the remainder: 10 becomes 9, 5 becomes 3. Both limits are multiples of
  // 3, so the result stays within 3..99.
  s.ReDialTimes = r / 3 * 3;
  return s;
}

NetOptionForm::NetOptionForm() : FormCaption(CP932("オプション")) {}

// The qualifier is needed: inside the class the plain name finds this member, which takes no
// argument.
void NetOptionForm::LoadNetSettings() { Values = orvex::LoadNetSettings(SettingsFile); }

void NetOptionForm::FormActivate(const std::string& today,
                                 const std::vector<std::string>& entryNames) {
  ErrLogItem1Text = CP932("実行年月日毎に作成（例：") + "\"" + today + ".ERR\"" + CP932("）");
  ShowNetSettings(entryNames);
}

// Reads the file again, so edits not yet saved are replaced.
void NetOptionForm::ShowNetSettings(const std::vector<std::string>& entryNames) {
  LoadNetSettings();
  ErrLogItem = Values.isYmdErFl ? 1 : 0;
  // The item of the retries in effect, so that OK keeps them (a missing key
  // means 1); a count the dialog does not offer shows the first item.
  ErrRetryItem = IndexOf(kRetryNames, std::to_string(Values.ErrRetry));
  if (ErrRetryItem < 0) ErrRetryItem = 0;
  TempDirText = Values.TempDir;
  ProxyText = Values.Proxy;
  ProxyPortText = std::to_string(Values.ProxyPort);
  // The access mode has no key of its own and is derived: an empty host with port 8080 gives 1, a
  // blank host with port 0 gives 0.
  AccessItem = (!cp932::Trim(Values.Proxy).empty() || Values.ProxyPort != 0) ? 1 : 0;
  // Has to follow the three assignments above, because direct access clears the texts just filled
  // in.
  UpdateProxyEdits();
  ConnectItem = IndexOf(kConnectNames, Values.Connect);
  if (ConnectItem < 0) ConnectItem = 0;
  RasEntries = entryNames;
  std::sort(RasEntries.begin(), RasEntries.end());
  // Searched after the sort, since RasItem is a position in the sorted list and SaveNetSettings
  // looks the name up by it.
  RasItem = IndexOf(RasEntries, Values.RasEntryName);
  ReDialTimes = Values.ReDialTimes;
}

// Direct access wipes host and port, so a save stores values that load as direct again. Switching
// back to proxy does not restore them.
void NetOptionForm::UpdateProxyEdits() {
  ProxyEditsEnabled = AccessItem == 1;
  if (!ProxyEditsEnabled) {
    ProxyText.clear();
    ProxyPortText = "0";
  }
}

void NetOptionForm::rgAccessClick(int item) {
  AccessItem = item;
  UpdateProxyEdits();
}

bool NetOptionForm::SaveNetSettings(std::string& error) {
  error.clear();
  int port = 0;
  // Refuses -1 or 65536. Text that is no number passes, is stored as typed and loads as port 0.
  if (cp932::TryIntOf(ProxyPortText, port) && (port < 0 || port > 65535)) {
    error = CP932("ﾌﾟﾛｸｼｰﾎﾟｰﾄ番号は0から65535の範囲で指定してください");
    return false;
  }
  // An item outside its table stores the first name instead of reading past the end.
  auto item = [](const std::vector<std::string>& names, int i) {
    return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)]
                                                        : names[0];
  };
  std::string ras =
      RasItem >= 0 && RasItem < static_cast<int>(RasEntries.size()) ? RasEntries[RasItem] : "";
  // The chain stops at the first failed write, leaving the keys before it already written; the
  // reload below runs either way, so Values follows the file.
  bool ok = WriteSetting(SettingsFile, "isYmdErFl", item(kErrLogNames, ErrLogItem)) &&
            WriteSetting(SettingsFile, "ErrRetry", item(kRetryNames, ErrRetryItem)) &&
            WriteSetting(SettingsFile, "TempDir", TempDirText) &&
            WriteSetting(SettingsFile, "Proxy", ProxyText) &&
            WriteSetting(SettingsFile, "ProxyPort", ProxyPortText) &&
            WriteSetting(SettingsFile, "Connect", item(kConnectNames, ConnectItem)) &&
            WriteSetting(SettingsFile, "RasEntryName", ras) &&
            WriteSetting(SettingsFile, "ReDialTimes", std::to_string(ReDialTimes));
  LoadNetSettings();
  if (!ok) error = CP932("設定ファイルに書き込めませんでした: ") + SettingsFile;
  return ok;
}

void NetOptionForm::edTempDirExit() {
  TempDirText = cp932::Trim(TempDirText);
  // In CP932 the second byte of a double-byte character can equal "\", as in "ソ" (83 5C). Without
  // the trail test such a folder would seem to end in a separator and get none.
  bool endsWithSeparator = !TempDirText.empty() && TempDirText.back() == '\\' &&
                           !cp932::IsTrailAt(TempDirText, TempDirText.size() - 1);
  if (!TempDirText.empty() && !endsWithSeparator) TempDirText += '\\';
}

// Returns a reference, so the CP932 text must outlive the call. DialConfiguredEntry shows the same
// nmcli example; keep both in step.
const std::string& NetOptionForm::RasHintText() {
  return CP932(
      "作成済みのダイヤルアップ接続名が下のリストに表示されます。\n"
      "もしリストに表示されない場合は、ダイヤルアップ接続が\n"
      "未登録と思われます。登録方法は、次を参考にしてください。\n"
      "\n"
      "    [ NetworkManagerでのダイヤルアップ接続の登録例 (PPPoE) ]\n"
      "端末で次のように実行して接続を作成し、必要な設定をします。\n"
      "  nmcli con add type pppoe con-name isp ifname eth0 username ID password PW\n"
      "接続が作成されたら、「nmcli con up isp」で一度接続します。\n"
      "パスワードは接続の設定に保存されるので、自動接続ができます。\n"
      "実際に接続できることを確認したら設定は完了です。\n"
      "リストには、種類がgsm、cdma、pppoe、adslの接続が表示されます。\n"
      "\n"
      "もし、nmcliコマンドが無いかNetworkManagerが動いていない場合は、リストは\n"
      "空のままです。network-managerパッケージをインストールし、起動しておく\n"
      "必要があります。\n"
      "");
}

// The 99 redials promised here are the upper limit in LoadNetSettings. The padding spaces are part
// of the text.
const std::string& NetOptionForm::FaqText() {
  return CP932(
      "Ｑ．ダイアルアップ接続で３回とも話中だったので、ソフトを終了して再度接続を試み\n"
      "    ようとしたらモデムが全く応答せず、異常終了しました。                      \n"
      "Ａ．モデムの「リダイアル規制」動作に影響されたものと思われます。              \n"
      "    本ソフトは「リダイアル規制」に対応して、リダイアル間隔を調整し、接続が    \n"
      "    成功するまで最大９９回リダイアルしますので、この機能を利用してください。  \n"
      "    もし、話中後にソフトを終了した場合には、３分間以上待ってから本ソフトを    \n"
      "    再起動してください。                                                      \n"
      "                                                                              \n"
      "    ※ 本ソフトは起動から終了までの間は、タイマーを使って、「リダイアル規制」 \n"
      "       に対応した動作をしますが、起動前のダイアル状況は考慮できません。       \n"
      "                                                                              \n"
      "Ｑ．ダイアルアップ接続でインターネットに接続したいのですが、「ダイアル        \n"
      "    アップ接続設定」の接続名リストに何も表示されません。理由は？              \n"
      "Ａ．オプション画面の[？]をクリックするとその説明が表示されます。              \n"
      "                                                                              \n"
      "Ｑ．Linuxのマシンで、ダイアルアップをするためのOSの設定は？                   \n"
      "Ａ．(1)NetworkManagerのインストールと起動                                     \n"
      "       端末で「sudo apt install network-manager」を実行し、                   \n"
      "       「sudo systemctl enable --now NetworkManager」で起動します。           \n"
      "       ※ 本ソフトのインストールでは、これはインストールされません。          \n"
      "    (2)ダイヤルアップ接続の登録                                               \n"
      "       オプション画面の[？]をクリックするとnmcliでの設定例が表示され          \n"
      "       ますので、参考にして下さい。                                           ");
}

}  // namespace orvex
