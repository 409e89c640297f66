// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SoundList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace tessarine {

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool IsListableFile(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  // Links and file systems without a type in the entry: ask for the target.
  struct stat info {};
  const std::string path = folder + "/" + entry.d_name;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

namespace {

// Decodes one character of a name; a byte that does not start valid UTF-8 is
// taken as the Latin-1 character of that byte (names copied from old disks).
char32_t NextCharacter(const std::string& s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(at);
  int length = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    c = b0 & 0x07;
  }
  if (length == 0 || at + static_cast<std::size_t>(length) > s.size()) {
    ++at;
    return b0;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char b = byte(at + static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      ++at;
      return b0;
    }
    c = (c << 6) | (b & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return b0;
  }
  at += static_cast<std::size_t>(length);
  return c;
}

// The punctuation and symbols of file names in the order the word sort gives
// them; all come before the digits, which come before the letters.
constexpr std::string_view kSymbolOrder = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";
constexpr std::uint32_t kDigitWeight = 0x100;
constexpr std::uint32_t kLetterWeight = 0x200;
constexpr std::uint32_t kOtherWeight = 0x1000;  // + code point

// The letters of U+0100..U+017F by their base letter, upper case for capitals.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi"
    "##JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo##RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// The letters of U+00C0..U+00FF the same way; '#' marks what is not a plain
// accented letter.
constexpr std::string_view kLatin1Letters = "AAAAAA#CEEEEIIIIDNOOOOO#OUUUUY##aaaaaa#ceeeeiiiidnooooo#ouuuuy#y";

struct Element {
  std::uint32_t primary = 0;
  std::uint32_t accent = 0;  // 0 for a plain letter, the same for both cases
  std::uint8_t upper = 0;
};

struct SortKey {
  std::vector<Element> elements;
  // Hyphens and apostrophes: (position among the elements, character).
  std::vector<std::pair<std::size_t, char32_t>> ignored;
};

void AddLetter(SortKey& key, char base, std::uint32_t accent) {
  const bool upper = base >= 'A' && base <= 'Z';
  const char lower = upper ? static_cast<char>(base + 32) : base;
  key.elements.push_back({kLetterWeight + static_cast<std::uint32_t>(lower - 'a'), accent,
                          static_cast<std::uint8_t>(upper ? 1 : 0)});
}

void AddExpansion(SortKey& key, std::string_view letters, std::uint32_t accent) {
  for (char c : letters) AddLetter(key, c, accent);
}

void AddCharacter(SortKey& key, char32_t c) {
  if (c == U'-' || c == U'\'') {
    key.ignored.emplace_back(key.elements.size(), c);
    return;
  }
  if (c < 0x20 || c == 0x7F) return;  // control characters carry no weight
  if (c < 0x80) {
    const char a = static_cast<char>(c);
    if (const std::size_t at = kSymbolOrder.find(a); at != std::string_view::npos) {
      key.elements.push_back({1 + static_cast<std::uint32_t>(at), 0, 0});
    } else if (a >= '0' && a <= '9') {
      key.elements.push_back({kDigitWeight + static_cast<std::uint32_t>(a - '0'), 0, 0});
    } else if ((a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z')) {
      AddLetter(key, a, 0);
    } else {
      key.elements.push_back({kOtherWeight + c, 0, 0});
    }
    return;
  }
  // Combining accents belong to the letter before them.
  if (c >= 0x300 && c <= 0x36F) {
    if (!key.elements.empty()) key.elements.back().accent = 0x10000 + c;
    return;
  }
  switch (c) {
    case 0xC6: return AddExpansion(key, "AE", 0);
    case 0xE6: return AddExpansion(key, "ae", 0);
    case 0x152: return AddExpansion(key, "OE", 0);
    case 0x153: return AddExpansion(key, "oe", 0);
    case 0x132: return AddExpansion(key, "IJ", 0);
    case 0x133: return AddExpansion(key, "ij", 0);
    case 0xDF: return AddExpansion(key, "ss", 0);
    default: break;
  }
  if (c >= 0xC0 && c <= 0xFF && kLatin1Letters[c - 0xC0] != '#') {
    // Both cases share the lower case letter's accent.
    const char base = kLatin1Letters[c - 0xC0];
    const bool upper = base >= 'A' && base <= 'Z';
    return AddLetter(key, base, upper ? c + 0x20 : c);
  }
  if (c >= 0x100 && c <= 0x17F && kLatinExtendedA[c - 0x100] != '#') {
    const char base = kLatinExtendedA[c - 0x100];
    const bool upper = base >= 'A' && base <= 'Z';
    std::uint32_t accent = c;
    if (c == 0x178) accent = 0xFF;  // capital y with diaeresis pairs with U+00FF
    else if (upper) accent = c + 1;
    return AddLetter(key, base, accent);
  }
  key.elements.push_back({kOtherWeight + c, 0, 0});
}

SortKey MakeSortKey(const std::string& name) {
  SortKey key;
  key.elements.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) AddCharacter(key, NextCharacter(name, at));
  return key;
}

// -1, 0 or 1 as the sequences a and b compare, field by field.
template <typename T, typename Field>
int CompareBy(const std::vector<T>& a, const std::vector<T>& b, Field field) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = field(a[i]);
    const auto y = field(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

bool SoundNameLess(const std::string& a, const std::string& b) {
  const SortKey x = MakeSortKey(a);
  const SortKey y = MakeSortKey(b);
  // Letters, digits and symbols first; then accents; then case; then the
  // hyphens and apostrophes that were passed over.
  if (int r = CompareBy(x.elements, y.elements, [](const Element& e) { return e.primary; })) return r < 0;
  if (int r = CompareBy(x.elements, y.elements, [](const Element& e) { return e.accent; })) return r < 0;
  if (int r = CompareBy(x.elements, y.elements, [](const Element& e) { return e.upper; })) return r < 0;
  if (int r = CompareBy(x.ignored, y.ignored, [](const auto& e) { return e; })) return r < 0;
  return a < b;  // names the sort holds equal keep a fixed order: by bytes
}

void SortSoundNames(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), SoundNameLess); }

bool IsSoundFileName(const std::string& name) {
  static constexpr char kExtension[] = ".wav";
  if (name.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (FoldAscii(static_cast<unsigned char>(name[name.size() - 4 + i])) != kExtension[i]) return false;
  return true;
}

bool ListSoundFolder(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (IsSoundFileName(name) && IsListableFile(folder, *entry)) names->push_back(name);
  }
  SortSoundNames(*names);
  return true;
}

std::string SoundNameList::EntryText(int index) const {
  if (index < 0 || index >= EntryCount()) return {};
  return entries[static_cast<std::size_t>(index)];
}

void SoundNameList::SelectEntry(int index) { selected = (index >= 0 && index < EntryCount()) ? index : -1; }

}  // namespace tessarine
