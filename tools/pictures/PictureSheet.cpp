// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the embedded pictures as the window paints them:
//   tess_picture_sheet SHEET.png FACE.png
// SHEET: every bitmap in the colours its widget gets from the built-in
// scheme (normal and pressed), the cursors, the About picture and the icon.
// FACE: a mock of the window with every control at its place, once as it
// opens and once with the colour editor shown, to check that the framing of
// the background picture meets the controls.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Resources.h"

using tessarine::FindBitmap;
using tessarine::FindColorImage;
using tessarine::FindCursor;

namespace {

// Colours as the program stores them: 0x00BBGGRR.
QColor Ref(unsigned v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
// The scheme's greens from brightest to black. Ref takes the low byte as red, so C1 is red 0x7C,
// green 0xFF, blue 0x42.
const QColor C1 = Ref(0x42FF7C), C2 = Ref(0x1EC600), C3 = Ref(0x006000), C4 = Ref(0x073D00), C5 = Ref(0x000000);
// Dark and light pairs for states: F1 with F2 (reds) for muted and latched, F3 with F4 (blues) for
// a sounding key.
const QColor F1 = Ref(0x3224B7), F2 = Ref(0x7869FF), F3 = Ref(0xB75D24), F4 = Ref(0xFFA569);

// Zero pixels get the text colour and the others the back colour, each as a scale x scale block.
// An unknown name leaves one magenta block, so a missing bitmap shows up in the output instead of
// stopping the run.
void Blit(QPainter& p, const char* name, int x, int y, QColor text, QColor back, int scale = 1) {
  const auto* b = FindBitmap(name);
  if (!b) {
    p.fillRect(x, y, scale, scale, Qt::magenta);
    return;
  }
  for (int j = 0; j < b->height; ++j)
    for (int i = 0; i < b->width; ++i)
      p.fillRect(x + i * scale, y + j * scale, scale, scale, b->At(i, j) ? back : text);
}

// The 1 x 1 fallback matches the single block Blit paints for a missing bitmap, so the layout can
// go on.
QSize BitmapSize(const char* name) {
  const auto* b = FindBitmap(name);
  return b ? QSize(b->width, b->height) : QSize(1, 1);
}

// Sized in pixels, not points, so the layout does not depend on the screen's resolution.
QFont Font(int px, bool bold = false) {
  QFont f("Liberation Sans");
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

// y is the text's baseline, not its top.
void Label(QPainter& p, int x, int y, const QString& s, QColor c = Qt::black, int px = 13) {
  p.setPen(c);
  p.setFont(Font(px));
  p.drawText(x, y, s);
}

// Vertical bar: empty part unpainted when `empty` is invalid.
void VBar(QPainter& p, int x, int y, int w, int h, int minimum, int maximum, int value, QColor fill, QColor empty,
          QColor thumb) {
  // Dividing as double keeps the fraction until the end: value 0 in -59..67 on a bar 93 high gives
  // 59 / 126 * 93 = 43.5, cut to 43. maximum must differ from minimum.
  const int level = static_cast<int>(static_cast<double>(value - minimum) / (maximum - minimum) * h);
  const int bottom = y + h;
  if (empty.isValid()) p.fillRect(x, y, w, h - level, empty);
  p.fillRect(x, bottom - level, w, level, fill);
  // The two thumb rows straddle the level. At the maximum, the upper one lies one row above the
  // bar.
  p.fillRect(x, bottom - level - 1, w, 2, thumb);
}

void HBar(QPainter& p, int x, int y, int w, int h, int minimum, int maximum, int value, QColor fill, QColor empty,
          QColor thumb, int thumbSize) {
  // Same sum as in VBar, along the width: 100 in 1..200 on 47 pixels gives 23. The thumb is then
  // centred on that column, so an 11-pixel thumb starts 5 to its left and can reach past the bar's
  // ends.
  const int level = static_cast<int>(static_cast<double>(value - minimum) / (maximum - minimum) * w);
  p.fillRect(x, y, level, h, fill);
  p.fillRect(x + level, y, w - level, h, empty);
  p.fillRect(x + level - thumbSize / 2, y, thumbSize, h, thumb);
}

void Edit(QPainter& p, int x, int y, int w, int h, const QString& text, QColor fg, QColor bg) {
  p.fillRect(x, y, w, h, bg);
  p.setPen(fg);
  p.setFont(Font(11));
  p.drawText(QRect(x, y, w, h), Qt::AlignCenter, text);
}

// The invalid empty colour leaves the background picture visible above the level. The arrows sit
// directly under the bar, 9 pixels apart, with the number to their right.
void Dial(QPainter& p, int x, int y, int barH, int minimum, int maximum, int value, bool editBelow) {
  VBar(p, x, y, 7, barH, minimum, maximum, value, C4, QColor(), C1);
  Blit(p, "UPARROWUP", x, y + barH, C4, C1);
  Blit(p, "DNARROWUP", x, y + barH + 9, C4, C1);
  if (editBelow) Edit(p, x + 7, y + barH + 3, 22, 15, QString::number(value), C4, C2);
}

// The arrows and number field of Dial without the bar; the offsets are the same as there, so
// change both together.
void Spin(QPainter& p, int x, int y, int value) {
  Blit(p, "UPARROWUP", x, y, C4, C1);
  Blit(p, "DNARROWUP", x, y + 9, C4, C1);
  Edit(p, x + 7, y + 3, 22, 15, QString::number(value), C4, C2);
}

// The background goes first because the controls are painted over it. Coordinates are window
// pixels; main scales the painter, so nothing here depends on the output size.
void DrawFace(QPainter& p, bool colorEditor) {
  Blit(p, "GLOBALBMP", 0, 0, C3, C2);
  Dial(p, 190, 3, 93, -59, 67, 0, true);
  Dial(p, 239, 3, 93, -100, 100, 0, true);
  Dial(p, 288, 3, 93, 0, 100, 70, true);
  Spin(p, 7, 99, 20);
  Spin(p, 48, 99, 48);
  HBar(p, 18, 48, 47, 9, 1, 200, 100, C4, C4, C1, 11);
  Dial(p, 21, 189, 72, 0, 100, 100, true);
  Blit(p, "KILLBTNUP", 397, 252, C1, C3);
  Blit(p, "FILEUP", 0, 0, C3, C1);
  Blit(p, "EDITUP", 42, 0, C3, C1);
  Blit(p, "FUNCUP", 85, 0, C3, C1);
  Blit(p, "ONOFFUP", 301, 74, C1, C4);
  const int modeX[4] = {95, 130, 95, 130}, modeY[4] = {37, 37, 72, 72};
  for (int i = 0; i < 4; ++i) {
    // Bitmap names count from 1, the array from 0.
    const std::string up = "LOOPCTRL" + std::to_string(i + 1) + "UP";
    const std::string dn = "LOOPCTRL" + std::to_string(i + 1) + "DN";
    // For these buttons the UP picture is the selected state, so this shows the second mode chosen
    // and the other three not.
    if (i == 1) Blit(p, up.c_str(), modeX[i], modeY[i], C1, C4);
    else Blit(p, dn.c_str(), modeX[i], modeY[i], C2, C4);
  }
  // Keys: key 0 selected, key 5 sounding, key 17 latched, key 30 muted.
  const std::string chars = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";
  int cx = 3, cy = 155;
  for (int i = 0; i < 47; ++i) {
    // Keys 13, 26 and 37 start new rows, giving rows of 13, 13, 11 and 10 keys, 47 in all, one for
    // each character in chars. Each row has its own left edge.
    if (i == 13 || i == 26 || i == 37) {
      cy += 31;
      cx = i == 13 ? 50 : i == 26 ? 66 : 82;
    }
    const bool down = i == 0;
    const QColor text = down ? C1 : C5, back = down ? C2 : C4;
    Blit(p, "KEYUP", cx, cy, text, back);
    // The number strip takes the key's text colour as its background. The state tests below
    // replace both strip colours but leave the letter as it is.
    QColor numText = down ? C4 : C2, numBack = text;
    if (i == 5) numText = F4, numBack = F3;
    if (i == 17) numText = F2, numBack = F1;
    if (i == 30) numText = Ref(0x969696), numBack = Ref(0x5A5A5A);
    p.fillRect(cx + 1, cy + 1, 28, 11, numBack);
    p.setPen(numText);
    p.setFont(Font(9));
    p.drawText(QRect(cx + 2, cy + 1, 27, 11), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    p.setPen(down ? C4 : C2);
    p.setFont(Font(12, true));
    p.drawText(QRect(cx + 1, cy + 12, 28, 17), Qt::AlignCenter, QString(QChar(chars[i])));
    cx += 31;
  }
  // Sound list.
  p.fillRect(455, 2, 141, 278, C4);
  const char* sounds[] = {"Bass Drum.wav", "Clap.wav", "Crash.wav", "Hi-Hat Closed.wav", "Hi-Hat Open.wav",
                          "Organ C3.wav", "Rim Shot.wav", "Snare.wav", "Tom Low.wav", "Vocal Hey.wav"};
  p.setFont(Font(11));
  for (int i = 0; i < 10; ++i) {
    const QRect r(455, 2 + i * 14, 141, 14);
    // Only the first row gets its own background; the others show the panel fill painted before
    // the loop.
    if (i == 0) p.fillRect(r, C1);
    p.setPen(i == 0 ? C3 : C2);
    p.drawText(r, Qt::AlignCenter, sounds[i]);
  }
  if (colorEditor) {
    Blit(p, "COLORIZEBKG", 329, 7, C2, C3);
    // Each swatch pairs a scheme colour with the next darker one; the last has no next, so it is
    // paired with C3.
    const QColor sw[5][2] = {{C1, C2}, {C2, C3}, {C3, C4}, {C4, C5}, {C5, C3}};
    for (int i = 0; i < 5; ++i) Blit(p, i == 0 ? "SWATCHCTRLUP" : "SWATCHCTRLDN", 336 + 20 * i, 14, sw[i][0], sw[i][1]);
    // The three bars show the red, green and blue of C1, the colour of the selected first swatch.
    // Red 0x7C is 124, so its level is 124 / 255 * 100, cut to 48.
    HBar(p, 336, 35, 100, 7, 0, 255, 0x7C, Ref(0x1E1EFF), C2, C5, 2);
    HBar(p, 336, 43, 100, 7, 0, 255, 0xFF, Ref(0x1EFF1E), C2, C5, 2);
    HBar(p, 336, 51, 100, 7, 0, 255, 0x42, Ref(0xFF1E1E), C2, C5, 2);
    Blit(p, "COLORPOPUP", 346, 65, C2, C5);
    Blit(p, "COLORAUTOUP", 377, 65, C2, C5);
    Blit(p, "COLORRANDUP", 408, 65, C2, C5);
    Edit(p, 328, 95, 115, 15, "Recording... 0:04", C2, C3);
  } else {
    // A drag of the pitch-bend strip in progress: anchor 200, pointer 260.
    p.fillRect(258, 118, 3, 31, C1);
    p.fillRect(197, 131, 5, 5, C5);
    // The line runs from the anchor at 200 to column 259, just short of the pointer, on the middle
    // row of the 5 x 5 square.
    p.fillRect(200, 133, 60, 1, C4);
  }
}

// One sheet entry: up is drawn with text and back, dn with the pressed colours, and note is
// printed beneath. Both names may be the same bitmap when only the colours differ, as for the key.
struct Pair {
  const char* up;
  const char* dn;
  QColor text, back, pressedText, pressedBack;
  const char* note;
};

// The checkerboard behind the cursor makes its transparent pixels visible. An absent cursor gets a
// red word and no name, since the function returns before the label.
void DrawCursor(QPainter& p, const char* name, int x, int y, int scale) {
  const auto* c = FindCursor(name);
  p.fillRect(x, y, 20 * scale, 22 * scale, QColor(0xB0, 0xB0, 0xB8));
  for (int j = 0; j < 22; ++j)
    for (int i = 0; i < 20; ++i)
      if ((i + j) % 2) p.fillRect(x + i * scale, y + j * scale, scale, scale, QColor(0xC8, 0xC8, 0xD0));
  if (!c) {
    Label(p, x + 4, y + 20, "absent", Qt::red);
    return;
  }
  for (int j = 0; j < c->height; ++j)
    for (int i = 0; i < c->width; ++i) {
      const size_t k = static_cast<size_t>(j) * c->width + i;
      // A zero mask leaves the checkerboard showing; where the mask is set, the image chooses
      // white or black.
      if (c->mask[k]) p.fillRect(x + i * scale, y + j * scale, scale, scale, c->image[k] ? Qt::white : Qt::black);
    }
  p.setPen(QPen(Qt::red, 1));
  // A one-pixel outline is one pixel larger than the given size, so scale - 1 covers exactly one
  // scaled cursor pixel.
  p.drawRect(x + c->hotX * scale, y + c->hotY * scale, scale - 1, scale - 1);
  Label(p, x, y + 22 * scale + 14, name);
  if (!c->themedShape.empty())
    Label(p, x, y + 22 * scale + 28, QString("themed: ") + QString::fromUtf8(c->themedShape.data(), c->themedShape.size()),
          Qt::darkGray, 11);
}

}  // namespace

// Returns 2 for wrong arguments and 1 if either picture cannot be saved. The face is saved first,
// so a failure there means no sheet is drawn.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SHEET.png FACE.png\n", argv[0]);
    return 2;
  }
  // Face mock, twice, at 2x.
  {
    // Two faces of 282 rows at 2x take 1128 pixels, and the gap of 8 units between them adds 16.
    QImage face(598 * 2, 282 * 4 + 16, QImage::Format_RGB32);
    face.fill(Qt::white);
    QPainter p(&face);
    p.scale(2, 2);
    DrawFace(p, false);
    // The shift is in scaled units: 290 here moves the second face down 580 pixels.
    p.translate(0, 282 + 8);
    DrawFace(p, true);
    // Painting has to be finished before the image is saved.
    p.end();
    if (!face.save(argv[2])) return 1;
  }

  const std::vector<Pair> pairs = {
      {"FILEUP", "FILEDN", C3, C1, C3, C1, "menu"},
      {"EDITUP", "EDITDN", C3, C1, C3, C1, "menu"},
      {"FUNCUP", "FUNCDN", C3, C1, C3, C1, "menu"},
      {"KILLBTNUP", "KILLBTNDN", C1, C3, C1, C3, "kill"},
      {"ONOFFUP", "ONOFFDN", C1, C4, F2, F1, "mute: up = sounding, down = muted"},
      {"UPARROWUP", "UPARROWDN", C4, C1, C4, C1, "dial up"},
      {"DNARROWUP", "DNARROWDN", C4, C1, C4, C1, "dial down"},
      {"LOOPCTRL1UP", "LOOPCTRL1DN", C1, C4, C2, C4, "gate: up = selected"},
      {"LOOPCTRL2UP", "LOOPCTRL2DN", C1, C4, C2, C4, "toggle"},
      {"LOOPCTRL3UP", "LOOPCTRL3DN", C1, C4, C2, C4, "repeat while held"},
      {"LOOPCTRL4UP", "LOOPCTRL4DN", C1, C4, C2, C4, "loop toggle"},
      {"SWATCHCTRLUP", "SWATCHCTRLDN", C1, C2, C1, C2, "swatch: up = selected"},
      {"COLORPOPUP", "COLORPOPDN", C2, C5, C2, C5, "pick colour"},
      {"COLORAUTOUP", "COLORAUTODN", C2, C5, C2, C5, "random base colour"},
      {"COLORRANDUP", "COLORRANDDN", C2, C5, C2, C5, "random scheme"},
      {"KEYUP", "KEYUP", C5, C4, C1, C2, "key: normal, selected"},
  };
  const char* cursors[] = {"NOCUR", "WINDOWCUR", "PUSHCUR", "UPCUR", "DNCUR", "BARVCUR", "BARHCUR",
                           "TEXTCUR", "LISTCUR", "FCUR", "ECUR", "MCUR", "HANDCUR", "GENCUR"};

  // The size is fixed and drawing outside it is lost, so more pairs or cursors may need a taller
  // sheet.
  QImage sheet(1240, 2060, QImage::Format_RGB32);
  sheet.fill(QColor(0xF4, 0xF4, 0xF0));
  QPainter p(&sheet);
  Label(p, 20, 24, "Tessarine pictures (built-in scheme; every bitmap: normal, then pressed or down)", Qt::black, 16);
  Label(p, 20, 50, "GLOBALBMP 598 x 282, x2");
  Blit(p, "GLOBALBMP", 20, 58, C3, C2, 2);
  int y = 58 + 282 * 2 + 30;
  Label(p, 20, y - 8, "COLORIZEBKG 114 x 84, x3");
  Blit(p, "COLORIZEBKG", 20, y, C2, C3, 3);
  // The buttons, four to a row at x4.
  int x = 400, rowH = 0;
  const int scale = 4;
  for (const auto& pr : pairs) {
    const QSize s = BitmapSize(pr.up);
    // Room for both states side by side, with at least 140 pixels for the captions: a bitmap 7
    // wide needs only 7 * 4 * 2 + 12 = 68 and gets 140.
    const int w = std::max(s.width() * scale * 2 + 12, 140);
    // Rows restart at 400 to stay clear of the enlarged COLORIZEBKG, which ends at 20 + 114 * 3 =
    // 362.
    if (x + w > 1220) {
      x = 400;
      y += rowH + 34;
      rowH = 0;
    }
    Blit(p, pr.up, x, y, pr.text, pr.back, scale);
    Blit(p, pr.dn, x + s.width() * scale + 8, y, pr.pressedText, pr.pressedBack, scale);
    // chopped(2) drops the UP ending, so UPARROWUP is labelled UPARROW.
    Label(p, x, y + s.height() * scale + 14,
          QString("%1 %2x%3").arg(QString(pr.up).chopped(2)).arg(s.width()).arg(s.height()), Qt::black, 11);
    Label(p, x, y + s.height() * scale + 26, pr.note, Qt::darkGray, 10);
    x += w + 16;
    // The tallest bitmap of the row decides how far down the next row starts.
    rowH = std::max(rowH, s.height() * scale);
  }
  y += rowH + 50;
  Label(p, 20, y, "Cursors (x4; red square = hot spot; GENCUR must stay absent)");
  y += 10;
  x = 20;
  for (const char* c : cursors) {
    // Each cursor is 80 wide and they stand 94 apart, so twelve fit: the thirteenth would start at
    // 1148 and end past 1220.
    if (x + 80 > 1220) {
      x = 20;
      y += 22 * 4 + 50;
    }
    DrawCursor(p, c, x, y, 4);
    x += 20 * 4 + 14;
  }
  y += 22 * 4 + 50;
  if (const auto* about = FindColorImage("ABOUTBMP")) {
    Label(p, 20, y, "ABOUTBMP 501 x 175");
    // Stored pixels are used as 0xRRGGBB, unlike the 0x00BBGGRR that Ref takes; only the opaque
    // alpha byte is added.
    QImage img(about->width, about->height, QImage::Format_RGB32);
    for (int j = 0; j < about->height; ++j)
      for (int i = 0; i < about->width; ++i) img.setPixel(i, j, 0xFF000000u | about->pixels[j * about->width + i]);
    p.drawImage(20, y + 8, img);
  }
  if (const auto* icon = FindColorImage("APPICON")) {
    Label(p, 560, y, "APPICON (x2)");
    QImage img(icon->width, icon->height, QImage::Format_RGB32);
    for (int j = 0; j < icon->height; ++j)
      for (int i = 0; i < icon->width; ++i) img.setPixel(i, j, 0xFF000000u | icon->pixels[j * icon->width + i]);
    // The target rectangle is twice the icon's size, so drawImage does the enlarging.
    p.drawImage(QRect(560, y + 8, icon->width * 2, icon->height * 2), img);
  }
  p.end();
  return sheet.save(argv[1]) ? 0 : 1;
}
