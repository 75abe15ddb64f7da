// Any bytes as an update's signed statement: either refused, or one that
// formats back to exactly the same three lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/updatesignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<TUpdateSignature> signature = TUpdateSignature::Parse(text);
  if (!signature) return 0;
  const std::optional<TUpdateSignature> again = TUpdateSignature::Parse(signature->Format());
  if (!again || again->Sha256Hex != signature->Sha256Hex || again->Size != signature->Size ||
      again->Signature != signature->Signature)
    std::abort();
  return 0;
}
