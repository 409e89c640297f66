// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmaps.h"

#include <vector>

namespace tessarine::pictures {
namespace {

// In the comments: "ink" is pixel value 0 (the widget's text colour), "plate"
// pixel value 1 (its back colour).
constexpr int kInk = 0;
constexpr int kPlate = 1;

// Window face, painted in (dark, light) scheme colours: 0 is the dark face,
// 1 the light slots and lettering.
constexpr int kFace = 0;
constexpr int kLight = 1;

// Dials of the window: bar origin; bar 7 wide, number field at (+7, +96).
struct DialPlace {
  int x, y, barHeight;
  const char* label;
};

void DrawDialFrame(MonoPicture& p, int x, int y, int barHeight, int editDx, int editDy) {
  // The bar's empty part is left unpainted, so its slot here must be clean.
  p.Fill(x, y, 7, barHeight, kLight);
  // A line around the number field, one pixel outside it.
  p.Frame(x + editDx - 1, y + editDy - 1, 24, 17, kLight);
}

// Tick for value v on a vertical bar, where the bar's thumb is drawn.
int TickRow(int top, int height, int minimum, int maximum, int v) {
  const int level = static_cast<int>(static_cast<double>(v - minimum) / (maximum - minimum) * height);
  return top + height - level - 1;
}

void DrawTicks(MonoPicture& p, int barX, int top, int height, int minimum, int maximum, int step, int major) {
  for (int v = minimum; v <= maximum; ++v) {
    if (v % step != 0) continue;
    const int row = TickRow(top, height, minimum, maximum, v);
    const int len = (v == major) ? 3 : 2;
    p.HLine(barX - 1 - len, barX - 2, row, kLight);
  }
}

MonoPicture DrawFace() {
  const auto& font = RegularFont();
  const auto& tiny = TinyFont();
  MonoPicture p(598, 282, kFace);

  // Pitch, fine tune and volume: bars from y 3, 93 high, arrows and number below.
  const DialPlace dials[] = {{190, 3, 93, "PITCH"}, {239, 3, 93, "FINE"}, {288, 3, 93, "VOL"}};
  for (const auto& d : dials) {
    DrawDialFrame(p, d.x, d.y, d.barHeight, 7, 96);
    p.Text(font, d.x + 10, d.y + 1, d.label, kLight);
  }
  DrawTicks(p, 190, 3, 93, -59, 67, 12, 0);
  DrawTicks(p, 239, 3, 93, -100, 100, 20, 0);
  DrawTicks(p, 288, 3, 93, 0, 100, 10, 50);
  p.Text(tiny, 200, 12, "+", kLight);
  p.Text(tiny, 200, 87, "-", kLight);
  p.Text(tiny, 249, 12, "+", kLight);
  p.Text(tiny, 249, 87, "-", kLight);

  // Mute, right of the volume bar.
  p.TextCentered(font, 308, 64, "MUTE", kLight);

  // Pan: a horizontal bar in a bezel, L and R at its ends, a centre tick.
  p.Frame(17, 47, 49, 11, kLight);
  p.TextCentered(font, 41, 38, "PAN", kLight);
  p.Text(font, 10, 49, "L", kLight);
  p.Text(font, 69, 49, "R", kLight);
  p.VLine(41, 59, 61, kLight);

  // Play mode: a titled box round the four buttons.
  {
    const int left = 89, top = 30, right = 164, bottom = 106;
    p.RoundFrame(left, top, right - left + 1, bottom - top + 1, kLight);
    const std::string title = "PLAY MODE";
    const int w = MonoPicture::TextWidth(font, title);
    const int cx = (left + right) / 2;
    p.HLine(cx - w / 2 - 2, cx - w / 2 + w + 1, top, kFace);
    p.Text(font, cx - w / 2, top - 3, title, kLight);
  }

  // Pitch-bend strip: frame, a clean groove through the drag marker's row.
  p.Frame(3, 117, 449, 33, kLight);
  p.Fill(8, 132, 439, 3, kLight);
  p.Fill(7, 130, 1, 7, kLight);
  p.Fill(447, 130, 1, 7, kLight);
  p.Text(font, 8, 120, "PITCH BEND", kLight);
  p.Text(tiny, 410, 121, "DRAG", kLight);
  p.Art(430, 121, {"..#..", ".#...", "#####", ".#...", "..#.."}, kLight);
  p.Art(440, 121, {"..#..", "...#.", "#####", "...#.", "..#.."}, kLight);

  // Bend shift and range: a box that opens onto the strip below it.
  {
    const int left = 3, top = 80, right = 82;
    p.VLine(left, top + 1, 117, kLight);
    p.VLine(right, top + 1, 117, kLight);
    p.HLine(left + 1, right - 1, top, kLight);
    const std::string title = "BEND";
    const int w = MonoPicture::TextWidth(font, title);
    const int cx = (left + right) / 2;
    p.HLine(cx - w / 2 - 2, cx - w / 2 + w + 1, top, kFace);
    p.Text(font, cx - w / 2, top - 3, title, kLight);
    // The spins: arrows at (7, 99) and (48, 99), number fields at +7, +3.
    for (int x : {7, 48}) p.Frame(x + 6, 101, 24, 17 - 1, kLight);
    p.TextCentered(font, 22, 90, "SHIFT", kLight);
    p.TextCentered(font, 63, 90, "RANGE", kLight);
  }

  // Master volume, left of the lower key rows: slot, ticks, label reading up.
  DrawDialFrame(p, 21, 189, 72, 7, 75);
  DrawTicks(p, 21, 189, 72, 0, 100, 10, 50);
  p.TextUp(font, 32, 193, "MASTER", kLight);

  // Kill all, bottom right.
  p.TextCentered(font, 423, 241, "KILL", kLight);

  // Sound list: a bezel round it and a label reading up beside it.
  p.Frame(454, 1, 143, 280, kLight);
  p.TextUp(font, 445, 4, "SOUNDS", kLight);
  p.Art(445, 42, {"..#....", "..##...", "#####..", "..##...", "..#...."}, kLight);

  // Where the colour editor opens: the program's name, and the status line.
  {
    const int cx = 385;
    const std::string name = "Tessarine";
    const int w = MonoPicture::TextWidth(font, name) * 2;
    p.Text(font, cx - w / 2, 20, name, kLight, 2);
    p.TextCentered(font, cx, 44, "SOUND BOARD", kLight);
    // A row of little key caps under the name.
    for (int i = 0; i < 9; ++i) {
      const int x = cx - 9 * 11 / 2 + i * 11;
      p.Frame(x, 60, 10, 10, kLight);
      p.Fill(x + 1, 61, 8, 3, kLight);
    }
    p.Frame(327, 94, 117, 17, kLight);
  }
  return p;
}

MonoPicture DrawColorEditor() {
  // Painted (light, dark): the plate is the dark part.
  const auto& tiny = TinyFont();
  MonoPicture p(114, 84, kPlate);
  p.RoundFrame(0, 0, 114, 84, kInk);
  // Channel letters right of the three sliders (rows 28, 36, 44; 100 wide).
  p.Text(tiny, 109, 29, "R", kInk);
  p.Text(tiny, 109, 37, "G", kInk);
  p.Text(tiny, 109, 45, "B", kInk);
  // Captions under the three buttons (at x 17, 48, 79; 18 wide; rows 58..75).
  p.TextCentered(tiny, 26, 77, "PICK", kInk);
  p.TextCentered(tiny, 57, 77, "AUTO", kInk);
  p.TextCentered(tiny, 88, 77, "RAND", kInk);
  return p;
}

MonoPicture DrawKey() {
  // The layout is fixed: top band and frame in ink, the inner area plate.
  MonoPicture p(30, 30, kInk);
  p.Fill(1, 12, 28, 17, kPlate);
  return p;
}

// Arrows are painted (dark, light): a light plate with a dark triangle.
MonoPicture DrawArrow(bool up, bool pressed) {
  MonoPicture p(7, 9, kPlate);
  if (up) {
    p.Art(0, 2, {"...#...", "..###..", ".#####."}, kInk);
  } else {
    p.Art(0, 3, {".#####.", "..###..", "...#..."}, kInk);
  }
  if (pressed) p.Invert(0, 0, 7, up ? 8 : 9);
  if (up) p.HLine(0, 6, 8, kInk);  // seam between the two arrows
  return p;
}

MonoPicture DrawMute(bool muted) {
  MonoPicture p(15, 15, muted ? kInk : kPlate);
  // Speaker rows 3..11; body and cone as drawn above, one pixel right.
  const std::vector<std::string> cone = {
      "......#", ".....##", "...####", "...####", "...####", "...####", "...####", ".....##", "......#",
  };
  if (!muted) {
    p.Frame(0, 0, 15, 15, kInk);
    p.Art(0, 3, cone, kInk);
    p.Art(9, 5, {"#.", ".#", ".#", ".#", "#."}, kInk);
    p.Art(11, 3, {"#.", ".#", ".#", ".#", ".#", ".#", ".#", ".#", "#."}, kInk);
  } else {
    p.Art(0, 3, cone, kPlate);
    p.Art(8, 5, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}, kPlate);
  }
  return p;
}

// Kill: painted (light, face-dark).
MonoPicture DrawKill(bool pressed) {
  const auto& font = RegularFont();
  MonoPicture p(53, 25, kPlate);
  const int d = pressed ? 1 : 0;
  // Up: a light plate like the other push buttons; down: sunk into the face.
  const int fg = pressed ? kInk : kPlate;
  if (pressed) {
    p.RoundFrame(0, 0, 53, 25, kInk);
  } else {
    p.RoundFill(0, 0, 53, 25, kInk);
  }
  const std::vector<std::string> stop = {
      "...#####...", "..#######..", ".#########.", "###########", "##.......##", "##.......##",
      "##.......##", "###########", ".#########.", "..#######..", "...#####...",
  };
  p.Art(10 + d, 7 + d, stop, fg);
  p.Text(font, 26 + d, 9 + d, "ALL", fg);
  return p;
}

// Menu buttons: painted (dark, light): a light tab with dark lettering.
MonoPicture DrawMenu(int width, const std::string& text, bool pressed) {
  const auto& font = RegularFont();
  MonoPicture p(width, 19, kPlate);
  const int d = pressed ? 1 : 0;
  const int tw = MonoPicture::TextWidth(font, text) + 3 + 5;
  const int x = (width - 1 - tw) / 2 + d;
  if (pressed) p.Fill(0, 0, width - 1, 19, kInk);
  const int fg = pressed ? kPlate : kInk;
  p.Text(font, x, 5 + d, text, fg);
  p.Art(x + tw - 5, 8 + d, {"#####", ".###.", "..#.."}, fg);
  // Seam on the right and rounded lower corners.
  p.VLine(width - 1, 0, 18, kInk);
  p.Set(0, 18, kInk);
  p.Set(width - 2, 18, kInk);
  return p;
}

// Play modes: the UP image is the lit (selected) look, a filled plate.
MonoPicture DrawPlayMode(int mode, bool lit) {
  const auto& tiny = TinyFont();
  MonoPicture p(28, 28, kPlate);
  const int fg = lit ? kPlate : kInk;
  if (lit) {
    p.RoundFill(0, 0, 28, 28, kInk);
  } else {
    p.RoundFrame(0, 0, 28, 28, kInk);
  }
  static const std::vector<std::string> icons[4] = {
      // gate: sounds while held
      {
          "...############...", "...#..........#...", "...#..........#...", "...#..........#...",
          "...#..........#...", "...#..........#...", "...#..........#...", "...#..........#...",
          "...#..........#...", "####..........####",
      },
      // toggle: a switch
      {
          "...############...", "..#............#..", ".#.........####.#.", "#.........######.#",
          "#.........######.#", "#.........######.#", "#.........######.#", ".#.........####.#.",
          "..#............#..", "...############...",
      },
      // repeat while held: the repeat sign
      {
          "..........#.......", "..........##......", "..###########.....", ".#........##..#...",
          "#.........#....#..", "#...............#.", ".#...............#", "..#....#.........#",
          "...#..##........#.", ".....###########..", "......##..........", ".......#..........",
      },
      // loop: round and round
      {
          "..####......####..", ".#....#....#....#.", "#......#..#......#", "#.......##.......#",
          "#.......##.......#", "#......#..#......#", ".#....#....#....#.", "..####......####..",
      },
  };
  static const char* words[4] = {"GATE", "TOGGLE", "REPEAT", "LOOP"};
  const auto& icon = icons[mode];
  const int iconTop = 4 + (12 - static_cast<int>(icon.size())) / 2;
  p.Art(5, iconTop, icon, fg);
  p.TextCentered(tiny, 14, 19, words[mode], fg);
  return p;
}

// Swatches: the selected (UP) one is full size with a ring inside.
MonoPicture DrawSwatch(bool selected) {
  MonoPicture p(20, 20, kPlate);
  if (selected) {
    p.RoundFill(0, 0, 20, 20, kInk);
    p.Frame(3, 3, 14, 14, kPlate);
  } else {
    p.Fill(3, 3, 14, 14, kInk);
  }
  return p;
}

// Colour buttons: painted (light, black).
MonoPicture DrawColorButton(int which, bool pressed) {
  MonoPicture p(18, 18, kPlate);
  const int d = pressed ? 1 : 0;
  int fg = kPlate;
  if (pressed) {
    p.RoundFrame(0, 0, 18, 18, kInk);
    fg = kInk;
  } else {
    p.RoundFill(0, 0, 18, 18, kInk);
  }
  static const std::vector<std::string> icons[3] = {
      // pick a colour: a dropper
      {
          ".........##.", "........####", ".......#####", "......#####.", ".....#.###..", "....#...#...",
          "...#...#....", "..#...#.....", ".#...#......", "#..##.......", "###.........", "##..........",
      },
      // a random base colour: one die
      {
          ".##########.", "#..........#", "#.##....##.#", "#.##....##.#", "#..........#", "#....##....#",
          "#....##....#", "#..........#", "#.##....##.#", "#.##....##.#", "#..........#", ".##########.",
      },
      // a random scheme: four different patches
      {
          "#####..#.#.#", "#####...#.#.", "#####..#.#.#", "#####...#.#.", "#####..#.#.#", "............",
          "............", "#####..#.#.#", "#...#..#.#.#", "#...#..#.#.#", "#...#..#.#.#", "#####..#.#.#",
      },
  };
  p.Art(3 + d, 3 + d, icons[which], fg);
  return p;
}

}  // namespace

