/*
 * Lays out the shop as three sideways-scrolling rows of buttons, with a coin counter above and an
 * OK button that leads back to the title. A tap runs from the button's listener to `onItemTap`,
 * which equips an owned item, or charges for an unowned one, sets its ownership flag and then
 * equips it. Ownership, coins and the equipped indices live in the player's profile, and equipping
 * also copies the choice into `Skin`. The price is read and drawn before the rows are built,
 * because unowned items take their tag from it.
 */
#include "game/screens/SkinScreen.h"

#include <algorithm>
#include <stdexcept>

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/Skin.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/PriceRefusal.h"
#include "game/screens/Screens.h"
#include "mavik/core/MvkCore.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkString.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"
#include "mavik/utils/MvkU.h"
#include "platform/services/Services.h"
#include "platform/time/FrameClock.h"

namespace {

// The price picture on an unowned item's tag. It reports the price as its
// text, so scripts and the tree dump can read it.
class PriceTag : public BitmapNode {
 public:
  // `SkinScreen::priceTag` finds the tag by this name, so the two must change together.
  PriceTag(BitmapPtr picture, int price) : BitmapNode(std::move(picture)), price_(price) {
    name = "txtPrice";
  }
  std::optional<std::string> text() const override { return std::to_string(price_); }

 private:
  int price_;
};

// `facts` indexes the table below by the kind's integer value, so its rows must stay in the order
// of `Kind`.
struct KindFacts {
  // Names the band node. `layoutList` skips its first four letters to name the title, so it must
  // keep a four-letter prefix: "listColors" gives "txtTitleColors".
  const char* listName;
  const LocaleText* title;
  const char* ownershipPrefix;  // the profile's flags: prefix + index
  const char* currency;         // of the purchase's first analytics event
};

// Tile styles have no currency of their own in the game's vocabulary: "skin_tile" is ours.
const KindFacts FACTS[3] = {
    {"listNumbers", &Locale::NUMBERS, "hasNumber", "skin_number"},
    {"listColors", &Locale::COLORS, "hasColor", "skin_color"},
    {"listTiles", &Locale::TILES, "hasTile", "skin_tile"},
};

const KindFacts& facts(SkinScreen::Kind kind) { return FACTS[int(kind)]; }

// Called first in `initialize`, so a missing player throws before any node is laid out.
Player& profile() {
  if (!Registry::player) throw std::logic_error("SkinScreen: Registry::player is not set");
  return *Registry::player;
}

// Without a local save, changes stay in the profile in memory.
void save() {
  if (MvkCore::localSave) MvkCore::localSave->saveAll();
}

int equippedIndex(SkinScreen::Kind kind) {
  Player& p = profile();
  switch (kind) {
    case SkinScreen::Kind::Numbers:
      return p.skinNumber;
    case SkinScreen::Kind::Colors:
      return p.skinColor;
    case SkinScreen::Kind::Tiles:
      return p.skinTile;
  }
  return 0;
}

// Sizes come from `Skin`'s tables, so a table that is still empty gives a row with no items.
int catalogueCount(SkinScreen::Kind kind) {
  switch (kind) {
    case SkinScreen::Kind::Numbers:
      return int(Skin::skinName.size());
    case SkinScreen::Kind::Colors:
      return int(Skin::colors.size());
    case SkinScreen::Kind::Tiles:
      return int(Skin::tiles.size());
  }
  return 0;
}

// The preview of an item and how far above the button's centre it sits (points).
BitmapPtr preview(SkinScreen::Kind kind, int index, double& lift) {
  // Frames count from 1 while indices count from 0. Number styles start 9 frames apart and tile
  // styles 3 apart, so index 2 shows frame 19 for numbers, 3 for colours and 7 for tiles.
  switch (kind) {
    case SkinScreen::Kind::Numbers:
      lift = 0;
      return MvkArt::getBmpAtFrame(ArtCatalogue::Numbers, 9 * index + 1, 0.75);
    case SkinScreen::Kind::Colors:
      lift = 5;
      return MvkArt::getBmpAtFrame(ArtCatalogue::Colors, index + 1, 1);
    case SkinScreen::Kind::Tiles:
      lift = 5;
      return MvkArt::getBmpAtFrame(ArtCatalogue::TileGray, 3 * index + 1, 0.75);
  }
  return nullptr;
}

}  // namespace

SkinScreen::SkinScreen() {
  name = "skinScreen";
  // `accessName` walks the lists without knowing their kind, so each one carries it.
  for (int k = 0; k < 3; ++k) lists_[k].kind = Kind(k);
}

