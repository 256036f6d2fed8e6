#include "platform/html_element_stream.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include "core/files/atomic_file.h"
#include "core/text/cp932.h"

namespace orvex {

namespace {

// How the bytes of a page travel through the parser untouched: the parser is
// told the input is UTF-8 (and to ignore any declaration), and every byte
// that is not plain printable ASCII markup or text - the bytes of CP932
// double-byte characters and half-width katakana, and control bytes other
// than tab, line feed and carriage return - is handed over as the code point
// kRawBase + byte of the supplementary private use area. Markup characters
// (< > & " ' = /) never occur as CP932 trail bytes, so the markup the parser
// sees is exactly the page's. On the way out those code points become their
// bytes again, while any other non-ASCII code point can only come from a
// character reference or entity and is converted to CP932. (A reference that
// names one of these 256 private code points itself would be taken as a raw
// byte; no page has a reason to write one.)
constexpr unsigned kRawBase = 0x10FE00;

bool IsRawByte(unsigned char b) {
  if (b >= 0x80 || b == 0x7F) return true;
  return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '_' || c == '-' || c == '.';
}

bool IsNameBoundary(char c) { return !IsNameChar(c); }

// The page's bytes as the parser's input. A written </html> is renamed so that
// the parser does not end the document there (it would drop whatever follows);
// the one html end event of the document is ours to deliver at the end.
constexpr std::string_view kRenamedHtmlEnd = "orvex-html-end";

// The input also begins with an html start tag of ours: libxml2's push parser
// gives up on a document whose first tag is an end tag.
std::string MapInput(std::string_view bytes) {
  std::string out = "<html>";
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '<' && i + 6 <= bytes.size() && bytes[i + 1] == '/' &&
        cp932::LowerAscii(bytes.substr(i + 2, 4)) == "html" &&
        (i + 6 == bytes.size() || IsNameBoundary(bytes[i + 6]))) {
      out += "</";
      out += kRenamedHtmlEnd;
      i += 5;
      continue;
    }
    if (IsRawByte(b)) {
      AppendUtf8(out, kRawBase + b);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// The parser's UTF-8 text back to CP932.
std::string OutputText(std::string_view utf8) {
  std::string out;
  std::string foreign;  // characters from references, converted in one go
  auto flushForeign = [&] {
    if (!foreign.empty()) {
      out += cp932::FromUtf8(foreign);
      foreign.clear();
    }
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    unsigned cp;
    std::size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else {
      cp = b & 0x07;
      len = 4;
    }
    if (i + len > utf8.size()) break;  // the parser hands out whole characters
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (cp < 0x80) {
      flushForeign();
      out += static_cast<char>(cp);
    } else if (cp >= kRawBase && cp <= kRawBase + 0xFF) {
      flushForeign();
      out += static_cast<char>(cp - kRawBase);
    } else if (cp == 0xA0) {
      flushForeign();
      out += ' ';
    } else {
      foreign.append(utf8.substr(i, len));
    }
    i += len;
  }
  flushForeign();
  return out;
}

std::string LowerName(const xmlChar* name) {
  return cp932::LowerAscii(reinterpret_cast<const char*>(name));
}

class SaxRun {
 public:
  SaxRun(HtmlDocumentReader& reader, const std::function<bool(const HtmlElementEvent&)>& deliver,
         double start)
      : reader_(reader), deliver_(deliver), start_(start) {}

  // Parses the document; false when it ran out of time.
  bool Run(std::string_view bytes) {
    const std::string input = MapInput(bytes);
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElement = &SaxRun::StartElement;
    sax.endElement = &SaxRun::EndElement;
    sax.characters = &SaxRun::Characters;
    sax.ignorableWhitespace = &SaxRun::Characters;
    sax.cdataBlock = &SaxRun::Ignore;  // script and style content
    sax.serror = &SaxRun::StructuredError;
    ctxt_ = htmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (ctxt_ == nullptr) return true;
    htmlCtxtUseOptions(ctxt_, HTML_PARSE_RECOVER | HTML_PARSE_IGNORE_ENC | HTML_PARSE_NONET | HTML_PARSE_NOWARNING);
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t done = 0;
    while (!stopped_ && done < input.size()) {
      const std::size_t n = std::min(kChunk, input.size() - done);
      htmlParseChunk(ctxt_, input.data() + done, static_cast<int>(n), 0);
      done += n;
      CheckTime();
    }
    if (!stopped_) htmlParseChunk(ctxt_, nullptr, 0, 1);
    htmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
    if (!stopped_) {
      FlushPendingEnd();
      FlushText();
    }
    if (!stopped_) Deliver(HtmlElementEvent{"html", true, {}});
    if (failure_) std::rethrow_exception(failure_);
    return !timedOut_;
  }

 private:
  static SaxRun& Of(void* ctx) { return *static_cast<SaxRun*>(ctx); }

  static void StartElement(void* ctx, const xmlChar* name, const xmlChar**) {
    SaxRun& r = Of(ctx);
    if (!r.Enter()) return;
    r.FlushPendingEnd();
    r.FlushText();
    r.Deliver(HtmlElementEvent{LowerName(name), false, {}});
  }

  static void EndElement(void* ctx, const xmlChar* name) {
    SaxRun& r = Of(ctx);
    if (!r.Enter()) return;
    const std::string n = LowerName(name);
    const unsigned long pos = r.Position();
    if (!r.pendingEnd_.empty() && r.pendingEnd_ == n && r.pendingEndPos_ == pos) {
      r.pendingEnd_.clear();  // the written end tag the mismatch was about
    } else if (r.pendingEnd_.empty() || r.pendingEndPos_ != pos) {
      r.FlushPendingEnd();
    }
    if (n == "html") return;  // delivered once, at the very end
    if (pos == r.lastWrittenEndPos_ || !r.CursorFollowsEndTag(n)) return;  // implied
    r.lastWrittenEndPos_ = pos;
    r.FlushText();
    r.Deliver(HtmlElementEvent{n, true, {}});
  }

  static void Characters(void* ctx, const xmlChar* chars, int len) {
    SaxRun& r = Of(ctx);
    if (!r.Enter()) return;
    r.FlushPendingEnd();
    r.text_.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(len));
  }

  static void Ignore(void* ctx, const xmlChar*, int) { Of(ctx).Enter(); }

  // The parser drops an end tag that matches no open element, and does not
  // report one whose element it could not close at once; both were written,
  // so both are delivered.
  static void StructuredError(void* ctx, xmlErrorPtr error) {
    SaxRun& r = Of(ctx);
    if (r.stopped_ || error == nullptr || error->code != XML_ERR_TAG_NAME_MISMATCH ||
        error->str1 == nullptr || error->message == nullptr)
      return;
    const std::string n = cp932::LowerAscii(error->str1);
    if (n == kRenamedHtmlEnd || n == "html") return;
    if (std::strncmp(error->message, "Unexpected end tag", 18) == 0) {
      r.FlushPendingEnd();
      r.FlushText();
      // A written </br> counts as <br>, as in browsers.
      r.Deliver(HtmlElementEvent{n, n != "br", {}});
    } else if (std::strncmp(error->message, "Opening and ending tag mismatch", 31) == 0) {
      const unsigned long pos = r.Position();
      // One written end tag may raise several of these; a later one is a
      // further end tag, and the one still held goes out first.
      if (!r.pendingEnd_.empty() && r.pendingEndPos_ != pos) r.FlushPendingEnd();
      if (r.pendingEnd_.empty() && pos != r.lastWrittenEndPos_ && r.CursorFollowsEndTag(n)) {
        r.FlushText();
        r.pendingEnd_ = n;
        r.pendingEndPos_ = pos;
      }
    }
  }

  // Common entry of the callbacks: false when nothing more is to be done.
  bool Enter() {
    if (stopped_) return false;
    CheckTime();
    return !stopped_;
  }

  void CheckTime() {
    if (stopped_ || !reader_.Clock) return;
    if (reader_.Clock() - start_ > reader_.Timeout) {
      timedOut_ = true;
      Stop();
    }
  }

  void Stop() {
    stopped_ = true;
    if (ctxt_ != nullptr) xmlStopParser(ctxt_);
  }

  unsigned long Position() const {
    if (ctxt_ == nullptr || ctxt_->input == nullptr) return 0;
    return ctxt_->input->consumed + static_cast<unsigned long>(ctxt_->input->cur - ctxt_->input->base);
  }

  // True when the input just consumed ends with a written end tag of this
  // name: the last "<" before the cursor begins "</" + name, and no text
  // follows the tag's ">" (an end the parser implies further on, after the
  // tag and some text, is no written one).
  bool CursorFollowsEndTag(const std::string& name) const {
    if (ctxt_ == nullptr || ctxt_->input == nullptr) return false;
    const char* base = reinterpret_cast<const char*>(ctxt_->input->base);
    const char* p = reinterpret_cast<const char*>(ctxt_->input->cur);
    const char* lt = p;
    while (lt > base && *(lt - 1) != '<') --lt;
    if (lt == base) return false;
    const char* q = lt;  // just after "<"
    if (q >= p || *q != '/') return false;
    const char* gt = static_cast<const char*>(std::memchr(q, '>', static_cast<std::size_t>(p - q)));
    if (gt != nullptr && gt + 1 != p) return false;
    ++q;
    const char* nameStart = q;
    while (q < p && IsNameChar(*q)) ++q;
    return cp932::LowerAscii(std::string_view(nameStart, static_cast<std::size_t>(q - nameStart))) == name;
  }

  void FlushText() {
    if (text_.empty()) return;
    std::string text = OutputText(text_);
    text_.clear();
    if (!text.empty()) Deliver(HtmlElementEvent{{}, false, std::move(text)});
  }

  void FlushPendingEnd() {
    if (pendingEnd_.empty()) return;
    std::string n = std::move(pendingEnd_);
    pendingEnd_.clear();
    lastWrittenEndPos_ = pendingEndPos_;
    Deliver(HtmlElementEvent{std::move(n), true, {}});
  }

  // An exception of the receiver must not pass through the parser's frames:
  // it stops the document and is thrown again once the parser is freed.
  void Deliver(const HtmlElementEvent& e) {
    if (stopped_) return;
    bool go = false;
    try {
      go = reader_.ElemNotification && deliver_(e) && reader_.ElemNotification;
    } catch (...) {
      failure_ = std::current_exception();
    }
    if (!go) Stop();
  }

  HtmlDocumentReader& reader_;
  const std::function<bool(const HtmlElementEvent&)>& deliver_;
  double start_;
  htmlParserCtxtPtr ctxt_ = nullptr;
  std::string text_;
  std::string pendingEnd_;
  unsigned long pendingEndPos_ = 0;
  unsigned long lastWrittenEndPos_ = static_cast<unsigned long>(-1);
  bool stopped_ = false;
  bool timedOut_ = false;
  std::exception_ptr failure_;
};

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

HtmlDocumentReader::HtmlDocumentReader() : Clock(SteadySeconds) {}

std::string LocalPathOfAddress(const std::string& address) {
  const std::string a = cp932::Trim(address);
  if (a.rfind("file://./", 0) == 0) return a.substr(9);
  if (a.rfind("file://", 0) == 0) return a.substr(7);
  return a;
}

void HtmlDocumentReader::RequestDoc(const std::string& address, HtmlDocumentEvents& events) {
  const std::string path = LocalPathOfAddress(address);
  std::string bytes;
  errno = 0;
  if (path.empty() || !ReadWholeFile(path, bytes)) {
    // errno tells why the open or the read failed.
    const std::string error = errno != 0 ? std::strerror(errno) : "";
    events.OnError("Cannot read the document " + address + (error.empty() ? "" : " (" + error + ")"));
    return;
  }
  ParseDocument(bytes, events);
}

void HtmlDocumentReader::ParseDocument(std::string_view bytes, HtmlDocumentEvents& events) {
  const double start = Clock ? Clock() : 0.0;
  events.OnBeginRetrieval();
  bool inTime = true;
  if (ElemNotification) {
    const std::function<bool(const HtmlElementEvent&)> deliver = [&](const HtmlElementEvent& e) {
      events.OnDoNewElement(e);
      return true;
    };
    SaxRun run(*this, deliver, start);
    inTime = run.Run(bytes);
  }
  if (inTime) {
    events.OnEndRetrieval();
  } else {
    events.OnTimeout();
  }
}

void ForEachHtmlElement(std::string_view bytes,
                        const std::function<bool(const HtmlElementEvent&)>& callback) {
  HtmlDocumentReader reader;
  reader.Clock = nullptr;  // no time limit
  SaxRun run(reader, callback, 0.0);
  run.Run(bytes);
}

}  // namespace orvex
