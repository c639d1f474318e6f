/*
 * Builds the whole question in its constructor: the outlined text, a button that asks the
 * application to quit, and two buttons that only close the popup. It keeps no state of its own;
 * what happens after a press is left to App and to MvkPopup.
 */
#include "game/hud/ExitPopup.h"

#include "game/ArtCatalogue.h"
#include "game/Locale.h"
#include "game/hud/PopupButtons.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"
#include "platform/app/App.h"

ExitPopup::ExitPopup(const std::string& /*title*/, const std::string& content)
    : MvkPopup(MvkArt::getBmpAtFrame(ArtCatalogue::PopupEndGameGraph, 1), 80, -1, -1, true,
               0xCC000000, true) {
  name = "ExitPopup";
  double s = MvkCore::scale;
  auto text = addText(CONTENT_TEXT, content, "_Heavitas", 48, 400, 200, 0xFFFFFF, 0, 80, "top");
  text->name = "txtContent";
  text->addGlowFilter(0x000000, 1, 4 * s, 4 * s, 100);

  auto yes = PopupButtons::label(ArtCatalogue::BtnPopupBlue, Locale::YES[Locale::lang], 38,
                                 PopupButtons::BLUE_GLOW, 10, "btnYes");
  addButton(
      yes, [] { App::requestQuit(); }, BOTTOM_LEFT);
  auto no = PopupButtons::label(ArtCatalogue::BtnPopupGreen, Locale::NO[Locale::lang], 38,
                                PopupButtons::GREEN_GLOW, 10, "btnNo");
  // The empty callback leaves this button nothing to run; the true at the end is what makes a
  // press close the popup.
  addButton(no, std::function<void()>{}, BOTTOM_RIGHT, true);
  addButton(PopupButtons::plain(ArtCatalogue::BtnClose, "btnClose"), std::function<void()>{},
            TOP_RIGHT, true);
}
