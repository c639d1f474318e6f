#include "game/hud/LanguagePopup.h"

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Languages.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/PopupButtons.h"
#include "game/screens/Screens.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"

namespace {

// Two columns of 180 × 80 buttons, 20 points apart, rows 92 points apart,
// from 110 points below the plate's top (its heading above them).
constexpr double COLUMN_X[] = {-190, 10};
constexpr double FIRST_ROW = -240;
constexpr double ROW = 92;
// On a button, from its centre: the flag's centre 48 points to the left,
// the name centred in the 104 points right of the flag, both 5 points up
// (the centre of the face above its lip).
constexpr double FLAG_X = -48;
constexpr double NAME_X = 28;
constexpr double NAME_WIDTH = 104;
constexpr double NAME_SIZE = 20;

std::shared_ptr<MvkButton> languageButton(const Language& l, bool current) {
  auto b = PopupButtons::plain(ArtCatalogue::BtnPopupBlue, "btnLang_" + std::string(l.code));
  b->setOffsets(0, 10);
  b->addImage(MvkArt::getBmpAtFrame(ArtCatalogue::Flag, l.number + 1), MvkButton::ALL, true, FLAG_X,
              -5);
  std::string name(l.name);
  double s = MvkCore::scale;
  double size = MvkText::sizeToFit(name, "_Heavitas", NAME_SIZE, NAME_WIDTH * s);
  b->addText(name, MvkButton::ALL, "_Heavitas", size, 0xFFFFFF, true, 0, 0, NAME_X, -5, "center",
             "txtLabel");
  b->addGlowToTextNamed("txtLabel", PopupButtons::BLUE_GLOW, 0.7, 4 * s, 4 * s, 100);
  b->setSelected(current);
  return b;
}

}  // namespace

LanguagePopup::LanguagePopup()
    : MvkPopup(MvkArt::getBmpAtFrame(ArtCatalogue::PopupGraph, 1), 80, -1, -1, true, 0xCC000000,
               true) {
  name = "LanguagePopup";
  double s = MvkCore::scale;
  auto heading = addText(CONTENT_TEXT, Locale::LANGUAGE[Locale::lang], "_Heavitas", 36, 340, 50,
                         0xFFFFFF, 0, -80, "top");
  heading->name = "txtLanguage";
  heading->addGlowFilter(0x000000, 0.7, 4 * s, 4 * s, 100);

  const auto& all = Languages::all();
  for (size_t i = 0; i < all.size(); ++i) {
    const Language& l = all[i];
    auto b = languageButton(l, l.number == Locale::lang);
    addButton(
        b, [number = l.number] { choose(number); }, NONE);
    b->x = static_cast<int>(COLUMN_X[i % 2] * s);
    b->y = static_cast<int>((FIRST_ROW + ROW * static_cast<double>(i / 2)) * s);
  }
  addButton(PopupButtons::plain(ArtCatalogue::BtnClose, "btnClose"), std::function<void()>{},
            TOP_RIGHT, true);
}

void LanguagePopup::choose(int number) {
  Assets::sfxGroup().play("sndButtonPressed");
  if (Registry::player)
    Locale::chooseLanguage(Registry::player->locale, number);
  else
    Locale::useLanguage(number);
  if (MvkCore::localSave) MvkCore::localSave->saveAll();
  // Every text is rebuilt in the new language, the help popup with them.
  Screens::openTitle(true);
}
