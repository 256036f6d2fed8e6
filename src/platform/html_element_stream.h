// The HTML element stream: a local HTML file read as a series of element
// events, the way the table extractor wants to see a page.
//
// The tokenizer is libxml2's HTML parser in SAX mode, with these adjustments:
//  - Every file is read as CP932 bytes whatever its meta tag or byte-order mark
//    declares (pages that arrived in UTF-8 are converted before they get here
//    and still declare UTF-8). Bytes are carried through the parser untouched
//    (see RawByteCodePoint) and text runs come out as CP932.
//  - Character references and named entities are decoded and converted to
//    CP932; a character CP932 lacks becomes "?", and a no-break space becomes
//    a blank. An entity written without its ";" stays as written.
//  - Start tags and end tags come in document order as written. End tags that
//    the parser only implies (an unclosed td closed by the next td, a tr closed
//    by </table>, ...) are not delivered; an end tag that the parser would drop
//    because nothing open matches it is delivered all the same. Implied start
//    tags (html, head, body, p) are delivered as the parser gives them; the
//    parser never implies table, tr, th or td.
//  - Elements without content (br, img, ...) give a start event only; a
//    written </br> is taken as <br>, as browsers do.
//  - Runs of text between two delivered elements are merged into one event
//    (comments do not split a run). The content of script and style elements
//    is not delivered.
//  - Exactly one html end event closes every document, after everything else,
//    also when the markup never closes it; a written </html> is not delivered
//    by itself, and markup after it is still read.
//  - Markup errors are recovered from silently; only a file that cannot be
//    read raises OnError.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvex {

// One element event. A run of text has an empty name.
struct HtmlElementEvent {
  std::string name;   // tag name in lower case; empty for a run of text
  bool isEnd = false; // end tag
  std::string text;   // CP932 characters of a run of text
};

// Receiver of one document's events, in this order: OnBeginRetrieval, the
// element events while element notification is on, OnEndRetrieval. A file
// that cannot be read gives OnError alone; a document that takes longer than
// the time-out stops with OnTimeout (no OnEndRetrieval follows either).
class HtmlDocumentEvents {
 public:
  virtual ~HtmlDocumentEvents() = default;
  virtual void OnBeginRetrieval() = 0;
  virtual void OnDoNewElement(const HtmlElementEvent& element) = 0;
  virtual void OnEndRetrieval() = 0;
  virtual void OnError(const std::string& description) = 0;
  virtual void OnTimeout() = 0;
};

// The document reader. RequestDoc runs the whole document synchronously and
// returns after its last event.
class HtmlDocumentReader {
 public:
  // Seconds a document may take before OnTimeout.
  int Timeout = 5;
  // Element events are delivered only while this is true. A handler may
  // switch it off: the rest of the current document's element stream is then
  // dropped, and OnEndRetrieval still follows. RequestDoc leaves it as it is;
  // whoever requests a document switches it on when it wants the elements.
  bool ElemNotification = true;
  // Seconds on a steady clock; tests replace it to provoke a time-out.
  std::function<double()> Clock;

  HtmlDocumentReader();

  // Address: "file://./" or "file://" followed by a path, or a plain path.
  void RequestDoc(const std::string& address, HtmlDocumentEvents& events);

  // The same for a document already in memory (its bytes as CP932).
  void ParseDocument(std::string_view bytes, HtmlDocumentEvents& events);
};

// The local path of a document address ("file://./x" and "file://x" give x).
std::string LocalPathOfAddress(const std::string& address);

// The element events of a document in memory, as a callback list; handy for
// dumping and testing. Stops when the callback returns false.
void ForEachHtmlElement(std::string_view bytes,
                        const std::function<bool(const HtmlElementEvent&)>& callback);

}  // namespace orvex
