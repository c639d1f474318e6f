#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mavik/utils/MvkArtClass.h"
#include "mavik/utils/MvkArtSymbol.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Geometry.h"

// Turns frames of art symbols into bitmaps at the device scale and keeps
// every bitmap it made, shared, for the whole run: one drawing per symbol,
// effective scale, frame and colour transform.
class MvkArt {
 public:
  MvkArt() = delete;

  using OptColor = std::optional<ColorTransform>;

  // The frame that artAsset shows, or frame 1 of a new instance.
  static BitmapPtr getArtBitmap(const MvkArtClass& symbol, double scale = 1,
                                bool ignoreCaching = false, MvkArtSymbol* artAsset = nullptr,
                                const OptColor& colorTransform = std::nullopt,
                                bool ignoreMvkCoreScale = false);
  // One bitmap per frame, index 0 holding frame 1; the core scale always applies.
  static std::vector<BitmapPtr> getArtBitmaps(const MvkArtClass& symbol, double scale = 1,
                                              bool ignoreCaching = false,
                                              const OptColor& colorTransform = std::nullopt);
  static BitmapPtr getBmpAtFrame(const MvkArtClass& symbol, int frame = 1, double scale = 1,
                                 bool ignoreCaching = false,
                                 const OptColor& colorTransform = std::nullopt,
                                 bool ignoreMvkCoreScale = false);
  // Throws std::invalid_argument for a name that names no symbol.
  static BitmapPtr getBmpNamedAtFrame(const std::string& symbolName, int frame = 1,
                                      double scale = 1, bool ignoreCaching = false,
                                      const OptColor& colorTransform = std::nullopt,
                                      bool ignoreMvkCoreScale = false);

  // symbol + "_s" + scale + "_f" + frame + "_c" + colour key; alpha is not part of it.
  static std::string cacheKey(const std::string& symbolName, double effectiveScale, int frame,
                              const OptColor& colorTransform);
  // Shortest decimal that reads back as the same double, without exponent.
  static std::string formatNumber(double v);

  // The carried art of a symbol (data/art/<name>.svg), read once; throws
  // std::invalid_argument when there is none.
  static std::shared_ptr<const SvgSymbol> findSymbol(const std::string& symbolName);
  // Starts reading the carried art of these symbols on threads of their
  // own, while the program goes on starting; the first use of any symbol
  // waits for them. One that can not be read is left for its use to report.
  static void readAhead(const std::vector<std::string>& symbolNames);
  // Waits for what readAhead still reads (before the program ends).
  static void finishReading() { takeReadAhead(); }
  static bool hasSymbol(const std::string& symbolName);
  // Art given directly rather than carried (tools, tests).
  static void defineSymbol(const std::string& symbolName, std::shared_ptr<const SvgSymbol> art);

  static inline std::unordered_map<std::string, BitmapPtr> _artBitmapCache;
  static inline std::unordered_map<std::string, double> _artScaleCache;

  // Empties both caches and forgets the symbols read (tests only).
  static void resetForTests();

 private:
  static BitmapPtr draw(const MvkArtSymbol& instance, double s, const OptColor& colorTransform);
  static void takeReadAhead();  // what readAhead read, into symbols_
  using Read = std::vector<std::pair<std::string, std::shared_ptr<const SvgSymbol>>>;
  static inline std::future<Read> readAhead_;
  static inline std::unordered_map<std::string, std::shared_ptr<const SvgSymbol>> symbols_;
};
