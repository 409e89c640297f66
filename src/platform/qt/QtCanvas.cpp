// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtCanvas.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Resources.h"

namespace tessarine {
namespace {

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

Rect BoundsOf(const QRegion& region) {
  const QRect b = region.boundingRect();
  return b.isEmpty() ? Rect{} : RectFromSize(b.x(), b.y(), b.width(), b.height());
}

// Pixel height of the em at 96 dots per inch, rounded as the old point-size
// fonts were.
int PixelSizeFor(int tenths) {
  const int px = (std::abs(tenths) * 96 + 360) / 720;
  return std::max(px, 1);
}

QFont FontFor(std::string_view face, int tenths) {
  QFont font;
  // The old bold system face becomes a bold sans of the same size; Arial is
  // metric-compatible with Liberation Sans.
  if (face == "System") {
    font.setFamily(QStringLiteral("Liberation Sans"));
    font.setBold(true);
  } else if (face == "Arial") {
    font.setFamily(QStringLiteral("Liberation Sans"));
  } else {
    font.setFamily(QString::fromUtf8(face.data(), static_cast<int>(face.size())));
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelSizeFor(tenths));
  // Small sizes need hinting to stay legible at 7 points.
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

Qt::Alignment AlignmentFor(unsigned format) {
  Qt::Alignment a;
  switch (format & text_format::kHorizontalMask) {
    case text_format::kCenter:
      a |= Qt::AlignHCenter;
      break;
    case text_format::kRight:
      a |= Qt::AlignRight;
      break;
    default:
      a |= Qt::AlignLeft;
      break;
  }
  if (format & text_format::kBottom)
    a |= Qt::AlignBottom;
  else if (format & text_format::kVCenter)
    a |= Qt::AlignVCenter;
  else
    a |= Qt::AlignTop;
  return a;
}

// Converted bitmaps and fonts, kept between paints. GUI thread only. They
// are emptied when the application object goes, while the font system still
// exists, and otherwise never freed: a font outliving it may not be destroyed.
constexpr std::size_t kMaxPictures = 160;
constexpr std::size_t kMaxPictureBytes = 24u << 20;
constexpr std::size_t kMaxFonts = 32;
// Enough for every label of the window in a few colour states and schemes.
constexpr std::size_t kMaxTexts = 1024;
constexpr std::size_t kMaxTextBytes = 8u << 20;

struct PictureKey {
  const MonoImage* image;
  ColorRef textColor;
  ColorRef backColor;
  int factor;
  bool operator==(const PictureKey&) const = default;
};

struct PictureKeyHash {
  std::size_t operator()(const PictureKey& k) const noexcept {
    std::size_t h = std::hash<const void*>()(k.image);
    for (std::size_t v : {std::size_t{k.textColor}, std::size_t{k.backColor}, static_cast<std::size_t>(k.factor)})
      h = (h ^ v) * 0x100000001B3ull + (h >> 29);
    return h;
  }
};

// Images kept by key, the least recently used dropped past a count or a
// size in bytes (never the one just used).
template <typename Key, typename Entry, typename Hash>
class ImageCache {
 public:
  ImageCache(std::size_t maxEntries, std::size_t maxBytes) : maxCount(maxEntries), maxSize(maxBytes) {}
  // The entry for key, made empty if new; Store it once its image is set.
  Entry& Use(const Key& key, std::uint64_t now) {
    Entry& e = entries[key];
    e.lastUse = now;
    return e;
  }
  // Counts the image of key's entry, replacing old (what it held before).
  void Store(const Key& key, const QImage& old) {
    bytes -= static_cast<std::size_t>(old.sizeInBytes());
    bytes += static_cast<std::size_t>(entries[key].image.sizeInBytes());
    while (entries.size() > maxCount || bytes > maxSize) {
      auto oldest = entries.end();
      for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!(it->first == key) && (oldest == entries.end() || it->second.lastUse < oldest->second.lastUse))
          oldest = it;
      if (oldest == entries.end()) return;
      bytes -= static_cast<std::size_t>(oldest->second.image.sizeInBytes());
      entries.erase(oldest);
    }
  }
  void Clear() {
    entries.clear();
    bytes = 0;
  }
  std::size_t Count() const { return entries.size(); }

 private:
  std::unordered_map<Key, Entry, Hash> entries;
  std::size_t bytes = 0;
  std::size_t maxCount;
  std::size_t maxSize;
};

struct Picture {
  // What the picture was made from: an image may be changed in place, or a
  // new one may take a freed one's address.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  QImage image;
  std::uint64_t lastUse = 0;
};

struct CachedFont {
  std::string face;
  int tenths;
  QFont font;
};

// A line of text drawn once, at its colour and in its rectangle, into an
// image with alpha: the widgets draw the same few dozen labels in every
// paint, and copying the image costs a fraction of laying the text out.
struct TextKey {
  std::string text;
  std::string face;
  int tenths;
  ColorRef color;
  int width;
  int height;
  unsigned format;
  int factor;
  bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
  std::size_t operator()(const TextKey& k) const noexcept {
    std::size_t h = std::hash<std::string>()(k.text) ^ (std::hash<std::string>()(k.face) << 1);
    for (std::size_t v : {static_cast<std::size_t>(k.tenths), std::size_t{k.color}, static_cast<std::size_t>(k.width),
                          static_cast<std::size_t>(k.height), std::size_t{k.format}, static_cast<std::size_t>(k.factor)})
      h = (h ^ v) * 0x100000001B3ull + (h >> 29);
    return h;
  }
};

struct TextPicture {
  QImage image;
  std::uint64_t lastUse = 0;
};

struct Caches {
  ImageCache<PictureKey, Picture, PictureKeyHash> pictures{kMaxPictures, kMaxPictureBytes};
  ImageCache<TextKey, TextPicture, TextKeyHash> texts{kMaxTexts, kMaxTextBytes};
  std::uint64_t useClock = 0;
  std::vector<CachedFont> fonts;
  bool cleanupRegistered = false;
};

Caches& TheCaches();

void ClearCaches() {
  Caches& c = TheCaches();
  c.pictures.Clear();
  c.fonts.clear();
  c.texts.Clear();
  c.cleanupRegistered = false;
}

Caches& TheCaches() {
  static Caches* caches = new Caches;
  if (!caches->cleanupRegistered && QCoreApplication::instance() != nullptr) {
    caches->cleanupRegistered = true;
    qAddPostRoutine(&ClearCaches);
  }
  return *caches;
}

// The image in its two colours (pixel value 0 textColor, anything else
// backColor), each pixel made a factor x factor block.
QImage ToQImage(const MonoImage& image, ColorRef textColor, ColorRef backColor, int factor) {
  QImage out(image.width * factor, image.height * factor, QImage::Format_RGB32);
  const QRgb colors[2] = {ToQColor(textColor).rgb(), ToQColor(backColor).rgb()};
  const std::size_t rowBytes = sizeof(QRgb) * static_cast<std::size_t>(out.width());
  for (int y = 0; y < image.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y * factor));
    const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      const QRgb c = colors[src[x] != 0];
      for (int d = 0; d < factor; ++d) line[x * factor + d] = c;
    }
    for (int d = 1; d < factor; ++d) std::memcpy(out.scanLine(y * factor + d), line, rowBytes);
  }
  if (factor > 1) out.setDevicePixelRatio(factor);
  return out;
}

