// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SystemColors.h"

namespace tessarine {

class Clipboard;
class ColorDialog;
class Notes;

// Packed HSV: hue degrees in bits 0..15, saturation % in 16..23, value % in 24..31.
inline constexpr int HueOf(std::uint32_t hsv) { return static_cast<int>(hsv & 0xFFFF); }
inline constexpr int SaturationOf(std::uint32_t hsv) { return static_cast<int>((hsv >> 16) & 0xFF); }
inline constexpr int ValueOf(std::uint32_t hsv) { return static_cast<int>((hsv >> 24) & 0xFF); }

inline constexpr std::string_view kSwatchHeader = "Tessarine Color Swatches:";
inline constexpr std::string_view kColorClipboardFormat = "ColorSetClipping";
inline constexpr std::string_view kCopyFailedText = "Could not copy to the clipboard...";
// Shown when the clipboard block cannot be made: four Windows-1252
// characters (8C D0 20 BF, here as UTF-8) and the text.
inline constexpr std::string_view kCopyProblemText = "\xC5\x92\xC3\x90 \xC2\xBF" "Clipboard != Copy? Yes, problem.";

// The scheme drawn on startup before the stored default colours.
inline constexpr std::array<std::uint32_t, 5> kBuiltInScheme = {0x42FF7C, 0x1EC600, 0x006000, 0x073D00,
                                                                  0x000000};
// PasteAvailable results.
inline constexpr int kPasteNothing = 0;
inline constexpr int kPasteColors = 1;
inline constexpr int kPasteText = 2;

// The five colours the whole window is drawn in, the fixed accents, and the
// ways of making a new set. GUI thread.
class ColorScheme {
 public:
  // Each may be null where the owner needs no copy, paste or picking (a null
  // clipboard makes copy and paste do nothing).
  explicit ColorScheme(Clipboard* systemClipboard = nullptr, ColorDialog* colorDialog = nullptr,
                       Notes* userNotes = nullptr);
  virtual ~ColorScheme() = default;

  void SetSchemeColors(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, std::uint32_t c4);
  void GenerateFromBase(std::uint32_t base);
  void RandomScheme();
  // The picked colour, or color2 unchanged when the user cancels.
  std::uint32_t PickColor();
  // The same, telling a cancel apart: false, and chosen untouched, when the
  // user cancels or there is no dialog.
  bool PickColor(std::uint32_t& chosen);

  static std::uint32_t RgbToHsv(std::uint32_t color);
  static std::uint32_t HsvToRgb(int hue, int saturation, int value);

  std::string ToText() const;
  void FromText(std::string_view text);
  void CopyColors();
  void PasteColors();
  int PasteAvailable();

  std::array<std::uint32_t, 5> Colors() const { return {color0, color1, color2, color3, color4}; }

  // The desktop's 3-D colours (shadow, dark shadow, face, light,
  // highlight) as a stock light desktop theme has them.
  std::uint32_t color0 = 0xA0A0A0;
  std::uint32_t color1 = 0x696969;
  std::uint32_t color2 = kSystemButtonFaceColor;
  std::uint32_t color3 = 0xE3E3E3;
  std::uint32_t color4 = 0xFFFFFF;
  std::uint32_t accentRed = 0;
  std::uint32_t accentRedLight = 0;
  std::uint32_t accentBlue = 0;
  std::uint32_t accentBlueLight = 0;
  std::uint32_t greyDark = 0x5A5A5A;
  std::uint32_t greyLight = 0x969696;
  std::string_view clipboardFormat = kColorClipboardFormat;

 private:
  void ResetAccents();

  Clipboard* clipboard;
  ColorDialog* dialog;
  Notes* notes;
};

}  // namespace tessarine
