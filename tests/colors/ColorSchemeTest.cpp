// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "colors/ColorScheme.h"
#include "fakes/PlatformFakes.h"
#include "platform/Clipboard.h"
#include "platform/ColorDialog.h"
#include "platform/Notes.h"

namespace tessarine {
namespace {

using namespace fakes;

using Colors = std::array<std::uint32_t, 5>;


// Arguments come in the order red, green, blue, but red lands in the low byte of the packed value:
// Rgb(255, 0, 0) is 0x0000FF. Hex colours in these tests therefore read blue, green, red from left
// to right.
std::uint32_t Rgb(int r, int g, int b) { return MakeColorRef(r, g, b); }

TEST(ColorSchemeTest, ConstructionSetsFixedColours) {
  ColorScheme scheme;
  // Read with red in the low byte, 0x3224B7 is red 0xB7, green 0x24, blue 0x32.
  EXPECT_EQ(scheme.accentRed, 0x3224B7u);
  EXPECT_EQ(scheme.accentRedLight, 0x7869FFu);
  EXPECT_EQ(scheme.accentBlue, 0xB75D24u);
  EXPECT_EQ(scheme.accentBlueLight, 0xFFA569u);
  EXPECT_EQ(scheme.greyDark, 0x5A5A5Au);
  EXPECT_EQ(scheme.greyLight, 0x969696u);
  EXPECT_EQ(scheme.clipboardFormat, "ColorSetClipping");
}

TEST(ColorSchemeTest, EverySetterResetsTheAccentsButNotTheGreys) {
  ColorScheme scheme;
  // The sentinels 1 and 2 differ from the constructor's values, so an accent still at 1 shows a
  // setter that skipped the reset, and a grey no longer at 2 shows one that wrote too much.
  auto spoil = [&] {
    scheme.accentRed = scheme.accentRedLight = scheme.accentBlue = scheme.accentBlueLight = 1;
    scheme.greyDark = scheme.greyLight = 2;
  };
  auto expectReset = [&](const char* what) {
    EXPECT_EQ(scheme.accentRed, 0x3224B7u) << what;
    EXPECT_EQ(scheme.accentRedLight, 0x7869FFu) << what;
    EXPECT_EQ(scheme.accentBlue, 0xB75D24u) << what;
    EXPECT_EQ(scheme.accentBlueLight, 0xFFA569u) << what;
    EXPECT_EQ(scheme.greyDark, 2u) << what;
  };
  // Each setter needs its own spoil() first: the previous one has already restored the accents,
  // and its result would hide a missing reset.
  spoil();
  scheme.SetSchemeColors(1, 2, 3, 4, 5);
  EXPECT_EQ(scheme.Colors(), (Colors{1, 2, 3, 4, 5}));
  expectReset("SetSchemeColors");
  spoil();
  scheme.GenerateFromBase(0x0000FF);
  expectReset("GenerateFromBase");
  spoil();
  scheme.RandomScheme();
  expectReset("RandomScheme");
  spoil();
  // The text is well formed, a header and five lines of three numbers, so this exercises an
  // accepted text and not a rejected one.
  scheme.FromText("Tessarine Color Swatches:\r\n1,2,3\r\n1,2,3\r\n1,2,3\r\n1,2,3\r\n1,2,3");
  expectReset("FromText");
}

// Hue sits in the low bits, saturation from bit 16 and value from bit 24: Rgb(255, 128, 0) gives
// 30, 100, 100, packed as 0x6464001E. Greys have no hue of their own and must report 0.
TEST(ColorSchemeTest, RgbToHsvPacksHueSaturationValue) {
  struct Case {
    std::uint32_t color;
    int hue, saturation, value;
  } cases[] = {
      {Rgb(255, 0, 0), 0, 100, 100},   {Rgb(0, 255, 0), 120, 100, 100}, {Rgb(0, 0, 255), 240, 100, 100},
      {Rgb(255, 0, 255), 300, 100, 100}, {Rgb(128, 128, 128), 0, 0, 50}, {0, 0, 0, 0},
      {Rgb(255, 255, 255), 0, 0, 100}, {Rgb(255, 128, 0), 30, 100, 100},
  };
  for (const Case& c : cases) {
    const std::uint32_t hsv = ColorScheme::RgbToHsv(c.color);
    EXPECT_EQ(HueOf(hsv), c.hue) << std::hex << c.color;
    EXPECT_EQ(SaturationOf(hsv), c.saturation) << std::hex << c.color;
    EXPECT_EQ(ValueOf(hsv), c.value) << std::hex << c.color;
    // Comparing the whole word also catches stray bits between the fields, which the three
    // accessors could mask out.
    EXPECT_EQ(hsv, static_cast<std::uint32_t>(c.hue | c.saturation << 16 | c.value << 24));
  }
}

// Hues 30, 90, 150, 210, 270 and 330 hit the middle of each 60-degree sector, where the in-between
// channel is 127.5 and must be cut to 127, not rounded. Out-of-range hues are clamped, not
// wrapped: 365 gives pure red, where wrapping to 5 would add some green. Saturation -20 with value
// 110 becomes 0 and 100, which is white.
TEST(ColorSchemeTest, HsvToRgbCoversEverySectorAndClampsInputs) {
  struct Case {
    int hue, saturation, value;
    std::uint32_t expected;
  } cases[] = {
      {0, 100, 100, Rgb(255, 0, 0)},     {30, 100, 100, Rgb(255, 127, 0)},  {90, 100, 100, Rgb(127, 255, 0)},
      {150, 100, 100, Rgb(0, 255, 127)}, {210, 100, 100, Rgb(0, 127, 255)}, {270, 100, 100, Rgb(127, 0, 255)},
      {330, 100, 100, Rgb(255, 0, 127)}, {360, 100, 100, Rgb(255, 0, 0)},   {365, 100, 100, Rgb(255, 0, 0)},
      {-5, 100, 100, Rgb(255, 0, 0)},    {120, 0, 50, Rgb(127, 127, 127)},  {120, -20, 110, Rgb(255, 255, 255)},
      {120, 100, -10, 0},                {0, 100, 40, Rgb(102, 0, 0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorScheme::HsvToRgb(c.hue, c.saturation, c.value), c.expected)
        << c.hue << "/" << c.saturation << "/" << c.value;
}

// Pure red is hue 0, saturation 100, value 100. The darker colours keep the saturation and drop
// the value to 40 (0x66) and 64 (0xA3); the lighter ones stay at full brightness with saturation
// 65 and 40.
TEST(ColorSchemeTest, GeneratesFromPureRedAndGrey) {
  ColorScheme scheme;
  scheme.GenerateFromBase(0x0000FF);
  EXPECT_EQ(scheme.Colors(), (Colors{0x000066, 0x0000A3, 0x0000FF, 0x5959FF, 0x9999FF}));

  scheme.GenerateFromBase(0x808080);
  EXPECT_EQ(scheme.color0, 0u);  // V0 = -10, clamped
  // Even the base colour makes the trip through HSV: 0x80 is value 50, and half of 255 cut to a
  // whole number is 0x7F, so color2 is not exactly the colour passed in.
  EXPECT_EQ(scheme.color2, 0x7F7F7Fu);
  EXPECT_EQ(scheme.color4, 0xFFFFFFu);
  EXPECT_EQ(scheme.color1, ColorScheme::HsvToRgb(0, 10, 30));
  // The negative saturation is clamped to 0, so this one is a pure grey, while color1 with
  // saturation 10 is slightly tinted.
  EXPECT_EQ(scheme.color3, ColorScheme::HsvToRgb(0, -10, 60));
}

// Each row of the case table, with the colours it must give; hue 0 bases.
TEST(ColorSchemeTest, ChoosesTheCaseAtItsBoundaries) {
  struct Case {
    const char* name;
    std::uint32_t base;
    // Both are cut to whole percentages: Rgb(60, 20, 20) has value 23.5 and saturation 66.7, which
    // become 23 and 66. A base near a boundary can change rows if that turns into rounding.
    int v, s;               // what the base converts to
    // These are the sums before clamping, so they may lie outside 0 to 100. In the middle row,
    // value 70 gives 70 - 60 = 10 for color0 and 70 + 60 = 130 for color4.
    int v0, v1, v3, v4;     // expected brightness per colour
    int s0, s1, s3, s4;     // expected saturation per colour
  } cases[] = {
      // V 70, S 60: not the medium saturated row, the middle one.
      {"V70 S60 middle", Rgb(179, 71, 71), 70, 60, 10, 50, 80, 130, 80, 70, 50, 40},
      // V 40, S 56: medium saturated with k = 10.
      {"V40 S56 medium", Rgb(103, 45, 45), 40, 56, 130, -40, 70, 90, 6, 56, 56, 36},
      {"dark", Rgb(60, 20, 20), 23, 66, 133, 63, 93, 113, 6, 66, 46, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t hsv = ColorScheme::RgbToHsv(c.base);
    // A base that converts differently could select another row of the table, so the test stops
    // here and does not report misleading colour differences.
    ASSERT_EQ(ValueOf(hsv), c.v);
    ASSERT_EQ(SaturationOf(hsv), c.s);
    ASSERT_EQ(HueOf(hsv), 0);
    ColorScheme scheme;
    scheme.GenerateFromBase(c.base);
    // The expected numbers pass through HsvToRgb as well, which clamps them: a value of 130
    // compares equal to 100, and -40 gives black. Differences beyond the limits do not show here.
    EXPECT_EQ(scheme.color0, ColorScheme::HsvToRgb(0, c.s0, c.v0));
    EXPECT_EQ(scheme.color1, ColorScheme::HsvToRgb(0, c.s1, c.v1));
    EXPECT_EQ(scheme.color2, ColorScheme::HsvToRgb(0, c.s, c.v));
    EXPECT_EQ(scheme.color3, ColorScheme::HsvToRgb(0, c.s3, c.v3));
    EXPECT_EQ(scheme.color4, ColorScheme::HsvToRgb(0, c.s4, c.v4));
  }
}

// The hue moves by multiples of the step: three down for color0, one down for color1, one up for
// color3 and two down for color4. With step 2, hue 180 gives 174, 182 and 176; with step 5, hue
// 120 gives 105, 115, 125 and 110.
TEST(ColorSchemeTest, HueStepsOfTheBrightCases) {
  // Bright and muted, hue 180 (between 170 and 195): step 2.
  const std::uint32_t cyanish = Rgb(128, 255, 255);
  const std::uint32_t hsv = ColorScheme::RgbToHsv(cyanish);
  ASSERT_EQ(HueOf(hsv), 180);
  ASSERT_LT(SaturationOf(hsv), 85);
  ColorScheme scheme;
  scheme.GenerateFromBase(cyanish);
  const int v = ValueOf(hsv), s = SaturationOf(hsv);
  EXPECT_EQ(scheme.color0, ColorScheme::HsvToRgb(174, s, v - 80));
  EXPECT_EQ(scheme.color3, ColorScheme::HsvToRgb(182, s, v - 20));
  EXPECT_EQ(scheme.color4, ColorScheme::HsvToRgb(176, s, v - 60));

  // Bright, saturated, green byte 255: step 5 and no saturation in color4.
  scheme.GenerateFromBase(Rgb(0, 255, 0));
  EXPECT_EQ(scheme.color0, ColorScheme::HsvToRgb(105, 100, 50));
  EXPECT_EQ(scheme.color1, ColorScheme::HsvToRgb(115, 100, 70));
  EXPECT_EQ(scheme.color3, ColorScheme::HsvToRgb(125, 40, 110));
  EXPECT_EQ(scheme.color4, ColorScheme::HsvToRgb(110, 0, 110));
}

TEST(ColorSchemeTest, RandomSchemeDrawsBlueGreenRedPerColour) {
  std::srand(1234);
  Colors expected{};
  for (std::uint32_t& c : expected) {
    // Separate declarators are evaluated left to right, which fixes the draws as blue, green, red.
    // Calling rand() inside the arguments of Rgb would leave their order to the compiler.
    const int b = std::rand() % 256, g = std::rand() % 256, r = std::rand() % 256;
    c = Rgb(r, g, b);
  }
  // Seeding again replays the same sequence. The scheme is built after it, so a draw in the
  // constructor would shift the colours and fail the test too.
  std::srand(1234);
  ColorScheme scheme;
  scheme.RandomScheme();
  EXPECT_EQ(scheme.Colors(), expected);
}

// The custom colours are process-wide, so the whole story is one test.
TEST(ColorSchemeTest, PickColorOpensOnColor2AndKeepsTheCustomColours) {
  ScriptedColorDialog dialog;
  ColorScheme scheme(nullptr, &dialog);
  scheme.color2 = 0x123456;
  std::srand(99);
  // The sixteen custom colours are expected in the same blue, green, red order of draws. They are
  // drawn at the first pick, so an earlier pick in the same process would leave other colours
  // here.
  std::array<std::uint32_t, 16> drawn{};
  for (std::uint32_t& c : drawn) {
    const int b = std::rand() % 256, g = std::rand() % 256, r = std::rand() % 256;
    c = Rgb(r, g, b);
  }
  std::srand(99);
  dialog.answer = 0xABCDEF;
  // Stands for the user changing the first custom colour while the dialog is open. The dialog
  // records what it was shown before that edit, so seenCustom still equals the drawn colours after
  // this pick.
  dialog.userEditsFirstCustom = 0x010203;
  EXPECT_EQ(scheme.PickColor(), 0xABCDEFu);
  EXPECT_EQ(dialog.seenInitial, 0x123456u);
  EXPECT_EQ(dialog.seenCustom, drawn);

  dialog.accept = false;
  dialog.userEditsFirstCustom.reset();
  // This also shows that the accepted pick before it only returned 0xABCDEF and did not store it
  // in color2.
  EXPECT_EQ(scheme.PickColor(), 0x123456u);  // cancel: color2 unchanged
  drawn[0] = 0x010203;                       // the user's edit survives, nothing is redrawn
  EXPECT_EQ(dialog.seenCustom, drawn);

  ColorScheme noDialog;
  EXPECT_EQ(noDialog.PickColor(), noDialog.color2);
}

// Colours are written from color0 to color4 as decimal red, green, blue, so 0x0000FF becomes
// 255,0,0. CRLF separates the lines and none follows the last, a form FromText depends on.
TEST(ColorSchemeTest, ToTextWritesTheSwatchText) {
  ColorScheme scheme;
  scheme.SetSchemeColors(kBuiltInScheme[0], kBuiltInScheme[1], kBuiltInScheme[2], kBuiltInScheme[3],
                         kBuiltInScheme[4]);
  EXPECT_EQ(scheme.ToText(),
            "Tessarine Color Swatches:\r\n124,255,66\r\n0,198,30\r\n0,96,0\r\n0,61,7\r\n0,0,0");
  scheme.SetSchemeColors(0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000);
  EXPECT_EQ(scheme.ToText(),
            "Tessarine Color Swatches:\r\n0,0,0\r\n255,255,255\r\n255,0,0\r\n0,255,0\r\n0,0,255");
}

TEST(ColorSchemeTest, FromTextAcceptsOnlyTheExactForm) {
  const std::string head = "Tessarine Color Swatches:";
  const Colors before{11, 22, 33, 44, 55};
  // The header and the count of exactly five lines decide acceptance; the numbers are read
  // leniently. A trailing line break counts as a sixth, empty line. Numbers keep their low 8 bits,
  // so 300 gives 44 and -1 gives 255. A line with fewer than three numbers is black, a fourth
  // number is ignored, and a field that starts with junk is 0.
  struct Case {
    const char* name;
    std::string text;
    std::optional<Colors> result;  // nullopt: rejected, nothing changes
  } cases[] = {
      {"five lines", head + "\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12\r\n13,14,15",
       Colors{Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(10, 11, 12), Rgb(13, 14, 15)}},
      {"low 8 bits, short and long lines", head + "\r\n300,-1,7\r\n12,34\r\n1,2,3,4\r\n\r\n 9, +8,7",
       Colors{Rgb(44, 255, 7), 0, Rgb(1, 2, 3), 0, Rgb(9, 8, 7)}},
      // "x" is what the line breaks were turned into: a literal one splits too.
      {"literal x", head + "\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12\r\n13,14,15x", std::nullopt},
      {"junk in numbers", head + "\r\n1a,b2, 3 \r\n99999999999,1,2\r\n,,\r\n0,0,0\r\n0,0,0",
       Colors{Rgb(1, 0, 3), Rgb(255, 1, 2), 0, 0, 0}},
      {"trailing line break", head + "\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12\r\n13,14,15\r\n", std::nullopt},
      {"four lines", head + "\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12", std::nullopt},
      {"six lines", head + "\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12\r\n13,14,15\r\n1,1,1", std::nullopt},
      {"header case", "Tessarine color swatches:\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12\r\n13,14,15",
       std::nullopt},
      {"bare LF", head + "\n1,2,3\n4,5,6\n7,8,9\n10,11,12\n13,14,15", std::nullopt},
      {"header only", head, std::nullopt},
      {"shorter than the header", "Tessarine", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorScheme scheme;
    // No accepted row produces these colours, so finding them afterwards proves the text was
    // rejected without a partial change.
    scheme.SetSchemeColors(before[0], before[1], before[2], before[3], before[4]);
    scheme.FromText(c.text);
    EXPECT_EQ(scheme.Colors(), c.result.value_or(before));
  }
}

TEST(ColorSchemeTest, CopyPutsTheSameBytesUnderBothFormats) {
  MapClipboard clipboard;
  RecordingNotes notes;
  ColorScheme scheme(&clipboard, nullptr, &notes);
  scheme.SetSchemeColors(0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000);
  scheme.CopyColors();
  const std::string text = scheme.ToText();
  ASSERT_TRUE(clipboard.text.has_value());
  EXPECT_EQ(*clipboard.text, text);
  std::vector<std::uint8_t> expected(text.begin(), text.end());
  // The custom format carries a terminating zero after the text, while the plain text entry is
  // compared without one.
  expected.push_back(0);
  EXPECT_EQ(clipboard.formats["ColorSetClipping"], expected);
  EXPECT_TRUE(notes.notes.empty());
  EXPECT_EQ(scheme.PasteAvailable(), kPasteColors);

  clipboard.available = false;
  scheme.CopyColors();
  // Comparing the whole list proves that the failed copy adds exactly one note and the successful
  // one before it added none.
  EXPECT_EQ(notes.notes, std::vector<std::string>{"Could not copy to the clipboard..."});
}

TEST(ColorSchemeTest, PasteReadsTheTextAndTellsWhatIsAvailable) {
  MapClipboard clipboard;
  ColorScheme scheme(&clipboard);
  const Colors before{1, 2, 3, 4, 5};
  // Every setter overwrites the five colours, so the steps that expect no change start again from
  // known ones.
  auto reset = [&] { scheme.SetSchemeColors(1, 2, 3, 4, 5); };

  reset();
  EXPECT_EQ(scheme.PasteAvailable(), kPasteNothing);
  scheme.PasteColors();
  EXPECT_EQ(scheme.Colors(), before);

  // Typed in an editor: plain text only, still offered for pasting.
  clipboard.text = "Tessarine Color Swatches:\r\n9,9,9\r\n9,9,9\r\n9,9,9\r\n9,9,9\r\n9,9,9";
  EXPECT_EQ(scheme.PasteAvailable(), kPasteText);
  scheme.PasteColors();
  EXPECT_EQ(scheme.Colors()[0], Rgb(9, 9, 9));

  // The marker's own bytes are never read; the text is.
  reset();
  // The marker holds no swatch text on purpose: its presence alone makes PasteAvailable answer
  // kPasteColors, and the 7,7,7 colours can only have come from the plain text.
  clipboard.formats["ColorSetClipping"] = {'x'};
  clipboard.text = "Tessarine Color Swatches:\r\n7,7,7\r\n7,7,7\r\n7,7,7\r\n7,7,7\r\n7,7,7";
  EXPECT_EQ(scheme.PasteAvailable(), kPasteColors);
  scheme.PasteColors();
  EXPECT_EQ(scheme.Colors()[4], Rgb(7, 7, 7));

  // Text that is not a swatch text changes nothing; so does one cut short by a zero byte.
  reset();
  clipboard.formats.clear();
  clipboard.text = "hello";
  scheme.PasteColors();
  EXPECT_EQ(scheme.Colors(), before);
  // The explicit length of 61 keeps the bytes after the embedded zero, where a plain literal would
  // end. Reading stops at the zero with two of the five lines, so the text is rejected; reading on
  // would find all five.
  clipboard.text = std::string("Tessarine Color Swatches:\r\n7,7,7\r\n7,7,7\0\r\n7,7,7\r\n7,7,7\r\n7,7,7", 61);
  scheme.PasteColors();
  EXPECT_EQ(scheme.Colors(), before);
}

}  // namespace
}  // namespace tessarine
