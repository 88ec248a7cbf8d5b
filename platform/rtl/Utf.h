// Internal: UTF-8 and UTF-16 conversions shared by the platform's text formats (COM strings,
// form files, XML documents, registry files). Each format decides what a malformed text means;
// these give the pieces it needs to decide.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

// Whether Cp is a UTF-16 surrogate (U+D800 to U+DFFF), which is no character of its own.
constexpr bool IsSurrogate(char32_t Cp) { return Cp >= 0xD800 && Cp <= 0xDFFF; }

// Appends code point Cp (at most U+10FFFF) to Out as UTF-8.
void AppendUtf8(std::string& Out, char32_t Cp);
// Appends code point Cp (at most U+10FFFF) to Out as UTF-16: one unit, or a surrogate pair
// above U+FFFF.
void AppendUtf16(std::u16string& Out, char32_t Cp);

// The well-formed UTF-8 sequence at S[I] (shortest form, no surrogate, at most U+10FFFF):
// returns its length, 1 to 4, and sets Cp; returns 0 and leaves Cp alone when the bytes there
// are none (I at or past the end included).
std::size_t DecodeUtf8(std::string_view S, std::size_t I, char32_t& Cp);
// The code point at U[I] (I < U.size()): a surrogate pair returns 2 and sets the pair's code
// point, any other unit returns 1 and sets the unit itself, so an unpaired surrogate comes back
// as it is for the caller to judge (IsSurrogate).
std::size_t DecodeUtf16(std::u16string_view U, std::size_t I, char32_t& Cp);

// UTF-16 of UTF-8 text. A byte that starts no well-formed sequence stands for itself (the
// character of that number).
std::u16string Utf8ToUtf16(std::string_view S);
// UTF-8 of UTF-16 text. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view U);

}  // namespace vcl
