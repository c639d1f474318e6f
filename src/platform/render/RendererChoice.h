#pragma once

#include <string>
#include <string_view>

// Which SDL renderer a window draws with, and why, in one line a player can
// read. A real GPU is preferred; an "accelerated" renderer that runs on a
// CPU rasteriser (Mesa's llvmpipe, softpipe, swrast) costs twice the CPU of
// SDL's own software renderer and a hundred megabytes of memory, so the
// software renderer is taken instead. ONDRIX_RENDERER=software or gpu forces
// one.
struct RendererChoice {
  bool gpu = false;
  std::string why;

  // The choice before any accelerated renderer is made: forced (value of
  // ONDRIX_RENDERER, null when unset), or software when no GPU device can be
  // reached (so no OpenGL driver is even loaded); else gpu, to be checked
  // with afterProbe.
  static RendererChoice beforeProbe(const char* forced, bool gpuDeviceReachable);
  // With the accelerated renderer made: its SDL name, whether SDL flags it
  // as software, and what its OpenGL driver calls itself (GL_RENDERER; empty
  // for other back ends). Not forced, a CPU rasteriser means software.
  static RendererChoice afterProbe(const RendererChoice& before, std::string_view sdlName,
                                   bool sdlSoftware, std::string_view glRenderer);
  static bool isCpuRasteriser(std::string_view glRenderer);
  // Whether this machine shows a GPU the desktop's OpenGL could drive (a DRM
  // device or NVIDIA's); true where it cannot be told.
  static bool gpuDeviceReachable();
  bool forced() const { return forced_; }

 private:
  bool forced_ = false;
};
