#include "game/hud/PopupButtons.h"

#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"

namespace PopupButtons {

namespace {
// Points of the face kept clear on each axis: its rim and the label's glow.
constexpr double LABEL_SIDES = 28;
}  // namespace

std::shared_ptr<MvkButton> plain(const MvkArtClass& symbol, const std::string& name) {
  auto b = MvkButton::create(MvkArt::getBmpAtFrame(symbol, 1), MvkArt::getBmpAtFrame(symbol, 2));
  b->name = name;
  return b;
}

std::shared_ptr<MvkButton> label(const MvkArtClass& symbol, const std::string& text, double size,
                                 unsigned glowColor, double pressOffset, const std::string& name) {
  auto b = plain(symbol, name);
  b->setOffsets(0, pressOffset);
  // A longer word of another language is drawn smaller to stay on the face.
  auto face = MvkArt::getBmpAtFrame(symbol, 1);
  size = MvkText::sizeToFit(text, "_Heavitas", size, face->width() - LABEL_SIDES * MvkCore::scale,
                            face->height() - LABEL_SIDES * MvkCore::scale);
  b->addText(text, MvkButton::ALL, "_Heavitas", size, 0xFFFFFF, true, 0, 0, 0, 0, "center",
             "txtLabel");
  double blur = 4 * MvkCore::scale;
  b->addGlowToTextNamed("txtLabel", glowColor, 0.7, blur, blur, 100);
  return b;
}

std::shared_ptr<MvkButton> icon(const MvkArtClass& symbol, const MvkArtClass& picture,
                                double yOffset, double pressOffset, const std::string& name) {
  auto b = plain(symbol, name);
  b->setOffsets(0, pressOffset);
  b->addImage(MvkArt::getBmpAtFrame(picture, 1), MvkButton::ALL, true, 0, yOffset);
  return b;
}

}  // namespace PopupButtons