void SkinScreen::initialize() {
  MvkScreen::initialize();
  profile();
  // The title screen reads the palettes before the shop can be opened; the
  // shop opened on its own (a tool) reads them itself.
  if (Skin::colors.empty()) Skin::populateColors(10);
  layoutCoins();
  // Must come before the lists: `dressItem` puts this picture on each unowned item while the rows
  // are being built.
  makePricePicture();
  layoutList(Kind::Numbers, 50);
  layoutList(Kind::Colors, 250);
  layoutList(Kind::Tiles, 450);
  layoutOkButton();
}

void SkinScreen::layoutCoins() {
  coins_ = DisplayCoins::create(profile().totalCoins, 1.5, 32, 0xFFFFFF, 150, 40);
  addChild(coins_);
  align(*coins_, RIGHT, TOP, 20, 10);
}

// The amount is held in `price_`, so the tag, the charge and the spoken name agree for as long as
// this screen lives, even if the registry's price changes meanwhile.
void SkinScreen::makePricePicture() {
  // Drawn once, from the price of the moment (remote configuration may have changed it).
  price_ = Registry::PRICE_SKIN_ITEM;
  // The strip serves just to render text and coin into one bitmap, which the tags then share; it
  // never joins the display tree.
  auto strip =
      MvkString::create(std::vector<MvkString::Element>{std::to_string(price_), ArtCatalogue::Coin},
                        0, "_Heavitas", 20, 0x000000);
  pricePicture_ = strip->getBmp();
  strip->dispose();
}

// `top` is in points and multiplied by the scale when used. The band sits 50 points under it and
// the items 20 points lower still: with `top` 250, the band is at 250 + 50 = 300 and the buttons
// at 320.
void SkinScreen::layoutList(Kind kind, double top) {
  double s = MvkCore::scale;
  const Device& device = MvkCore::stage->device();
  List& l = list(kind);

  auto title =
      MvkText::create(480, 60, (*facts(kind).title)[Locale::lang], "_Heavitas", 30, 0xFFFFFF);
  title->name = std::string("txtTitle") + (facts(kind).listName + 4);
  title->setHAlign(MvkText::LEFT);
  title->addGlowFilter(0x000000, 0.7, 4 * s, 4 * s, 100);
  title->y = top * s;
  addChild(title);
  titles_.push_back(title);

  // The band runs from the device's left edge, 20 points past its right one.
  double bandW = device.screenWidth + 20 * s, bandH = BAND_HEIGHT * s;
  l.band = Node::create();
  l.band->name = facts(kind).listName;
  // The band is a child of the screen, so the screen's own offset is taken away to reach the left
  // edge.
  l.band->x = -x;
  l.band->y = (top + 50) * s;
  // A flat square stretched without smoothing keeps its edges sharp.
  auto backing =
      BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::BlackSquare, 1, 1, false,
                                               ColorTransform::fromColor(0x1C1C1C), true),
                         false);
  backing->name = "bgList";
  backing->scaleX = bandW / backing->bitmap->width();
  backing->scaleY = bandH / backing->bitmap->height();
  l.band->addChild(backing);
  l.row = Node::create();
  l.row->name = "row";
  l.band->addChild(l.row);

  // The gold look's width sets the step for owned and unowned items alike, so the spacing doesn't
  // depend on what the player owns.
  double itemW = MvkArt::getBmpAtFrame(ArtCatalogue::BtnSquareGold, 1)->width();
  int count = catalogueCount(kind);
  for (int i = 0; i < count; ++i) {
    auto item = makeItem(kind, i);
    // For instance, at scale 1 with a width of 80 and a gap of 10, item 2 would stand at 50 + 2 *
    // 90 = 230.
    item->x = 50 * s + i * (itemW + ITEM_GAP * s);
    item->y = 20 * s;
    l.row->addChild(item);
    l.items.push_back(item);
  }
  // An invisible marker two item widths after the last item's left edge:
  // the row scrolls until the last item stands well inside the band.
  auto marker = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::BlackSquare, 1));
  marker->name = "endMarker";
  marker->alpha = 0;
  marker->mouseEnabled = false;
  marker->x = 50 * s + (count - 1) * (itemW + ITEM_GAP * s) + 2 * itemW;
  marker->y = 20 * s;
  // An empty row gets no marker, since its position is worked out from a last item.
  if (count > 0) l.row->addChild(marker);
  addChild(l.band);

  TouchScroller::Settings settings;
  settings.minDragPixels = DRAG_THRESHOLD * s;
  settings.wheelStepPixels = 60 * s;
  settings.maxOverscrollPixels = 40 * s;
  l.scroller = std::make_unique<TouchScroller>(l.row, l.band, Rect{0, 0, bandW, bandH}, settings);

  int equipped = equippedIndex(kind);
  for (int i = 0; i < count; ++i) l.items[i]->setSelected(i == equipped);
}

