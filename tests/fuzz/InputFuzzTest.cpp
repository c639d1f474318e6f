// Seeded, bounded fuzzing of the other readers of outside input: the
// command line, the art catalogue and the art files. It passes when
// nothing crashes, the sanitizers stay quiet, and what each reader accepts
// stays within its stated bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "game/ArtCatalogue.h"
#include "platform/DataDir.h"
#include "platform/app/Harness.h"
#include "platform/app/Options.h"
#include "platform/app/PlainNumber.h"
#include "platform/art/SvgSymbol.h"
#include "platform/files/RegularFile.h"
#include "support/Mutate.h"
#include "support/SaveTestDir.h"

namespace {

// The readers' own punctuation, which edits draw from half the time.
const std::string PUNCTUATION = "<>/=\"'{}[]:,.-+0123456789eEx \t\n\\";

}  // namespace

TEST(Fuzz, CommandLine) {
  std::mt19937 rng(6);
  const std::vector<std::string> good = {
      "--size",  "540x960", "--lang",    "fr-FR", "--seed",     "7",        "--frames", "10",
      "--scale", "2.25",    "--sandbox", "3",     "--headless", "--script", "s.txt",    "--help"};
  for (int k = 0; k < 20000; ++k) {
    std::vector<std::string> args;
    for (int n = std::uniform_int_distribution<int>(0, 6)(rng); n > 0; --n) {
      std::string a = good[std::uniform_int_distribution<size_t>(0, good.size() - 1)(rng)];
      args.push_back(
          std::uniform_int_distribution<int>(0, 2)(rng) ? a : mutate(a, rng, 1, 3, PUNCTUATION));
    }
    Options o;
    std::string error;
    if (!Options::parse(args, o, error)) {
      EXPECT_FALSE(error.empty());
      EXPECT_LE(error.size(), 300u) << error;
      continue;
    }
    EXPECT_TRUE(o.width >= 64 && o.width <= App::MAX_SIDE && o.height >= 64 &&
                o.height <= App::MAX_SIDE);
    EXPECT_TRUE(o.galleryScale >= 0.25 && o.galleryScale <= 8) << o.galleryScale;
    if (o.frames) {
      EXPECT_TRUE(*o.frames >= 0 && *o.frames <= Harness::MAX_FRAMES);
    }
    EXPECT_LE(o.lang.size(), 35u);
  }
  // Plain numbers: whatever reads is finite or an infinity the bounds refuse.
  for (int k = 0; k < 20000; ++k) {
    std::string text = mutate("-12.50", rng, 1, 4, PUNCTUATION);
    double v = 0;
    if (readPlainNumber(text, v)) {
      EXPECT_FALSE(std::isnan(v)) << text;
      EXPECT_EQ(text.find_first_of("xXeEnN"), std::string::npos) << text;
    }
  }
}

TEST(Fuzz, ArtCatalogueReader) {
  std::mt19937 rng(7);
  std::string good = SaveTestDir::read(DataDir::path("art/catalogue.json"));
  for (int k = 0; k < 400; ++k) {
    std::string text = mutate(good, rng, 1, 6, PUNCTUATION);
    try {
      for (const auto& e : ArtCatalogue::parse(text, "c.json")) {
        EXPECT_TRUE(e.frames >= 0 && e.frames <= ArtCatalogue::MAX_FRAMES) << e.name;
        EXPECT_TRUE(e.width >= 0 && e.width <= ArtCatalogue::MAX_SIZE) << e.name;
        EXPECT_EQ(e.name.find_first_of("/\\."), std::string::npos) << e.name;
      }
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("c.json: the art catalogue is damaged: ", 0), 0u);
    }
  }
}

TEST(Fuzz, ArtFileReader) {
  std::mt19937 rng(8);
  // A picture with a text box, so that the box reader is fuzzed too.
  std::string good = SaveTestDir::read(DataDir::path("art/SharedPicFromGame.svg"));
  for (int k = 0; k < 300; ++k) {
    std::string svg = mutate(good, rng, 1, 6, PUNCTUATION);
    try {
      auto art = SvgSymbol::fromData(svg);
      EXPECT_LE(art->frameCount(), SvgSymbol::MAX_FRAMES);
      for (int f = 0; f <= art->frameCount() + 1; ++f) {
        Rect b = art->frameBounds(f);
        EXPECT_TRUE(std::isfinite(b.width) && std::isfinite(b.height));
        for (const auto& box : art->textBoxes(f)) {
          EXPECT_TRUE(box.size > 0 && box.size <= 1000) << box.size;
          EXPECT_TRUE(std::isfinite(box.box.x) && std::isfinite(box.box.width));
        }
      }
    } catch (const std::runtime_error&) {
    }
  }
}
