// The analysis window under test: a fake main window with the shipped
// histories, a fresh working folder (settings, stores), messages recorded,
// the long-text window logged instead of shown, and no real sleeps.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "engine/draw_fixture.h"
#include "recording_message_sink.h"
#include "test_support.h"
#include "ui/main_window_link.h"
#include "ui/orvex_form.h"
#include "widgets/long_text_window.h"

namespace orvex::testing {

class FakeMainWindow : public ui::MainWindowLink {
 public:
  std::array<DrawTable, 2> tables = ShippedDrawTables();
  int game = 0;
  bool soundsLoaded = true;
  std::vector<ui::SoundSlot> sounds;
  std::vector<int> shownTables;

  const DrawTable& Tables(int g) const override { return tables[g]; }
  int Game() const override { return game; }
  void ShowDrawTable(int g) override { shownTables.push_back(g); }
  bool SoundsLoaded() const override { return soundsLoaded; }
  void PlaySound(ui::SoundSlot slot, bool) override { sounds.push_back(slot); }
};

struct OrvexFormFixture {
  TempDir dir{true};
  RecordingMessageSink sink;
  FakeMainWindow mainWindow;
  std::vector<int> sleeps;
  std::unique_ptr<ui::TOrvexForm> form;

  OrvexFormFixture() { SetUnattendedWindows(true); }
  ~OrvexFormFixture() {
    if (form) {
      form->close();
      form.reset();
    }
    SetUnattendedWindows(false);
  }
  // Settings written before the window reads them.
  void Setting(const char* key, const std::string& value) {
    ASSERT_TRUE(WriteSetting("set.ini", key, value));
  }
  std::string StoredSetting(const char* key) {
    std::string value;
    ReadSetting("set.ini", key, value);
    return value;
  }
  // Creates the window and shows it (not modally: the showing is the same).
  ui::TOrvexForm& Show() {
    if (!form) {
      form = std::make_unique<ui::TOrvexForm>(mainWindow);
      form->SetSleeper([this](int ms) { sleeps.push_back(ms); });
    }
    form->show();
    QApplication::processEvents();
    return *form;
  }
  std::string Text(WindowText which) const { return cp932::ToUtf8(form->Text(which)); }
};

}  // namespace orvex::testing
