/*
 * Decides between the GPU and SDL's software renderer in two steps, wording the reason as it goes.
 * beforeProbe settles the choice from a forced value and whether a device is reachable; afterProbe
 * corrects a copy of it from the names a renderer reports. The forced_ flag carries over, so a
 * forced GPU is kept even on a CPU rasteriser.
 */
#include "platform/render/RendererChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

RendererChoice RendererChoice::beforeProbe(const char* forced, bool gpuDeviceReachable) {
  RendererChoice c;
  std::string value = forced ? forced : "";
  if (value == "software") {
    c.why = "SDL's software renderer (ONDRIX_RENDERER=software)";
    c.forced_ = true;
  } else if (value == "gpu") {
    c.gpu = true;
    c.why = "the GPU (ONDRIX_RENDERER=gpu)";
    c.forced_ = true;
  } else if (!gpuDeviceReachable) {
    c.why = "SDL's software renderer (no GPU device found)";
  } else {
    c.gpu = true;
    c.why = "the GPU";
  }
  // An unknown value such as "fast" forces nothing but is named in the reason, cut to 20
  // characters.
  if (!value.empty() && !c.forced_)
    c.why += "; ONDRIX_RENDERER=" + value.substr(0, 20) + " ignored (software or gpu)";
  return c;
}

bool RendererChoice::isCpuRasteriser(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(cpu) != std::string::npos) return true;
  return false;
}

// Expects a choice with gpu set: the forced branch rewrites only the reason, always as a GPU one.
RendererChoice RendererChoice::afterProbe(const RendererChoice& before, std::string_view sdlName,
                                          bool sdlSoftware, std::string_view glRenderer) {
  RendererChoice c = before;
  std::string on(sdlName);
  if (!glRenderer.empty()) on += " on " + std::string(glRenderer.substr(0, 60));
  bool cpu = sdlSoftware || isCpuRasteriser(glRenderer);
  if (c.forced_) {
    c.why =
        "the GPU renderer " + on + " (ONDRIX_RENDERER=gpu" + (cpu ? ", a CPU rasteriser)" : ")");
  } else if (cpu) {
    c.gpu = false;
    c.why = "SDL's software renderer (the accelerated one, " + on + ", is a CPU rasteriser)";
  } else {
    c.why = "the GPU renderer " + on;
  }
  return c;
}

bool RendererChoice::gpuDeviceReachable() {
#if defined(__linux__) && !defined(__ANDROID__)
  // Mesa with neither a DRM device nor NVIDIA's driver can only rasterise on the CPU.
  const char* forcedSoftware = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // Unset, empty and "0" all leave Mesa free to use a device.
  if (forcedSoftware && *forcedSoftware && std::string(forcedSoftware) != "0") return false;
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  // With the error code, a missing /dev/dri gives an empty loop instead of an exception, so the
  // answer is false.
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}
