/*
 * Builds a page of live UI toolkit nodes in many of their states and saves it as one PNG.
 * writeUiGallery sets MvkCore::scale and creates the stage, build fills it, and a software
 * renderer draws it once. Positions in build are in points and Sheet::put turns them into pixels,
 * so the scale must be set before anything is built. The pointer pressed in build stays down
 * through the drawing and is released only once the picture has been taken.
 */
#include "game/tools/UiGallery.h"

#include <cmath>
#include <memory>
#include <vector>

#include <SDL.h>

#include <stdexcept>

#include "game/Locale.h"
#include "game/tools/ArtGallery.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkString.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkBar.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkPopup.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"

namespace {

// At scale 2 the picture measures 2640 x 3560 pixels. Content is not measured against this size,
// so a section that grows may need a taller sheet.
const double SHEET_W = 1320, SHEET_H = 1780;  // points
const unsigned BACKDROP = 0x2E5E8C;

BitmapPtr art(const std::string& symbol, int frame = 1) {
  return MvkArt::getBmpNamedAtFrame(symbol, frame);
}

// The game's usual outline: black at 70 %, blur 4 points, strength 100.
void outline(MvkText& t, double points = 4) {
  // Blur is passed on in device pixels: 4 points at scale 2 become 8.
  double blur = points * MvkCore::scale;
  t.addGlowFilter(0x000000, 0.7, blur, blur, 100);
}

// Places nodes given in points under one root. It keeps only a reference, so the root must outlive
// it.
class Sheet {
 public:
  explicit Sheet(Node& root) : root_(root) {}
  double s() const { return MvkCore::scale; }

  std::shared_ptr<MvkText> caption(const std::string& text, double x, double y, double size = 16,
                                   unsigned color = 0xCFE3F5) {
    auto t = MvkText::create(0, 0, text, "_Station", size, color);
    return put(t, x, y);
  }
  // Returns the node in its own type, so a caller can go on styling it without a cast.
  template <class N>
  std::shared_ptr<N> put(std::shared_ptr<N> node, double x, double y) {
    // Cut to whole pixels so that pictures are not drawn between two of them: 87 points at scale
    // 1.5 are 130.5, placed at 130.
    node->x = std::trunc(x * s());
    node->y = std::trunc(y * s());
    root_.addChild(node);
    return node;
  }

