// SPDX-License-Identifier: GPL-3.0-or-later
#include "colors/ColorScheme.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/ColorDialog.h"
#include "platform/Notes.h"

namespace tessarine {

namespace {

// Builds, converts and exchanges the five window colours, color0 to color4. A new set comes from a
// base colour taken through packed HSV, from random draws or from pasted swatch text, and each
// route ends by restoring the four accents to the constants below. ToText writes the layout that
// FromText reads, so the two must change together. Clipboard, dialog and notes may be null and are
// tested before use.
constexpr std::uint32_t kAccentRed = 0x3224B7;
constexpr std::uint32_t kAccentRedLight = 0x7869FF;
constexpr std::uint32_t kAccentBlue = 0xB75D24;
constexpr std::uint32_t kAccentBlueLight = 0xFFA569;

int RandomByte() { return std::rand() % 256; }

std::uint32_t MakeColor(int r, int g, int b) {
  return MakeColorRef(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

// Three draws in the order blue, green, red.
std::uint32_t RandomColor() {
  // One statement per draw, because C++ leaves the evaluation order of function arguments open and
  // the channels could swap.
  const int b = RandomByte();
  const int g = RandomByte();
  const int r = RandomByte();
  return MakeColor(r, g, b);
}

// The dialog's custom colours live for the whole process, like the
// dialog's own memory of them.
struct CustomColors {
  std::array<std::uint32_t, 16> colors{};
  bool filled = false;
};
CustomColors& ProcessCustomColors() {
  static CustomColors custom;
  return custom;
}

// Truncates instead of rounding: 0.5 gives 127.5 and so 127. The channel must lie in 0 to 1 to fit
// a byte.
int ChannelByte(float channel) { return static_cast<int>(static_cast<double>(channel) * 255); }

// Splits at every separator; the text after the last one is a field too.
std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) break;
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

// The C library's atoi, without its undefined overflow: strtol saturates and
// the value then keeps its low bits, as atoi does on this platform.
int AtoiLowByte(std::string_view part) {
  // strtol needs a terminating zero, which a view need not have. "300" gives 300 & 0xFF = 44, "-1"
  // gives 255, and text without a leading number gives 0.
  const std::string s(part);
  const long value = std::strtol(s.c_str(), nullptr, 10);
  return static_cast<int>(value) & 0xFF;
}

}  // namespace

ColorScheme::ColorScheme(Clipboard* systemClipboard, ColorDialog* colorDialog, Notes* userNotes)
    : clipboard(systemClipboard), dialog(colorDialog), notes(userNotes) {
  ResetAccents();
}

void ColorScheme::ResetAccents() {
  accentRed = kAccentRed;
  accentRedLight = kAccentRedLight;
  accentBlue = kAccentBlue;
  accentBlueLight = kAccentBlueLight;
}

void ColorScheme::SetSchemeColors(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t c3,
                                  std::uint32_t c4) {
  color0 = c0;
  color1 = c1;
  color2 = c2;
  color3 = c3;
  color4 = c4;
  ResetAccents();
}

// Each part is cut to a whole number, so converting back can differ slightly. Red 255, green 128,
// blue 0 gives value 100, saturation 100 and hue 60 * (1 - 0.498) = 30.1, packed as 0x6464001E.
std::uint32_t ColorScheme::RgbToHsv(std::uint32_t color) {
  const double scale = 1.0 / 255;
  const float r = static_cast<float>(RedOf(color) * scale);
  const float g = static_cast<float>(GreenOf(color) * scale);
  const float b = static_cast<float>(BlueOf(color) * scale);
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float delta = max - min;
  double saturation = 0;
  double hue = 0;
  if (max != 0) {
    saturation = static_cast<double>(delta) / max;
    // Greys have delta 0: skipping them avoids dividing by zero and leaves hue 0.
    if (saturation != 0) {
      const double rc = (static_cast<double>(max) - r) / delta;
      const double gc = (static_cast<double>(max) - g) / delta;
      const double bc = (static_cast<double>(max) - b) / delta;
      if (r == max) {
        hue = bc - gc;
      } else if (g == max) {
        hue = 2 + rc - bc;
      } else {
        hue = 4 + gc - rc;
      }
      hue *= 60;
      if (hue < 0) hue += 360;
    }
  }
  const auto valuePercent = static_cast<std::uint32_t>(static_cast<int>(static_cast<double>(max) * 100));
  const auto saturationPercent = static_cast<std::uint32_t>(static_cast<int>(saturation * 100));
  const auto hueDegrees = static_cast<std::uint32_t>(static_cast<int>(hue));
  return (hueDegrees & 0xFFFF) | ((saturationPercent & 0xFF) << 16) | ((valuePercent & 0xFF) << 24);
}

// Out-of-range input is clamped, which GenerateFromBase relies on: a value of 135 acts as 100, and
// a hue of -13 as 0, not as 347.
std::uint32_t ColorScheme::HsvToRgb(int hue, int saturation, int value) {
  const double s = std::clamp(saturation * 0.01, 0.0, 1.0);
  const float v = static_cast<float>(std::clamp(value * 0.01, 0.0, 1.0));
  double h = std::clamp(hue, 0, 360);
  float red = v, green = v, blue = v;
  if (s != 0) {
    // Left at 360, the sector would be 6 and take the default case, turning full red into magenta.
    if (h == 360) h = 0;
    h /= 60;
    const int i = static_cast<int>(h);
    const double f = h - i;
    const float p = static_cast<float>(v * (1 - s));
    const float q = static_cast<float>(v * (1 - s * f));
    const float t = static_cast<float>(v * (1 - s * (1 - f)));
    switch (i) {
      case 0: red = v; green = t; blue = p; break;
      case 1: red = q; green = v; blue = p; break;
      case 2: red = p; green = v; blue = t; break;
      case 3: red = p; green = q; blue = v; break;
      case 4: red = t; green = p; blue = v; break;
      default: red = v; green = p; blue = q; break;
    }
  }
  return MakeColor(ChannelByte(red), ChannelByte(green), ChannelByte(blue));
}

// Chooses value and saturation offsets by how bright and saturated the base is, and leaves
// overshoot to HsvToRgb's clamps. The order of the tests matters: the middle branch sees values 40
// to 69 only with saturation up to 55, plus 70 to 75.
void ColorScheme::GenerateFromBase(std::uint32_t base) {
  const std::uint32_t hsv = RgbToHsv(base);
  const int V = ValueOf(hsv);
  const int S = SaturationOf(hsv);
  const int H = HueOf(hsv);
  const int G = GreenOf(base);
  int v0, v1, v3, v4;
  int s0 = S, s1 = S, s3 = S, s4 = S;
  int l = 0;
  if (V >= 40 && V < 70 && S > 55) {  // medium, saturated
    // With value 50, saturation 60 and hue 220, k is 5 and l is 6: v0 is 95, v1 10, v3 65 and v4
    // 75, while color0 gets hue 202 and color3 hue 226.
    const int k = V >= 50 ? 5 : 10;
    v0 = V + 9 * k; v1 = V - 8 * k; v3 = V + 3 * k; v4 = V + 5 * k;
    s0 = S - 50; s4 = S - 20;
    if (H > 210 && H < 260) l = 6;
    else if (H >= 260 && H < 300) l = 4;
  } else if (V < 40) {  // dark
    v0 = V + 110; v1 = V + 40; v3 = V + 70; v4 = V + 90;
    s0 = S - 60; s3 = S - 20; s4 = S - 40;
  } else if (V <= 75) {  // middle
    v0 = V - 60; v1 = V - 20; v3 = V + 10; v4 = V + 60;
    s0 = S + 20; s1 = S + 10; s3 = S - 10; s4 = S - 20;
  } else if (S < 85) {  // bright, muted
    v0 = V - 80; v1 = V - 35; v3 = V - 20; v4 = V - 60;
    l = (H > 170 && H < 195) ? 2 : 6;
  } else if (G < 250) {  // bright, saturated
    v0 = V - 60; v1 = V - 36; v3 = V + 12; v4 = V + 12;
    s3 = S - 35; s4 = S - 60;
  } else {  // bright, saturated, strong green
    // Green of 250 or more means a value of at least 98, so v4 clamps to 100 and, with saturation
    // 0, color4 is white.
    v0 = V - 50; v1 = V - 30; v3 = V + 10; v4 = V + 10;
    s3 = S - 60; s4 = 0;
    l = 5;
  }
  color0 = HsvToRgb(H - 3 * l, s0, v0);
  color1 = HsvToRgb(H - l, s1, v1);
  // Rebuilt from the truncated HSV, so it can differ from base: 255, 128, 0 becomes 255, 127, 0.
  color2 = HsvToRgb(H, S, V);
  color3 = HsvToRgb(H + l, s3, v3);
  color4 = HsvToRgb(H - 2 * l, s4, v4);
  ResetAccents();
}

void ColorScheme::RandomScheme() {
  color0 = RandomColor();
  color1 = RandomColor();
  color2 = RandomColor();
  color3 = RandomColor();
  color4 = RandomColor();
  ResetAccents();
}

std::uint32_t ColorScheme::PickColor() {
  std::uint32_t chosen = color2;
  PickColor(chosen);
  return chosen;
}

bool ColorScheme::PickColor(std::uint32_t& chosen) {
  if (!dialog) return false;
  CustomColors& custom = ProcessCustomColors();
  if (!custom.filled) {
    // Filled once per process, at the first pick with a dialog, using 48 std::rand draws;
    // cancelling does not cause a refill.
    for (std::uint32_t& c : custom.colors) c = RandomColor();
    custom.filled = true;
  }
  std::uint32_t answer = color2;
  if (!dialog->Choose(color2, custom.colors, answer)) return false;
  chosen = answer & 0xFFFFFF;
  return true;
}

std::string ColorScheme::ToText() const {
  std::string text(kSwatchHeader);
  for (const std::uint32_t c : Colors()) {
    // The break goes before each colour: a trailing one would give FromText a sixth field, and it
    // would refuse the text.
    text += "\r\n";
    text += std::to_string(RedOf(c)) + "," + std::to_string(GreenOf(c)) + "," + std::to_string(BlueOf(c));
  }
  return text;
}

void ColorScheme::FromText(std::string_view input) {
  std::string text;
  text.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Each CR LF pair becomes one x, a single character to split on; a lone CR or LF is kept and
    // separates nothing.
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
      text += 'x';
      ++i;
    } else {
      text += input[i];
    }
  }
  if (text.size() < kSwatchHeader.size() || text.compare(0, kSwatchHeader.size(), kSwatchHeader) != 0) return;
  const std::size_t firstBreak = text.find('x');
  if (firstBreak == std::string::npos) return;
  const std::vector<std::string_view> fields = SplitFields(std::string_view(text).substr(firstBreak + 1), 'x');
  if (fields.size() != 5) return;
  std::array<std::uint32_t, 5> colors{};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::vector<std::string_view> parts = SplitFields(fields[i], ',');
    if (parts.size() < 3) continue;  // black
    colors[i] = MakeColor(AtoiLowByte(parts[0]), AtoiLowByte(parts[1]), AtoiLowByte(parts[2]));
  }
  // Reached only once the header and the count of five fields have passed, so refused text leaves
  // the scheme unchanged.
  SetSchemeColors(colors[0], colors[1], colors[2], colors[3], colors[4]);
}