std::map<std::string, MonoPicture> DrawBitmaps() {
  std::map<std::string, MonoPicture> out;
  auto put = [&out](const std::string& name, MonoPicture pic) { out.emplace(name, std::move(pic)); };
  put("GLOBALBMP", DrawFace());
  put("COLORIZEBKG", DrawColorEditor());
  put("KEYUP", DrawKey());
  put("UPARROWUP", DrawArrow(true, false));
  put("UPARROWDN", DrawArrow(true, true));
  put("DNARROWUP", DrawArrow(false, false));
  put("DNARROWDN", DrawArrow(false, true));
  put("ONOFFUP", DrawMute(false));
  put("ONOFFDN", DrawMute(true));
  put("KILLBTNUP", DrawKill(false));
  put("KILLBTNDN", DrawKill(true));
  put("FILEUP", DrawMenu(42, "File", false));
  put("FILEDN", DrawMenu(42, "File", true));
  put("EDITUP", DrawMenu(43, "Edit", false));
  put("EDITDN", DrawMenu(43, "Edit", true));
  put("FUNCUP", DrawMenu(83, "Function", false));
  put("FUNCDN", DrawMenu(83, "Function", true));
  for (int i = 0; i < 4; ++i) {
    put("LOOPCTRL" + std::to_string(i + 1) + "UP", DrawPlayMode(i, true));
    put("LOOPCTRL" + std::to_string(i + 1) + "DN", DrawPlayMode(i, false));
  }
  put("SWATCHCTRLUP", DrawSwatch(true));
  put("SWATCHCTRLDN", DrawSwatch(false));
  const char* colorNames[3] = {"COLORPOP", "COLORAUTO", "COLORRAND"};
  for (int i = 0; i < 3; ++i) {
    put(std::string(colorNames[i]) + "UP", DrawColorButton(i, false));
    put(std::string(colorNames[i]) + "DN", DrawColorButton(i, true));
  }
  return out;
}

}  // namespace tessarine::pictures
