/*
 * Shows a message and routes its single button through confirm(), which hands the stored callback
 * over for one call, after which the button's own closing flag takes the popup down. Disposing
 * first drops the callback uncalled.
 */
#include "game/hud/OkPopup.h"

#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"

OkPopup::OkPopup(const std::string& /*title*/, const std::string& content,
                 std::function<void()> okCB, double fontSize, const std::string& txtOK,
                 bool isHTMLContent, double btnFontSize, const MvkArtClass& PopupGraphClass)
    : MvkPopup(MvkArt::getArtBitmap(PopupGraphClass), 80, 0, 0, true, 0xCC000000, true),
      okCB_(std::move(okCB)) {
  name = "OkPopup";
  addText(CONTENT_TEXT, content, "_Heavitas", fontSize, 400, 200, 0xFFFFFF, 0, -40, "top", "center",
          true, isHTMLContent);

  btnOK = MvkButton::create(MvkArt::getBmpNamedAtFrame("BtnPopupGreen", 1),
                            MvkArt::getBmpNamedAtFrame("BtnPopupGreen", 2));
  btnOK->name = "btnOK";
  btnOK->setOffsets(0, 10);
  btnOK->addText(txtOK, MvkButton::ALL, "_Heavitas", btnFontSize, 0xFFFFFF, true, 0, 0, 0, 0,
                 "center", "txtLabel");
  double blur = 4 * MvkCore::scale;
  btnOK->addGlowToTextNamed("txtLabel", 0x25AD5F, 0.7, blur, blur, 100);
  addButton(
      btnOK, [this] { confirm(); }, BOTTOM_CENTER, true);
  setCloseControl(btnOK);
}

void OkPopup::confirm() {
  // Dropped before it runs: a callback that presses again, or a second
  // release, finds nothing to call.
  auto cb = std::move(okCB_);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  okCB_ = nullptr;
  // Called through the local, so the function lives on even if it disposes the popup.
  if (cb) cb();
}

void OkPopup::dispose() {
  // A repeated dispose() stops here and does not reach the base class twice.
  if (disposed()) return;
  okCB_ = nullptr;
  btnOK = nullptr;
  MvkPopup::dispose();
}
