// The renderer as the program sees it: made for a window or off screen, a
// frame drawn over its damage and shown, a node drawn into a bitmap.
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cstdlib>

#include "platform/render/RendererChoice.h"

#include "platform/render/RendererParts.h"

using namespace renderparts;

namespace {

// GL_RENDERER of the current OpenGL context (SDL's GL renderers make theirs
// current), empty when the renderer is no OpenGL one.
std::string glRendererName(const char* sdlName) {
  if (!sdlName || std::strncmp(sdlName, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
  const unsigned char* name = get ? get(GL_RENDERER_NAME) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

std::unique_ptr<Renderer> Renderer::createSoftware(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1),
                                                        32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  auto out = std::unique_ptr<Renderer>(new Renderer(r, surface));
  out->description_ = "SDL's software renderer, off screen";
  return out;
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
  RendererChoice choice = RendererChoice::beforeProbe(std::getenv("ONDRIX_RENDERER"),
                                                      RendererChoice::gpuDeviceReachable());
  SDL_Renderer* r = nullptr;
  if (choice.gpu) {
    r = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (r) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(r, &info);
      choice = RendererChoice::afterProbe(choice, info.name ? info.name : "?",
                                          (info.flags & SDL_RENDERER_SOFTWARE) != 0,
                                          glRendererName(info.name));
      if (!choice.gpu) {
        SDL_DestroyRenderer(r);
        r = nullptr;
      }
    } else {
      choice.gpu = false;
      choice.why =
          std::string("SDL's software renderer (no accelerated one: ") + SDL_GetError() + ")";
    }
  }
  if (!r) {
    // The window's own pixels, shown through the desktop's shared memory:
    // SDL would otherwise show them through a hidden OpenGL texture, and so
    // load the CPU rasteriser anyway.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) return nullptr;
  auto out = std::unique_ptr<Renderer>(new Renderer(r, nullptr));
  out->window_ = window;
  out->description_ = choice.why;
  return out;
}

Renderer::Renderer(SDL_Renderer* r, SDL_Surface* ownSurface) : renderer_(r), surface_(ownSurface) {
  SDL_RendererInfo info;
  bool known = SDL_GetRendererInfo(r, &info) == 0;
  software_ = known && (info.flags & SDL_RENDERER_SOFTWARE);
  // SDL's software renderer says it waits for the display, but shows a window's
  // surface at once.
  vsync_ = known && !software_ && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  budget_ = size_t(3) * 4 * std::max(0, outputWidth()) * std::max(0, outputHeight());
  Bitmap::watchFreed(this, [this](uint64_t id) { dropTextures(id); });
  Bitmap::watchRestore(this, [this](uint64_t id, uint64_t version, uint32_t* out) {
    return restorePixels(id, version, out);
  });
}

Renderer::~Renderer() {
  Bitmap::unwatchFreed(this);
  Bitmap::unwatchRestore(this);
  for (auto& [id, e] : textures_) {
    for (auto* t : e.tex)
      if (t) SDL_DestroyTexture(t);
    for (auto& s : e.shown) SDL_DestroyTexture(s.tex);
  }
  for (auto& sp : spare_) SDL_DestroyTexture(sp.tex);
  if (kept_) SDL_DestroyTexture(kept_);
  SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

int Renderer::outputWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Renderer::outputHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

bool Renderer::keepTarget() {
  if (software_) return true;  // the surface keeps its pixels
  if (keptFailed_) return false;
  int w = outputWidth(), h = outputHeight();
  if (kept_) {
    int kw = 0, kh = 0;
    SDL_QueryTexture(kept_, nullptr, nullptr, &kw, &kh);
    if (kw != w || kh != h) {
      SDL_DestroyTexture(kept_);
      kept_ = nullptr;
    }
  }
  if (!kept_) {
    kept_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              std::max(w, 1), std::max(h, 1));
    if (!kept_) {
      keptFailed_ = true;  // every frame is then drawn whole
      return false;
    }
    stale_ = true;
  }
  SDL_SetRenderTarget(renderer_, kept_);
  return true;
}

bool Renderer::renderFrame(Node& root, uint32_t clearRgb) {
  State s = rootState(root);
  ++frame_;
  target_ = s.clip;
  nextOps_.clear();
  collect(root, s, nextOps_);
  quads_ = 0;
  bool kept = keepTarget();
  damage_.reset(target_);
  if (stale_ || !kept || clearRgb != shownClear_)
    damage_.addWhole();
  else
    findDamage();
  // Nothing on screen changed: the picture already shown is the one this
  // frame would draw, bitmap versions included.
  if (damage_.empty()) return false;
  if (!kept_) SDL_SetRenderTarget(renderer_, nullptr);
  clipKnown_ = false;  // each target has its own clip
  drawingOutput_ = true;
  SDL_Color clear{Uint8(clearRgb >> 16), Uint8(clearRgb >> 8), Uint8(clearRgb), 255};
  if (damage_.rects().size() == 1 && SDL_RectEquals(&damage_.rects()[0], &target_)) {
    // Drawn whole (the first frame): pictures are made the last drawn first,
    // so one painting ahead (the backdrop, drawn first) is waited for last.
    // Nothing is drawn yet: a picture painted through this renderer (a
    // backdrop painted again) uses it and the textures it holds, rather than
    // a second renderer with copies of its own.
    for (auto op = nextOps_.rbegin(); op != nextOps_.rend(); ++op) {
      Pass passes[2];
      for (int k = 0, n = passesOf(*op, passes); k < n; ++k) textureOf(*op->bmp, passes[k].v);
    }
  }
  drawing_ = true;
  // Under the topmost quad that covers a rectangle opaquely nothing shows:
  // neither the clear nor the quads beneath are drawn there.
  coverFrom_.assign(damage_.rects().size(), 0);
  for (size_t k = 0; k < damage_.rects().size(); ++k) {
    const SDL_Rect& r = damage_.rects()[k];
    for (size_t i = nextOps_.size(); i-- > 0;)
      if (containsRect(nextOps_[i].bounds, r) && coversWithCopy(nextOps_[i], r)) {
        coverFrom_[k] = i + 1;
        break;
      }
    if (coverFrom_[k]) continue;
    setClip(&r);
    fill(r, clear, SDL_BLENDMODE_NONE);
  }
  drawOps(nextOps_, damage_.rects(), coverFrom_.data());
  drawing_ = false;
  drawingOutput_ = false;
  setClip(nullptr);
  shownOps_.swap(nextOps_);
  shownClear_ = clearRgb;
  stale_ = false;
  if (!window_ && !firstShown_) firstShown_ = std::chrono::steady_clock::now();
  letIdleTexturesGo();
  return true;
}

void Renderer::present() {
  struct FirstShown {
    Renderer& r;
    ~FirstShown() {
      if (!r.firstShown_) r.firstShown_ = std::chrono::steady_clock::now();
    }
  } first{*this};
  if (kept_) {
    // The kept picture onto the back buffer, which is undefined after each present.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, kept_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    clipKnown_ = false;
    return;
  }
  if (window_ && software_) {
    // The window's surface already holds the frame: only what changed is sent.
    SDL_RenderFlush(renderer_);
    const auto& rects = damage_.rects();
    if (rects.empty() ||
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0)
      SDL_RenderPresent(renderer_);
    return;
  }
  SDL_RenderPresent(renderer_);
}

BitmapPtr Renderer::readOutput() {
  auto bmp = Bitmap::create(outputWidth(), outputHeight());
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (kept_) SDL_SetRenderTarget(renderer_, kept_);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, bmp->data(), bmp->width() * 4);
  if (kept_) SDL_SetRenderTarget(renderer_, previous);
  clipKnown_ = false;
  bmp->markChanged();
  return bmp;
}

void Renderer::drawToBitmap(const Node& node, Bitmap& target, const Matrix& m, bool smoothing) {
  if (target.width() == 0 || target.height() == 0) return;
  quads_ = 0;
  SDL_Texture* rt = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      target.width(), target.height());
  if (!rt) return;
  bool hadBase = textures_.count(target.id()) && textures_[target.id()].tex[Premultiplied];
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_Rect outerTarget = target_;
  bool outerOutput = drawingOutput_;
  drawingOutput_ = false;
  SDL_SetRenderTarget(renderer_, rt);
  clipKnown_ = false;
  setClip(nullptr);
  // The target keeps premultiplied colour: blending straight sources over a
  // premultiplied destination gives premultiplied results.
  if (SDL_Texture* base = textureOf(target, Premultiplied)) {
    SDL_SetTextureBlendMode(base, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(base, 255, 255, 255);
    SDL_SetTextureAlphaMod(base, 255);
    SDL_RenderCopy(renderer_, base, nullptr, nullptr);
  }
  // As the node exists on its own: m replaces its transform, and its own
  // alpha, colour transform, blend mode and visibility do not apply.
  target_ = {0, 0, target.width(), target.height()};
  State s{m, {}, 1, false, smoothing, target_, false};
  std::vector<Op> ops;
  if (const Bitmap* bmp = node.contentBitmap()) ops.push_back(makeOp(bmp, s));
  for (auto& c : node.children()) collect(*c, s, ops);
  bool outer = drawing_;
  drawing_ = true;
  drawOps(ops, {target_});
  drawing_ = outer;
  setClip(nullptr);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, target.data(),
                       target.width() * 4);
  target.markChanged();
  SDL_SetRenderTarget(renderer_, previous);
  clipKnown_ = false;
  target_ = outerTarget;
  drawingOutput_ = outerOutput;
  SDL_DestroyTexture(rt);
  // The base copy served this drawing only: the target keeps its own pixels.
  if (!hadBase) dropTexture(target.id(), Premultiplied);
}

void Renderer::setClip(const SDL_Rect* clip) {
  // Only a change is sent: each call would be a command of its own.
  bool same = clip ? clipped_ && SDL_RectEquals(clip, &clip_) : !clipped_;
  if (same && clipKnown_) return;
  SDL_RenderSetClipRect(renderer_, clip);
  clipped_ = clip != nullptr;
  if (clip) clip_ = *clip;
  clipKnown_ = true;
}
