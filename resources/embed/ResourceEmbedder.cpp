// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: reads the picture files of resources/ and writes one C++
// source holding them as constant tables, so the program carries its pictures
// and finds them by name (the file name without its extension).
//
//   ResourceEmbedder OUTPUT.cpp FILE...
//   .pbm     1-bit bitmap (P1 or P4); black is pixel value 0
//   .cursor  text cursor (see resources/cursors/README.md)
//   .ppm     colour picture (P3 or P6, maxval 255)
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Reader {
  std::string data;
  size_t pos = 0;

  void SkipSpace() {
    while (pos < data.size()) {
      if (std::isspace(static_cast<unsigned char>(data[pos]))) {
        ++pos;
      } else if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else {
        break;
      }
    }
  }
  bool Token(std::string& out) {
    SkipSpace();
    out.clear();
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos])) && data[pos] != '#')
      out += data[pos++];
    return !out.empty();
  }
  bool Int(int& out) {
    std::string t;
    if (!Token(t)) return false;
    try {
      size_t used = 0;
      out = std::stoi(t, &used);
      return used == t.size();
    } catch (...) {
      return false;
    }
  }
};

bool Fail(const std::string& file, const std::string& why) {
  std::cerr << file << ": " << why << "\n";
  return false;
}

bool ReadAll(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string Ident(const std::string& name) {
  std::string s;
  for (char c : name) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}

void WriteBytes(std::ostream& out, const std::string& id, const std::vector<unsigned char>& bytes) {
  out << "const unsigned char " << id << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n ";
    out << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  if (bytes.empty()) out << "0";
  out << "\n};\n";
}

struct Entry {
  std::string name, id, extra;
};

// Pixel value per MonoImage: PBM black (1) is value 0, white (0) is value 1.
bool ReadPbm(const std::string& file, int& w, int& h, std::vector<unsigned char>& packed) {
  Reader r;
  if (!ReadAll(file, r.data)) return Fail(file, "cannot read");
  std::string magic;
  if (!r.Token(magic) || (magic != "P1" && magic != "P4")) return Fail(file, "not a PBM file");
  if (!r.Int(w) || !r.Int(h) || w <= 0 || h <= 0 || w > 4096 || h > 4096) return Fail(file, "bad size");
  const int stride = (w + 7) / 8;
  packed.assign(static_cast<size_t>(stride) * h, 0);
  if (magic == "P4") {
    ++r.pos;  // the single whitespace after the header
    if (r.data.size() < r.pos + packed.size()) return Fail(file, "truncated");
    for (size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<unsigned char>(~r.data[r.pos + i]);
  } else {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        r.SkipSpace();
        if (r.pos >= r.data.size()) return Fail(file, "truncated");
        const char c = r.data[r.pos++];
        if (c != '0' && c != '1') return Fail(file, "bad pixel");
        if (c == '0') packed[static_cast<size_t>(y) * stride + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
  }
  // Padding bits past the right edge stay clear so tables compare cleanly.
  if (w % 8)
    for (int y = 0; y < h; ++y) packed[static_cast<size_t>(y) * stride + stride - 1] &= static_cast<unsigned char>(0xFF << (8 - w % 8));
  return true;
}

bool ReadPpm(const std::string& file, int& w, int& h, std::vector<unsigned char>& rgb) {
  Reader r;
  if (!ReadAll(file, r.data)) return Fail(file, "cannot read");
  std::string magic;
  int maxval = 0;
  if (!r.Token(magic) || (magic != "P3" && magic != "P6")) return Fail(file, "not a PPM file");
  if (!r.Int(w) || !r.Int(h) || !r.Int(maxval) || w <= 0 || h <= 0 || w > 4096 || h > 4096 || maxval != 255)
    return Fail(file, "bad header");
  rgb.resize(static_cast<size_t>(w) * h * 3);
  if (magic == "P6") {
    ++r.pos;
    if (r.data.size() < r.pos + rgb.size()) return Fail(file, "truncated");
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(r.data[r.pos + i]);
  } else {
    for (auto& v : rgb) {
      int c = 0;
      if (!r.Int(c) || c < 0 || c > 255) return Fail(file, "bad sample");
      v = static_cast<unsigned char>(c);
    }
  }
  return true;
}

// Cursor text: "size W H", "hot X Y", optional "themed SHAPE", then H rows of
// W cells: '#' black, 'o' white, '.' transparent.
bool ReadCursor(const std::string& file, int& w, int& h, int& hx, int& hy, std::string& themed,
                std::vector<unsigned char>& cells) {
  std::ifstream in(file);
  if (!in) return Fail(file, "cannot read");
  w = h = hx = hy = -1;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "size") {
      ls >> w >> h;
    } else if (key == "hot") {
      ls >> hx >> hy;
    } else if (key == "themed") {
      ls >> themed;
    } else {
      if (static_cast<int>(line.size()) != w) return Fail(file, "row width differs from size");
      for (char c : line) {
        if (c == '#') cells.push_back(0);
        else if (c == 'o') cells.push_back(1);
        else if (c == '.') cells.push_back(2);
        else return Fail(file, "bad cell");
      }
    }
  }
  if (w <= 0 || h <= 0 || w > 64 || h > 64) return Fail(file, "bad size");
  if (static_cast<int>(cells.size()) != w * h) return Fail(file, "row count differs from size");
  if (hx < 0 || hy < 0 || hx >= w || hy >= h) return Fail(file, "hot spot outside the image");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: ResourceEmbedder OUTPUT.cpp FILE...\n";
    return 2;
  }
  std::ostringstream body;
  std::vector<Entry> bitmaps, cursors, pictures;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    const std::string file = path.string();
    const std::string name = path.stem().string();
    const std::string ext = path.extension().string();
    if (ext == ".pbm") {
      int w = 0, h = 0;
      std::vector<unsigned char> packed;
      if (!ReadPbm(file, w, h, packed)) return 1;
      const std::string id = "kBmp_" + Ident(name);
      WriteBytes(body, id, packed);
      bitmaps.push_back({name, id, std::to_string(w) + ", " + std::to_string(h)});
    } else if (ext == ".cursor") {
      int w, h, hx, hy;
      std::string themed;
      std::vector<unsigned char> cells;
      if (!ReadCursor(file, w, h, hx, hy, themed, cells)) return 1;
      const std::string id = "kCur_" + Ident(name);
      WriteBytes(body, id, cells);
      cursors.push_back({name, id,
                         std::to_string(w) + ", " + std::to_string(h) + ", " + std::to_string(hx) + ", " +
                             std::to_string(hy) + ", \"" + themed + "\""});
    } else if (ext == ".ppm") {
      int w = 0, h = 0;
      std::vector<unsigned char> rgb;
      if (!ReadPpm(file, w, h, rgb)) return 1;
      const std::string id = "kPic_" + Ident(name);
      WriteBytes(body, id, rgb);
      pictures.push_back({name, id, std::to_string(w) + ", " + std::to_string(h)});
    } else {
      std::cerr << file << ": unknown picture type\n";
      return 1;
    }
  }
  std::ostringstream out;
  out << "// Generated by ResourceEmbedder from the files in resources/. Do not edit.\n"
      << "#include \"EmbeddedResources.h\"\n\nnamespace tessarine::embedded {\nnamespace {\n"
      << body.str() << "}  // namespace\n\n";
  out << "const Bitmap kBitmaps[] = {\n";
  for (auto& e : bitmaps) out << "  {\"" << e.name << "\", " << e.extra << ", " << e.id << "},\n";
  out << "  {nullptr, 0, 0, nullptr}};\nconst int kBitmapCount = " << bitmaps.size() << ";\n\n";
  out << "const Cursor kCursors[] = {\n";
  for (auto& e : cursors) out << "  {\"" << e.name << "\", " << e.extra << ", " << e.id << "},\n";
  out << "  {nullptr, 0, 0, 0, 0, nullptr, nullptr}};\nconst int kCursorCount = " << cursors.size() << ";\n\n";
  out << "const ColorPicture kColorPictures[] = {\n";
  for (auto& e : pictures) out << "  {\"" << e.name << "\", " << e.extra << ", " << e.id << "},\n";
  out << "  {nullptr, 0, 0, nullptr}};\nconst int kColorPictureCount = " << pictures.size()
      << ";\n\n}  // namespace tessarine::embedded\n";

  std::ofstream o(argv[1], std::ios::binary);
  o << out.str();
  return o ? 0 : 1;
}
