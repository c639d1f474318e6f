#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class MvkText;

// The push button: three looks (up, down, disabled), each a container that
// starts with a picture and takes further images, nodes and texts. Content
// added to the down and disabled looks is shifted by the press offset so
// that it sinks with the pressed picture. The up look is the hit area.
class MvkButton : public Node, public IDisposable {
 public:
  static constexpr std::string_view UPSTATE = "upState";
  static constexpr std::string_view DOWNSTATE = "downState";
  static constexpr std::string_view DISABLEDSTATE = "disabledState";
  static constexpr std::string_view BOTH = "both";
  static constexpr std::string_view ALL = "all";

  // What updateStates adds: a text is made anew for each look.
  struct Label {
    int width = 0, height = 0;
    std::string text, font;
    double size = 0;
    unsigned color = 0;
    std::string hAlign = "center";
    std::string name;
  };
  using Content = std::variant<std::monostate, BitmapPtr, NodePtr, Label>;
  using Data = std::map<std::string, std::any>;

  MvkButton(BitmapPtr upState, BitmapPtr downState, BitmapPtr disabledState = nullptr);
  template <class... Args>
  static std::shared_ptr<MvkButton> create(Args&&... args) {
    return std::make_shared<MvkButton>(std::forward<Args>(args)...);
  }
  ~MvkButton() override;

  // Reference points, scaled and truncated; affects content added afterwards.
  void setOffsets(double xOffsetOnPress = 0, double yOffsetOnPress = 0);
  int pressOffsetX() const { return pressX_; }
  int pressOffsetY() const { return pressY_; }

  // Offsets in reference points: truncated to whole points, then scaled and truncated.
  void addImage(BitmapPtr bitmapData, std::string_view buttonState, bool centered = true,
                double xOffset = 0, double yOffset = 0);
  void addText(const std::string& text, std::string_view buttonState, const std::string& font,
               double size = 0, unsigned color = 0, bool centered = true, int w = 0, int h = 0,
               double xOffset = 0, double yOffset = 0, const std::string& hAlign = "center",
               const std::string& name = "");
  // Offsets in pixels. Content none empties the chosen looks, pictures included.
  void updateStates(const Content& content, std::string_view buttonState, bool centered = true,
                    double xOffset = 0, double yOffset = 0);
  // Keeps each look's picture and removes (disposing) everything added to it.
  void clearStates();
  // Blurs in pixels.
  void addGlowToTextNamed(const std::string& textName, unsigned color, double alpha, double blurX,
                          double blurY, double strength, bool inner = false);

  bool selected() const { return selected_; }
  void setSelected(bool v);
  bool enabled() const { return enabled_; }
  void setEnabled(bool v);

  std::optional<Data> data = Data{};  // dropped by dispose

  // The three looks, and the one shown now.
  Node* upLayer() const { return up_.get(); }
  Node* downLayer() const { return down_.get(); }
  Node* disabledLayer() const { return disabled_.get(); }
  Node* shownLayer() const { return shown_.get(); }
  bool isPressed() const { return pressed_; }

  // The hit area is the up look with everything in it, whatever look is
  // shown: content a press pushes down, or a selected look, takes no touch.
  bool hitsContent(Point local) const override;
  bool hasOwnHitArea() const override { return true; }
  void dispose() override;

  std::string typeName() const override { return "MvkButton"; }

 private:
  void show();
  void watchRelease();
  void unwatchRelease();
  static void emptyLayer(Node& layer, int keep);

  NodePtr up_, down_, disabled_;
  NodePtr releasedLook_, overLook_, pressedLook_;
  NodePtr shown_;
  int pressX_ = 0, pressY_ = 0;
  bool selected_ = false, enabled_ = true;
  bool pressed_ = false, over_ = false;
  std::weak_ptr<Node> releaseStage_;
  ListenerId releaseListener_ = 0, moveListener_ = 0;
};
