#pragma once
// The reader of the program's XML data files (the colour words, the emotion
// list, the gift lists): it turns their text into trees of elements,
// attributes and text and answers the few questions the catalogues ask.
//
// The text is already decoded by the caller (GBK or UTF-8 files alike reach
// the reader as QString); an encoding named in the XML declaration is not
// consulted. expat tokenizes; the tree is built here:
// - several top-level elements may follow each other; each completed one is
//   a result, in the order in which it was completed;
// - an element still open at the end of the text is dropped with everything
//   inside it;
// - text that is blank (white space and control characters only) or outside
//   any element is dropped, other text is kept as delivered;
// - a CDATA section becomes a text node named "#CDATA".
// A fault in the text (not well-formed, mismatched end tag, duplicate
// attribute, undefined entity) stops the reading: the elements completed
// before it stay, Error() tells what and where. Input is bounded in size
// (kMaxXmlTextBytes) and nesting depth (kMaxXmlDepth); the text may not
// declare entities, so no expansion can outgrow the input.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

// Bytes of the text once encoded as UTF-8; larger text is refused whole.
inline constexpr qsizetype kMaxXmlTextBytes = 8 * 1024 * 1024;
// Elements nested deeper than this stop the reading with an error.
inline constexpr int kMaxXmlDepth = 256;

enum class TXMLNodeType : quint8 { Element = 1, Text = 3 };

class TXMLNode {
 public:
  virtual ~TXMLNode() = default;
  TXMLNode(const TXMLNode&) = delete;
  TXMLNode& operator=(const TXMLNode&) = delete;

  const QString& Name() const { return name_; }
  TXMLNodeType NodeType() const { return type_; }

 protected:
  TXMLNode(QString name, TXMLNodeType type) : name_(std::move(name)), type_(type) {}
  QString name_;

 private:
  TXMLNodeType type_;
};

class TXMLTag;

// Owns its nodes, in document order.
using TXMLNodeList = std::vector<std::unique_ptr<TXMLNode>>;
// Made by the queries; does not own the elements it lists.
using TXMLTagList = QList<TXMLTag*>;
using TXMLAttribute = QPair<QString, QString>;

class TXMLCData : public TXMLNode {
 public:
  explicit TXMLCData(const QString& text = QString());

  const QString& Content() const { return content_; }
  // A text holding "<![CDATA[" (any letter case) loses those nine characters
  // and then the first "]]>" of what remains, and the node is named "#CDATA";
  // otherwise it stays "#TEXT".
  void SetContent(const QString& text);

 private:
  QString content_;
};

class TXMLTag : public TXMLNode {
 public:
  explicit TXMLTag(const QString& name, TXMLTag* parent = nullptr);

  TXMLTag* Parent() const { return parent_; }
  const TXMLNodeList& Children() const { return children_; }
  const QList<TXMLAttribute>& Attributes() const { return attributes_; }

  TXMLTag* AddChild(const QString& name);
  TXMLCData* AddText(const QString& text);
  // Replaces the value in the attribute's place, or appends a new pair.
  void SetAttribute(const QString& name, const QString& value);
  // Empty when the attribute is absent.
  QString GetAttribute(const QString& name) const;

  TXMLTagList ChildTags() const;
  // Children whose name equals name with surrounding blanks removed; the
  // comparison is exact and case-sensitive.
  TXMLTagList ChildTagsNamed(const QString& name) const;
  TXMLTag* FindChildTag(const QString& name) const;
  // ElementText of the first child named name; empty when there is none.
  QString ChildText(const QString& name) const;
  // The first text child's content without leading and trailing blanks and
  // control characters; empty without a text child.
  QString ElementText() const;

 private:
  QList<TXMLAttribute> attributes_;
  TXMLNodeList children_;
  TXMLTag* parent_;
};

struct TXMLParseError {
  QString message;
  // Where the fault lies in the text, counted from 1; 0 for faults of the
  // whole text (too large).
  int line = 0;
  int column = 0;
};

class TXMLTagParser {
 public:
  TXMLTagParser() = default;
  ~TXMLTagParser();
  TXMLTagParser(const TXMLTagParser&) = delete;
  TXMLTagParser& operator=(const TXMLTagParser&) = delete;

  // Builds the trees of text; completed top-level elements join the list.
  // False when the text had a fault (see Error()).
  bool Parse(const QString& text);
  // Completed top-level elements not yet taken.
  int Count() const { return static_cast<int>(completed_.size()); }
  // The first of them, now the caller's; null when there is none.
  std::unique_ptr<TXMLTag> TakeFirst();
  // The fault of the last Parse; an empty message when there was none.
  const TXMLParseError& Error() const { return error_; }

 private:
  struct Builder;
  std::vector<std::unique_ptr<TXMLTag>> completed_;
  TXMLParseError error_;
};

// The first completed top-level element of text; null when there is none or
// the text has a fault.
std::unique_ptr<TXMLTag> ParseXmlText(const QString& text);

// The file's lines, each followed by CR LF; empty when the file cannot be
// read. The bytes are not decoded: the caller knows the file's encoding.
QByteArray LoadTextFile(const QString& path);
