/*
 * Turns named SVG symbols into bitmaps and keeps both for reuse. findSymbol loads a symbol from
 * the art folder once, and readAhead can load many on background threads beforehand. The getters
 * make or take an instance, set its frame and end in getArtBitmap, which looks in the bitmap cache
 * and calls draw on a miss. The methods that use the symbol table first call takeReadAhead, so
 * only the calling thread changes that table.
 */
#include "mavik/utils/MvkArt.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "mavik/core/MvkCore.h"
#include "platform/DataDir.h"
#include "platform/files/RegularFile.h"

// Throws when findSymbol does not know the name or can not read its file.
std::shared_ptr<MvkArtSymbol> MvkArtClass::create() const {
  return std::make_shared<MvkArtSymbol>(name_, MvkArt::findSymbol(name_));
}

// The shortest plain decimal that reads back as the same double: 2.0 gives "2" and 1.5 gives
// "1.5". A value too long for the buffer, such as 1e300, falls back to std::to_string.
std::string MvkArt::formatNumber(double v) {
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (result.ec != std::errc()) return std::to_string(v);
  const char* first = buf;
  if (result.ptr - buf == 2 && buf[0] == '-' && buf[1] == '0') ++first;  // -0 keys as 0
  return std::string(first, static_cast<size_t>(result.ptr - first));
}

// Scale 1.5, frame 2 and no colour change make "Star_s1.5_f2_cnull" for a symbol named Star.
std::string MvkArt::cacheKey(const std::string& symbolName, double effectiveScale, int frame,
                             const OptColor& ct) {
  std::string key;
  key.reserve(symbolName.size() + 48);
  key += symbolName;
  key += "_s";
  key += formatNumber(effectiveScale);
  key += "_f";
  key += std::to_string(frame);
  key += "_c";
  if (!ct) {
    key += "null";
  } else {
    for (double part : {ct->redMultiplier, ct->greenMultiplier, ct->blueMultiplier, ct->redOffset,
                        ct->greenOffset, ct->blueOffset}) {
      key += formatNumber(part);
    }
  }
  return key;
}

void MvkArt::readAhead(const std::vector<std::string>& symbolNames) {
  // Waits for an earlier batch first, so its results are kept and their names are not read again.
  takeReadAhead();
  // Names and paths made here: the threads read files, nothing shared.
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : symbolNames)
    if (!name.empty() && name.find_first_of("/\\.") == std::string::npos && !symbols_.count(name))
      files.emplace_back(name, DataDir::path("art/" + name + ".svg"));
  // The list is copied into the task, which outlives this call.
  readAhead_ = std::async(std::launch::async, [files] {
    // A few threads share the files: each symbol is its own document.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // Slice k takes every threads-th file from k on: with 10 files and 4 threads, slice 1 reads
    // files 1, 5 and 9. Each slice fills its own list, so no lock is needed.
    auto slice = [&files, threads](unsigned k) {
      Read read;
      for (size_t i = k; i < files.size(); i += threads) {
        try {
          read.emplace_back(files[i].first, SvgSymbol::fromFile(files[i].second));
        } catch (const std::exception&) {
          // Reported where the symbol is first used, as if never read ahead.
        }
      }
      return read;
    };
    std::vector<std::future<Read>> others;
    for (unsigned k = 1; k < threads; ++k)
      others.push_back(std::async(std::launch::async, slice, k));
    // The task's own thread does slice 0, so only threads - 1 more are started.
    Read all = slice(0);
    for (auto& f : others)
      for (auto& entry : f.get()) all.push_back(std::move(entry));
    return all;
  });
}

// Blocks until the batch is done. get() leaves the future invalid, so later calls return at once
// until the next readAhead. emplace keeps a symbol already in the table.
void MvkArt::takeReadAhead() {
  if (!readAhead_.valid()) return;
  for (auto& [name, art] : readAhead_.get()) symbols_.emplace(name, std::move(art));
}

bool MvkArt::hasSymbol(const std::string& symbolName) {
  takeReadAhead();
  if (symbols_.count(symbolName)) return true;
  // The error code form does not throw: a path that can not be examined counts as no symbol.
  std::error_code ec;
  return std::filesystem::is_regular_file(DataDir::path("art/" + symbolName + ".svg"), ec);
}

std::shared_ptr<const SvgSymbol> MvkArt::findSymbol(const std::string& symbolName) {
  takeReadAhead();
  auto it = symbols_.find(symbolName);
  if (it != symbols_.end()) return it->second;
  // Names come from code and from built names ("IconGift" + digit): keep them
  // inside the art folder.
  bool plain = !symbolName.empty() && symbolName.find_first_of("/\\.") == std::string::npos;
  if (!plain) throw std::invalid_argument("Unknown art symbol: " + excerpt(symbolName));
  std::string file = DataDir::path("art/" + symbolName + ".svg");
  std::error_code ec;
  // symlink_status does not follow links, so a link to nowhere passes here and fails in the reader
  // instead.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
    throw std::invalid_argument("Unknown art symbol: " + symbolName + " (no file " + file + ")");
  // Anything else at the path (a folder, a FIFO, damage) is reported by the reader.
  auto art = SvgSymbol::fromFile(file);
  // Stored only after a successful read, so a failed one is tried again at the next call.
  symbols_[symbolName] = art;
  return art;
}

