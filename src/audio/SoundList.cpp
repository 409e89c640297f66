/*
 * Builds the sorted list of .wav names in one folder and keeps the selected index into such a
 * list. Listing filters directory entries by extension, then by file type, and sorts what is left
 * by name without regard to ASCII case. Subfolders are not searched.
 */
#include "audio/SoundList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace tessarine {

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool IsListableFile(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  // Links and file systems without a type in the entry: ask for the target.
  struct stat info {};
  const std::string path = folder + "/" + entry.d_name;
  // stat follows links, so a link to a folder or a dangling link is left out.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool SoundNameLess(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Only names differing just in case get here: "Kick.wav" sorts before "kick.wav" (75 < 107).
  // Without this tie-break their order after std::sort would be unspecified.
  return a < b;  // std::string compares bytes as unsigned
}

void SortSoundNames(std::vector<std::string>& names) { std::sort(names.begin(), names.end(), SoundNameLess); }

bool IsSoundFileName(const std::string& name) {
  static constexpr char kExtension[] = ".wav";
  if (name.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (FoldAscii(static_cast<unsigned char>(name[name.size() - 4 + i])) != kExtension[i]) return false;
  return true;
}

bool ListSoundFolder(const std::string& folder, std::vector<std::string>* names) {
  // Cleared before opening, so a failed open leaves an empty list, not the previous folder's
  // names.
  names->clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    // The name test runs first, sparing other files a possible stat.
    if (IsSoundFileName(name) && IsListableFile(folder, *entry)) names->push_back(name);
  }
  SortSoundNames(*names);
  return true;
}

std::string SoundNameList::EntryText(int index) const {
  if (index < 0 || index >= EntryCount()) return {};
  return entries[static_cast<std::size_t>(index)];
}

// An index out of range clears the selection to -1.
void SoundNameList::SelectEntry(int index) { selected = (index >= 0 && index < EntryCount()) ? index : -1; }

}  // namespace tessarine
