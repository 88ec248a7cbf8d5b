/*
 * Converts single code points to UTF-8 or UTF-16 and back, and chains those steps into
 * whole-string conversions. Utf8ToUtf16 walks the bytes with DecodeUtf8 and hands each code point
 * to AppendUtf16. Utf16ToUtf8 walks the units with DecodeUtf16 and hands each one to AppendUtf8.
 */
#include "rtl/Utf.h"

namespace vcl {

// The branch is picked by how many bits Cp needs, with 6 payload bits per continuation byte. For
// example, U+00E9 becomes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& Out, char32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& Out, char32_t Cp) {
  if (Cp >= 0x10000) {
    // This leaves 20 bits, split into 10 high and 10 low. For example, U+1F600 becomes 0xF600,
    // which gives 0xD83D and then 0xDE00.
    Cp -= 0x10000;
    Out += static_cast<char16_t>(0xD800 + (Cp >> 10));
    Out += static_cast<char16_t>(0xDC00 + (Cp & 0x3FF));
  } else {
    Out += static_cast<char16_t>(Cp);
  }
}

std::size_t DecodeUtf8(std::string_view S, std::size_t I, char32_t& Cp) {
  if (I >= S.size()) return 0;
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(S[I + k]); };
  const unsigned char c = b(0);
  if (c < 0x80) {
    Cp = c;
    return 1;
  }
  // Lead bytes 0xC0 and 0xC1 are refused because they could only start overlong two-byte forms.
  // Lead bytes 0xF5 and above are refused because they would start code points past U+10FFFF.
  const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || I + n > S.size()) return 0;
  // Keeps only the payload bits of the lead byte: 5, 4 or 3 of them for a 2-, 3- or 4-byte
  // sequence.
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  // Refuses overlong three- and four-byte forms, values past U+10FFFF and encoded surrogates.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || IsSurrogate(cp)) return 0;
  Cp = cp;
  return n;
}

std::size_t DecodeUtf16(std::u16string_view U, std::size_t I, char32_t& Cp) {
  const char32_t u = U[I];
  // A pair is taken only as a high surrogate directly followed by a low one. Any other surrogate
  // is returned alone.
  if (u >= 0xD800 && u < 0xDC00 && I + 1 < U.size() && U[I + 1] >= 0xDC00 && U[I + 1] < 0xE000) {
    Cp = 0x10000 + ((u - 0xD800) << 10) + (U[I + 1] - 0xDC00u);
    return 2;
  }
  Cp = u;
  return 1;
}

std::u16string Utf8ToUtf16(std::string_view S) {
  std::u16string out;
  // UTF-16 never needs more units than the UTF-8 has bytes, so this reservation is enough.
  out.reserve(S.size());
  for (std::size_t i = 0; i < S.size();) {
    // Cp is preset to the raw byte because a failed decode leaves Cp unchanged. That byte's value
    // is then appended and the loop steps one byte; for example, 0xFF gives U+00FF.
    char32_t cp = static_cast<unsigned char>(S[i]);
    const std::size_t n = DecodeUtf8(S, i, cp);
    AppendUtf16(out, cp);
    i += n > 0 ? n : 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view U) {
  std::string out;
  out.reserve(U.size());
  for (std::size_t i = 0; i < U.size();) {
    char32_t cp = 0;
    i += DecodeUtf16(U, i, cp);
    AppendUtf8(out, IsSurrogate(cp) ? 0xFFFD : cp);
  }
  return out;
}

}  // namespace vcl
