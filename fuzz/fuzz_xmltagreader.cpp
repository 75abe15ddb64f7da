// The XML data files are read from the program folder, which anyone may
// edit. Whatever they hold, reading must not crash, every tree must hang
// together (each child's parent is the element holding it, no element
// nested deeper than the bound, no blank text node) and ParseXmlText must
// agree with the parser it is made of.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "chat/xmltagreader.h"
#include "common/gbk.h"

namespace {

// Checks one tree and gives it as a line, to compare two readings.
QString Check(const TXMLTag& tag, const TXMLTag* parent, int depth) {
  if (tag.Parent() != parent || depth > kMaxXmlDepth) std::abort();
  if (tag.NodeType() != TXMLNodeType::Element) std::abort();
  QString out = tag.Name() + '[';
  for (const TXMLAttribute& a : tag.Attributes()) {
    if (tag.GetAttribute(a.first) != a.second) std::abort();
    out += a.first + '=' + a.second + ';';
  }
  out += "](";
  int elements = 0;
  for (const auto& child : tag.Children()) {
    if (child->NodeType() == TXMLNodeType::Element) {
      ++elements;
      out += Check(static_cast<const TXMLTag&>(*child), &tag, depth + 1);
    } else {
      const auto& text = static_cast<const TXMLCData&>(*child);
      if (text.Name() == QLatin1String("#TEXT") &&
          std::all_of(text.Content().begin(), text.Content().end(),
                      [](QChar c) { return c.unicode() <= 0x20; }))
        std::abort();
      out += '\'' + text.Name() + ':' + text.Content() + '\'';
    }
    out += ',';
  }
  if (tag.ChildTags().size() != elements) std::abort();
  for (const TXMLTag* named : tag.ChildTagsNamed(tag.Name()))
    if (named->Name() != tag.Name()) std::abort();
  tag.ElementText();
  return out + ')';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  // The colour words and emotions are GBK files, the gift lists UTF-8.
  for (const QString& text : {gbk::decode(bytes), QString::fromUtf8(bytes)}) {
    TXMLTagParser parser;
    const bool ok = parser.Parse(text);
    if (ok != parser.Error().message.isEmpty()) std::abort();
    const int count = parser.Count();
    QString firstTree;
    for (int i = 0; i < count; ++i) {
      const auto tree = parser.TakeFirst();
      if (!tree || parser.Count() != count - i - 1) std::abort();
      const QString line = Check(*tree, nullptr, 1);
      if (i == 0) firstTree = line;
    }
    if (parser.TakeFirst()) std::abort();
    const auto first = ParseXmlText(text);
    if (static_cast<bool>(first) != (ok && count > 0)) std::abort();
    if (first && Check(*first, nullptr, 1) != firstTree) std::abort();
  }
  return 0;
}