// Purchases and equipped items are read back from the profile by the new screen, so the scroll
// positions are all that is handed over. A row at -300 pixels under scale 2 is kept as -150 points
// and becomes -450 pixels under scale 3.
std::shared_ptr<MvkScreen> SkinScreen::rebuilt() {
  // Each list's scroll in points, which the new scale turns into its pixels.
  std::array<double, 3> scrolled{};
  for (int k = 0; k < 3; ++k)
    if (lists_[k].row) scrolled[k] = lists_[k].row->x / MvkCore::scale;
  auto next = std::make_shared<SkinScreen>();
  // The callback is stored in the very screen it refers to; a shared pointer there would keep that
  // screen alive for as long as it held the callback.
  std::weak_ptr<SkinScreen> weak = next;
  next->restoreAfterBuild = [weak, scrolled] {
    auto screen = weak.lock();
    if (!screen) return;
    for (int k = 0; k < 3; ++k) {
      List& l = screen->lists_[k];
      if (!l.row || !l.scroller) continue;
      // The new size may allow a shorter scroll than the old one, so the position is held within
      // the new scroller's limits.
      l.row->x = std::clamp(scrolled[k] * MvkCore::scale, l.scroller->minX(), l.scroller->maxX());
    }
  };
  return next;
}

bool SkinScreen::settled() const {
  for (const List& l : lists_)
    if (l.scroller && l.scroller->isMoving()) return false;
  return true;
}

std::shared_ptr<MvkButton> SkinScreen::makeItem(Kind kind, int index) {
  bool owned = owns(kind, index);
  const MvkArtClass& look = owned ? ArtCatalogue::BtnSquareSilver : ArtCatalogue::BtnSquareGold;
  auto button = MvkButton::create(MvkArt::getBmpAtFrame(look, 1), MvkArt::getBmpAtFrame(look, 2));
  button->name = "item" + std::to_string(index);
  (*button->data)["kind"] = int(kind);
  (*button->data)["index"] = index;
  dressItem(*button, kind, index, owned);
  // The screen holds the button and the button holds this listener, so a strong pointer would form
  // a cycle. `weak_from_this` needs a shared owner to exist already, which is why items are built
  // from `initialize` and not from the constructor.
  std::weak_ptr<Node> self = weak_from_this();
  button->on(EventType::Click, [self, kind, index](Event&) {
    if (auto screen = std::static_pointer_cast<SkinScreen>(self.lock()))
      screen->onItemTap(kind, index);
  });
  return button;
}

// Used for a new button and again after a purchase, when `owned` is true and the tag is left out.
// It adds to the looks without emptying them, so the caller must supply clean ones.
void SkinScreen::dressItem(MvkButton& button, Kind kind, int index, bool owned) {
  double lift = 0;
  BitmapPtr picture = preview(kind, index, lift);
  // Order matters here: the preview is added under an offset of 10, and the offset goes back to
  // zero before the tag is added.
  button.setOffsets(0, 10);
  if (picture) button.addImage(picture, MvkButton::BOTH, true, 0, -lift);
  if (owned) return;
  // The price tag stays put when the item is pressed.
  button.setOffsets(0, 0);
  double s = MvkCore::scale;
  for (auto state : {MvkButton::UPSTATE, MvkButton::DOWNSTATE}) {
    auto tag = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::BGPrice, 1));
    tag->name = "bgPrice";
    // The casts drop fractions towards zero: at scale 1.5 the offsets 43.5 and -19.5 become 43 and
    // -19.
    button.updateStates(NodePtr(tag), state, false, int(29 * s), int(-13 * s));
    // Each state gets its own node, since a node sits under one parent, but both nodes share the
    // one bitmap.
    button.updateStates(NodePtr(std::make_shared<PriceTag>(pricePicture_, price_)), state, false,
                        int(38 * s), int(-9 * s));
  }
}

