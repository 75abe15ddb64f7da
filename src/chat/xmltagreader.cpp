/*
 * Builds a tree of elements and text nodes from XML text with expat. Parse runs one expat pass for
 * each top-level element; the handlers of Builder hang children below the current element, and a
 * finished top-level element moves to the parser's completed list, from which TakeFirst hands them
 * out in order. Parents own their children, so the plain pointers returned by the adding and
 * finding methods last only as long as the tree. LoadTextFile stands apart and reads a file with
 * uniform line ends.
 */
#include "chat/xmltagreader.h"

#include <expat.h>

#include <QFile>

namespace {

// Blanks and control characters, the characters trimming removes.
bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

// Works on the raw bytes. The cast matters where char is signed: the bytes of characters beyond
// ASCII would be negative there and pass for blanks.
bool AllBlank(const QByteArray& utf8) {
  for (const char c : utf8)
    if (static_cast<unsigned char>(c) > 0x20) return false;
  return true;
}

const QString kCDataOpen = QStringLiteral("<![CDATA[");
const QString kCDataClose = QStringLiteral("]]>");

}  // namespace

TXMLCData::TXMLCData(const QString& text) : TXMLNode(QStringLiteral("#TEXT"), TXMLNodeType::Text) {
  SetContent(text);
}

// Takes the markers of a CDATA section out of the text and names the node by whether an opening
// marker was found. Text around the markers stays: x, a section holding y, then z becomes xyz. The
// opening marker is found in either letter case.
void TXMLCData::SetContent(const QString& text) {
  QString content = text;
  const qsizetype open = content.indexOf(kCDataOpen, 0, Qt::CaseInsensitive);
  if (open >= 0) {
    content.remove(open, kCDataOpen.size());
    const qsizetype close = content.indexOf(kCDataClose);
    if (close >= 0) content.remove(close, kCDataClose.size());
    name_ = QStringLiteral("#CDATA");
  } else {
    name_ = QStringLiteral("#TEXT");
  }
  content_ = content;
}

TXMLTag::TXMLTag(const QString& name, TXMLTag* parent)
    : TXMLNode(name, TXMLNodeType::Element), parent_(parent) {}

TXMLTag* TXMLTag::AddChild(const QString& name) {
  auto child = std::make_unique<TXMLTag>(name, this);
  TXMLTag* raw = child.get();
  children_.push_back(std::move(child));
  return raw;
}

TXMLCData* TXMLTag::AddText(const QString& text) {
  auto node = std::make_unique<TXMLCData>(text);
  TXMLCData* raw = node.get();
  children_.push_back(std::move(node));
  return raw;
}

// Setting a name again changes the value in its old place, so names stay unique and keep the order
// in which they first came. Names are compared exactly.
void TXMLTag::SetAttribute(const QString& name, const QString& value) {
  for (TXMLAttribute& attribute : attributes_) {
    if (attribute.first == name) {
      attribute.second = value;
      return;
    }
  }
  attributes_.append({name, value});
}

// A missing attribute and an empty one both give an empty text.
QString TXMLTag::GetAttribute(const QString& name) const {
  for (const TXMLAttribute& attribute : attributes_)
    if (attribute.first == name) return attribute.second;
  return {};
}

TXMLTagList TXMLTag::ChildTags() const {
  TXMLTagList tags;
  for (const auto& child : children_)
    if (child->NodeType() == TXMLNodeType::Element) tags.append(static_cast<TXMLTag*>(child.get()));
  return tags;
}

// Only the wanted name is trimmed here; the parser has already trimmed the names of the tags it
// builds. Letter case counts, and only direct children are looked at.
TXMLTagList TXMLTag::ChildTagsNamed(const QString& name) const {
  const QString wanted = TrimBlanks(name);
  TXMLTagList tags;
  for (TXMLTag* tag : ChildTags())
    if (tag->Name() == wanted) tags.append(tag);
  return tags;
}

TXMLTag* TXMLTag::FindChildTag(const QString& name) const {
  const QString wanted = TrimBlanks(name);
  for (TXMLTag* tag : ChildTags())
    if (tag->Name() == wanted) return tag;
  return nullptr;
}