void ColorScheme::CopyColors() {
  if (!clipboard) return;
  const std::string text = ToText();
  std::vector<Clipboard::Item> items;
  try {
    Clipboard::Item marker{std::string(kColorClipboardFormat), std::vector<std::uint8_t>(text.begin(), text.end())};
    marker.bytes.push_back(0);
    items.push_back(std::move(marker));
  } catch (const std::bad_alloc&) {
    if (notes) notes->ShowNote(std::string(kCopyProblemText));
    return;
  }
  if (!clipboard->Set(items, &text) && notes) notes->ShowNote(std::string(kCopyFailedText));
}

void ColorScheme::PasteColors() {
  // This only decides whether to try: whichever format is offered, the plain text is what gets
  // read.
  if (!clipboard || PasteAvailable() == kPasteNothing) return;
  std::string text;
  if (!clipboard->ReadText(text)) return;
  // The text ends at its first zero byte, as a C string would.
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  FromText(text);
}

int ColorScheme::PasteAvailable() {
  if (!clipboard) return kPasteNothing;
  // Tested before plain text because CopyColors hands over both forms, and its copies would
  // otherwise count as kPasteText.
  if (clipboard->HasFormat(kColorClipboardFormat)) return kPasteColors;
  if (clipboard->HasText()) return kPasteText;
  return kPasteNothing;
}

}  // namespace tessarine
