/*
 * Reads the help texts, verses and tips from one built-in text resource and hands them out by
 * reference. The first call of an accessor makes Texts() run Load, which splits the resource into
 * lines and sorts them into sections by their "@" heads; later calls use the same stored result.
 * The help menu and ShowHelpText draw on that store, while ChooseRandomLine works on whatever
 * lines and random source its caller passes in.
 */
#include "ui/help_texts.h"

#include <QFile>
#include <QMenu>
#include <chrono>
#include <cstdlib>
#include <map>

#include "core/text/cp932.h"
#include "platform/qt/qt_text.h"
#include "widgets/long_text_window.h"

// The resource collection of this static library is registered once, from
// outside any namespace, before the texts are first read.
static void InitHelpTextResource() { Q_INIT_RESOURCE(help_texts); }

namespace orvex::ui {
namespace {

struct LoadedTexts {
  std::array<HelpText, kHelpItemCount> help;
  std::vector<std::string> verses;
  std::vector<std::string> tips;
};

// Menu item names, menu texts and window captions, in menu order.
struct HelpItemInfo {
  const char* name;
  const char* menuText;
  const char* caption;
};
// The order must follow HelpItem, whose values index the array that Load fills from this table.
// The names must equal those after "@help" in the resource, or the item gets no text.
constexpr HelpItemInfo kItems[kHelpItemCount] = {
    {"N3", "重回帰分析とは？", "重回帰分析について"},
    {"FFM1", "FFMとは？", "バックテスト、フォワードテスト、FFM"},
    {"N1", "理論当せん金額とは？", "当せん金額の理論値"},
    {"N2", "当せん確立は？", "組み合わせ数と当せん確率について"},
};

// Taking off the carriage return as well lets a file with CR LF line ends parse like one with LF;
// otherwise a head such as "verses" would not compare equal.
std::string TrimRightBlanks(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// Empty lines inside the text are kept, but a closing line feed adds none: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

LoadedTexts Load() {
  // Must come before the file is opened: a resource in a static library is not reliably registered
  // by itself.
  InitHelpTextResource();
  LoadedTexts out;
  for (int i = 0; i < kHelpItemCount; ++i) {
    out.help[i].itemName = kItems[i].name;
    out.help[i].menuText = cp932::FromUtf8(kItems[i].menuText);
    out.help[i].caption = cp932::FromUtf8(kItems[i].caption);
  }
  QFile file(QStringLiteral(":/orvex/ui/help_texts.txt"));
  // On failure the menu texts and captions set above still stand; the help texts, verses and tips
  // are empty.
  if (!file.open(QIODevice::ReadOnly)) return out;
  const QByteArray bytes = file.readAll();
  const std::vector<std::string> lines = SplitLines(std::string(bytes.constData(), bytes.size()));

  enum class Section { Note, Help, Verses, Tips, End } section = Section::Note;
  HelpText* help = nullptr;
  std::vector<std::string> helpLines;
  // Closes the open help block, if there is one. Lines are converted before they are padded
  // because the width counts CP932 bytes: three full-width characters take 6 bytes there, so width
  // 10 adds 4 blanks. A longer line is left whole, and width 0 pads nothing.
  auto finishHelp = [&] {
    if (!help) return;
    std::string text;
    for (std::size_t i = 0; i < helpLines.size(); ++i) {
      std::string line = cp932::FromUtf8(helpLines[i]);
      if (line.size() < static_cast<std::size_t>(help->width))
        line.append(static_cast<std::size_t>(help->width) - line.size(), ' ');
      if (i > 0) text += '\n';
      text += line;
    }
    help->text = std::move(text);
    help = nullptr;
    helpLines.clear();
  };
  for (const std::string& raw : lines) {
    const std::string line = TrimRightBlanks(raw);
    if (!line.empty() && line[0] == '@') {
      // The previous block must be stored before help is pointed at the next one, or its lines
      // would run into the new text.
      finishHelp();
      const std::string head = line.substr(1);
      if (head.rfind("help ", 0) == 0) {
        section = Section::Help;
        // 5 is the length of "help ". For "help N3 76" the next blank is at 7, so the name is "N3"
        // and the width 76.
        const std::size_t blank = head.find(' ', 5);
        const std::string name = head.substr(5, blank == std::string::npos ? std::string::npos : blank - 5);
        for (auto& h : out.help)
          if (h.itemName == name) help = &h;
        if (help && blank != std::string::npos) help->width = std::atoi(head.c_str() + blank + 1);
      } else if (head == "verses") {
        section = Section::Verses;
      } else if (head == "tips") {
        section = Section::Tips;
      } else {
        // Any other head ends reading until the next known one.
        section = Section::End;
      }
      continue;
    }
    switch (section) {
      case Section::Help:
        // Empty lines count here, as they space the paragraphs; verses and tips drop them. Under
        // an unknown item name help is null and the lines are skipped.
        if (help) helpLines.push_back(line);
        break;
      case Section::Verses:
        if (!line.empty()) out.verses.push_back(cp932::FromUtf8(line));
        break;
      case Section::Tips:
        if (!line.empty()) out.tips.push_back(cp932::FromUtf8(line));
        break;
      case Section::Note:
      case Section::End:
        break;
    }
  }
  // The last block may have no "@" line after it to close it.
  finishHelp();
  return out;
}

const LoadedTexts& Texts() {
  // Initialised once, even with several threads calling. A failed load is kept too and not tried
  // again.
  static const LoadedTexts texts = Load();
  return texts;
}

}  // namespace

const HelpText& HelpTextOf(HelpItem item) { return Texts().help[static_cast<int>(item)]; }
const std::array<HelpText, kHelpItemCount>& HelpTexts() { return Texts().help; }
const std::vector<std::string>& VerseLines() { return Texts().verses; }
const std::vector<std::string>& TipLines() { return Texts().tips; }

// srand reseeds the generator that the whole process shares. Two calls within the same millisecond
// start the same sequence.
RandomDraw TickSeededRandom() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  std::srand(static_cast<unsigned>(ms.count()));
  return [] { return std::rand(); };
}

std::optional<std::string> ChooseRandomLine(const std::vector<std::string>& lines, int mouseY,
                                            const RandomDraw& draw) {
  const int n = static_cast<int>(lines.size());
  const int first = draw();
  // Adding n keeps the index in range even for a negative draw: -1 with 26 lines gives 25. With no
  // lines the modulo is skipped, as it would divide by zero.
  const int k = n > 0 ? ((first % n) + n) % n : 0;
  // Drawn even when there are no lines, so each call takes two numbers from the source. A second
  // draw of 257 shows the line at y = 57 or 157.
  const int second = draw();
  if (n == 0 || second % 100 != mouseY % 100) return std::nullopt;
  return lines[static_cast<std::size_t>(k)];
}

void ShowHelpText(HelpItem item) {
  const HelpText& help = HelpTextOf(item);
  ShowFixedFontMessage(help.text, help.caption, 0, false, 9);
}

QMenu* MakeHelpMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("pmWord"));
  for (int i = 0; i < kHelpItemCount; ++i) {
    const auto item = static_cast<HelpItem>(i);
    QAction* action = menu->addAction(ToQ(HelpTextOf(item).menuText));
    action->setObjectName(QString::fromLatin1(HelpTextOf(item).itemName.c_str()));
    // The menu is the connection's context, so the connection ends with it; item is captured by
    // value because the loop variable is gone by the time of the click.
    QObject::connect(action, &QAction::triggered, menu, [item] { ShowHelpText(item); });
  }
  return menu;
}

}  // namespace orvex::ui
