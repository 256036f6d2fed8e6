// The analysis window's fixed texts: the four help texts of the help menu
// pmWord, the verse lines shown under the factor grid and the tip lines shown
// under the results grid, and the random choice of one of those lines.
//
// The texts are written in UTF-8 in help_texts.txt (its layout is described at
// its top), built into the program as a Qt resource, and handed out as CP932.
// A help text's lines are padded with blanks to the text's width in CP932
// bytes (a full-width character counts two) and joined with line feeds.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace orvex::ui {

// The items of the help menu pmWord, in menu order.
enum class HelpItem { Regression = 0, Ffm = 1, TheoreticalPrize = 2, Odds = 3 };
inline constexpr int kHelpItemCount = 4;

struct HelpText {
  std::string itemName;  // the menu item's name: N3, FFM1, N1, N2
  std::string menuText;  // CP932: the item's caption in the menu
  std::string caption;   // CP932: the caption of the window that shows it
  int width = 0;         // every line has exactly this many CP932 bytes
  std::string text;      // CP932; lines separated by "\n"
};

const HelpText& HelpTextOf(HelpItem item);
// The four texts in menu order.
const std::array<HelpText, kHelpItemCount>& HelpTexts();

// VerseLines (26) and TipLines (95), CP932.
const std::vector<std::string>& VerseLines();
const std::vector<std::string>& TipLines();

// One draw of a random generator (a non-negative number).
using RandomDraw = std::function<int()>;

// The C runtime's generator, seeded with the system's millisecond tick count
// when this is called: one such source serves one random choice.
RandomDraw TickSeededRandom();

// The random verse or tip under a grid, chosen at a mouse move: k := a draw
// modulo the number of lines; the line k is shown only when a second draw
// modulo 100 equals the mouse's y coordinate modulo 100. Nothing when the
// second draw misses or there are no lines.
std::optional<std::string> ChooseRandomLine(const std::vector<std::string>& lines, int mouseY,
                                            const RandomDraw& draw);

// Shows a help text as the menu item does: the long-text window, centred,
// closing with a click (keep-open off), 9 pt.
void ShowHelpText(HelpItem item);

// The help menu pmWord: the items N3, FFM1, N1 and N2 (object names as the
// items' names), each showing its text with ShowHelpText. btWordClick pops it
// up at the mouse cursor: menu->popup(QCursor::pos()).
QMenu* MakeHelpMenu(QWidget* parent);

}  // namespace orvex::ui
