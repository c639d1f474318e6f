#include "game/hud/ConsentPopup.h"

#include <algorithm>

#include "game/ArtCatalogue.h"
#include "game/Locale.h"
#include "game/WebLinks.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"

namespace {

// The introduction flows as one paragraph: its written line break, after
// "read", would leave that word alone on a line where the box wraps before it.
std::string flowing(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

ConsentPopup::ConsentPopup(std::function<void()> okCB, double fontSize)
    : OkPopup("", flowing(Locale::CONSENT_INTRO[Locale::lang]), std::move(okCB), fontSize,
              Locale::ACCEPT[Locale::lang], true, 24, ArtCatalogue::PopupEndGameGraph) {
  name = "ConsentPopup";
  btnOK->name = "btnAccept";
  // The terms stay until accepted: Escape does not accept them.
  setCloseControl(nullptr);
  if (txtContent) txtContent->name = "txtContent";
  txtTerms_ = addLine(Locale::CONSENT_TERMS[Locale::lang], 32, fontSize, "txtTerms");
  addLine(Locale::AND[Locale::lang], 55, fontSize, "txtAnd");
  txtPrivacy_ = addLine(Locale::CONSENT_PRIVACY[Locale::lang], 78, fontSize, "txtPrivacy");
  // The two links take taps; the popup stays open.
  for (auto [link, page] : {std::pair{txtTerms_, WebLinks::Page::TermsOfService},
                            std::pair{txtPrivacy_, WebLinks::Page::PrivacyPolicy}}) {
    link->mouseEnabled = true;
    link->mouseChildren = false;
    link->on(EventType::Click, [page](Event&) { WebLinks::open(page); });
  }
  // Device pixels, not scaled: the introduction and the links as a whole.
  containerContent->y = -50;
}

std::shared_ptr<MvkText> ConsentPopup::addLine(const std::string& html, double y, double fontSize,
                                               const std::string& lineName) {
  auto t = addText(CONTENT_TEXT, html, "_Heavitas", fontSize, 400, 20, 0xFFFFFF, 0, y, "middle",
                   "center", true, true);
  t->name = lineName;
  return t;
}

void ConsentPopup::dispose() {
  // A second call must not reach the base class again.
  if (disposed()) return;
  txtTerms_ = txtPrivacy_ = nullptr;
  OkPopup::dispose();
}
