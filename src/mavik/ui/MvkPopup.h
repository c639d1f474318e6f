#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class MvkButton;
class MvkText;

// The base of every popup: a background centred on the popup's origin over
// a veil that covers the stage and takes every touch, a title zone, a
// content area, and buttons at named places whose presses call the owner
// back and may close the popup. Subclasses add their content in their
// constructors; their dispose releases their own references, then calls this one.
class MvkPopup : public Node, public IDisposable {
 public:
  static constexpr std::string_view TITLE_TEXT = "titleText";
  static constexpr std::string_view CONTENT_TEXT = "contentText";
  static constexpr std::string_view BOTTOM_LEFT = "bottomLeft";
  static constexpr std::string_view BOTTOM_CENTER = "bottomCenter";
  static constexpr std::string_view BOTTOM_RIGHT = "bottomRight";
  static constexpr std::string_view TOP_RIGHT = "topRight";
  static constexpr std::string_view NONE = "none";

  // heightTitleZone in points. bgColor is 0xAARRGGBB read as a signed 32-bit
  // value: −1 (so also opaque white) means no veil. marginH and marginV are
  // kept for a button placement the game does not use.
  MvkPopup(BitmapPtr bgBitmap, int heightTitleZone, int marginH = -1, int marginV = -1,
           bool centered = true, int64_t bgColor = -1, bool backButtonClosesPopup = true);
  template <class... Args>
  static std::shared_ptr<MvkPopup> create(Args&&... args) {
    return std::make_shared<MvkPopup>(std::forward<Args>(args)...);
  }
  ~MvkPopup() override;

  std::shared_ptr<MvkText> txtTitle, txtContent;  // the last of each added
  NodePtr containerTitle, containerContent;
  double w = 0;  // the background's width, pixels

  std::shared_ptr<BitmapNode> popupBG() const { return popupBG_; }
  std::shared_ptr<BitmapNode> veil() const { return veil_; }
  int titleZoneHeight() const { return titleH_; }
  const std::vector<std::shared_ptr<MvkButton>>& buttons() const { return buttons_; }
  bool disposed() const { return disposed_; }
  // The button that closes the popup as Escape means it: the close cross
  // ("topRight"), else the one the popup names (its "No" or "OK"); null
  // for a popup that only its own choices close.
  std::shared_ptr<MvkButton> closeControl() const { return closeControl_.lock(); }
  void setCloseControl(const std::shared_ptr<MvkButton>& button) { closeControl_ = button; }
  // Presses the close control as a click would; false, and nothing done,
  // without one that is shown and enabled.
  bool pressCloseControl();

  // size, width, height, x and y in points; a negative width or height takes
  // the kind's default box (pixels). Returns null for an unknown textType.
  std::shared_ptr<MvkText> addText(std::string_view textType, const std::string& text,
                                   const std::string& font, double size, int width = -1,
                                   int height = -1, unsigned color = 0, double x = 0, double y = 0,
                                   std::string_view vAlign = "middle",
                                   std::string_view hAlign = "center", bool isCentered = true,
                                   bool isHTML = false);
  // In the content area at (x, y) points; centred when isCentered and x is 0.
  std::shared_ptr<BitmapNode> addImage(BitmapPtr bitmapData, double x = 0, double y = 0,
                                       bool isCentered = true);
  // As addImage; with at ≥ 0 the node becomes a direct child of the popup at that index.
  NodePtr addDisplayObject(NodePtr displayObject, double x, double y, bool isCentered = true,
                           int at = -1);

  // The callback runs first; then, unless it disposed the popup, closePopup
  // disposes it. mouseEvent: "click" (the default), "mouseDown" or "mouseUp".
  void addButton(std::shared_ptr<MvkButton> button, std::function<void()> callBack,
                 std::string_view position, bool closePopup = false, const std::string& sound = "",
                 std::string_view mouseEvent = "click");
  void addButton(std::shared_ptr<MvkButton> button, std::function<void(const std::any&)> callBack,
                 std::string_view position, bool closePopup, std::any callBackParam,
                 const std::string& sound = "", std::string_view mouseEvent = "click");
  // gutter in points.
  void positionButton(MvkButton& button, std::string_view position, double gutter = 10);

  void dispose() override;

  std::string typeName() const override { return "MvkPopup"; }

 protected:
  void onAddedToStage() override;

 private:
  void addButtonWith(std::shared_ptr<MvkButton> button, std::any callBack, bool hasParam,
                     std::string_view position, bool closePopup, std::any callBackParam,
                     const std::string& sound, std::string_view mouseEvent);
  void onPress(MvkButton& button);
  void place(Node& node, double x, double y, bool isCentered);
  void forgetButtons();

  std::shared_ptr<BitmapNode> popupBG_, veil_;
  NodePtr bgHolder_;
  int titleH_;
  bool centered_;
  bool disposed_ = false;
  struct Watched {
    std::shared_ptr<MvkButton> button;
    ListenerId listener;
  };
  std::vector<std::shared_ptr<MvkButton>> buttons_;
  std::vector<Watched> watched_;
  std::weak_ptr<MvkButton> closeControl_;
  std::weak_ptr<Node> keyStage_;
  ListenerId keyListener_ = 0;
};
