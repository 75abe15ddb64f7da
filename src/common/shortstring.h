#pragma once
// Short strings inside fixed-width fields of binary records: one length
// byte, then that many GBK bytes. The field's width counts the length
// byte, so a field of width w holds at most min(w - 1, 255) text bytes.

#include <QString>

namespace shortstring {

// The most text bytes a field of this width can hold.
constexpr int Capacity(int width) { return width <= 1 ? 0 : (width - 1 < 255 ? width - 1 : 255); }

// Reads the text of a field. A length byte of 0 gives the empty text; one
// larger than the field allows reads only the bytes the field holds, and a
// lead byte left without its second byte at the end is dropped.
QString Read(const unsigned char* field, int width);

// Writes text into the field: cut to the field's capacity without splitting
// a GBK character, the bytes after the text zeroed.
void Write(unsigned char* field, int width, const QString& text);

}  // namespace shortstring

// A short-string field of a record, Width bytes including the length byte.
template <int Width>
struct TShortStringField {
  static_assert(Width >= 2, "a short string field needs a length byte and text");
  static constexpr int MaxBytes = shortstring::Capacity(Width);

  QString Get() const { return shortstring::Read(Bytes, Width); }
  void Set(const QString& text) { shortstring::Write(Bytes, Width, text); }

  unsigned char Bytes[Width] = {};
};