QString TXMLTag::ChildText(const QString& name) const {
  const TXMLTag* tag = FindChildTag(name);
  return tag ? tag->ElementText() : QString();
}

// Only the first text node counts: with the text a, a child element and then the text c, the
// result is a. CDATA sections are text nodes too, so one that comes first is the result, even when
// empty.
QString TXMLTag::ElementText() const {
  for (const auto& child : children_)
    if (child->NodeType() == TXMLNodeType::Text)
      return TrimBlanks(static_cast<const TXMLCData*>(child.get())->Content());
  return {};
}

// The state of one pass of expat over the text. expat takes one document
// at a time, so when a top-level element is followed by another one the
// pass stops there and a new one starts at that place.
struct TXMLTagParser::Builder {
  explicit Builder(TXMLTagParser& owner) : owner(owner) {}

  TXMLTagParser& owner;
  XML_Parser parser = nullptr;
  std::unique_ptr<TXMLTag> open;  // the top-level element being read
  TXMLTag* current = nullptr;
  int depth = 0;
  QByteArray text;   // character data not yet given to an element
  QByteArray cdata;  // the content of the CDATA section being read
  bool inCData = false;
  QString abortReason;  // why a handler stopped the pass

  // The stop is final, so XML_Parse returns an error; Parse then reports this reason in place of
  // expat's own message.
  void Stop(const QString& reason) {
    abortReason = reason;
    XML_StopParser(parser, XML_FALSE);
  }

  // Expat may deliver one run of text in several pieces. They are joined as bytes and decoded only
  // here, once the run ends. Runs of nothing but blanks, such as the indentation between elements,
  // leave no node.
  void FlushText() {
    if (current && !text.isEmpty() && !AllBlank(text)) current->AddText(QString::fromUtf8(text));
    text.clear();
  }

  static Builder& Of(void* data) { return *static_cast<Builder*>(data); }

  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Builder& b = Of(data);
    b.FlushText();
    // Counted before the element is made, so an element at exactly the limit is still accepted and
    // the next deeper one ends the pass.
    if (++b.depth > kMaxXmlDepth) {
      b.Stop(QStringLiteral("elements nested deeper than %1").arg(kMaxXmlDepth));
      return;
    }
    const QString tagName = TrimBlanks(QString::fromUtf8(name));
    if (b.current) {
      b.current = b.current->AddChild(tagName);
    } else {
      b.open = std::make_unique<TXMLTag>(tagName);
      b.current = b.open.get();
    }
    // Expat passes names and values in turns, ended by a null pointer.
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2)
      b.current->SetAttribute(QString::fromUtf8(a[0]), QString::fromUtf8(a[1]));
  }

  static void OnEnd(void* data, const XML_Char*) {
    Builder& b = Of(data);
    b.FlushText();
    if (!b.current) return;
    --b.depth;
    // An element without a parent is a top-level one. It is handed over complete right here, so it
    // stays available even if the text after it turns out to be faulty.
    b.current = b.current->Parent();
    if (!b.current) b.owner.completed_.push_back(std::move(b.open));
  }

  static void OnCharacters(void* data, const XML_Char* s, int len) {
    Builder& b = Of(data);
    (b.inCData ? b.cdata : b.text).append(s, len);
  }

  static void OnCDataStart(void* data) {
    Builder& b = Of(data);
    // Text before the section becomes its own node first, which keeps the nodes in the order of
    // the text.
    b.FlushText();
    b.inCData = true;
    b.cdata.clear();
  }

  static void OnCDataEnd(void* data) {
    Builder& b = Of(data);
    b.inCData = false;
    // The section as written, so the text node names itself "#CDATA".
    if (b.current) b.current->AddText(kCDataOpen + QString::fromUtf8(b.cdata) + kCDataClose);
    b.cdata.clear();
  }

  // Comments and processing instructions split the text around them.
  static void OnComment(void* data, const XML_Char*) { Of(data).FlushText(); }
  static void OnInstruction(void* data, const XML_Char*, const XML_Char*) { Of(data).FlushText(); }

  static void OnEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                  const XML_Char*, const XML_Char*, const XML_Char*,
                                  const XML_Char*) {
    // Any entity declaration ends the pass with an error. The entities built into XML need no
    // declaration and still work.
    Of(data).Stop(QStringLiteral("entity declarations are not accepted"));
  }
};

