#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Node.h"
#include "platform/render/Damage.h"

// Composites a display tree through SDL_Renderer: each bitmap is a textured
// quad placed by its node's full affine transform, modulated by the colour
// transform's multipliers and alpha; colour offsets are a second, additive
// pass of the bitmap's silhouette; multiply nodes blend by multiplication.
// The same compositor draws into bitmaps (through a target texture).
//
// Only what changed is drawn again: the quads of a frame are compared with
// those the output shows, and only the rectangles where they differ are
// cleared and drawn, into an output that keeps its pixels between frames
// (the software renderer's surface, or a kept target texture on a GPU).
//
// In software, pictures are drawn at the size they are shown: a scaled,
// flipped or tinted quad is drawn from a copy of its picture made at its
// size on screen with its tint and opacity baked in (kept while it is shown
// alike, so a resting screen pays for it once), then copied unscaled; an
// opaque picture is copied without blending, a picture of one colour is a
// filled rectangle, and nothing is cleared under an opaque backdrop. Every
// pixel a quad draws is the same however it is clipped, so a part drawn
// again matches the whole drawn afresh.
class Renderer {
 public:
  // Draws off screen into its own surface; needs no video subsystem.
  static std::unique_ptr<Renderer> createSoftware(int width, int height);
  // Draws into a window: a real GPU when there is one, else SDL's software
  // renderer (see RendererChoice; ONDRIX_RENDERER forces one).
  static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return renderer_; }
  int outputWidth() const;
  int outputHeight() const;
  // Which renderer draws and why, in one line ("SDL's software renderer (no
  // GPU device found)").
  const std::string& description() const { return description_; }
  bool software() const { return software_; }
  // Whether presenting waits for the display (else the caller paces frames).
  bool vsync() const { return vsync_; }

  // Draws the tree rooted at root (its own transform included) over an
  // opaque clear colour. When what it would draw is exactly what the output
  // shows (the same bitmaps at the same versions, placed, tinted and clipped
  // alike), nothing is drawn and it returns false; else only the rectangles
  // where the two differ are drawn again (damage()).
  bool renderFrame(Node& root, uint32_t clearRgb = 0x000000);
  // The output no longer shows the last frame (a window exposed, resized or
  // restored): the next renderFrame draws it all.
  void invalidate() { stale_ = true; }
  // Shows what the last renderFrame drew (in a window only its rectangles).
  void present();
  // When the first frame was shown (presented in a window, drawn off screen).
  std::optional<std::chrono::steady_clock::time_point> firstFrameShown() const {
    return firstShown_;
  }
  // The rectangles the last renderFrame drew, in output pixels.
  const std::vector<SDL_Rect>& damage() const { return damage_.rects(); }
  // The pixels last drawn to the output.
  BitmapPtr readOutput();

  // Draws node (from its own local space, through m) over target's content,
  // as the display would show it.
  void drawToBitmap(const Node& node, Bitmap& target, const Matrix& m, bool smoothing = true);
  // Blends picture (placed by m, which only moves and scales) at alpha over
  // target's pixels on the CPU, with the very arithmetic the software
  // renderer blends a faded picture with: a picture baked from two keeps
  // the pixels the two drawn in turn would show. The picture's pixels are
  // read from holder's texture of it when it has one.
  static void composeInto(Bitmap& target, const Bitmap& picture, const Matrix& m, double alpha,
                          Renderer* holder = nullptr);
  // Whether it is drawing now (a picture painted while it uploads a texture
  // must not draw through it).
  bool drawing() const { return drawing_; }

  // Upload of a bitmap as this renderer's texture; made or refreshed lazily.
  SDL_Texture* texture(const Bitmap& bmp) { return textureOf(bmp, Straight); }
  // SDL drawing calls made by the last renderFrame or drawToBitmap.
  int quadsDrawn() const { return quads_; }

  // One SDL drawing call of a frame, as made (a benchmark's floor replays
  // them). Copies are unscaled, of the top-left part of a texture (straight
  // ARGB, streaming) the size of dst, modulated by color.
  struct DrawCall {
    enum Kind { Copy, Geometry, Fill, Stretch };
    Kind kind = Copy;
    SDL_Texture* texture = nullptr;        // Copy, Geometry
    uint64_t picture = 0;                  // which pixels texture holds (equal calls, equal pixels)
    SDL_Rect dst{};                        // Copy, Fill, Stretch
    SDL_Rect src{};                        // Stretch: the part of texture scaled to dst
    std::array<SDL_Vertex, 4> vertices{};  // Geometry: two triangles, 0 1 2 and 0 2 3
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Color color{255, 255, 255, 255};  // Fill's colour; Copy's and Geometry's modulation
    Matrix transform;                     // Geometry: the picture's, onto the output
    int width = 0, height = 0;            // Geometry: the picture's size in texels
    SDL_Rect clip{};
    bool clipped = false;
  };
  // Every call of the following renderFrames is appended to calls (null: none).
  void recordCalls(std::vector<DrawCall>* calls) { record_ = calls; }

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
  static constexpr uint64_t SPARE_FRAMES = 8;

 private:
  // Silhouette: white with the bitmap's alpha (straight); Coverage: the same, premultiplied.
  enum Variant { Straight, Silhouette, Premultiplied, Coverage };
  // A picture made from a variant at the size it is shown (flipped, and
  // tinted by mod, as asked).
  struct Shown {
    SDL_Texture* tex = nullptr;
    uint64_t version = 0;
    SDL_Rect src{};  // the part of the picture scaled
    int variant = 0, w = 0, h = 0, flip = 0;
    bool nearest = false;
    uint64_t tint = 0;       // modulation and offsets baked in
    int texW = 0, texH = 0;  // the texture's own size (a spare may be larger)
    bool opaque = false;
    uint64_t firstUsed = 0, lastUsed = 0;
    uint64_t picture = 0;
    size_t bytes = 0;
  };
  struct Entry {
    std::array<SDL_Texture*, 4> tex{};
    std::array<uint64_t, 4> version{};
    std::array<uint64_t, 4> picture{};  // names each texture's pixels
    bool opaque = false;                // every pixel of the straight upload fully opaque
    bool uniform = false;               // every pixel of the straight upload the same, uniformArgb
    uint32_t uniformArgb = 0;
    uint64_t lastUsed = 0;        // the frame that last drew it
    std::vector<uint64_t> asked;  // the last sizes it was scaled straight to
    size_t bytes = 0;             // of all its textures, shown copies included
    std::vector<Shown> shown;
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
    SDL_Rect bounds;  // the output pixels it may touch
    size_t hash;
    bool operator==(const Op& o) const { return id == o.id && version == o.version && s == o.s; }
  };
  // One SDL call of an op: the variant drawn, its modulation, the offsets
  // added to its colour after (a tint), and its blend.
  struct Pass {
    Variant v;
    SDL_Color mod;
    SDL_Color add;
    SDL_BlendMode blend;
  };
  // A texture no picture uses now, kept to be drawn into again.
  struct Spare {
    SDL_Texture* tex;
    int w, h;
    uint64_t given;  // the frame it was given back in
  };

  Renderer(SDL_Renderer* r, SDL_Surface* ownSurface);
  SDL_Texture* textureOf(const Bitmap& bmp, Variant v);
  State rootState(const Node& root) const;  // the output's, under root's parent
  void collect(const Node& node, const State& parent, std::vector<Op>& out);
  Op makeOp(const Bitmap* bmp, const State& s) const;
  void findDamage();
  // Draws each op in each rectangle it meets, in rects[k] from op from[k] − 1 on
  // (from null: all of them).
  void drawOps(const std::vector<Op>& ops, const std::vector<SDL_Rect>& rects,
               const size_t* from = nullptr);
  bool coversWithCopy(const Op& op, const SDL_Rect& r);
  int passesOf(const Op& op, Pass out[2]) const;
  void drawPass(const Op& op, const Pass& p);
  void copyShown(const Bitmap& bmp, const Pass& p, const SDL_Rect& src, const SDL_Rect& dst,
                 int flip, bool nearest);
  Shown* findShown(const Bitmap& bmp, Variant v, const SDL_Rect& src, int w, int h, int flip,
                   bool nearest, uint64_t tint);
  bool stretchStraight(const Bitmap& bmp, const Pass& p, const SDL_Rect& src, const SDL_Rect& d,
                       int flip, bool nearest);
  Shown* shownOf(const Bitmap& bmp, Variant v, const SDL_Rect& src, int w, int h, int flip,
                 bool nearest, SDL_Color mod, SDL_Color add);
  SDL_Texture* takeTexture(int w, int h, int& texW, int& texH);
  void giveBack(SDL_Texture* tex, int texW, int texH);
  void dropOldestSpare();
  void dropShown(Entry& e, const Shown& s);
  void dropTexture(uint64_t bitmapId, Variant v);
  void drawGpuQuad(SDL_Texture* tex, const Bitmap& bmp, const Matrix& m, SDL_Color mod,
                   SDL_BlendMode blend, bool nearest);
  void drawGeometry(SDL_Texture* tex, const Bitmap& bmp, uint64_t picture, const Matrix& m,
                    SDL_Color mod, SDL_BlendMode blend, bool nearest, float uMax = 1,
                    float vMax = 1);
  // A turned quad drawn on the CPU straight into a software output (SDL's
  // own triangles cost several times more); false where it can not be.
  bool drawTurned(SDL_Texture* tex, int w, int h, const Matrix& m, SDL_Color mod,
                  SDL_BlendMode blend);
  // The software output's ARGB pixels while drawing into it, else null.
  SDL_Surface* pixelsOfOutput() const;
  // A picture copied or blended (modulated by mod) straight into a software
  // output by our own rows (Blend.h: the same pixels as SDL's blitters, on
  // every processor, and faster); false where it can not be.
  bool copyOntoOutput(SDL_Texture* tex, const SDL_Rect& part, const SDL_Rect& d,
                      SDL_BlendMode blend, SDL_Color mod);
  // Cuts area to the clip and to out; false when nothing of it is left.
  bool drawnPart(SDL_Rect& area, const SDL_Surface* out) const;
  // A rectangle filled (or blended over) the same way.
  bool fillOntoOutput(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend);
  void fill(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend);
  void noteCall(DrawCall call);
  bool isOpaque(const Bitmap& bmp) const;
  void dropTextures(uint64_t bitmapId);
  void letIdleTexturesGo();
  bool restorePixels(uint64_t bitmapId, uint64_t version, uint32_t* out);
  void setClip(const SDL_Rect* clip);
  bool keepTarget();  // on a GPU: the kept target made, the right size, and drawn to

  SDL_Renderer* renderer_;
  SDL_Surface* surface_;  // owned when software
  SDL_Window* window_ = nullptr;
  bool software_ = false;  // textures are CPU surfaces, readable in place
  bool vsync_ = false;
  std::string description_;
  std::optional<std::chrono::steady_clock::time_point> firstShown_;
  SDL_Texture* kept_ = nullptr;  // on a GPU: the output's pixels between frames
  bool keptFailed_ = false;
  std::unordered_map<uint64_t, Entry> textures_;
  std::vector<Spare> spare_;
  size_t spareBytes_ = 0;
  std::vector<uint32_t> scratch_;     // one band of an upload
  std::vector<uint32_t> fillRow_;     // one row of a blended fill
  std::vector<uint32_t> stretchRow_;  // one row scaled straight into the output
  int quads_ = 0;
  uint64_t frame_ = 0;
  size_t textureBytes_ = 0, budget_ = 0;
  std::vector<Op> shownOps_, nextOps_;          // what the output shows; what this frame would draw
  std::vector<std::pair<size_t, int>> byHash_;  // findDamage's, kept for the next frame's
  std::vector<char> paired_;
  std::vector<const Shown*> others_;  // letIdleTexturesGo's
  uint32_t shownClear_ = 0;
  bool stale_ = true;
  Damage damage_;
  std::vector<size_t> coverFrom_;  // per damaged rectangle: 1 + the op that covers it, or 0
  bool drawing_ = false;
  bool drawingOutput_ = false;  // into the output (calls are recorded), not into a bitmap
  std::vector<DrawCall>* record_ = nullptr;
  SDL_Rect target_{};  // the target drawn into now
  bool clipKnown_ = false, clipped_ = false;
  SDL_Rect clip_{};
  SDL_Rect opClip_{};  // the current op's clip within the damaged rectangle
  bool opClipped_ = false;
};