// Collects the tag's nodes from both looks, so a refusal acts on whichever is showing. The
// pointers are borrowed from the button and must not be kept past a change of its looks. An owned
// item gives an empty list.
std::vector<Node*> SkinScreen::priceTag(const MvkButton& button) {
  std::vector<Node*> tag;
  for (Node* layer : {button.upLayer(), button.downLayer()})
    if (layer)
      for (auto& c : layer->children())
        if (c->name == "bgPrice" || c->name == "txtPrice") tag.push_back(c.get());
  return tag;
}

void SkinScreen::onItemTap(Kind kind, int index) {
  List& l = list(kind);
  if (!l.scroller || !l.scroller->isTap()) return;  // the touch was a drag
  auto button = item(kind, index);
  if (!button) return;
  // An owned item is equipped free of charge, and tapping the equipped one again just repeats
  // that.
  if (owns(kind, index)) {
    equip(kind, index);
    return;
  }
  Player& p = profile();
  // Looked up before any coins are spent, so an item without a profile field costs nothing.
  const MvkField* flag = ownership(kind, index);
  if (!flag) return;
  // Too few coins: the tag says no, and nothing changes.
  if (!p.spendCoins(price_)) {
    PriceRefusal::refuse(priceTag(*button));
    return;
  }
  coins_->setNbCoins(p.totalCoins);
  // Set before `equip`, whose save then writes the coins spent, the ownership and the choice
  // together.
  flag->set(p, true);
  Services::addResourceEvent(Analytics::Source, facts(kind).currency, 1, "SkinBuy", "buy1Skin");
  Services::addResourceEvent(Analytics::Sink, "coins", price_, "SkinBuy", "buy1Skin");
  equip(kind, index);
  // The gold look and the price tag give way to the silver look, held pressed.
  const MvkArtClass& silver = ArtCatalogue::BtnSquareSilver;
  // The old picture, preview and tag are emptied first, because the calls below pass false and add
  // to what is there.
  button->updateStates(std::monostate{}, MvkButton::ALL);
  button->updateStates(MvkArt::getBmpAtFrame(silver, 1), MvkButton::UPSTATE, false);
  button->updateStates(MvkArt::getBmpAtFrame(silver, 2), MvkButton::DOWNSTATE, false);
  dressItem(*button, kind, index, true);
  // `equip` selected the button while it still wore the gold look; selecting it again applies that
  // state to the new one.
  button->setSelected(true);
  sparkle(*button);
}

// Does not check ownership: the caller must have done so or just granted the item. Each button in
// the row is set, so the previously equipped one is released.
void SkinScreen::equip(Kind kind, int index) {
  List& l = list(kind);
  for (int i = 0; i < int(l.items.size()); ++i) l.items[i]->setSelected(i == index);
  Player& p = profile();
  switch (kind) {
    case Kind::Numbers:
      p.skinNumber = index;
      Skin::setINumber(index);
      break;
    case Kind::Colors:
      p.skinColor = index;
      Skin::iColor = index;
      break;
    case Kind::Tiles:
      p.skinTile = index;
      Skin::iTile = index;
      break;
  }
  save();
}

void SkinScreen::sparkle(const MvkButton& button) {
  double s = MvkCore::scale;
  // The emitter is a child of the screen, not of the row, so the button's bounds are taken in the
  // screen's coordinates. The burst therefore stays where it started if the row scrolls on.
  Rect b = button.boundsIn(this);
  auto emitter = MvkEmitter::create({MvkArt::getBmpAtFrame(ArtCatalogue::Star, 1, 0.75)});
  emitter->name = "sparkles";
  ParticleProperties p;
  p.xOffsetMin = p.yOffsetMin = -15 * s;
  p.xOffsetMax = p.yOffsetMax = 15 * s;
  p.xVelocityMin = p.yVelocityMin = -5 * s;
  p.xVelocityMax = p.yVelocityMax = 5 * s;
  p.angularVelocityMin = p.angularVelocityMax = 0;
  p.lifeTimeMin = 30, p.lifeTimeMax = 60;
  p.alphaStart = p.alphaEnd = 1;
  p.scaleStart = p.scaleEnd = 1;
  emitter->setProperties(p);
  emitter->acceleration = 0.4;
  emitter->setBurst(SPARKLES, 1);
  emitter->x = b.x + b.width / 2;
  emitter->y = b.y + b.height / 2;
  // Above the lists, below the OK button.
  addChildAt(emitter, btnOK_ ? getChildIndex(btnOK_.get()) : numChildren());
  sparkles_.push_back(emitter);
  std::weak_ptr<MvkEmitter> weak = emitter;
  // At 60 frames a second the longest particle lasts one second, so 1.5 seconds lets the burst
  // finish. Passing `this` as owner lets `dispose` cancel the call.
  FrameClock::main().later(
      1.5,
      [weak] {  // the longest life is 60 frames
        if (auto done = weak.lock()) done->dispose();
      },
      this);
}