TXMLTagParser::~TXMLTagParser() = default;

// Elements completed by earlier calls stay in the list, and new ones are added behind them. Text
// of nothing but blanks succeeds without giving any element.
bool TXMLTagParser::Parse(const QString& text) {
  error_ = {};
  const QByteArray utf8 = text.toUtf8();
  if (utf8.size() > kMaxXmlTextBytes) {
    error_.message = QStringLiteral("text larger than %1 bytes").arg(kMaxXmlTextBytes);
    return false;
  }
  qsizetype start = 0;
  while (start < utf8.size()) {
    // Nothing but white space left: no further document.
    if (AllBlank(utf8.mid(start))) break;
    Builder builder(*this);
    // Naming UTF-8 here overrides the encoding of the XML declaration.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) {
      error_.message = QStringLiteral("out of memory");
      return false;
    }
    builder.parser = parser;
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, &Builder::OnStart, &Builder::OnEnd);
    XML_SetCharacterDataHandler(parser, &Builder::OnCharacters);
    XML_SetCdataSectionHandler(parser, &Builder::OnCDataStart, &Builder::OnCDataEnd);
    XML_SetCommentHandler(parser, &Builder::OnComment);
    XML_SetProcessingInstructionHandler(parser, &Builder::OnInstruction);
    XML_SetEntityDeclHandler(parser, &Builder::OnEntityDeclaration);
    const qsizetype length = utf8.size() - start;
    const XML_Status status =
        XML_Parse(parser, utf8.constData() + start, static_cast<int>(length), XML_TRUE);
    bool more = false;
    if (status != XML_STATUS_OK) {
      const XML_Error code = XML_GetErrorCode(parser);
      const XML_Index at = XML_GetCurrentByteIndex(parser);
      // Expat reports the start of a second top-level element as junk. With two elements of four
      // bytes each, the first pass stops at byte 4 and the next begins there. The first element
      // has been handed over by then, so open is null, and an index above 0 makes sure that the
      // loop moves on.
      if (code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT && builder.open == nullptr && at > 0) {
        start += at;
        more = true;
      } else {
        error_.message = builder.abortReason.isEmpty() ? QString::fromUtf8(XML_ErrorString(code))
                                                       : builder.abortReason;
        const QByteArray before = utf8.left(start + (at > 0 ? at : 0));
        error_.line = static_cast<int>(before.count('\n')) + 1;
        error_.column =
            static_cast<int>(QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size()) +
            1;
      }
    }
    XML_ParserFree(parser);
    if (!more) break;
  }
  return error_.message.isEmpty();
}

std::unique_ptr<TXMLTag> TXMLTagParser::TakeFirst() {
  if (completed_.empty()) return nullptr;
  std::unique_ptr<TXMLTag> first = std::move(completed_.front());
  completed_.erase(completed_.begin());
  return first;
}

// Gives the first top-level element and drops the others with the parser. An error anywhere in the
// text gives null, even when the first element was complete; so does blank text.
std::unique_ptr<TXMLTag> ParseXmlText(const QString& text) {
  TXMLTagParser parser;
  if (!parser.Parse(text)) return nullptr;
  return parser.TakeFirst();
}

// Ends each line with CR LF, whatever its line end was, and adds one to a last line that has none:
// a, LF, b becomes a, CR LF, b, CR LF. A file that cannot be opened gives the same empty result as
// an empty file.
QByteArray LoadTextFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QByteArray out;
  // A guess at the room for added line ends; the array grows by itself if there are more.
  out.reserve(bytes.size() + bytes.size() / 16 + 2);
  qsizetype lineStart = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    out.append(bytes.constData() + lineStart, i - lineStart).append("\r\n");
    // Skips the LF of a CR LF pair, which would otherwise count as an empty line.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
  if (lineStart < bytes.size())
    out.append(bytes.constData() + lineStart, bytes.size() - lineStart).append("\r\n");
  return out;
}
