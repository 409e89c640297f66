// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Resources.h"

#include <map>
#include <string>

#include "EmbeddedResources.h"

namespace tessarine {
namespace {

// The tables are unpacked once, on first use, into the forms the program uses.
struct ResourceSet {
  // The std::less<> comparator lets Find look up a string_view directly, without building a
  // std::string for each query.
  std::map<std::string, MonoImage, std::less<>> bitmaps;
  std::map<std::string, CursorImage, std::less<>> cursors;
  std::map<std::string, ColorImage, std::less<>> pictures;

  ResourceSet() {
    for (int i = 0; i < embedded::kBitmapCount; ++i) {
      const auto& b = embedded::kBitmaps[i];
      MonoImage img{b.width, b.height, std::vector<std::uint8_t>(static_cast<size_t>(b.width) * b.height)};
      // Rows are padded to whole bytes: a width of 501 gives (501 + 7) / 8 = 63 bytes, although
      // one pixel then takes one byte in the unpacked image.
      const int stride = (b.width + 7) / 8;
      // Pixel x = 10 lies in byte 1 of its row and is shifted right by 7 - 2 = 5, which brings its
      // bit down to 0 or 1.
      for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
          img.pixels[static_cast<size_t>(y) * b.width + x] = (b.bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
      // emplace keeps the first entry when a name occurs twice in the table.
      bitmaps.emplace(b.name, std::move(img));
    }
    for (int i = 0; i < embedded::kCursorCount; ++i) {
      const auto& c = embedded::kCursors[i];
      CursorImage cur;
      cur.width = c.width;
      cur.height = c.height;
      cur.hotX = c.hotX;
      cur.hotY = c.hotY;
      cur.themedShape = c.themedShape;
      const size_t n = static_cast<size_t>(c.width) * c.height;
      cur.image.resize(n);
      cur.mask.resize(n);
      // Cell 0 becomes mask 1, image 0; cell 1 becomes mask 1, image 1; cell 2 becomes mask 0,
      // image 0.
      for (size_t k = 0; k < n; ++k) {
        cur.mask[k] = c.cells[k] != 2;
        cur.image[k] = c.cells[k] == 1;
      }
      cursors.emplace(c.name, std::move(cur));
    }
    for (int i = 0; i < embedded::kColorPictureCount; ++i) {
      const auto& p = embedded::kColorPictures[i];
      ColorImage img{p.width, p.height, std::vector<std::uint32_t>(static_cast<size_t>(p.width) * p.height)};
      // Packs to 0x00RRGGBB: the bytes 255, 128, 0 become 0xFF8000.
      for (size_t k = 0; k < img.pixels.size(); ++k)
        img.pixels[k] = (std::uint32_t{p.rgb[3 * k]} << 16) | (std::uint32_t{p.rgb[3 * k + 1]} << 8) | p.rgb[3 * k + 2];
      pictures.emplace(p.name, std::move(img));
    }
  }
};

const ResourceSet& Set() {
  // Built by the first call and kept until the program exits, so the pointers handed out below
  // stay valid that long.
  static const ResourceSet set;
  return set;
}

template <typename Map>
const typename Map::mapped_type* Find(const Map& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

const MonoImage* FindBitmap(std::string_view name) { return Find(Set().bitmaps, name); }
const CursorImage* FindCursor(std::string_view name) { return Find(Set().cursors, name); }
const ColorImage* FindColorImage(std::string_view name) { return Find(Set().pictures, name); }

}  // namespace tessarine