const QImage& PictureFor(const MonoImage& image, ColorRef textColor, ColorRef backColor, int factor) {
  Caches& c = TheCaches();
  const PictureKey key{&image, textColor, backColor, factor};
  Picture& p = c.pictures.Use(key, ++c.useClock);
  if (!p.image.isNull() && p.width == image.width && p.height == image.height && p.pixels == image.pixels)
    return p.image;
  const QImage old = std::exchange(p.image, ToQImage(image, textColor, backColor, factor));
  p.width = image.width;
  p.height = image.height;
  p.pixels = image.pixels;
  c.pictures.Store(key, old);
  return p.image;
}

const QFont& CachedFontFor(std::string_view face, int tenths) {
  Caches& c = TheCaches();
  for (const CachedFont& f : c.fonts)
    if (f.tenths == tenths && f.face == face) return f.font;
  if (c.fonts.size() >= kMaxFonts) c.fonts.erase(c.fonts.begin());
  c.fonts.push_back({std::string(face), tenths, FontFor(face, tenths)});
  return c.fonts.back().font;
}

// The text as the painter would draw it in a rect of that size at the
// origin, on a transparent image of the device's whole-pixel scale.
const QImage& TextPictureFor(std::string_view text, int width, int height, unsigned format, ColorRef color,
                             std::string_view face, int tenths, int factor) {
  Caches& c = TheCaches();
  TextKey key{std::string(text), std::string(face), tenths, color, width, height, format, factor};
  TextPicture& p = c.texts.Use(key, ++c.useClock);
  if (!p.image.isNull()) return p.image;
  p.image = QImage(width * factor, height * factor, QImage::Format_ARGB32_Premultiplied);
  p.image.setDevicePixelRatio(factor);
  p.image.fill(Qt::transparent);
  {
    QPainter painter(&p.image);
    painter.setFont(CachedFontFor(face, tenths));
    painter.setPen(ToQColor(color));
    painter.drawText(QRect(0, 0, width, height), static_cast<int>(AlignmentFor(format)) | Qt::TextSingleLine,
                     QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  }
  c.texts.Store(key, QImage());
  return p.image;
}

}  // namespace

int QtCanvas::CachedTextCount() { return static_cast<int>(TheCaches().texts.Count()); }

