// Any bytes as the room directory's answer: either refused, or a document
// whose areas keep their limits and whose ItemIds are each there once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "common/gbk.h"
#include "lobby/navigatedocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<TNavigateDocument> document = ParseNavigateDocument(text);
  if (!document) return 0;
  if (!text.startsWith("response(") || !text.endsWith(')')) std::abort();
  std::set<int32_t> ids;
  for (const TNavigateRecord& area : document->Areas) {
    if (gbk::byteLength(area.Name) > TNavigateRecord::kNameBytes) std::abort();
    if (gbk::byteLength(area.Url) > TNavigateRecord::kUrlBytes) std::abort();
    if (!ids.insert(area.ItemId).second) std::abort();
  }
  return 0;
}
