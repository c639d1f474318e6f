#include "game/hud/TextNotice.h"

#include <algorithm>
#include <cmath>

#include "game/ArtCatalogue.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/text/TextRenderer.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"
#include "platform/time/FrameClock.h"

namespace {

// Points around and between the texts, inside the plate.
constexpr double PAD_X = 24, PAD_TOP = 16, GAP = 4, PAD_BOTTOM = 18;
constexpr double CORNER = 26;  // the plate's rounded corner, kept when it stretches

// A path may break after any character (a zero-width space after each),
// never with a hyphen the name does not have.
std::string breakable(const std::string& path) {
  std::string out;
  for (size_t k = 0; k < path.size(); ++k) {
    out += path[k];
    bool midCharacter = k + 1 < path.size() && (path[k + 1] & 0xC0) == 0x80;
    if (!midCharacter && k + 1 < path.size()) out += "\u200B";
  }
  return out;
}

// The size of text laid out at size points, wrapped inside width pixels
// (none: one line), margins excluded.
struct Measure {
  double width, height;
};
Measure measure(const std::string& text, double size, int width) {
  TextRenderer r;
  TextFormat f;
  f.font = "_Heavitas";
  f.size = size * MvkCore::scale;
  r.layout(text, f, false, MvkCore::scale, width);
  return {r.textWidth(), r.textHeight()};
}

// White text centred in a box width pixels wide, as high as its lines.
std::shared_ptr<MvkText> wrapped(const std::string& text, double size, int width) {
  double h = measure(text, size, width).height;
  int boxH = int(std::ceil(h)) + 2 * TextRenderer::MARGIN + 1;
  auto t = MvkText::create(width, boxH, text, "_Heavitas", size, 0xFFFFFF, false, true, true);
  t->setHAlign(MvkText::CENTER);
  return t;
}

}  // namespace

TextNotice::TextNotice(const std::string& title, const std::string& message, bool breakAnywhere)
    : SmallMessage(Unfilled{}) {
  double s = MvkCore::scale;
  int inner = int((MAX_WIDTH - 2 * PAD_X) * s);
  txtTitle = wrapped(title, TITLE_SIZE, inner);
  txtTitle->name = "txtTitle";
  // Smaller, down to the least size, while the message takes more than three lines.
  std::string text = breakAnywhere ? breakable(message) : message;
  double size = MESSAGE_SIZE;
  auto lines = [&](double at) {
    double line = measure("A", at, 0).height;
    return line > 0 ? int(std::lround(measure(text, at, inner).height / line)) : 1;
  };
  while (size - 2 >= LEAST_SIZE && lines(size) > MAX_LINES) size -= 2;
  txtMessage = wrapped(text, size, inner);
  txtMessage->name = "txtMessage";

  // The plate fits the wider text; the texts stand centred on it.
  double textW = std::max(txtTitle->textWidth(), txtMessage->textWidth());
  double w = std::min(MAX_WIDTH * s, std::ceil(textW) + 2 * PAD_X * s);
  double titleTop = PAD_TOP * s;
  double messageTop = titleTop + txtTitle->textHeight() + GAP * s;
  double h = messageTop + txtMessage->textHeight() + PAD_BOTTOM * s;
  plate = BitmapNode::create(
      Bitmap::createStretched(*MvkArt::getBmpAtFrame(ArtCatalogue::BGSmallMessage, 1),
                              int(std::ceil(w)), int(std::ceil(h)), int(CORNER * s)));
  plate->name = "plate";
  addChild(plate);
  for (auto [t, top] : {std::pair{txtTitle, titleTop}, std::pair{txtMessage, messageTop}}) {
    t->x = std::round((w - t->boxWidth()) / 2);
    t->y = std::round(top - t->textTop());
    addChild(t);
  }
}

void TextNotice::showOverEverything(const std::shared_ptr<TextNotice>& notice, double seconds) {
  Stage* stage = MvkCore::stage;
  if (!stage) return;
  notice->x = (stage->stageWidth() - notice->width()) / 2;
  notice->y = (stage->stageHeight() - notice->height()) / 2;
  stage->addChild(notice);
  std::weak_ptr<TextNotice> weak = notice;
  FrameClock::main().later(seconds, [weak] {
    if (auto m = weak.lock()) {
      m->removeFromParent();
      m->dispose();
    }
  });
}
