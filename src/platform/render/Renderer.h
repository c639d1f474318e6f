#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/display/Bitmap.h"
#include "platform/display/Node.h"

// Composites a display tree through SDL_Renderer: each bitmap is a textured
// quad placed by its node's full affine transform, modulated by the colour
// transform's multipliers and alpha; colour offsets are a second, additive
// pass of the bitmap's silhouette; multiply nodes blend by multiplication.
// The same compositor draws into bitmaps (through a target texture).
class Renderer {
 public:
  // Draws off screen into its own surface; needs no video subsystem.
  static std::unique_ptr<Renderer> createSoftware(int width, int height);
  // Draws into a window, accelerated with vsync when the platform can, else in software.
  static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return renderer_; }
  int outputWidth() const;
  int outputHeight() const;

  // Clears to an opaque colour and draws the tree rooted at root (its own
  // transform included). When what it would draw is exactly what the last
  // frame drew (the same bitmaps at the same versions, placed, tinted and
  // clipped alike), the output already shows it: nothing is drawn and it
  // returns false.
  bool renderFrame(Node& root, uint32_t clearRgb = 0x000000);
  // The output no longer shows the last frame (a window exposed, resized or
  // restored): the next renderFrame draws.
  void invalidate() { stale_ = true; }
  void present();
  // The pixels last drawn to the output.
  BitmapPtr readOutput();

  // Draws node (from its own local space, through m) over target's content,
  // as the display would show it.
  void drawToBitmap(const Node& node, Bitmap& target, const Matrix& m, bool smoothing = true);
  // Whether it is drawing now (a picture painted while it uploads a texture
  // must not draw through it).
  bool drawing() const { return drawing_; }

  // Upload of a bitmap as this renderer's texture; made or refreshed lazily.
  SDL_Texture* texture(const Bitmap& bmp) { return textureOf(bmp, Straight); }
  // Quads drawn by the last renderFrame or drawToBitmap.
  int quadsDrawn() const { return quads_; }

  // Textures kept for pictures that are no longer drawn are let go, the
  // longest unused first, while all textures together weigh more than the
  // budget (bytes; 0: no limit). A picture shown again is uploaded again, and
  // art painted again. By default three times the output's own size.
  void setTextureBudget(size_t bytes) { budget_ = bytes; }
  size_t textureBytes() const { return textureBytes_; }
  // Lets go of the textures of every picture the tree rooted at root does not
  // show now (between two screens: what only the old one showed).
  void keepOnlyTexturesOf(const Node& root);
  // A picture unused for this many frames may be let go.
  static constexpr uint64_t IDLE_FRAMES = 120;

 private:
  // Silhouette: white with the bitmap's alpha (straight); Coverage: the same, premultiplied.
  enum Variant { Straight, Silhouette, Premultiplied, Coverage };
  struct Entry {
    std::array<SDL_Texture*, 4> tex{};
    std::array<uint64_t, 4> version{};
    bool opaque = false;    // every pixel of the straight upload fully opaque
    uint64_t lastUsed = 0;  // the frame that last drew it
    size_t bytes = 0;       // of all its textures
  };
  struct State {
    Matrix m;
    ColorTransform ct;
    double alpha;
    bool multiply;
    bool smoothing;
    SDL_Rect clip;
    bool clipped;
    bool operator==(const State& o) const {
      return m.a == o.m.a && m.b == o.m.b && m.c == o.m.c && m.d == o.m.d && m.tx == o.m.tx &&
             m.ty == o.m.ty && ct == o.ct && alpha == o.alpha && multiply == o.multiply &&
             smoothing == o.smoothing && clipped == o.clipped &&
             (!clipped || SDL_RectEquals(&clip, &o.clip));
    }
  };
  // One bitmap to draw. Ids are never reused, so an op of a freed bitmap
  // never equals one of a new bitmap; the pointer is only read while drawing.
  struct Op {
    const Bitmap* bmp;
    uint64_t id, version;
    State s;
    bool operator==(const Op& o) const { return id == o.id && version == o.version && s == o.s; }
  };

  Renderer(SDL_Renderer* r, SDL_Surface* ownSurface);
  SDL_Texture* textureOf(const Bitmap& bmp, Variant v);
  State rootState(const Node& root) const;  // the output's, under root's parent
  void collect(const Node& node, const State& parent, std::vector<Op>& out);
  void drawOps(const std::vector<Op>& ops);
  void dropTexture(uint64_t bitmapId, Variant v);
  void drawBitmap(const Bitmap& bmp, const State& s);
  void drawQuad(SDL_Texture* tex, const Bitmap& bmp, const Matrix& m, SDL_Color mod,
                SDL_BlendMode blend);
  bool isOpaque(const Bitmap& bmp) const;
  // Narrows a scaled quad to the part within bounds_; false when none shows.
  bool fitToBounds(SDL_Rect& src, SDL_FRect& dst) const;
  void dropTextures(uint64_t bitmapId);
  void letIdleTexturesGo();
  bool restorePixels(uint64_t bitmapId, uint64_t version, uint32_t* out);
  void setClip(const SDL_Rect* clip);

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;   // owned when software
  bool software_ = false;  // textures are CPU surfaces, readable in place
  std::unordered_map<uint64_t, Entry> textures_;
  std::vector<uint32_t> scratch_;  // one band of an upload
  int quads_ = 0;
  uint64_t frame_ = 0;
  size_t textureBytes_ = 0, budget_ = 0;
  std::vector<Op> shownOps_, nextOps_;  // what the output shows; what this frame would draw
  uint32_t shownClear_ = 0;
  bool stale_ = true;
  bool drawing_ = false;
  bool smoothing_ = true;
  SDL_Rect bounds_{};  // where the current quad may draw: the clip, else the whole target
  bool clipKnown_ = false, clipped_ = false;
  SDL_Rect clip_{};
};