 private:
  Node& root_;
};

// A button of the popups in one of its looks.
std::shared_ptr<MvkButton> popupButton(const std::string& symbol, const std::string& label) {
  ColorTransform grey;
  // Multiplying and then adding 70 pulls the colours together: white 255 becomes about 185, black
  // becomes 70.
  grey.redMultiplier = grey.greenMultiplier = grey.blueMultiplier = 0.45;
  grey.redOffset = grey.greenOffset = grey.blueOffset = 70;
  // Frame 1 serves twice, once plain and once greyed.
  auto b = MvkButton::create(art(symbol, 1), art(symbol, 2),
                             MvkArt::getBmpNamedAtFrame(symbol, 1, 1, false, grey));
  b->setOffsets(0, 6);
  b->addText(label, MvkButton::ALL, "_Heavitas", 24, 0xFFFFFF, true, 0, 0, 0, -3, "center",
             "txtLabel");
  // The glow finds its text by name, so the text must be added first, under this same name.
  b->addGlowToTextNamed("txtLabel", 0x000000, 0.7, 4 * MvkCore::scale, 4 * MvkCore::scale, 100);
  return b;
}

// Two cursors run down the page: y for the texts on the left, by for the widgets on the right. A
// section moves its cursor past its own content, so a new one can go between two others without
// changing the numbers below it.
void build(Stage& stage, Node& root) {
  Sheet sheet(root);
  double s = MvkCore::scale;
  auto heading =
      sheet.caption("Ondrix UI toolkit at scale " + MvkArt::formatNumber(s), 20, 12, 26, 0xFFFFFF);
  outline(*heading, 3);

  // Labels: English and French side by side, with the outline.
  const LocaleText* labels[] = {&Locale::OK,
                                &Locale::MORE_MOVES,
                                &Locale::NUMBERS,
                                &Locale::YOUR_SCORE,
                                &Locale::OBJECTIVE_COMPLETE,
                                &Locale::EXIT_TITLE,
                                &Locale::SHARE,
                                &Locale::LEVEL,
                                &Locale::REPLAY,
                                &Locale::NEXT,
                                &Locale::NO_MERGING,
                                &Locale::SHUFFLE,
                                &Locale::DOUBLE_COINS,
                                &Locale::GIFT_UNLOCKED,
                                &Locale::TUTO_2_MOVE_8,
                                &Locale::DR_INSTRUCTIONS,
                                &Locale::REWARD_WATCHED,
                                &Locale::TILES_CLEANED,
                                &Locale::OPEN_ANOTHER,
                                &Locale::PRIVACY};
  sheet.caption("Labels, English", 20, 60);
  sheet.caption("Labels, French", 440, 60);
  double y = 86;
  for (auto* l : labels) {
    // The taller of the two translations sets the step to the next row. Text heights are in pixels
    // while y is in points, hence the division: 64 pixels at scale 2 are 32 points, and y moves by
    // 36.
    double rowH = 0;
    for (int lang : {0, 1}) {
      auto t = MvkText::create(0, 0, (*l)[lang], "_Heavitas", 26, 0xFFFFFF);
      outline(*t);
      sheet.put(t, 20 + lang * 420, y);
      rowH = std::max(rowH, t->height() / s);
    }
    y += rowH + 4;
  }

  // The markup texts, as the tutorial and the consent popup show them.
  y += 16;
  sheet.caption("Markup texts (English | French)", 20, y);
  y += 26;
  for (auto* l : {&Locale::TUTO_3_DISPLAY_REST, &Locale::TUTO_5_REMOVE_TILE, &Locale::TUTO_6_BOOM,
                  &Locale::CONSENT_TERMS, &Locale::CONSENT_PRIVACY}) {
    double rowH = 0;
    for (int lang : {0, 1}) {
      // The final true is what sets these texts apart from the plain labels above.
      auto t =
          MvkText::create(0, 0, (*l)[lang], "_Heavitas", 28, 0xFFFFFF, false, false, false, true);
      outline(*t);
      sheet.put(t, 20 + lang * 420, y);
      rowH = std::max(rowH, t->height() / s);
    }
    y += rowH + 6;
  }

  // Vertical placements in a framed box.
  y += 12;
  sheet.caption("Boxes 240 x 70: top, middle, bottom; left, center, right", 20, y);
  y += 26;
  const char* v[] = {"top", "middle", "bottom"};
  const char* h[] = {"left", "center", "right"};
  for (int i = 0; i < 3; ++i) {
    // Black at about a quarter opacity marks the box the text is aligned in. The frame is added
    // before the text, so it lies under it.
    auto frame = BitmapNode::create(
        Bitmap::create(int(240 * s), int(70 * s), Bitmap::premultiply(0x40000000)));
    sheet.put(frame, 20 + i * 260, y);
    auto t = MvkText::create(240, 70, std::string(v[i]) + " " + h[i], "_Heavitas", 22, 0xFFFFFF);
    t->setVAlign(v[i]);
    t->setHAlign(h[i]);
    sheet.put(t, 20 + i * 260, y);
  }

  // Glows: the usual outline at 3 and 4 points, a coloured one, an inner one.
  y += 96;
  sheet.caption("Glows: outline 3 pt, outline 4 pt, gold 6 pt at 0.9, inner 3 pt", 20, y);
  y += 26;
  struct Look {
    unsigned color;
    double alpha, blur, strength;
    bool inner;
  };
  const Look looks[] = {{0x000000, 0.7, 3, 100, false},
                        {0x000000, 0.7, 4, 100, false},
                        {0xF1C130, 0.9, 6, 3, false},
                        {0xFF7A00, 1, 4, 1.5, true}};
  // The looks give their blur in points and it is scaled here; strength and alpha do not depend on
  // the scale.
  for (int i = 0; i < 4; ++i) {
    auto t = MvkText::create(0, 0, "Glow 10", "_Heavitas", 30, 0xFFFFFF);
    t->addGlowFilter(looks[i].color, looks[i].alpha, looks[i].blur * s, looks[i].blur * s,
                     looks[i].strength, looks[i].inner);
    sheet.put(t, 20 + i * 200, y);
  }

  // Wrapped text: the help text in both languages, in the rules font.
  y += 80;
  sheet.caption("Wrapped 400 x 330 box, _Station 20 (help text)", 20, y);
  y += 26;
  // The frame has the same size and place as the text's box, so a line that runs past the box
  // shows at once.
  for (int lang : {0, 1}) {
    auto frame = BitmapNode::create(
        Bitmap::create(int(400 * s), int(330 * s), Bitmap::premultiply(0x30000000)));
    sheet.put(frame, 20 + lang * 420, y);
    auto help = MvkText::create(400, 330, Locale::HELP_POPUP[lang], "_Station", 20, 0xFFFFFF);
    sheet.put(help, 20 + lang * 420, y);
  }

  // Buttons in their looks; the pressed one is held down by the pointer.
  double bx = 880;
  sheet.caption("Buttons: up, pressed, disabled, selected", bx, 60);
  // The right-hand column starts again at the top, beyond the French texts at 440.
  double by = 86;
  for (auto symbol : {"BtnPopupGreen", "BtnPopupBlue"}) {
    std::vector<std::shared_ptr<MvkButton>> looks;
    for (int i = 0; i < 4; ++i) {
      // The looks alternate between the English and the French label and fill a grid of two by
      // two: i = 3 lands 200 points right and 100 down.
      auto b = popupButton(symbol, Locale::NEXT[i % 2]);
      sheet.put(b, bx + (i % 2) * 200, by + (i / 2) * 100);
      looks.push_back(b);
    }
    looks[2]->setEnabled(false);
    looks[3]->setSelected(true);
    // Asked for only after put, because the button's place on the stage depends on its position
    // and parent.
    Point c = looks[1]->localToGlobal({looks[1]->width() / 2, looks[1]->height() / 2});
    // symbol is a plain character pointer; the std::string makes this compare the text rather than
    // addresses. The press lasts until writeUiGallery lets go.
    if (symbol == std::string("BtnPopupGreen")) stage.pointerDown(c.x, c.y);
    const char* names[] = {"up", "pressed", "disabled", "selected"};
    for (int i = 0; i < 4; ++i)
      sheet.caption(names[i], bx + (i % 2) * 200 + 4, by + (i / 2) * 100 + 82, 12);
    by += 210;
  }

  // Image strips: a counter and a price drawn into one bitmap.
  sheet.caption("Strips: counter (live), price (getBmp)", bx, by);
  by += 26;
  auto counter =
      MvkString::create(std::vector<MvkString::Element>{std::string("1250"), MvkArtClass("Coin")},
                        6, "_Heavitas", 32, 0xFFFFFF);
  // The number is the first element of the strip, so child 0 is cast to a text. If the order of
  // the elements changes, this index must follow, as the pointer is used unchecked.
  auto counterText = std::dynamic_pointer_cast<MvkText>(counter->getChildAt(0));
  outline(*counterText, 3);
  counter->distribute();
  sheet.put(counter, bx, by);
  auto price =
      MvkString::create(std::vector<MvkString::Element>{std::string("300"), MvkArtClass("Coin")}, 4,
                        "_Heavitas", 20, 0xFFE9A0);
  // The strip is drawn into a bitmap first and disposed of afterwards; the sheet keeps only the
  // picture.
  auto priceBmp = BitmapNode::create(price->getBmp());
  price->dispose();
  sheet.put(priceBmp, bx + 220, by + 8);
  by += 70;

  // Progress bars as the score display builds them.
  sheet.caption("Bars at 0, 0.5 and 1 (art | plain pieces)", bx, by);
  by += 26;
  for (double p : {0.0, 0.5, 1.0}) {
    // Bar sizes are cut to whole pixels towards zero: at scale 1.5 the length of 130 becomes 195
    // and the -1 stays -1.
    auto bar = MvkBar::create(
        art("ObjectiveBarStart"),
        MvkArt::getBmpNamedAtFrame("ObjectiveBarFill", 1, 1, false, std::nullopt, true),
        art("ObjectiveBarEnd"), int(130 * s), int(-1 * s), 40);
    bar->addBackground(art("ObjectiveBarBG"));
    bar->setProgress(p);
    sheet.put(bar, bx, by);
    auto label = MvkText::create(0, 0, MvkArt::formatNumber(p), "_Heavitas", 20, 0xFFFFFF);
    outline(*label, 3);
    sheet.put(label, bx + 150, by + 6);
    // The same arithmetic with flat pieces: dark start, green fill, light end.
    auto flat = [&](int w, unsigned argb) {
      // w is in points and the height is fixed at 24, so a piece of 14 is 28 x 48 pixels at scale
      // 2.
      return Bitmap::create(int(w * s), int(24 * s), Bitmap::premultiply(argb));
    };
    auto plain = MvkBar::create(flat(14, 0xFF1E7A32), flat(4, 0xFF58D44A), flat(14, 0xFFC8FF7A),
                                int(130 * s), int(-1 * s));
    plain->addBackground(flat(130, 0xFF16213E));
    plain->setProgress(p);
    sheet.put(plain, bx + 200, by + 8);
    by += 50;
  }

  // A popup over its veil, in a phone-sized area.
  by += 20;
  sheet.caption("Popup (PopupSmallGraph, veil 0xCC000000)", bx, by);
  by += 26;
  auto area = BitmapNode::create(art("BGLandscape"));
  area->scaleX = area->scaleY = 0.8;
  sheet.put(area, bx - 20, by);
  // Read after the area has been scaled down; the veil and the popup are both placed by these
  // sizes.
  double areaW = area->width(), areaH = area->height();
  auto popup = MvkPopup::create(art("PopupSmallGraph"), 80, -1, -1, false, 0xCC000000, false);
  popup->veil()->scaleX = areaW;
  popup->veil()->scaleY = areaH;
  // The veil moves with the popup, whose origin goes to the middle of the area below. Half the
  // area back puts the veil's corner on the area's corner: for a width of 800, x is -400.
  popup->veil()->x = -areaW / 2;
  popup->veil()->y = -areaH / 2;
  auto title = popup->addText(MvkPopup::CONTENT_TEXT, Locale::EXIT_TITLE[0], "_Heavitas", 30, 400,
                              70, 0xFFFFFF, 0, -60);
  outline(*title);
  auto body = popup->addText(MvkPopup::CONTENT_TEXT, Locale::NOTIF_REQ_GIFT[0], "_Station", 20, 380,
                             90, 0xFFFFFF, 0, 10);
  // The buttons here are only looked at, so their actions are empty.
  popup->addButton(
      popupButton("BtnPopupGreen", Locale::YES[0]), [] {}, MvkPopup::BOTTOM_LEFT);
  popup->addButton(
      popupButton("BtnPopupBlue", Locale::NO[0]), [] {}, MvkPopup::BOTTOM_RIGHT);
  popup->addButton(
      MvkButton::create(art("BtnClose", 1), art("BtnClose", 2)), [] {}, MvkPopup::TOP_RIGHT);
  popup->x = area->x + areaW / 2;
  popup->y = area->y + areaH / 2;
  // Added last, so that the popup and its veil cover the area.
  root.addChild(popup);
}

}  // namespace

