#pragma once

#include <memory>
#include <string>

#include "platform/display/Node.h"

// Facts about the device the game runs on.
struct Device {
  int screenWidth = 480;  // pixels of the physical screen
  int screenHeight = 800;
  std::string languageCode = "en-US";
  std::string manufacturer = "Ondrix";
};

// The display root. It turns raw pointer and key input into node events:
// pointer events go to the frontmost node under the pointer and bubble up to
// the stage; key, frame and activation events go to the stage's listeners.
class Stage : public Node {
 public:
  explicit Stage(Device device = {}) : device_(std::move(device)) {}
  static std::shared_ptr<Stage> create(Device device = {}) {
    return std::make_shared<Stage>(std::move(device));
  }

  const Device& device() const { return device_; }
  int stageWidth() const { return device_.screenWidth; }
  int stageHeight() const { return device_.screenHeight; }

  // Pointer input in stage pixels.
  void pointerDown(double px, double py);
  void pointerMove(double px, double py);
  void pointerUp(double px, double py);
  bool pointerIsDown() const { return pointerDown_; }
  // The wheel turned by (dx, dy) notches with the pointer at (px, py).
  void wheel(double px, double py, double dx, double dy);

  // Returns true when a listener prevented the key's default action.
  bool keyDown(int keyCode) { return keyEvent(EventType::KeyDown, keyCode); }
  bool keyUp(int keyCode) { return keyEvent(EventType::KeyUp, keyCode); }

  void enterFrame();
  void setActive(bool active);
  bool active() const { return active_; }

  std::string typeName() const override { return "Stage"; }

 private:
  bool keyEvent(EventType type, int keyCode);
  void dispatchPointer(EventType type, Node* target, double px, double py, double wheelX = 0,
                       double wheelY = 0);

  Device device_;
  bool pointerDown_ = false;
  bool active_ = true;
  std::weak_ptr<Node> pressed_;
  std::weak_ptr<Node> over_;
};
