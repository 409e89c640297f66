// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Resources.h"

namespace tessarine {
namespace {

struct Named {
  std::string name;
  int width, height;
};

// Every bitmap the widgets and the panel ask for, at the size the layout
// relies on (a bitmap button takes the size of its up picture).
std::vector<Named> PanelBitmaps() {
  std::vector<Named> out = {{"GLOBALBMP", 598, 282}, {"COLORIZEBKG", 114, 84}, {"KEYUP", 30, 30}};
  const Named pairs[] = {{"UPARROW", 7, 9},    {"DNARROW", 7, 9},   {"ONOFF", 15, 15},      {"KILLBTN", 53, 25},
                         {"FUNC", 83, 19},     {"EDIT", 43, 19},    {"FILE", 42, 19},       {"COLORPOP", 18, 18},
                         {"COLORAUTO", 18, 18}, {"COLORRAND", 18, 18}, {"SWATCHCTRL", 20, 20}, {"LOOPCTRL1", 28, 28},
                         {"LOOPCTRL2", 28, 28}, {"LOOPCTRL3", 28, 28}, {"LOOPCTRL4", 28, 28}};
  for (const auto& p : pairs) {
    out.push_back({p.name + "UP", p.width, p.height});
    out.push_back({p.name + "DN", p.width, p.height});
  }
  return out;
}

TEST(Resources, EveryPanelBitmapExistsAtItsSizeInOneBit) {
  for (const auto& want : PanelBitmaps()) {
    SCOPED_TRACE(want.name);
    const MonoImage* b = FindBitmap(want.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, want.width);
    EXPECT_EQ(b->height, want.height);
    ASSERT_EQ(b->pixels.size(), static_cast<size_t>(want.width) * want.height);
    bool both = false, onlyBits = true;
    for (auto v : b->pixels) {
      onlyBits = onlyBits && v <= 1;
      both = both || v != b->pixels[0];
    }
    EXPECT_TRUE(onlyBits);
    EXPECT_TRUE(both) << "a blank picture";
  }
}

TEST(Resources, PressedPicturesDifferFromTheirUpPictures) {
  for (const auto& want : PanelBitmaps()) {
    const std::string& n = want.name;
    if (n.size() < 2 || n.compare(n.size() - 2, 2, "UP") != 0 || n == "KEYUP") continue;
    SCOPED_TRACE(n);
    const MonoImage* up = FindBitmap(n);
    const MonoImage* dn = FindBitmap(n.substr(0, n.size() - 2) + "DN");
    ASSERT_TRUE(up && dn);
    EXPECT_NE(up->pixels, dn->pixels);
  }
}

TEST(Resources, KeyPictureHasTheFixedBandFrameAndInnerArea) {
  const MonoImage* key = FindBitmap("KEYUP");
  ASSERT_NE(key, nullptr);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool band = y <= 11, frame = x == 0 || y == 0 || x == 29 || y == 29;
      ASSERT_EQ(key->At(x, y), (band || frame) ? 0 : 1) << x << "," << y;
    }
}

// True when every pixel of the face in the rectangle has the same value.
bool Uniform(const MonoImage& face, int x, int y, int w, int h, int* value) {
  *value = face.At(x, y);
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (face.At(i, j) != *value) return false;
  return true;
}

TEST(Resources, FaceIsCleanWhereControlsLetItShowThrough) {
  const MonoImage* face = FindBitmap("GLOBALBMP");
  ASSERT_NE(face, nullptr);
  struct Area {
    const char* what;
    int x, y, w, h;
  };
  // The bars whose empty part is left unpainted, the gaps of the key grid
  // (between and around the keys of each row) and the sound list.
  std::vector<Area> areas = {{"pitch bar", 190, 3, 7, 93},   {"fine bar", 239, 3, 7, 93},
                             {"volume bar", 288, 3, 7, 93},  {"master bar", 21, 189, 7, 72},
                             {"sound list", 455, 2, 141, 278}};
  const int rowX[4] = {3, 50, 66, 82}, rowKeys[4] = {13, 13, 11, 10};
  for (int r = 0; r < 4; ++r) areas.push_back({"key row", rowX[r], 155 + 31 * r, rowKeys[r] * 31 - 1, 30});
  for (const auto& a : areas) {
    SCOPED_TRACE(a.what);
    int v = 0;
    EXPECT_TRUE(Uniform(*face, a.x, a.y, a.w, a.h, &v));
  }
  // The bars' slots stand out from the face round them.
  int slot = 0, beside = 0;
  ASSERT_TRUE(Uniform(*face, 190, 3, 7, 93, &slot));
  ASSERT_TRUE(Uniform(*face, 189, 40, 1, 10, &beside));
  EXPECT_NE(slot, beside);
}

TEST(Resources, CursorsExistWithTheirHotSpotInsideAndGencurIsAbsent) {
  const char* names[] = {"NOCUR", "WINDOWCUR", "PUSHCUR", "UPCUR", "DNCUR", "BARVCUR", "BARHCUR",
                         "TEXTCUR", "LISTCUR", "FCUR", "ECUR", "MCUR", "HANDCUR"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const CursorImage* c = FindCursor(name);
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->width, 0);
    ASSERT_GT(c->height, 0);
    EXPECT_LE(c->width, 64);
    EXPECT_LE(c->height, 64);
    EXPECT_GE(c->hotX, 0);
    EXPECT_GE(c->hotY, 0);
    EXPECT_LT(c->hotX, c->width);
    EXPECT_LT(c->hotY, c->height);
    const size_t n = static_cast<size_t>(c->width) * c->height;
    ASSERT_EQ(c->image.size(), n);
    ASSERT_EQ(c->mask.size(), n);
    // The drawing is the fallback for a themed shape too, so it must show.
    size_t opaque = 0;
    for (auto m : c->mask) opaque += m;
    EXPECT_GT(opaque, n / 10);
  }
  // Group buttons ask for this name and must get the host's default cursor.
  EXPECT_EQ(FindCursor("GENCUR"), nullptr);
}

TEST(Resources, UnknownNamesFindNothing) {
  EXPECT_EQ(FindBitmap("NOSUCHBMP"), nullptr);
  EXPECT_EQ(FindBitmap(""), nullptr);
  EXPECT_EQ(FindBitmap("keyup"), nullptr);  // names are exact, upper case
  EXPECT_EQ(FindCursor("NOCUR "), nullptr);
  EXPECT_EQ(FindColorImage("GLOBALBMP"), nullptr);  // one kind does not answer for another
}

TEST(Resources, ColourPicturesHaveTheirSizes) {
  const ColorImage* about = FindColorImage("ABOUTBMP");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->width, 501);
  EXPECT_EQ(about->height, 175);
  ASSERT_EQ(about->pixels.size(), 501u * 175u);
  const ColorImage* icon = FindColorImage("APPICON");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width, icon->height);
  EXPECT_GE(icon->width, 32);
}

}  // namespace
}  // namespace tessarine
