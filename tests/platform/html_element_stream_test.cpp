/*
 * Covers the stream of HTML element events and the document reader that passes it to a receiver
 * object. Dump and Recorder flatten the events into one string, so order, names and the merging of
 * text are compared in one go. Events run from the parser to the receiver and control runs back: a
 * stream callback returns whether to go on or throws, while a Recorder works the reader's
 * ElemNotification switch from inside its own callbacks.
 */
#include "platform/html_element_stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "test_support.h"

namespace orvex {
namespace {

using cp932::FromUtf8;

// Events as a compact text: <td> start, </td> end, [text] a run of text.
std::string Dump(std::string_view html) {
  std::string out;
  // An empty name marks a run of text; otherwise isEnd chooses between the start and the end form.
  ForEachHtmlElement(html, [&](const HtmlElementEvent& e) {
    out += e.name.empty() ? "[" + e.text + "]" : (e.isEnd ? "</" : "<") + e.name + ">";
    // True asks for the next event, so Dump always reads the document to its end.
    return true;
  });
  return out;
}

// One input with its expected event text; what is printed when the comparison fails.
struct StreamCase {
  const char* what;
  const char* html;      // UTF-8; converted to CP932 before parsing
  const char* expected;  // UTF-8; converted to CP932 before comparing
};

TEST(HtmlElementStream, DeliversTagsAsWrittenWithMergedCp932Text) {
  // The expected texts show which implied tags are reported. html and body starts appear though
  // the sources lack them, and text that opens a document gets a p start before it, but an implied
  // tbody or td end does not appear. So "td a td b" yields two td starts with no end between them.
  // An entity for a character that CP932 lacks, such as &eacute;, comes out as a question mark.
  const StreamCase cases[] = {
      {"ends the parser would imply are not delivered", "<table><tr><td>a<td>b<tr><td>c</table>",
       "<html><body><table><tr><td>[a]<td>[b]<tr><td>[c]</table></html>"},
      {"an end tag nothing open matches is still delivered", "<table><tr><th>a</td>b</th></table>",
       "<html><body><table><tr><th>[a]</td>[b]</th></table></html>"},
      {"an end tag across an unclosed inline element", "<table><tr><td>a<b>b</td>c</table>",
       "<html><body><table><tr><td>[a]<b>[b]</td>[c]</table></html>"},
      {"row ends before cell ends, as written", "<table><tr><td>a</tr></td></table>",
       "<html><body><table><tr><td>[a]</tr></td></table></html>"},
      {"end tags the parser cannot close, one right after the other, all delivered",
       "<table><tr><td>a<table></td></tr></table>",
       "<html><body><table><tr><td>[a]<table></td></tr></table></html>"},
      {"such an end tag followed by text is delivered once, not again at the document end",
       "<table><tr><td>x<table></tr>y", "<html><body><table><tr><td>[x]<table></tr>[y]</html>"},
      {"names in any case, blanks and junk in end tags",
       "<TABLE><TR><TD >a</TD ><td class=x>b</td junk></Table>",
       "<html><body><table><tr><td>[a]</td><td>[b]</td></table></html>"},
      {"br is a start element only; </br> counts as <br>", "x<br>y<br/>z</br>q",
       "<html><body><p>[x]<br>[y]<br>[z]<br>[q]</html>"},
      {"entities decoded to CP932; nbsp is a blank; unknown and unterminated ones stay",
       "a&nbsp;b&amp;&lt;&#x3042;&#12354;&eacute;&foo;&nbsp x",
       "<html><body><p>[a b&<ああ?&foo;&nbsp x]</html>"},
      {"comments do not split a run; script content is not text",
       "<td>a<!-- c -->b<script>var t=\"<td>x</td>\";</script>c</td>",
       "<html><body><td>[ab]<script></script>[c]</td></html>"},
      {"one html end at the very end, markup after </html> still read",
       "<table><tr><td>1</table></HTML>\n<table><tr><td>2</table></html>",
       "<html><body><table><tr><td>[1]</table>[\n]<table><tr><td>[2]</table></html>"},
      {"an empty document still ends", "", "<html></html>"},
      {"a document that begins with an end tag is read on", "</td><table><tr><td>x</table>",
       "<html></td><body><table><tr><td>[x]</table></html>"},
  };
  for (const auto& c : cases) {
    // Source and expectation are both converted, since the stream reads and delivers CP932 bytes.
    EXPECT_EQ(Dump(FromUtf8(c.html)), FromUtf8(c.expected)) << c.what;
  }
}

TEST(HtmlElementStream, Cp932BytesPassWhateverThePageDeclares) {
  // 表 (0x95 0x5C: a trail byte that is a backslash), ｶﾅ (half-width), ①
  // (an NEC extension) and a stray control byte, in a page that declares UTF-8.
  const std::string cell = FromUtf8("表ｶﾅ①") + "\x01" + FromUtf8("第1回");
  // The page claims UTF-8 in both meta forms. Were either claim followed, the CP932 bytes of the
  // cell would be decoded wrongly.
  const std::string page = "<html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Type\" "
                           "content=\"text/html; charset=UTF-8\"></head><body><table><tr><td>" +
                           cell + "</td></tr></table></body></html>";
  std::vector<std::string> texts;
  ForEachHtmlElement(page, [&](const HtmlElementEvent& e) {
    if (e.name.empty()) texts.push_back(e.text);
    return true;
  });
  // Exactly one run is expected: neither the control byte nor the backslash trail byte may split
  // the text.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], cell);
}

// Logs events in the notation of Dump, together with the begin, end, error and time-out calls. It
// must be given the same reader that drives it, since it switches that reader's notification on
// and off.
class Recorder : public HtmlDocumentEvents {
 public:
  explicit Recorder(HtmlDocumentReader& reader) : reader_(reader) {}
  std::string log;
  std::string stopAt;  // switch element notification off at this start tag
  void OnBeginRetrieval() override {
    log += "begin;";
    // Switched on anew for each document, because an earlier receiver may have left it off. The
    // recorder named stop does so below, and slow then uses the same reader.
    reader_.ElemNotification = true;
  }
  void OnDoNewElement(const HtmlElementEvent& e) override {
    log += e.name.empty() ? "[" + e.text + "]" : (e.isEnd ? "</" : "<") + e.name + ">";
    // The tag is logged before the switch goes off, so the stopping tag is the last one in the
    // log. The test for an empty name matters while stopAt is empty: without it the first run of
    // text would match and stop the stream.
    if (!e.isEnd && !e.name.empty() && e.name == stopAt) reader_.ElemNotification = false;
  }
  void OnEndRetrieval() override { log += ";end"; }
  void OnError(const std::string& d) override { log += "error:" + d; }
  void OnTimeout() override { log += ";timeout"; }

