/*
 * Turns the directory answer into a TNavigateDocument in steps: strip the call around it, parse
 * the rest as JSON, then convert each area through the member helpers. An empty optional from a
 * helper travels up and refuses the whole document, so the caller gets either a complete result or
 * nothing.
 */
#include "lobby/navigatedocument.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "common/gbk.h"
#include "common/lobbymessages.h"

namespace {

using nlohmann::json;

constexpr char kCallOpen[] = "response(";
constexpr char kCallClose = ')';

// A member that must be a whole number: a JSON integer, or a text holding
// a decimal number. Both fit 32 bits.
std::optional<int32_t> NumberMember(const json& area, const char* name) {
  const auto it = area.find(name);
  if (it == area.end()) return std::nullopt;
  // A number written as 3.0 is a float to the parser and is refused. Reading 64 bits first lets
  // the range check see 3000000000 and refuse it instead of wrapping it.
  if (it->is_number_integer()) {
    const int64_t value = it->get<int64_t>();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
      return std::nullopt;
    return static_cast<int32_t>(value);
  }
  if (it->is_string())
    return DecimalNumber(QString::fromStdString(it->get<std::string>()).trimmed());
  return std::nullopt;
}

// A member taken as text: a string as it is, anything else as JSON writes it.
QString TextOf(const json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// A missing member is an empty text, while an object or array is an error. Other values take their
// JSON spelling, so null becomes "null".
std::optional<QString> TextMember(const json& area, const char* name, int maxBytes) {
  const auto it = area.find(name);
  if (it == area.end()) return QString();
  if (it->is_object() || it->is_array()) return std::nullopt;
  return gbk::cut(TextOf(*it), maxBytes);
}

std::optional<TNavigateRecord> AreaOf(const json& area) {
  if (!area.is_object()) return std::nullopt;
  const auto id = NumberMember(area, "%itemid%");
  const auto kind = NumberMember(area, "%kindid%");
  const auto img = NumberMember(area, "%imgid%");
  const auto count = NumberMember(area, "%count%");
  const auto name = TextMember(area, "%name%", TNavigateRecord::kNameBytes);
  const auto url = TextMember(area, "%url%", TNavigateRecord::kUrlBytes);
  if (!id || !kind || !img || !count || !name || !url) return std::nullopt;
  return TNavigateRecord{*id, *name, *kind, *img, *count, *url};
}

}  // namespace

std::optional<TNavigateDocument> ParseNavigateDocument(const QByteArray& text) {
  // sizeof counts the terminating zero: 10 - 1 = 9 characters.
  const qsizetype openSize = static_cast<qsizetype>(sizeof(kCallOpen) - 1);
  // The match is exact at both ends: a semicolon or line break after the bracket refuses the
  // answer.
  if (text.size() > kMaxNavigateDocumentBytes || !text.startsWith(kCallOpen) ||
      !text.endsWith(kCallClose) || text.size() < openSize + 1)
    return std::nullopt;
  const QByteArray inner = text.mid(openSize, text.size() - openSize - 1);
  // With exceptions off, bad JSON, including an empty text, comes back as a discarded value.
  const json object = json::parse(inner.constData(), inner.constData() + inner.size(), nullptr,
                                  /*allow_exceptions=*/false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;

  TNavigateDocument document;
  const auto total = object.find("total");
  if (total != object.end()) document.Total = TextOf(*total);
  const auto areas = object.find("area");
  // An answer without "area" is a valid, empty directory, not a failure.
  if (areas == object.end()) return document;
  if (!areas->is_array()) return std::nullopt;
  std::unordered_set<int32_t> seen;
  for (const json& area : *areas) {
    std::optional<TNavigateRecord> record = AreaOf(area);
    if (!record) return std::nullopt;
    // Ids 5, 7, 5 give two records, the first 5 winning. The repeat has already been converted by
    // then, so a malformed one still refuses the document.
    if (!seen.insert(record->ItemId).second) continue;
    document.Areas.push_back(std::move(*record));
  }
  return document;
}
