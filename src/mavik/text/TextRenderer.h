#pragma once

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

// The style a text is laid out in.
struct TextFormat {
  std::string font;
  double size = 12;  // pixels
  unsigned color = 0;
  bool bold = false, italic = false, underline = false, kerning = true;
  std::string align = "center";  // "left", "center" or "right"
};

// Lays out and draws one text with Pango: the game's own fonts when the
// format names one of them, else (or when the text draws nothing with them)
// the device's fonts. Keeps a margin of 2 pixels on every side of the text,
// as its size() and draw() count it.
class TextRenderer {
 public:
  static constexpr int MARGIN = 2;

  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Lays the text out. html reads it as the HTML subset (a text that still
  // is not valid markup is shown as written); pointScale converts the sizes
  // written in it. wrapWidth > 0 wraps words inside that width (margins
  // included); otherwise lines end only at line feeds. breakWords lets a
  // word longer than the width break inside; without it the word runs
  // past the width and overflowsWidth() says so.
  void layout(const std::string& text, const TextFormat& format, bool html, double pointScale,
              int wrapWidth, bool breakWords = true);

  // The laid-out text itself, margins excluded.
  double textWidth() const { return textWidth_; }
  double textHeight() const { return textHeight_; }
  bool usedDeviceFonts() const { return device_; }
  bool overflowsWidth() const { return overflows_; }
  // Where the glyphs' ink starts and ends below the text's top, in pixels.
  double inkTop() const { return inkTop_; }
  double inkBottom() const { return inkBottom_; }
  // The laid-out lines, each as shown (its breaking space dropped).
  std::vector<std::string> lines() const;

  // Draws the renderer (its margins included) with its top-left corner at (x, y).
  void draw(cairo_t* cr, double x, double y) const;

  // Glyphs the chosen fonts do not have (drawn as boxes), and the families used.
  int missingGlyphs() const;
  std::vector<std::string> familiesUsed() const;

  // Whether the game's fonts include this family.
  static bool isGameFont(const std::string& family);

 private:
  void apply(PangoContext* ctx, const std::string& text, const TextFormat& format, bool html,
             double pointScale, int wrapWidth, bool breakWords);

  struct LayoutRef;
  std::unique_ptr<LayoutRef> layout_;
  PangoContext* context_ = nullptr;  // the shared context layout_ was made in
  unsigned color_ = 0;
  double textWidth_ = 0, textHeight_ = 0;
  bool device_ = false;
  bool overflows_ = false;
  double inkTop_ = 0, inkBottom_ = 0;
};