// Replaces what later lookups find; instances already made keep the art they hold.
void MvkArt::defineSymbol(const std::string& symbolName, std::shared_ptr<const SvgSymbol> art) {
  takeReadAhead();
  symbols_[symbolName] = std::move(art);
}

void MvkArt::resetForTests() {
  // A batch still running is taken in first, so it can not put symbols back into the emptied table
  // later.
  takeReadAhead();
  _artBitmapCache.clear();
  _artScaleCache.clear();
  symbols_.clear();
}

BitmapPtr MvkArt::draw(const MvkArtSymbol& instance, double s, const OptColor& ct) {
  // Rounded up, so that a partly covered last pixel is kept: 20.3 units at scale 1.5 are 30.45,
  // which makes 31 pixels.
  double wd = std::ceil(instance.artWidth() * s), hd = std::ceil(instance.artHeight() * s);
  // Errors name the file the symbol came from, when it came from one.
  std::string file = DataDir::path("art/" + instance.symbolName() + ".svg");
  std::error_code ec;
  std::string where = std::filesystem::is_regular_file(file, ec) ? " (" + file + ")" : "";
  if (!(wd >= 1 && hd >= 1))  // NaN too
    throw std::logic_error("Art symbol draws nothing: " + instance.symbolName() + where);
  // Checked while still double, so the casts to int below stay in range.
  if (wd > Bitmap::MAX_SIDE || hd > Bitmap::MAX_SIDE)
    throw std::runtime_error("Art symbol " + instance.symbolName() + where + " would be " +
                             formatNumber(wd) + " x " + formatNumber(hd) +
                             " pixels, past the largest picture (" +
                             std::to_string(Bitmap::MAX_SIDE) + " pixels a side)");
  int w = static_cast<int>(wd), h = static_cast<int>(hd);
  // Drawn when first shown, and again should the pixels have been let go
  // after the renderer took its copy: a symbol's every frame is asked for at
  // once, few are on screen.
  return Bitmap::createPainted(
      w, h, [art = instance.art(), frame = instance.artFrame(), s, ct](Bitmap& bitmap) {
        // Works from captured copies, the frame number among them: the instance may have moved to
        // another frame or be gone by the time this runs.
        bitmap.paint([&](cairo_t* cr) {
          cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
          cairo_scale(cr, s, s);
          art->draw(cr, frame);
        });
        // Runs after the painting, on the finished pixels.
        if (ct) bitmap.applyColorTransform(*ct);
      });
}

// The key uses the symbol's name but the drawing uses artAsset, so a given instance must be of
// that same symbol. Its current frame is the one drawn.
BitmapPtr MvkArt::getArtBitmap(const MvkArtClass& symbol, double scale, bool ignoreCaching,
                               MvkArtSymbol* artAsset, const OptColor& ct,
                               bool ignoreMvkCoreScale) {
  std::shared_ptr<MvkArtSymbol> made;
  if (!artAsset) {
    made = symbol.create();
    artAsset = made.get();
  }
  double s = ignoreMvkCoreScale ? scale : scale * MvkCore::scale;
  int frame = artAsset->hasTimeline() ? artAsset->currentFrame() : 1;
  std::string key = cacheKey(symbol.name(), s, frame, ct);

  auto found = _artBitmapCache.find(key);
  // Scales too small or too large for formatNumber's buffer can share one text, such as
  // "0.000000"; comparing the stored scale keeps one from getting the other's bitmap.
  if (found == _artBitmapCache.end() || _artScaleCache[key] != s) {
    auto bitmap = draw(*artAsset, s, ct);
    // ignoreCaching only keeps a new bitmap out of the cache; one already there is still returned.
    if (ignoreCaching) return bitmap;
    _artBitmapCache[key] = bitmap;
    _artScaleCache[key] = s;
    return bitmap;
  }
  return found->second;
}

// Steps one instance through its frames, which count from 1, so frame 1 is at index 0 of the
// result.
std::vector<BitmapPtr> MvkArt::getArtBitmaps(const MvkArtClass& symbol, double scale,
                                             bool ignoreCaching, const OptColor& ct) {
  auto instance = symbol.create();
  std::vector<BitmapPtr> frames;
  int n = instance->totalFrames();
  frames.reserve(n);
  for (int k = 1; k <= n; ++k) {
    if (instance->hasTimeline()) instance->gotoAndStop(k);
    frames.push_back(getArtBitmap(symbol, scale, ignoreCaching, instance.get(), ct, false));
  }
  return frames;
}

BitmapPtr MvkArt::getBmpAtFrame(const MvkArtClass& symbol, int frame, double scale,
                                bool ignoreCaching, const OptColor& ct, bool ignoreMvkCoreScale) {
  auto instance = symbol.create();
  // A symbol without a timeline ignores the frame asked for and is drawn as frame 1.
  if (instance->hasTimeline()) instance->gotoAndStop(frame);
  return getArtBitmap(symbol, scale, ignoreCaching, instance.get(), ct, ignoreMvkCoreScale);
}

BitmapPtr MvkArt::getBmpNamedAtFrame(const std::string& symbolName, int frame, double scale,
                                     bool ignoreCaching, const OptColor& ct,
                                     bool ignoreMvkCoreScale) {
  return getBmpAtFrame(MvkArtClass(symbolName), frame, scale, ignoreCaching, ct,
                       ignoreMvkCoreScale);
}
