// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/FolderText.h"

#include <cstdint>

namespace tessarine {

namespace {

// Splits folder paths at either kind of separator and converts them between UTF-8 and the bytes a
// setup file stores. FolderBytesToUtf8 chooses between UTF-8 and Windows-1252 at each position,
// while FolderBytesForFile converts a whole path or leaves all of it as it was. Both rely on
// Utf8SequenceLength to accept a sequence before it is copied or decoded. One table,
// kHighControls, serves both directions: indexed by byte when reading, searched by code point when
// writing.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Code points of 0x80..0x9F in Windows-1252; the rest of the page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are the longest form here, enough for code points up to U+FFFF; the callers pass
// Latin-1 values or table entries. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendWindows1252(std::string& out, std::uint8_t byte) {
  char32_t cp = byte;
  if (byte >= 0x80 && byte < 0xA0) cp = kHighControls[byte - 0x80];
  AppendUtf8(out, cp);
}

// Length of the well-formed UTF-8 sequence starting at s[i] (shortest form,
// no surrogates, at most U+10FFFF), or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // The narrowed second byte rules out overlong forms (E0 A0 starts at U+0800, F0 90 at
    // U+10000), surrogates (ED 9F ends at U+D7FF) and values above U+10FFFF (F4 8F).
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not well-formed, and this check keeps the loop
  // below inside the view.
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    const std::uint8_t lo = k == 1 ? low : 0x80;
    const std::uint8_t hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return 0;
  }
  return length;
}

// The code point of the well-formed sequence of the given length at s[i].
char32_t DecodeUtf8(std::string_view s, std::size_t i, std::size_t length) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (length == 1) return b0;
  // The mask keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  // C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t cp = b0 & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
  return cp;
}

// The Windows-1252 byte of a code point, or -1 when the page has none.
int Windows1252Byte(char32_t cp) {
  // U+0080 to U+009F go through the table, where only the undefined bytes map to themselves:
  // U+0081 gives 0x81, but U+0080 gives -1, since byte 0x80 is the euro sign.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == cp) return 0x80 + i;
  return -1;
}

}  // namespace

std::string FolderTitle(std::string_view folder) {
  std::size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1])) --end;
  // Covers the empty path as well as one made only of separators.
  if (end == 0) return std::string(folder);
  std::size_t begin = end;
  while (begin > 0 && !IsSeparator(folder[begin - 1])) --begin;
  return std::string(folder.substr(begin, end - begin));
}

std::string FolderOfFile(std::string_view filePath) {
  std::size_t end = filePath.size();
  while (end > 0 && !IsSeparator(filePath[end - 1])) --end;
  while (end > 1 && IsSeparator(filePath[end - 1])) --end;
  return std::string(filePath.substr(0, end));
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) AppendWindows1252(out, static_cast<std::uint8_t>(c));
  return out;
}

std::string FolderBytesToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      // Only this one byte is converted, and the test starts afresh at the next. A final E9 lacks
      // its two following bytes, so it is read as é and becomes C3 A9.
      AppendWindows1252(out, static_cast<std::uint8_t>(bytes[i]));
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string FolderBytesForFile(std::string_view folder) {
  std::string out;
  out.reserve(folder.size());
  std::size_t i = 0;
  while (i < folder.size()) {
    const std::size_t length = Utf8SequenceLength(folder, i);
    const int byte = length == 0 ? -1 : Windows1252Byte(DecodeUtf8(folder, i, length));
    // One character without a byte gives up the whole conversion, so the result never mixes the
    // two encodings.
    if (byte < 0) return std::string(folder);
    out += static_cast<char>(byte);
    i += length;
  }
  return out;
}

bool FolderTitlesMatch(std::string_view a, std::string_view b) {
  return a == b || FolderBytesToUtf8(a) == FolderBytesToUtf8(b);
}

}  // namespace tessarine
