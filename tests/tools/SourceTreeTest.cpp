// The source tree checks out whole on a file system that ignores case
// (macOS, Windows): no two of its paths differ only by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(SourceTree, NoTwoPathsDifferOnlyByCase) {
  fs::path root = fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path();
  std::map<std::string, std::string> seen;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string relative = fs::relative(it->path(), root).string();
    // What git keeps: not its own folder, nor the build folders.
    if (it.depth() == 0 && (relative == ".git" || relative == "build")) {
      it.disable_recursion_pending();
      continue;
    }
    std::string folded = relative;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    auto [at, fresh] = seen.emplace(folded, relative);
    EXPECT_TRUE(fresh) << relative << " and " << at->second << " differ only by case";
    ++files;
  }
  EXPECT_GT(files, 100) << "the source tree at " << root;
}

}  // namespace
