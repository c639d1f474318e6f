/*
 * Lays out the rules text and the option buttons, each wired to a small action: the sound switch
 * and the language chooser go through methods of the popup, the tutorial and the privacy page
 * through lambdas that need nothing from it. OK and the cross carry no action and only close.
 */
#include "game/hud/HelpPopup.h"

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/WebLinks.h"
#include "game/hud/LanguagePopup.h"
#include "game/hud/PopupButtons.h"
#include "game/hud/SoundSwitch.h"
#include "game/screens/Screens.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"

namespace {

void buttonSound() { Assets::sfxGroup().play("sndButtonPressed"); }

}  // namespace

HelpPopup::HelpPopup()
    : MvkPopup(MvkArt::getBmpAtFrame(ArtCatalogue::PopupGraph, 1), 80, -1, -1, true, 0xCC000000,
               true) {
  name = "HelpPopup";
  double s = MvkCore::scale;
  int lang = Locale::lang;
  auto rules = addText(CONTENT_TEXT, Locale::HELP_POPUP[lang], "_Station", 20, 380, 600, 0xFFFFFF,
                       0, -20, "top", "center");
  rules->name = "txtContent";

  // The switch is shown pressed while the sound is on.
  btnSound_ = PopupButtons::plain(ArtCatalogue::BtnSound, "btnSound");
  btnSound_->setSelected(SoundSwitch::isSoundOn());
  // NONE leaves the placing to the two lines below; the other buttons take a corner and, where
  // needed, a shift from it.
  addButton(
      btnSound_, [this] { toggleSound(); }, NONE);
  btnSound_->x = -80 * s;
  btnSound_->y = 10 * s;

  auto flag = PopupButtons::plain(ArtCatalogue::BtnPopupBlue, "btnLang");
  flag->setOffsets(0, 10);
  // Languages count from 0 and flag frames from 1, so language 0 shows frame 1.
  flag->addImage(MvkArt::getBmpAtFrame(ArtCatalogue::Flag, lang + 1, 2), MvkButton::ALL, true, 0,
                 -5);
  addButton(
      flag, [this] { openLanguages(); }, BOTTOM_LEFT);
  // Lifted to clear the privacy button, which takes the same corner; the tutorial button is lifted
  // likewise above OK.
  flag->y -= 100 * s;

  auto tuto = PopupButtons::label(ArtCatalogue::BtnPopupBlue, Locale::TUTO[lang], 24,
                                  PopupButtons::BLUE_GLOW, 10, "btnTuto");
  addButton(
      tuto,
      [] {
        buttonSound();
        Screens::openGame(true, 0, std::nullopt);
      },
      BOTTOM_RIGHT);
  tuto->y -= 100 * s;

  auto privacy = PopupButtons::label(ArtCatalogue::BtnPopupBlue, Locale::PRIVACY[lang], 16,
                                     PopupButtons::BLUE_GLOW, 10, "btnPrivacy");
  addButton(
      privacy,
      [] {
        buttonSound();
        WebLinks::open(WebLinks::Page::PrivacyPolicy);
      },
      BOTTOM_LEFT);

  auto ok = PopupButtons::label(ArtCatalogue::BtnPopupGreen, Locale::OK[lang], 38,
                                PopupButtons::GREEN_GLOW, 10, "btnOK");
  // The empty function does nothing; the last argument is what closes the popup.
  addButton(ok, std::function<void()>{}, BOTTOM_RIGHT, true);
  addButton(PopupButtons::plain(ArtCatalogue::BtnClose, "btnClose"), std::function<void()>{},
            TOP_RIGHT, true);
}

// The switch shows what toggle() returns, so the popup keeps no sound state that could drift from
// the setting. It needs btnSound_ and must not run after dispose().
void HelpPopup::toggleSound() { btnSound_->setSelected(SoundSwitch::toggle()); }

// On a popup that is not on display the press sounds but opens nothing.
void HelpPopup::openLanguages() {
  buttonSound();
  // Over this popup, on the same screen, so that closing it comes back here.
  if (parent()) parent()->addChild(std::make_shared<LanguagePopup>());
}

void HelpPopup::dispose() {
  btnSound_ = nullptr;
  MvkPopup::dispose();
}
