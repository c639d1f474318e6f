#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _RsvgHandle RsvgHandle;

// A text box that a picture leaves for the code to fill: a <rect> whose
// data-text attribute is set. Its place is in the picture's user units.
struct SvgTextBox {
  std::string id;
  Rect box;
  std::string font;
  double size = 12;
  unsigned color = 0;
  std::string align = "center";
  std::string text;
};

// A vector picture with numbered frames, read from one SVG document: frame
// n is the top-level group with id "frame<n>". A document without such
// groups has no timeline and draws as a whole. User units are reference
// points and the user-space origin is the picture's origin.
class SvgSymbol {
 public:
  // A symbol's file is a regular file of at most MAX_BYTES; a document has
  // at most MAX_FRAMES frames, and a size past MAX_SIZE points is none.
  static constexpr size_t MAX_BYTES = 4u << 20;
  static constexpr int MAX_FRAMES = 1000;
  static constexpr double MAX_SIZE = 100000;

  // Throws std::runtime_error naming the file when the document cannot be read.
  static std::shared_ptr<SvgSymbol> fromFile(const std::string& path);
  static std::shared_ptr<SvgSymbol> fromData(const std::string& svg);
  // Whether a document holds a DOCTYPE or ENTITY declaration: such a
  // document is refused before it reaches the XML parser.
  static bool declaresEntities(std::string_view svg);
  ~SvgSymbol();
  SvgSymbol(const SvgSymbol&) = delete;
  SvgSymbol& operator=(const SvgSymbol&) = delete;

  bool hasTimeline() const { return frameCount_ > 0; }
  int frameCount() const { return frameCount_; }  // 0 without a timeline

  // Bounds of what a frame draws, strokes included, in user units. Frames
  // outside 1..frameCount (and any frame without a timeline) give the whole
  // document's bounds. Computed once per frame.
  Rect frameBounds(int frame) const;

  // Draws a frame in the context's current user space. A symbol may be
  // drawn and measured from several threads: one at a time.
  void draw(cairo_t* cr, int frame) const;

  // The text boxes of a frame (frame 0: the boxes outside every frame).
  std::vector<SvgTextBox> textBoxes(int frame) const;

 private:
  struct HandleDeleter {
    void operator()(RsvgHandle* h) const;
  };
  SvgSymbol(std::unique_ptr<RsvgHandle, HandleDeleter> handle, const std::string& source);
  std::string layerId(int frame) const;

  std::unique_ptr<RsvgHandle, HandleDeleter> handle_;
  int frameCount_ = 0;
  double docWidth_ = 0, docHeight_ = 0;
  mutable std::vector<std::optional<Rect>> bounds_;  // index 0: the whole document
  mutable std::mutex using_;                         // the handle, drawn or measured
  std::map<int, std::vector<SvgTextBox>> textBoxes_;
};