 private:
  HtmlDocumentReader& reader_;
};

TEST(HtmlDocumentReader, ReadsLocalFileAddressesAndReportsUnreadableFiles) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir.file("p.htm"), "<td>1</td>");
  HtmlDocumentReader reader;
  // The address with the file prefix and the bare path must give the same log.
  for (const std::string& address : {"file://./" + dir.file("p.htm"), dir.file("p.htm")}) {
    Recorder r(reader);
    reader.RequestDoc(address, r);
    EXPECT_EQ(r.log, "begin;<html><body><td>[1]</td></html>;end") << address;
  }
  Recorder missing(reader);
  reader.RequestDoc("file://./" + dir.file("none.htm"), missing);
  // rfind with position 0 matches at the start alone, so this demands that the error is the first
  // thing logged.
  EXPECT_EQ(missing.log.rfind("error:", 0), 0u) << missing.log;
  EXPECT_EQ(missing.log.find("begin"), std::string::npos);
  Recorder folder(reader);
  // A folder exists but is no document; it has to end in an error, not in an empty page.
  reader.RequestDoc(dir.path().string(), folder);
  EXPECT_EQ(folder.log.rfind("error:", 0), 0u) << folder.log;
}

TEST(HtmlDocumentReader, NotificationSwitchStopsTheStreamAndTimeOutStopsTheDocument) {
  HtmlDocumentReader reader;
  Recorder stop(reader);
  stop.stopAt = "tr";
  reader.ParseDocument("<table><tr><td>1</td></tr></table><table>", stop);
  // Switching notification off is no failure: the remaining elements and the html end are left
  // out, yet OnEndRetrieval is still called.
  EXPECT_EQ(stop.log, "begin;<html><body><table><tr>;end");

  double now = 0;
  // The clock moves only when the reader looks at it, so the time-out comes without real waiting
  // and at the same place in each run.
  reader.Clock = [&] { return now += 1.0; };  // one second per look at the clock
  reader.Timeout = 5;
  Recorder slow(reader);
  reader.ParseDocument("<table><tr><td>1</td><td>2</td><td>3</td><td>4</td></tr></table>", slow);
  // A time-out takes the place of the normal end, so the log must hold neither the end call nor
  // the closing html event. A receiver can thus tell a cut document from a complete one.
  EXPECT_NE(slow.log.find(";timeout"), std::string::npos) << slow.log;
  EXPECT_EQ(slow.log.find(";end"), std::string::npos) << slow.log;
  EXPECT_EQ(slow.log.find("</html>"), std::string::npos) << slow.log;
}

TEST(HtmlElementStream, AnExceptionOfTheReceiverReachesTheCallerAndEndsTheDocument) {
  int seen = 0;
  EXPECT_THROW(ForEachHtmlElement("<table><tr><td>1</td></tr></table><p>x</p>",
                                  [&](const HtmlElementEvent& e) -> bool {
                                    // Counted before the throw, so the td that fails is included
                                    // in the five.
                                    ++seen;
                                    if (e.name == "td") throw std::runtime_error("receiver");
                                    return true;
                                  }),
               std::runtime_error);
  EXPECT_EQ(seen, 5);  // html, body, table, tr, td: nothing after the failure
}

}  // namespace
}  // namespace orvex
