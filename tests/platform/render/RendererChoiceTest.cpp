/*
 * Checks how the choice between the GPU and SDL's software renderer is made in two steps, and the
 * sentence that explains it. beforeProbe decides from a forced name, null when unset, and from
 * whether a device was found. afterProbe takes that result with a renderer's name, software flag
 * and GL string, and can still turn an unforced choice to software.
 */
#include "platform/render/RendererChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(RendererChoice, TheForcedOneElseSoftwareWithoutAGpuDevice) {
  struct Case {
    const char* forced;
    bool device;
    bool gpu;
    const char* why;
  };
  // Names are matched with their case: "Software" is not "software", so the device decides, and
  // the reason gains a second part naming the ignored value.
  for (const Case& c :
       {Case{"software", true, false, "SDL's software renderer (ONDRIX_RENDERER=software)"},
        Case{"gpu", false, true, "the GPU (ONDRIX_RENDERER=gpu)"},
        Case{nullptr, false, false, "SDL's software renderer (no GPU device found)"},
        Case{nullptr, true, true, "the GPU"}, Case{"", true, true, "the GPU"},
        Case{"Software", false, false,
             "SDL's software renderer (no GPU device found); ONDRIX_RENDERER=Software ignored "
             "(software or gpu)"}}) {
    RendererChoice r = RendererChoice::beforeProbe(c.forced, c.device);
    EXPECT_EQ(r.gpu, c.gpu) << (c.forced ? c.forced : "unset") << " " << c.device;
    EXPECT_EQ(r.why, c.why);
  }
}

TEST(RendererChoice, AnAcceleratedRendererOnTheCpuGivesWayToSoftware) {
  struct Case {
    const char* name;
    bool sdlSoftware;
    const char* gl;
    bool gpu;
  };
  RendererChoice probed = RendererChoice::beforeProbe(nullptr, true);
  for (const Case& c : {Case{"opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
                        Case{"opengles2", false, "softpipe", false},
                        Case{"opengl", false, "Mesa X11 swrast", false},
                        Case{"opengl", false, "AMD Radeon RX 6600 (radeonsi, navi23)", true},
                        Case{"opengl", false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
                        Case{"direct3d11", false, "", true}, Case{"software", true, "", false}}) {
    // The cases share one unforced GPU choice, so a false here comes from afterProbe alone.
    RendererChoice r = RendererChoice::afterProbe(probed, c.name, c.sdlSoftware, c.gl);
    EXPECT_EQ(r.gpu, c.gpu) << c.name << " " << c.gl;
    EXPECT_NE(r.why.find(c.gl), std::string::npos) << r.why;
    // "CPU rasteriser" must appear exactly when the GPU is given up, SDL's own software renderer
    // included.
    EXPECT_EQ(r.why.find("CPU rasteriser") != std::string::npos, !c.gpu) << r.why;
  }
  // Forced, the GPU renderer stays even on the CPU, and says so.
  RendererChoice forced = RendererChoice::beforeProbe("gpu", false);
  RendererChoice r = RendererChoice::afterProbe(forced, "opengl", false, "llvmpipe (LLVM 15)");
  EXPECT_TRUE(r.gpu);
  EXPECT_EQ(
      r.why,
      "the GPU renderer opengl on llvmpipe (LLVM 15) (ONDRIX_RENDERER=gpu, a CPU rasteriser)");
}

}  // namespace