// Returns false when the picture cannot be read back or written, and throws when the sheet is too
// large or no renderer can be made.
bool writeUiGallery(const std::string& file, double scale) {
  int w = int(SHEET_W * scale), h = int(SHEET_H * scale);
  checkSheetSize(file, scale, w, h);
  // The sheet is drawn at its own scale; the device's comes back whatever happens.
  struct ScaleKept {
    // Reads the scale when kept is created, so kept must stand before the assignment below.
    // Declared ahead of the stage, it is also destroyed after it, so the nodes go while the
    // sheet's scale still holds.
    double saved = MvkCore::scale;
    ~ScaleKept() { MvkCore::scale = saved; }
  } kept;
  MvkCore::scale = scale;
  auto stage = Stage::create(Device{w, h});
  auto root = Node::create();
  stage->addChild(root);
  build(*stage, *root);
  auto renderer = Renderer::createSoftware(w, h);
  if (!renderer)
    throw std::runtime_error(file + ": can not make a picture of " + std::to_string(w) + " x " +
                             std::to_string(h) + " pixels for the sheet: " + SDL_GetError());
  renderer->renderFrame(*stage, BACKDROP);
  auto out = renderer->readOutput();
  bool ok = out && out->writePng(file);
  // Ends the press begun in build. Doing it before the drawing would show the button up instead of
  // pressed.
  stage->pointerUp(0, 0);
  return ok;
}
