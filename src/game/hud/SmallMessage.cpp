/*
 * Puts two centred lines of localised text on a plate and takes them apart again. The Unfilled
 * constructor sets only the name and touch flags, so a derived notice can fill the same members
 * itself; the default one delegates to it first. dispose() serves both, as it works from whichever
 * members are set.
 */
#include "game/hud/SmallMessage.h"

#include "game/Locale.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/utils/MvkArt.h"

namespace {

// A line centred in a box as wide as the plate; height and top in points.
std::shared_ptr<MvkText> line(const std::string& text, double size, int boxH, double top,
                              int plateW) {
  auto t = MvkText::create(plateW, boxH, text, "_Heavitas", size, 0xFFFFFF, false, true);
  t->setHAlign(MvkText::CENTER);
  t->y = static_cast<int>(top * MvkCore::scale);
  return t;
}

}  // namespace

SmallMessage::SmallMessage(Unfilled) {
  name = "SmallMessage";
  mouseEnabled = mouseChildren = false;
}

SmallMessage::SmallMessage() : SmallMessage(Unfilled{}) {
  plate = BitmapNode::create(MvkArt::getBmpNamedAtFrame("BGSmallMessage"));
  addChild(plate);
  int w = static_cast<int>(plate->width());
  txtTitle = line(Locale::NO_MERGING[Locale::lang], 16, 25, 20, w);
  txtTitle->name = "txtTitle";
  addChild(txtTitle);
  txtMessage = line(Locale::SHUFFLE[Locale::lang], 32, 45, 50, w);
  txtMessage->name = "txtMessage";
  addChild(txtMessage);
}

void SmallMessage::dispose() {
  // Pointers to the members, so the reset clears the members themselves and a second dispose()
  // finds nothing to do.
  for (auto* t : {&txtTitle, &txtMessage}) {
    if (!*t) continue;
    (*t)->dispose();
    removeChild(t->get());
    *t = nullptr;
  }
  if (plate) removeChild(plate.get());
  plate = nullptr;
}
