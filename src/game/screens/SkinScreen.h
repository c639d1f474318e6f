#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mavik/core/MvkScreen.h"
#include "platform/scroll/TouchScroller.h"

class DisplayCoins;
class MvkButton;
class MvkEmitter;
struct MvkField;

// The shop of cosmetic skins: three lists that scroll sideways (number
// styles, colour palettes, tile styles) of square items with a preview.
// Tapping an owned item equips it; tapping one not yet owned buys it for the
// price shown and equips it at once. Every change is saved when it is made.
class SkinScreen : public MvkScreen {
 public:
  enum class Kind { Numbers = 0, Colors = 1, Tiles = 2 };

  static constexpr double ITEM_GAP = 20;        // points between two items
  static constexpr double BAND_HEIGHT = 130;    // points
  static constexpr double DRAG_THRESHOLD = 10;  // points sideways before a touch is a drag
  static constexpr int SPARKLES = 40;

  SkinScreen();

  void initialize() override;
  void dispose() override;
  // The same shop at the new scale, each list scrolled as far as here.
  std::shared_ptr<MvkScreen> rebuilt() override;
  // No list still coasting.
  bool settled() const override;

  const std::shared_ptr<DisplayCoins>& coins() const { return coins_; }
  // The item button of a list; null outside the list.
  std::shared_ptr<MvkButton> item(Kind kind, int index) const;
  int itemCount(Kind kind) const { return int(list(kind).items.size()); }
  TouchScroller* scroller(Kind kind) const { return list(kind).scroller.get(); }
  int pricePaid() const { return price_; }
  // The price tag of an item not owned: its plate and its price, on each look.
  static std::vector<Node*> priceTag(const MvkButton& button);

  // What a screen reader calls an item button of this screen ("Colour
  // palette 3, 1,000 coins", "Tile style 1, owned, equipped"); "" for another node.
  std::string accessName(const Node& button) const;

  std::string typeName() const override { return "SkinScreen"; }

 private:
  struct List {
    Kind kind = Kind::Numbers;
    std::shared_ptr<Node> band, row;
    std::vector<std::shared_ptr<MvkButton>> items;
    std::unique_ptr<TouchScroller> scroller;
  };
  List& list(Kind kind) { return lists_[int(kind)]; }
  const List& list(Kind kind) const { return lists_[int(kind)]; }

  void layoutCoins();
  void makePricePicture();
  void layoutList(Kind kind, double top);
  void layoutOkButton();

  std::shared_ptr<MvkButton> makeItem(Kind kind, int index);
  void dressItem(MvkButton& button, Kind kind, int index, bool owned);
  void onItemTap(Kind kind, int index);
  void equip(Kind kind, int index);
  void sparkle(const MvkButton& button);

  // The profile's ownership flag of an item; null when the profile has none.
  static const MvkField* ownership(Kind kind, int index);
  static bool owns(Kind kind, int index);

  std::shared_ptr<DisplayCoins> coins_;
  BitmapPtr pricePicture_;
  int price_ = 0;              // the price drawn on the tags, which is what a purchase costs
  std::array<List, 3> lists_;  // by kind
  std::vector<std::shared_ptr<Node>> titles_;
  std::shared_ptr<MvkButton> btnOK_;
  std::vector<std::shared_ptr<MvkEmitter>> sparkles_;
};
