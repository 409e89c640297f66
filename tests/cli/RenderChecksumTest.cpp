// SPDX-License-Identifier: GPL-3.0-or-later
// The rendered bytes of varied performances, held against the checksums the
// renders had when the heartbeat still ran every tick. A change that is meant
// to alter what a render sounds like (an engine or mixer mend) updates the
// table: run this test with TESS_PRINT_RENDER_CHECKSUMS=1 and paste the lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "cli/RenderCommand.h"
#include "cli/RenderPerformances.h"

namespace tessarine::test {
namespace {

using namespace fakes;

const std::map<std::string, std::uint64_t> kChecksums = {
    {"fades", 0x99a19439733964a7ull},          // 125992 bytes
    {"no-quick-fade", 0x0b24965881e1690aull},  // 89124 bytes
    {"toggles", 0xf7f83eac310323aeull},        // 970420 bytes
    {"pass-ends", 0x3c41d3c153fda0d0ull},      // 56136 bytes
    {"bends", 0x218e7aae9322a6c2ull},          // 67780 bytes
    {"master", 0xe6e214d5b36deda1ull},         // 96884 bytes
    {"32767-events", 0x26bd6190ba86f5a2ull},   // 20952040 bytes
    // --start-at-once; without it every render above keeps its bytes.
    {"at-once", 0xc24fd632e8884e77ull},                // 125992 bytes
    {"at-once-no-quick-fade", 0x8b4bb601b55eefdaull},  // 89124 bytes
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int Render(std::vector<std::string> args) {
  args.insert(args.begin(), {"tessarine", "--render"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunRender(static_cast<int>(argv.size()), argv.data());
}

TEST(RenderChecksums, VariedPerformancesRenderToTheSameBytes) {
  TempFolder dir;
  const auto sounds = dir.path / "Sounds";
  WriteRenderSounds(sounds);
  const bool print = std::getenv("TESS_PRINT_RENDER_CHECKSUMS") != nullptr;
  for (RenderCase& c : RenderCases(sounds)) {
    SCOPED_TRACE(c.name);
    const auto setupPath = dir.path / (c.name + ".tsn");
    const auto out = dir.path / (c.name + ".wav");
    ASSERT_EQ(WriteRenderCase(c, setupPath), "");
    std::vector<std::string> args = {setupPath.string(), out.string()};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    ASSERT_EQ(Render(args), 0);
    const auto wav = ReadAll(out);
    ASSERT_GT(wav.size(), 44u + 4 * 4410);  // at least a tenth of a second
    const std::uint64_t sum = Fnv1a(wav);
    if (print) std::printf("    {\"%s\", 0x%016llxull},  // %zu bytes\n", c.name.c_str(),
                           static_cast<unsigned long long>(sum), wav.size());
    const auto expected = kChecksums.find(c.name);
    if (expected == kChecksums.end()) {
      ADD_FAILURE() << "no checksum for " << c.name;
      continue;
    }
    EXPECT_EQ(sum, expected->second) << c.name << ": " << wav.size() << " bytes";
  }
}

}  // namespace
}  // namespace tessarine::test
