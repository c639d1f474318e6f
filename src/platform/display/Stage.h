#pragma once

#include <functional>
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
  // The system took the pointer back (a touch a gesture of the system
  // ended): the press ends as a release far outside the stage would, on no
  // node and with no click, and without a move that could drag.
  void pointerCancel();
  bool pointerIsDown() const { return pointerDown_; }
  // The wheel turned by (dx, dy) notches with the pointer at (px, py).
  void wheel(double px, double py, double dx, double dy);

  // Returns true when a listener prevented the key's default action.
  bool keyDown(int keyCode, bool shift = false) {
    return keyEvent(EventType::KeyDown, keyCode, shift);
  }
  bool keyUp(int keyCode, bool shift = false) { return keyEvent(EventType::KeyUp, keyCode, shift); }

  // A key's press of a node: a press, a release and a click dispatched to
  // it at its centre, as a tap there would, whatever covers it.
  void activate(Node& node);
  // Tells a node and those above it that the keyboard's focus is on it.
  void focus(Node& node);

  void enterFrame();
  // A listener of the frame that changes something at every frame (a clip
  // playing, a list coasting) asks for the next one; the windowed loop rests
  // while nobody asked during the last frame and nothing is due.
  void requestNextFrame() { requestFrameWithin(1); }
  // A decoration that moves (the title's sparkles) needs a picture only
  // every few ticks: it asks for one within that many. The ticks all run;
  // the loop draws and wakes less. Whoever asks sooner is heard.
  void requestFrameWithin(int ticks) {
    if (ticks >= 1 && (frameWithin_ == 0 || ticks < frameWithin_)) frameWithin_ = ticks;
  }
  bool nextFrameRequested() const { return frameWithin_ != 0; }
  // Ticks within which the next picture is wanted, 0 when none was asked for.
  int frameWantedWithin() const { return frameWithin_; }
  // The device screen is now width × height pixels (a resized window); tells
  // the stage's listeners when that is a change.
  void resize(int width, int height);
  void setActive(bool active);
  bool active() const { return active_; }

  std::string typeName() const override { return "Stage"; }

  // Hears every input the stage is given, as it is given: a press, move or
  // release (Press, Move, Release with stageX, stageY), a press the system
  // took back (Cancel), a wheel turn, a key
  // down or up, a new size (Resize, once the device has it), a trip to the
  // background and back (Deactivate, Activate), each before its listeners;
  // and each frame (EnterFrame) once its listeners ran. A session recorder
  // listens here, so every input source is recorded alike.
  std::function<void(const Event&)> inputTap;

 private:
  void tap(EventType type, double px = 0, double py = 0);
  bool keyEvent(EventType type, int keyCode, bool shift);
  void dispatchPointer(EventType type, Node* target, double px, double py, double wheelX = 0,
                       double wheelY = 0);

  Device device_;
  bool pointerDown_ = false;
  bool active_ = true;
  int frameWithin_ = 0;
  std::weak_ptr<Node> pressed_;
  std::weak_ptr<Node> over_;
};
