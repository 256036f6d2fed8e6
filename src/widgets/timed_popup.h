// TMsgPopForm: the timed pop-up. A borderless window shows a short text of
// one or more lines on the tool-tip colour inside a green frame of Margin
// pixels, waits ShowTimeMs milliseconds while the application keeps serving
// its events, and closes itself. Created for one message, shown modally
// (exec), then deleted by its creator.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace orvex {

// The platform's text alignment.
enum class TextAlignment { Left, Right, Center };

class TMsgPopForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMsgPopForm(QWidget* owner);
  // With the caller's result byte, which is cleared to 0 here and set to 1
  // when btNoMore is clicked.
  TMsgPopForm(QWidget* owner, unsigned char* result);
  ~TMsgPopForm() override;

  unsigned char* NoMoreResult = nullptr;
  std::string Msg;       // CP932; CR LF, CR or LF separate the lines
  int ShowTimeMs = 3000;
  int FontSize = 9;      // points
  int Margin = 3;        // pixels between the window edge and the text
  TextAlignment MsgAlignment = TextAlignment::Left;
  bool ShowNoMore = false;
  // Closing deletes the window later (deleteLater). A creator that deletes it
  // after exec returns still frees it exactly once: deleting a window drops
  // the deletion it had scheduled for itself.
  bool FreeOnClose = false;

  // The window caption (the borderless window does not show it).
  void SetCaption(const std::string& caption);

  QLabel* stMsg;
  QPushButton* btNoMore;

  // Whether the window closed itself after its wait (for callers and tests).
  bool ClosedByTimer() const { return closedByTimer_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyDefaults();
  void FormActivate();
  void btNoMoreClick();

  bool activated_ = false;
  bool noMoreClicked_ = false;
  bool closedByTimer_ = false;
};

// The lines of a pop-up fitted to maxWidth pixels as `width` measures them:
// a line that is wider breaks before each "■" that starts a segment of it,
// and where a segment is still wider, after its blanks; the pieces are packed
// greedily. The text is kept byte for byte: the pieces of a line put together
// give the line. A word wider than maxWidth stays whole. Lines that fit stay.
std::vector<std::string> WrapToWidth(const std::vector<std::string>& lines, int maxWidth,
                                     const std::function<int(const std::string&)>& width);

// Shows text in a pop-up for showTimeMs (0 or less: closes right after it
// has been drawn) with the font size in points, the margin and the alignment;
// with showButton the button "今後、このメッセージを表示しない" is offered.
// Gives 1 when that button was clicked, else 0.
int ShowPopMessage(const std::string& text, int showTimeMs, int fontSize, int margin,
                   TextAlignment alignment, bool showButton);

}  // namespace orvex