QtCanvas::QtCanvas(QPainter& p, const QRegion& initialClip)
    : painter(p),
      initial(initialClip),
      initialBounds(BoundsOf(initialClip)),
      initialIsRect(initialClip.rectCount() == 1),
      clip(initialClip) {
  painter.save();
  painter.setClipRegion(clip);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

QtCanvas::~QtCanvas() { painter.restore(); }

const QRegion& QtCanvas::ClipRegion() const {
  for (; clipExclusions < excluded.size(); ++clipExclusions) clip -= ToQRect(excluded[clipExclusions]);
  return clip;
}

int QtCanvas::CachedPictureCount() { return static_cast<int>(TheCaches().pictures.Count()); }

namespace {

inline bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool Holds(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

QtCanvas::Cover QtCanvas::Coverage(const Rect& r, std::vector<Rect>* cut) const {
  cut->clear();
  if (r.IsEmpty() || !Overlap(r, initialBounds)) return Cover::None;
  // Exclusions are plain rectangles: most drawings meet none, and the rest
  // are cut into pieces here, cheaper than region arithmetic.
  bool hit = false;
  for (const Rect& e : excluded) {
    if (!Overlap(e, r)) continue;
    if (Holds(e, r)) return Cover::None;
    hit = true;
  }
  if (initialIsRect) {
    if (!hit && Holds(initialBounds, r)) return Cover::Whole;
    cut->push_back(Intersect(initialBounds, r));
  } else {
    for (const QRect& q : initial) {
      const Rect piece = Intersect({q.left(), q.top(), q.right() + 1, q.bottom() + 1}, r);
      if (!piece.IsEmpty()) cut->push_back(piece);
    }
    if (!hit && cut->size() == 1 && cut->front() == r) return Cover::Whole;
  }
  if (hit) {
    std::vector<Rect>& next = scratch;
    for (const Rect& e : excluded) {
      if (!Overlap(e, r)) continue;
      next.clear();
      for (const Rect& p : *cut) {
        if (!Overlap(p, e)) {
          next.push_back(p);
          continue;
        }
        // What is left of p around e: a band above, one below, and the two
        // sides between them.
        const int top = std::max(p.top, e.top);
        const int bottom = std::min(p.bottom, e.bottom);
        if (p.top < e.top) next.push_back({p.left, p.top, p.right, e.top});
        if (e.bottom < p.bottom) next.push_back({p.left, e.bottom, p.right, p.bottom});
        if (p.left < e.left) next.push_back({p.left, top, e.left, bottom});
        if (e.right < p.right) next.push_back({e.right, top, p.right, bottom});
      }
      cut->swap(next);
      if (cut->empty()) return Cover::None;
    }
  }
  return cut->empty() ? Cover::None : Cover::Part;
}

bool QtCanvas::ClipFor(const Rect& r) {
  if (Coverage(r, &pieces) == Cover::None) return false;
  // Drawn piece by piece, or wholly inside: nothing for the painter to clip.
  if (clipping) painter.setClipping(false);
  clipping = false;
  return true;
}

bool QtCanvas::RectVisible(const Rect& r) const { return Coverage(r, &pieces) != Cover::None; }

void QtCanvas::FillSolidRect(const Rect& r, ColorRef color) {
  if (!ClipFor(r)) return;
  const QColor c = ToQColor(color);
  if (pieces.empty()) {
    painter.fillRect(ToQRect(r), c);
  } else {
    for (const Rect& p : pieces) painter.fillRect(ToQRect(p), c);
  }
}

void QtCanvas::DrawText(std::string_view text, const Rect& r, unsigned format, ColorRef color,
                        std::string_view fontName, int pointSize) {
  if (text.empty() || r.IsEmpty() || !ClipFor(r)) return;
  const int factor = DeviceFactor();
  const QImage& picture = TextPictureFor(text, r.Width(), r.Height(), format, color, fontName, pointSize, factor);
  DrawPieces(picture, r.left, r.top, factor);
}

void QtCanvas::DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor, ColorRef backColor) {
  if (image.width <= 0 || image.height <= 0) return;
  if (!ClipFor(RectFromSize(x, y, image.width, image.height))) return;
  const int factor = DeviceFactor();
  DrawPieces(PictureFor(image, textColor, backColor, factor), x, y, factor);
}

// Enlarged by a whole factor, pixel for pixel, so a ratio of 2 gives exact
// 2 x 2 blocks; the painter maps the result back onto logical pixels.
int QtCanvas::DeviceFactor() const {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  return std::max(1, static_cast<int>(std::lround(ratio)));
}

void QtCanvas::DrawPieces(const QImage& picture, int x, int y, int factor) {
  if (pieces.empty()) {
    painter.drawImage(QPoint(x, y), picture);
    return;
  }
  // Piece by piece, each a plain copy: a clip of many rectangles would send
  // the painter down its slow, span-by-span path.
  for (const Rect& p : pieces) {
    const QRect source((p.left - x) * factor, (p.top - y) * factor, p.Width() * factor, p.Height() * factor);
    painter.drawImage(QPoint(p.left, p.top), picture, source);
  }
}

void QtCanvas::ExcludeClipRect(const Rect& r) {
  if (r.IsEmpty()) return;
  excluded.push_back(r);
}

}  // namespace tessarine
