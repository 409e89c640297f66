// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cursors.h"

#include <fstream>

#include "PixelFont.h"

namespace tessarine::pictures {
namespace {

// Builds the cursors as rows of characters, one per pixel, and writes each as a small text file.
// DrawCursors fills a map by cursor name, taking its pictures from the shared arrow and hand or
// from grids of its own. The badge cursors start from a copy of the arrow, onto which Paste lays a
// small framed sign made by Badge. WriteCursor then puts one drawing out with its size and hot
// spot, and relies on its rows being equally long.
const std::vector<std::string> kArrow = {
    "#...........", "##..........", "#o#.........", "#oo#........", "#ooo#.......", "#oooo#......",
    "#ooooo#.....", "#oooooo#....", "#ooooooo#...", "#oooooooo#..", "#ooooooooo#.", "#oooooo#####",
    "#ooo#oo#....", "#oo#.#oo#...", "#o#..#oo#...", "##....#oo#..", "#.....#oo#..", ".......#oo#.",
    ".......###..",
};

// Pastes src onto dst at (x, y), growing dst as needed; '.' is see-through.
void Paste(std::vector<std::string>& dst, const std::vector<std::string>& src, int x, int y) {
  // The offsets must not be negative, since they are added to unsigned indexes. Growth is
  // therefore only to the right and downwards, and existing pixels keep their coordinates.
  for (size_t j = 0; j < src.size(); ++j) {
    const size_t row = y + j;
    // Added rows start empty and get their columns from the padding below before a pixel is
    // stored.
    if (dst.size() <= row) dst.resize(row + 1);
    for (size_t i = 0; i < src[j].size(); ++i) {
      const size_t col = x + i;
      for (auto& r : dst)
        if (r.size() <= col) r.resize(col + 1, '.');
      if (src[j][i] != '.') dst[row][col] = src[j][i];
    }
  }
  // Evens out the rows once more: if src ends left of dst's right edge, rows added for it would
  // otherwise stay shorter than the rest.
  size_t width = 0;
  for (auto& r : dst) width = std::max(width, r.size());
  for (auto& r : dst) r.resize(width, '.');
}

// A white 9 x 9 badge with a black border and a black sign in it.
std::vector<std::string> Badge(const std::vector<std::string>& sign) {
  std::vector<std::string> b(9, std::string(9, 'o'));
  for (int i = 0; i < 9; ++i) b[0][i] = b[8][i] = b[i][0] = b[i][8] = '#';
  // Centres the sign: one 5 wide and 3 high starts at column 2, row 3. The sign needs at least one
  // row, must fit the 9 x 9 badge, and its first row sets the width used for centring.
  const int top = (9 - static_cast<int>(sign.size())) / 2;
  const int left = (9 - static_cast<int>(sign[0].size())) / 2;
  for (size_t j = 0; j < sign.size(); ++j)
    for (size_t i = 0; i < sign[j].size(); ++i)
      if (sign[j][i] == '#') b[top + j][left + i] = '#';
  return b;
}

std::vector<std::string> Letter(char c) { return TinyFont().glyphs.at(c); }

// The arrow is copied into the result, so pasting leaves kArrow unchanged. The hot spot stays at
// the arrow's tip, and the empty themed name selects the drawing itself.
CursorDrawing ArrowWithBadge(const std::vector<std::string>& sign, const std::string& note) {
  CursorDrawing c{kArrow, 0, 0, "", note};
  // The badge covers columns 10 to 18 and rows 12 to 20, so the 12 x 19 arrow grows to 19 x 21.
  // Having no see-through pixels, the badge hides the part of the arrow's tail beneath it.
  Paste(c.rows, Badge(sign), 10, 12);
  return c;
}

// A hand pointing up (the hot spot is the fingertip).
const std::vector<std::string> kPointUp = {
    ".....##.........", "....#oo#........", "....#oo#........", "....#oo#........", "....#oo###......",
    "....#oo#oo##....", "....#oo#oo#o##..", ".##.#oo#oo#o#o#.", "#oo##oooooooo#o#", "#ooo#ooooooooo.#",
    ".#oooooooooooo#.", "..#ooooooooooo#.", "..#oooooooooo#..", "...#ooooooooo#..", "....#ooooooo#...",
    "....#########...",
};

}  // namespace

std::map<std::string, CursorDrawing> DrawCursors() {
  std::map<std::string, CursorDrawing> out;
  out["NOCUR"] = {kArrow, 0, 0, "arrow", "the window's pointer wherever no widget sets one"};
  out["WINDOWCUR"] = {kArrow, 0, 0, "arrow", "the window class cursor"};
  // Reversing the rows flips the hand top to bottom without mirroring it sideways. The fingertip
  // moves from row 0 to row 15 and stays in column 5, hence the two hot spots below.
  const std::vector<std::string> pressDown(kPointUp.rbegin(), kPointUp.rend());
  out["PUSHCUR"] = {pressDown, 5, 15, "", "over keys and push buttons: a finger pressing down"};
  out["HANDCUR"] = {kPointUp, 5, 0, "pointing", "over the About box link"};
  out["UPCUR"] = ArrowWithBadge({"..#..", ".###.", "#####"}, "over a dial's up arrow");
  out["DNCUR"] = ArrowWithBadge({"#####", ".###.", "..#.."}, "over a dial's down arrow");
  out["LISTCUR"] = ArrowWithBadge({"#####", ".....", "#####", ".....", "#####"}, "over the sound list");
  out["FCUR"] = ArrowWithBadge(Letter('F'), "over the File menu button");
  out["ECUR"] = ArrowWithBadge(Letter('E'), "over the Edit menu button");
  out["MCUR"] = ArrowWithBadge(Letter('M'), "over the Function menu button");
  // The hot spot is the middle column, 4 of 0 to 8, and row 8 of 16, just below the centre. The
  // horizontal cursor uses the same values swapped.
  out["BARVCUR"] = {{
                        "....#....", "...#o#...", "..#ooo#..", ".#ooooo#.", "###ooo###", "..#ooo#..",
                        "..#ooo#..", "..#ooo#..", "..#ooo#..", "..#ooo#..", "..#ooo#..", "###ooo###",
                        ".#ooooo#.", "..#ooo#..", "...#o#...", "....#....",
                    },
                    4, 8, "sizever", "over a vertical bar"};
  out["BARHCUR"] = {{
                        "....#......#....", "...##......##...", "..#o########o#..", ".#oooooooooooo#.",
                        "#oooooooooooooo#", ".#oooooooooooo#.", "..#o########o#..", "...##......##...",
                        "....#......#....",
                    },
                    8, 4, "sizehor", "over a horizontal bar and the pitch-bend strip"};
  // The white outline keeps the black stem visible on dark colours. The hot spot lies on the stem,
  // in column 3.
  out["TEXTCUR"] = {{
                        "ooo.ooo",
                        "o##o##o",
                        "ooo#ooo",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "..o#o..",
                        "ooo#ooo",
                        "o##o##o",
                        "ooo.ooo",
                    },
                    3, 8, "ibeam", "over the number fields"};
  return out;
}

// The rows must not be empty, because the width is read from the first one. A badge cursor gives
// "size 19 21".
bool WriteCursor(const std::string& path, const CursorDrawing& c) {
  std::ofstream out(path);
  // The note has to stay on one line, as only its start gets the semicolon.
  out << "; " << c.note << "\n";
  out << "size " << c.rows[0].size() << " " << c.rows.size() << "\n";
  out << "hot " << c.hotX << " " << c.hotY << "\n";
  // The themed line is left out when no desktop shape is preferred.
  if (!c.themed.empty()) out << "themed " << c.themed << "\n";
  for (const auto& r : c.rows) out << r << "\n";
  // A failed open leaves the stream in a failed state through all the writes, so this one test
  // covers it as well as write errors seen so far.
  return static_cast<bool>(out);
}

}  // namespace tessarine::pictures
