/*
 * Splits an HTML fragment into text, tags and comments and builds new strings from these tokens.
 * Clean checks each start tag against a list of allowed elements and attributes, writes the
 * accepted ones and closes what is left open. The picture list, the release of an element by id
 * and the plain text all use the same tokenizer, so they agree on where a tag begins and ends.
 * Attribute checks read the decoded value, while the output carries the attribute as it was
 * written.
 */
#include "common/htmlsanitizer.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// ---- Tokens ---------------------------------------------------------------

struct TAttribute {
  QString Name;   // lower case
  QString Value;  // entities decoded
  QString Raw;    // as written, from the name to the end of the value
};

struct TToken {
  enum Kind { Text, StartTag, EndTag, Comment } Type = Text;
  QString Raw;   // the token as written (text: already made safe)
  QString Name;  // tags: lower case
  // Keeps the letter case of the source, for tags that are written anew; comparisons use Name.
  QString OriginalName;
  QList<TAttribute> Attributes;
  bool SelfClosing = false;
};

bool IsSpace(QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The colon makes a prefixed name such as "o:p" one name, so it is looked up whole in the
// allow-list and not as "o".
bool IsNameChar(QChar c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

std::optional<QChar> NamedEntity(const QString& name) {
  static const QList<std::pair<QString, QChar>> entities = {
      {"lt", '<'},           {"gt", '>'},    {"amp", '&'},  {"quot", '"'},    {"apos", '\''},
      {"nbsp", QChar(0xA0)}, {"colon", ':'}, {"tab", '\t'}, {"newline", '\n'}};
  for (const auto& [entity, c] : entities) {
    if (name.compare(entity, Qt::CaseInsensitive) == 0) return c;
  }
  return std::nullopt;
}

// Entities decoded the way a browser reads them, so that a checked value is
// the value the page would use ("&#106;avascript:" is a script link).
QString DecodeEntities(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    qsizetype j = i + 1;
    if (j < text.size() && text[j] == '#') {
      ++j;
      const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
      if (hex) ++j;
      const qsizetype digitsStart = j;
      auto isDigit = [hex](QChar c) {
        return (c >= '0' && c <= '9') ||
               (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
      };
      while (j < text.size() && isDigit(text[j]) && j - digitsStart < 8) ++j;
      bool ok = false;
      // At most eight digits arrive here, so neither 99999999 nor hexadecimal FFFFFFFF overflows.
      // With no digits, as in "&#;", the conversion fails and the "&" stays as text.
      const uint code = text.mid(digitsStart, j - digitsStart).toUInt(&ok, hex ? 16 : 10);
      if (ok && j > digitsStart) {
        // The semicolon is optional after a number: "&#106avascript" also decodes to "javascript".
        if (j < text.size() && text[j] == ';') ++j;
        if (code > 0 && code < 0x110000 && !(code >= 0xD800 && code < 0xE000))
          out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        i = j;
        continue;
      }
    } else {
      while (j < text.size() && IsAsciiLetter(text[j]) && j - i < 10) ++j;
      const std::optional<QChar> c = NamedEntity(text.mid(i + 1, j - i - 1));
      if (c && j < text.size() && text[j] == ';') {
        out += *c;
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

QString EscapeText(const QString& text) {
  QString out = text;
  // The ampersand must go first; otherwise the one in a fresh "&lt;" would be escaped again to
  // "&amp;lt;".
  out.replace('&', QStringLiteral("&amp;"));
  out.replace('<', QStringLiteral("&lt;"));
  out.replace('>', QStringLiteral("&gt;"));
  return out;
}

// Elements whose content is no text to show: dropped with all they hold.
const QSet<QString> kRawTextElements = {"script",   "style",  "textarea", "title",
                                        "xmp",      "iframe", "noscript", "noembed",
                                        "noframes", "object", "applet",   "template"};

// Reads the fragment once from front to back; FPos is the next unread character. Text gathers in
// FText until a comment or tag is complete, so the pieces around a lone "<" or a dropped
// declaration form one text token. FHtml is a reference, so the string must outlive the tokenizer.
class TTokenizer {
 public:
  explicit TTokenizer(const QString& html) : FHtml(html) {}

  QList<TToken> Run() {
    while (FPos < FHtml.size()) {
      if (FHtml[FPos] == '<') {
        if (!ReadMarkup()) break;  // unfinished markup: the rest is dropped
      } else {
        ReadText();
      }
    }
    // Runs after an early stop as well: "abc<b" still delivers the text "abc", because the
    // unfinished tag has not flushed it.
    FlushText();
    return FTokens;
  }

 private:
  void ReadText() {
    const qsizetype start = FPos;
    while (FPos < FHtml.size() && FHtml[FPos] != '<') ++FPos;
    QString text = FHtml.mid(start, FPos - start);
    text.remove(QChar(0));
    FText += text;
  }

  void FlushText() {
    if (FText.isEmpty()) return;
    TToken token;
    token.Raw = FText;
    FTokens << token;
    FText.clear();
  }

  // Returns false when the markup does not end before the fragment does.
  bool ReadMarkup() {
    const QStringView rest = QStringView(FHtml).mid(FPos);
    if (rest.startsWith(u"<!--")) {
      // Searching behind the four opening characters keeps the opening and closing marks apart. A
      // comment token is therefore at least seven characters long, which the cutting of its inner
      // text in Clean relies on.
      const qsizetype end = FHtml.indexOf(QStringLiteral("-->"), FPos + 4);
      if (end < 0) return false;
      FlushText();
      TToken token;
      token.Type = TToken::Comment;
      token.Raw = FHtml.mid(FPos, end + 3 - FPos);
      FTokens << token;
      FPos = end + 3;
      return true;
    }
    // Must be tested after the comment, which also starts with "<!" and would otherwise end at its
    // first ">".
    if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
      const qsizetype end = FHtml.indexOf('>', FPos);
      if (end < 0) return false;
      FPos = end + 1;  // declarations and processing instructions are dropped
      return true;
    }
    if (rest.startsWith(u"</") && rest.size() > 2 && IsAsciiLetter(rest[2])) return ReadEndTag();
    if (rest.size() > 1 && IsAsciiLetter(rest[1])) return ReadStartTag();
    FText += QStringLiteral("&lt;");  // a lone "<" is text
    ++FPos;
    return true;
  }

  QString ReadName() {
    const qsizetype start = FPos;
    while (FPos < FHtml.size() && IsNameChar(FHtml[FPos])) ++FPos;
    return FHtml.mid(start, FPos - start);
  }

  bool ReadEndTag() {
    const qsizetype start = FPos;
    FPos += 2;
    const QString name = ReadName();
    const qsizetype end = FHtml.indexOf('>', FPos);
    if (end < 0) return false;
    FPos = end + 1;
    // The text read so far goes out only once the tag is known to be complete, and before the
    // tag's own token, so the tokens keep the order of the document.
    FlushText();
    TToken token;
    token.Type = TToken::EndTag;
    token.OriginalName = name;
    token.Name = name.toLower();
    token.Raw = FHtml.mid(start, FPos - start);
    FTokens << token;
    return true;
  }

  bool ReadStartTag() {
    const qsizetype start = FPos;
    ++FPos;
    TToken token;
    token.Type = TToken::StartTag;
    token.OriginalName = ReadName();
    token.Name = token.OriginalName.toLower();
    for (;;) {
      while (FPos < FHtml.size() && (IsSpace(FHtml[FPos]) || FHtml[FPos] == '/')) {
        // The last character of the run decides: "<br/>" is self-closing, "<br/ >" is not.
        token.SelfClosing = FHtml[FPos] == '/';
        ++FPos;
      }
      if (FPos >= FHtml.size()) return false;
      if (FHtml[FPos] == '>') {
        ++FPos;
        break;
      }
      // A slash followed by another attribute was only a separator.
      token.SelfClosing = false;
      if (!ReadAttribute(token)) return false;
    }
    token.Raw = FHtml.mid(start, FPos - start);
    FlushText();
    FTokens << token;
    // The start tag is already in the list at this point; its content is skipped and only the end
    // tag is added, so the held text never becomes a token.
    if (kRawTextElements.contains(token.Name) && !token.SelfClosing) return SkipRawText(token.Name);
    // This element has no end tag in HTML: everything behind it is its content, so reading ends
    // here.
    if (token.Name == "plaintext") FPos = FHtml.size();
    return true;
  }

  bool ReadAttribute(TToken& token) {
    const qsizetype start = FPos;
    // A "=" in first place belongs to the name, so "<a =x>" has one attribute named "=x" without a
    // value.
    while (FPos < FHtml.size() && !IsSpace(FHtml[FPos]) && FHtml[FPos] != '>' &&
           FHtml[FPos] != '/' && (FHtml[FPos] != '=' || FPos == start))
      ++FPos;
    TAttribute attribute;
    attribute.Name = FHtml.mid(start, FPos - start).toLower();
    // Looks past blanks without consuming them. In "nowrap width=5" no "=" follows the first name,
    // so its Raw ends at "nowrap"; in "width = 5" the blanks and the value become part of Raw.
    qsizetype look = FPos;
    while (look < FHtml.size() && IsSpace(FHtml[look])) ++look;
    if (look < FHtml.size() && FHtml[look] == '=') {
      FPos = look + 1;
      while (FPos < FHtml.size() && IsSpace(FHtml[FPos])) ++FPos;
      if (FPos >= FHtml.size()) return false;
      const QChar quote = FHtml[FPos];
      if (quote == '"' || quote == '\'') {
        const qsizetype end = FHtml.indexOf(quote, FPos + 1);
        if (end < 0) return false;
        attribute.Value = DecodeEntities(FHtml.mid(FPos + 1, end - FPos - 1));
        FPos = end + 1;
      } else {
        // A slash does not end an unquoted value: "<a name=x/>" has the value "x/" and is not
        // self-closing.
        const qsizetype valueStart = FPos;
        while (FPos < FHtml.size() && !IsSpace(FHtml[FPos]) && FHtml[FPos] != '>') ++FPos;
        attribute.Value = DecodeEntities(FHtml.mid(valueStart, FPos - valueStart));
      }
    }
    attribute.Raw = FHtml.mid(start, FPos - start);
    token.Attributes << attribute;
    return true;
  }

  // Skips the content of a raw text element up to and including its end
  // tag; without one the rest of the fragment belongs to it.
  bool SkipRawText(const QString& name) {
    const QString endTag = "</" + name;
    for (;;) {
      const qsizetype end = FHtml.indexOf(endTag, FPos, Qt::CaseInsensitive);
      if (end < 0) return false;
      const qsizetype after = end + endTag.size();
      // The match is only the front of a longer name, such as "</scripts" for "script", so the
      // search goes on behind it.
      if (after < FHtml.size() && (IsNameChar(FHtml[after]))) {
        FPos = after;
        continue;
      }
      const qsizetype close = FHtml.indexOf('>', after);
      if (close < 0) return false;
      TToken token;
      token.Type = TToken::EndTag;
      token.Name = name;
      token.OriginalName = name;
      token.Raw = FHtml.mid(end, close + 1 - end);
      FTokens << token;
      FPos = close + 1;
      return true;
    }
  }

  const QString& FHtml;
  qsizetype FPos = 0;
  QString FText;
  QList<TToken> FTokens;
};

// The reference inside the temporary tokenizer lasts only for this call; the tokens hold strings
// of their own.
QList<TToken> Tokenize(const QString& html) { return TTokenizer(html).Run(); }

// ---- The allow-list ---------------------------------------------------------

const QSet<QString> kVoidElements = {"br", "img", "hr", "wbr"};

// Accepted on every allowed element, in addition to its own set; a style must also pass
// IsSafeStyle.
const QSet<QString> kCommonAttributes = {"class", "style", "title", "align", "id", "dir"};

// Maps each allowed element to the attributes it may carry beyond the common ones; an empty set
// means the common ones alone. Entries must be lower case, because the tokenizer lowers names
// before the lookup. An attribute whose value can load or run something needs a check in Clean as
// well as an entry here.
const QHash<QString, QSet<QString>>& AllowedElements() {
  static const QHash<QString, QSet<QString>> elements = {
      {"font", {"color", "size", "face"}},
      {"a", {"href", "name"}},
      {"img", {"src", "width", "height", "alt", "border", "vspace", "hspace"}},
      {"br", {"clear"}},
      {"hr", {"size", "width", "noshade", "color"}},
      {"table", {"border", "cellspacing", "cellpadding", "width", "height", "bgcolor"}},
      {"tr", {"valign", "bgcolor", "height"}},
      {"td", {"colspan", "rowspan", "width", "height", "nowrap", "valign", "bgcolor"}},
      {"th", {"colspan", "rowspan", "width", "height", "nowrap", "valign", "bgcolor"}},
      {"b", {}},
      {"i", {}},
      {"u", {}},
      {"s", {}},
      {"strike", {}},
      {"strong", {}},
      {"em", {}},
      {"small", {}},
      {"big", {}},
      {"sub", {}},
      {"sup", {}},
      {"span", {}},
      {"div", {}},
      {"p", {}},
      {"center", {}},
      {"blockquote", {}},
      {"pre", {}},
      {"code", {}},
      {"tt", {}},
      {"nobr", {}},
      {"ul", {}},
      {"ol", {}},
      {"li", {}},
      {"thead", {}},
      {"tbody", {}},
      {"tfoot", {}},
      {"h1", {}},
      {"h2", {}},
      {"h3", {}},
      {"h4", {}},
      {"h5", {}},
      {"h6", {}},
      {"wbr", {}},
      {"cite", {}},
      {"q", {}}};
  return elements;
}

// Compares without blanks, control characters and letter case, so "URL (x)" is found as "url(".
// Backslashes and comment openings are refused outright, because CSS lets them spell or split a
// word in ways this plain search would not see.
bool IsSafeStyle(const QString& style) {
  QString compact;
  for (QChar c : style) {
    if (c.unicode() > ' ') compact += c.toLower();
  }
  static const QStringList forbidden = {
      "expression", "javascript:",  "vbscript:", "url(", "behavior",
      "@import",    "-moz-binding", "\\",        "/*"};
  for (const QString& word : forbidden) {
    if (compact.contains(word)) return false;
  }
  return true;
}

// The closing "/" makes the prefix test in LocalPictureFile stop at a folder border: "/app/pics/"
// does not match "/app/pics2/a.gif". An empty folder stays empty, and then no picture is accepted.
QString CleanFolder(const QString& folder) {
  if (folder.isEmpty()) return QString();
  QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  if (!clean.endsWith('/')) clean += '/';
  return clean;
}

struct TOpenElement {
  QString Name;
  QString OriginalName;
};

}  // namespace

THtmlSanitizer::THtmlSanitizer(QString pictureFolder) : FFolder(CleanFolder(pictureFolder)) {}

// Judges the link by the word before its first colon, once blanks and control characters are gone:
// a "javascript:" broken by a tab or line end is still read as that kind. The value must have its
// entities decoded beforehand, as Clean does by passing Value.
bool THtmlSanitizer::IsAllowedLink(const QString& href) {
  QString compact;
  for (QChar c : href) {
    if (c.unicode() > ' ') compact += c;
  }
  const qsizetype colon = compact.indexOf(':');
  // A link without a kind is refused too: "page.htm" has no colon, and ":x" has nothing before it.
  if (colon <= 0) return false;
  const QString kind = compact.left(colon).toLower();
  static const QSet<QString> kinds = {"id", "rm", "zb", "mic", "mic1", "http", "https", "mailto"};
  return kinds.contains(kind);
}

// Gives the cleaned absolute path of a picture below the folder, or an empty string as refusal.
// Clean and PictureFiles both ask here, so a picture that is kept is also one that is listed.
QString THtmlSanitizer::LocalPictureFile(const QString& src) const {
  if (FFolder.isEmpty()) return QString();
  QString path = src.trimmed();
  // Percent escapes, queries and fragments would make the shown file differ
  // from the checked one.
  if (path.contains('%') || path.contains('?') || path.contains('#')) return QString();
  if (path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
    path = QUrl(path).toLocalFile();
    if (path.isEmpty()) return QString();
  }
  path.replace('\\', '/');
  // A relative path has no folder to be resolved against here, and a web address is no absolute
  // path, so both end at this test.
  if (!QDir::isAbsolutePath(path)) return QString();
  // Has to come before the prefix test, as it resolves "..": with the folder "/app/pics/", the
  // path "/app/pics/../x.gif" becomes "/app/x.gif" and is refused.
  path = QDir::cleanPath(path);
#if defined(Q_OS_WIN)
  const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
  const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
  if (!path.startsWith(FFolder, cs) || path.size() == FFolder.size()) return QString();
  return path;
}

// Goes through the tokens once and keeps a stack of the start tags written that still need an end
// tag. End tags come from this stack and not from the input, so the output closes its elements in
// the right order even when the input does not.
QString THtmlSanitizer::Clean(const QString& html) const {
  QString out;
  out.reserve(html.size());
  QList<TOpenElement> open;
  for (const TToken& token : Tokenize(html)) {
    switch (token.Type) {
      case TToken::Text:
        out += token.Raw;
        break;
      case TToken::Comment: {
        // Comments carry nothing a line needs but the line-break mark; one
        // that holds markup is dropped, so no reader can disagree about
        // where it ends.
        const QStringView inner = QStringView(token.Raw).mid(4, token.Raw.size() - 7);
        if (!inner.contains('<') && !inner.contains('>') && !inner.contains(u"--"))
          out += token.Raw;
        break;
      }
      case TToken::StartTag: {
        const auto element = AllowedElements().constFind(token.Name);
        // Leaves the switch, so only the tag is lost: "<blink>hi</blink>" gives "hi". Its end tag
        // later finds nothing open.
        if (element == AllowedElements().constEnd()) break;
        bool changed = false;
        bool dropElement = false;
        QStringList kept;
        for (const TAttribute& attribute : token.Attributes) {
          bool keep =
              kCommonAttributes.contains(attribute.Name) || element->contains(attribute.Name);
          if (keep && attribute.Name == "href") keep = IsAllowedLink(attribute.Value);
          if (keep && attribute.Name == "style") keep = IsSafeStyle(attribute.Value);
          // Sets keep afresh, unlike the tests above: src is judged by its file alone, whichever
          // element carries it, and a refused one drops the whole tag below.
          if (attribute.Name == "src") keep = !LocalPictureFile(attribute.Value).isEmpty();
          // Angle brackets belong in no value; written out they would make
          // readers of the markup disagree about where the tag ends.
          if (attribute.Raw.contains('<') || attribute.Raw.contains('>')) keep = false;
          if (attribute.Name == "src" && !keep) dropElement = true;
          if (keep)
            kept << attribute.Raw;
          else
            changed = true;
        }
        // An img without any src is dropped as well; none_of is also true for an empty attribute
        // list.
        if (token.Name == "img" && !dropElement) {
          dropElement = std::none_of(token.Attributes.begin(), token.Attributes.end(),
                                     [](const TAttribute& a) { return a.Name == "src"; });
        }
        // Leaves before the push, so a dropped element is not on the stack.
        if (dropElement) break;
        // A tag that lost nothing is copied as written. Otherwise it is put together from the kept
        // attributes: "<FONT color=red onclick=x>" becomes "<FONT color=red>".
        if (changed) {
          out += '<' + token.OriginalName;
          for (const QString& attribute : kept) out += ' ' + attribute;
          // The blank before the slash is needed: directly behind an unquoted "width=5" the slash
          // would be read as part of the value.
          out += token.SelfClosing ? QStringLiteral(" />") : QStringLiteral(">");
        } else {
          out += token.Raw;
        }
        if (!kVoidElements.contains(token.Name) && !token.SelfClosing)
          open << TOpenElement{token.Name, token.OriginalName};
        break;
      }
      case TToken::EndTag: {
        // Searches from the innermost element outwards. Elements opened later are closed first:
        // "<b><i>x</b>" gives "<b><i>x</i></b>", and an "</i>" after that is dropped.
        qsizetype at = open.size() - 1;
        while (at >= 0 && open[at].Name != token.Name) --at;
        if (at < 0) break;  // nothing of that name is open
        while (open.size() - 1 > at) out += "</" + open.takeLast().OriginalName + '>';
        // Written from its name alone: whatever else stands before the end
        // tag's '>' (another tag's start, a script) is not carried along.
        out += "</" + open.takeLast().OriginalName + '>';
        break;
      }
    }
  }
  while (!open.isEmpty()) out += "</" + open.takeLast().OriginalName + '>';
  return out;
}

// Lists the accepted files in the order of their first appearance, each once, in the cleaned form
// that LocalPictureFile returns and not as the tag spells them.
QStringList THtmlSanitizer::PictureFiles(const QString& cleanHtml) const {
  QStringList files;
  // Saves the tokenizing for lines without a picture; the word "src" in plain text merely costs
  // the full pass.
  if (!cleanHtml.contains(QStringLiteral("src"), Qt::CaseInsensitive)) return files;
  for (const TToken& token : Tokenize(cleanHtml)) {
    if (token.Type != TToken::StartTag || token.Name != "img") continue;
    for (const TAttribute& attribute : token.Attributes) {
      if (attribute.Name != "src") continue;
      const QString file = LocalPictureFile(attribute.Value);
      if (!file.isEmpty() && !files.contains(file)) files << file;
    }
  }
  return files;
}

namespace {

// Without its id the released element is not found again, so a second release finds nothing unless
// another element has the same id.
QString StartTagWithoutId(const TToken& token) {
  QString out = '<' + token.OriginalName;
  for (const TAttribute& attribute : token.Attributes) {
    if (attribute.Name != "id") out += ' ' + attribute.Raw;
  }
  return out + (token.SelfClosing ? QStringLiteral(" />") : QStringLiteral(">"));
}

QString PlainTextHtml(const QList<TToken>& tokens) {
  QString out;
  for (const TToken& token : tokens) {
    if (token.Type == TToken::Text)
      out += EscapeText(DecodeEntities(token.Raw));
    else if (token.Type == TToken::StartTag && token.Name == "br")
      out += QStringLiteral("<BR>");
  }
  return out;
}

}  // namespace

// Removes the id from the first element that carries it and replaces its content: PlainText keeps
// text and line breaks, any other choice leaves the element empty. html is rewritten from the
// tokens, so what the tokenizer drops, such as declarations or unfinished markup, is gone
// afterwards. When the id is not found, html stays untouched and the result is false.
bool ReleaseHtmlElement(QString& html, const QString& id, TElementContent content) {
  const QList<TToken> tokens = Tokenize(html);
  qsizetype startIndex = -1;
  for (qsizetype i = 0; i < tokens.size() && startIndex < 0; ++i) {
    if (tokens[i].Type != TToken::StartTag) continue;
    for (const TAttribute& attribute : tokens[i].Attributes) {
      if (attribute.Name == "id" && attribute.Value == id) startIndex = i;
    }
  }
  if (startIndex < 0) return false;
  const TToken& start = tokens[startIndex];
  // The element's end: the end tag that closes it, counting nested
  // elements of the same name; without one it runs to the fragment's end.
  qsizetype endIndex = tokens.size();
  if (!kVoidElements.contains(start.Name) && !start.SelfClosing) {
    int depth = 0;
    for (qsizetype i = startIndex + 1; i < tokens.size(); ++i) {
      // Text and comment tokens have an empty Name, so they are passed over here too.
      if (tokens[i].Name != start.Name) continue;
      if (tokens[i].Type == TToken::StartTag && !tokens[i].SelfClosing) ++depth;
      // The count drops only at end tags. In "<b id=x><b>y</b></b>" the inner start tag raises
      // depth to 1, the first end tag lowers it to 0, and the second finds 0 and is the end.
      if (tokens[i].Type == TToken::EndTag && depth-- == 0) {
        endIndex = i;
        break;
      }
    }
  } else {
    // Nothing lies between start and end, so the content step below is skipped.
    endIndex = startIndex + 1;
  }
  QString out;
  for (qsizetype i = 0; i < startIndex; ++i) out += tokens[i].Raw;
  out += StartTagWithoutId(start);
  if (content == TElementContent::PlainText && endIndex > startIndex + 1)
    out += PlainTextHtml(tokens.mid(startIndex + 1, endIndex - startIndex - 1));
  // Begins with the element's own end tag; when none was found, nothing follows.
  for (qsizetype i = endIndex; i < tokens.size(); ++i) out += tokens[i].Raw;
  html = out;
  return true;
}

// Entities are decoded only after the tags are split off, so "&lt;b&gt;" comes out as the
// characters "<b>" and is not taken for a tag. The result is plain text and needs escaping before
// it goes into HTML again.
QString HtmlPlainText(const QString& html) {
  QString out;
  for (const TToken& token : Tokenize(html)) {
    if (token.Type == TToken::Text)
      out += DecodeEntities(token.Raw);
    else if (token.Type == TToken::StartTag && token.Name == "br")
      out += '\n';
  }
  return out;
}