void SkinScreen::layoutOkButton() {
  double s = MvkCore::scale;
  btnOK_ = MvkButton::create(MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlack, 1),
                             MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlack, 2));
  btnOK_->name = "btnOK";
  btnOK_->setOffsets(0, 10);
  btnOK_->addText(Locale::OK[Locale::lang], MvkButton::ALL, "_Heavitas", 36, 0xFFFFFF, true, 0, 0,
                  0, 0, "center", "txtOK");
  btnOK_->addGlowToTextNamed("txtOK", 0x000000, 0.7, 4 * s, 4 * s, 100);
  // Centred on 240 points, the middle of the 480-point width the titles use: a button 100 pixels
  // wide at scale 1 starts at 190.
  btnOK_->x = 240 * s - btnOK_->width() / 2;
  btnOK_->y = 660 * s;
  btnOK_->on(EventType::Click, [](Event&) {
    Assets::sfxGroup().play("sndButtonPressed");
    Screens::openTitle();
  });
  addChild(btnOK_);
}

// An index outside the row gives null, which `onItemTap` takes as nothing to do.
std::shared_ptr<MvkButton> SkinScreen::item(Kind kind, int index) const {
  const List& l = list(kind);
  if (index < 0 || index >= int(l.items.size())) return nullptr;
  return l.items[index];
}

// Builds the field name from prefix and index, such as "hasColor3". Null means the profile has no
// such field; `owns` then reports the item as not owned, and `onItemTap` declines to sell it.
const MvkField* SkinScreen::ownership(Kind kind, int index) {
  return profile().findField(facts(kind).ownershipPrefix + std::to_string(index));
}

bool SkinScreen::owns(Kind kind, int index) {
  const MvkField* flag = ownership(kind, index);
  if (!flag) return false;
  MvkValue v = flag->get(profile());
  // A value of another type counts as not owned; testing the type first also keeps `get<bool>`
  // from being asked to convert it.
  return v.is_boolean() && v.get<bool>();
}

void SkinScreen::dispose() {
  // Delayed calls go first, so none fires on a screen that is being taken apart.
  FrameClock::main().cancelOwnedBy(this);
  for (auto& emitter : sparkles_) emitter->dispose();
  sparkles_.clear();
  for (List& l : lists_) {
    // The scroller was built on the row and band, so it is disposed before they are released.
    if (l.scroller) l.scroller->dispose();
    l.scroller.reset();
    for (auto& button : l.items) button->dispose();
    l.items.clear();
    l.row.reset();
    l.band.reset();
  }
  for (auto& title : titles_)
    if (auto text = std::dynamic_pointer_cast<MvkText>(title)) text->dispose();
  titles_.clear();
  if (coins_) coins_->dispose();
  coins_.reset();
  if (btnOK_) btnOK_->dispose();
  btnOK_.reset();
  pricePicture_.reset();
  removeChildren();
  MvkScreen::dispose();
}

// Finds the button by identity, so a button outside the three lists, such as OK, gives an empty
// string. Numbering starts at 1 for the listener: index 2 is announced as 3, followed by the price
// if unowned, or else by its owned and equipped state.
std::string SkinScreen::accessName(const Node& button) const {
  for (const List& l : lists_)
    for (int i = 0; i < int(l.items.size()); ++i) {
      if (l.items[size_t(i)].get() != &button) continue;
      int lang = Locale::lang;
      const LocaleText& kind = l.kind == Kind::Numbers  ? Locale::ACCESS_NUMBER_STYLE
                               : l.kind == Kind::Colors ? Locale::ACCESS_COLOUR_PALETTE
                                                        : Locale::ACCESS_TILE_STYLE;
      std::string name = kind[lang] + " " + std::to_string(i + 1) + ", ";
      if (!owns(l.kind, i))
        return name + MvkU::getComaFormat(price_) + " " + Locale::ACCESS_COINS[lang];
      name += Locale::ACCESS_OWNED[lang];
      if (l.items[size_t(i)]->selected()) name += ", " + Locale::ACCESS_EQUIPPED[lang];
      return name;
    }
  return "";
}
