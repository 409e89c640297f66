// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures into a resources folder:
//   tess_draw_pictures RESOURCES_DIR
// writes bitmaps/*.pbm, cursors/*.cursor, color/*.ppm and icons/*.png. The
// build embeds the committed files; run this after changing a drawing.
#include <QGuiApplication>
#include <QDir>
#include <cstdio>

#include "Bitmaps.h"
#include "ColorPictures.h"
#include "Cursors.h"

using namespace tessarine::pictures;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESOURCES_DIR\n", argv[0]);
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  for (const char* sub : {"bitmaps", "cursors", "color", "icons"}) dir.mkpath(sub);
  bool ok = true;
  for (const auto& [name, pic] : DrawBitmaps())
    ok &= pic.WritePbm(dir.filePath("bitmaps/" + QString::fromStdString(name) + ".pbm").toStdString(),
                       name + ", drawn by tools/pictures");
  for (const auto& [name, cur] : DrawCursors())
    ok &= WriteCursor(dir.filePath("cursors/" + QString::fromStdString(name) + ".cursor").toStdString(), cur);
  ok &= WritePpm(DrawAboutPicture(), dir.filePath("color/ABOUTBMP.ppm"), qRgb(0, 0, 0));
  ok &= WritePpm(DrawIcon(64), dir.filePath("color/APPICON.ppm"), qRgb(0x00, 0x60, 0x00));
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
    ok &= DrawIcon(size).save(dir.filePath(QString("icons/tessarine-%1.png").arg(size)));
  if (!ok) std::fprintf(stderr, "could not write every picture\n");
  return ok ? 0 : 1;
}
