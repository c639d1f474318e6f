#include "game/hud/PopupButtons.h"

#include "game/ArtCatalogue.h"
#include "mavik/core/MvkCore.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"

namespace PopupButtons {

std::shared_ptr<MvkButton> labelled(const MvkArtClass& art, const std::string& label, double size,
                                    unsigned glowColor, const std::string& name) {
  auto b = MvkButton::create(MvkArt::getBmpAtFrame(art, 1), MvkArt::getBmpAtFrame(art, 2));
  b->name = name;
  b->setOffsets(0, 10);
  b->addText(label, MvkButton::ALL, "_Heavitas", size, 0xFFFFFF, true, 0, 0, 0, 0, "center",
             "txtLabel");
  double blur = 4 * MvkCore::scale;
  b->addGlowToTextNamed("txtLabel", glowColor, 0.7, blur, blur, 100);
  return b;
}

std::shared_ptr<MvkButton> close() {
  auto b = MvkButton::create(MvkArt::getBmpAtFrame(ArtCatalogue::BtnClose, 1),
                             MvkArt::getBmpAtFrame(ArtCatalogue::BtnClose, 2));
  b->name = "btnClose";
  return b;
}

}  // namespace PopupButtons
