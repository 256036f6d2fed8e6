// What the analysis window and the filter window reach of the main window:
// its two draw tables, the game it shows, its table display and its sounds.
// The main window implements it; tests pass a fake.
#pragma once

#include "core/draws/lottery.h"

namespace orvex::ui {

// The main window's sound slots (the five images of the "wav" bundle).
enum class SoundSlot {
  Start = 0,          // played at start
  End = 1,            // played to its end when the program closes
  AnalysisStart = 2,  // an analysis begins
  Loss = 3,           // an analysis ends with a loss
  Gain = 4,           // an analysis ends with a gain
};

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  // The draw table of a game (0 MiniLoto, 1 Loto6), oldest draw first.
  virtual const DrawTable& Tables(int game) const = 0;
  // The game the main window shows.
  virtual int Game() const = 0;
  // Shows the game's table in the main window's grid.
  virtual void ShowDrawTable(int game) = 0;
  // True when the sound bundle was read.
  virtual bool SoundsLoaded() const = 0;
  // Plays a slot asynchronously (replacing the sound playing), or
  // synchronously to its end.
  virtual void PlaySound(SoundSlot slot, bool synchronous = false) = 0;
};

}  // namespace orvex::ui
