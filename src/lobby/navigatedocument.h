#pragma once
// The room directory's document: the web service's answer is the text
//   response( {"total": ..., "area": [ {"%itemid%": ..., ...}, ... ]} )
// read as data, never run as a script. Anything but exactly that call with
// one JSON object of those members is refused as a whole, so a bad answer
// never half-changes the list.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One area of the directory.
struct TNavigateRecord {
  static constexpr int kNameBytes = 50;
  static constexpr int kUrlBytes = 200;

  int32_t ItemId = 0;
  QString Name;  // at most kNameBytes GBK bytes
  int32_t KindId = 0;
  int32_t ImgId = 0;
  int32_t Count = -1;  // negative: unknown
  QString Url;         // at most kUrlBytes GBK bytes
};

struct TNavigateDocument {
  QString Total;                       // shown as it comes
  std::vector<TNavigateRecord> Areas;  // in display order, each ItemId once
};

// The largest answer read; a longer one is a failed fetch.
constexpr qsizetype kMaxNavigateDocumentBytes = 1024 * 1024;

// Nothing when the text is not exactly the call above, when a numeric
// member is missing or not a whole number, or when "area" is not an array
// of objects. A later area with the ItemId of an earlier one is left out.
std::optional<TNavigateDocument> ParseNavigateDocument(const QByteArray& text);
