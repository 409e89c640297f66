// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables the build generates from the picture files in resources/.
// Bitmaps are packed 8 pixels a byte, most significant bit first, each row
// starting on a byte; a set bit is pixel value 1 (the back colour).

namespace tessarine::embedded {

struct Bitmap {
  const char* name;
  int width;
  int height;
  const unsigned char* bits;
};

// Cursor cells: 0 black, 1 white, 2 transparent.
struct Cursor {
  const char* name;
  int width;
  int height;
  int hotX;
  int hotY;
  const char* themedShape;
  const unsigned char* cells;
};

struct ColorPicture {
  const char* name;
  int width;
  int height;
  const unsigned char* rgb;  // three bytes a pixel
};

extern const Bitmap kBitmaps[];
extern const int kBitmapCount;
extern const Cursor kCursors[];
extern const int kCursorCount;
extern const ColorPicture kColorPictures[];
extern const int kColorPictureCount;

}  // namespace tessarine::embedded
