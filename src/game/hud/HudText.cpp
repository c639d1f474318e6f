/*
 * Builds a centred, outlined text; the blur is given in points and multiplied by the device's
 * scale, so the default 3 becomes 6 at scale 2.
 */
#include "game/hud/HudText.h"

#include "mavik/core/MvkCore.h"

std::shared_ptr<MvkText> HudText::make(int width, int height, const std::string& text, double size,
                                       double blurPoints) {
  auto t = MvkText::create(width, height, text, "_Heavitas", size, 0xFFFFFF);
  t->setHAlign(MvkText::CENTER);
  t->setVAlign(MvkText::MIDDLE);
  double blur = blurPoints * MvkCore::scale;
  t->addGlowFilter(0x000000, 0.7, blur, blur, 100);
  return t;
}
