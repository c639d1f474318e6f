#pragma once

#include <functional>
#include <memory>

#include "mavik/core/MvkCore.h"

// The application: the framework core specialised for the game. Built, it
// starts the outside services and the music; attached to the display, it
// binds the profile and its store, chooses the language and the skins, lays
// the shared background under every screen, and opens the title screen —
// after the terms popup on the first run. For the rest of the run it answers
// the application leaving and regaining the foreground and the device's keys.
class Main : public MvkCore {
 public:
  Main();
  ~Main() override;

  // What opens in place of the terms and the title screen (the tool modes
  // that start on another screen); none for the game a player meets.
  std::function<void()> firstScreen;

  // Checks that the art the code asks for is carried, in the catalogue
  // (data/art/catalogue.json) with the frames the code needs and in its own
  // file; throws std::runtime_error naming the file and the symbol.
  static void checkArt();

  // The terms popup's accept: the consent is recorded and the title opens.
  static void acceptConsent();

  std::string typeName() const override { return "Main"; }

 protected:
  void onAddedToStage() override;
  void onRemovedFromStage() override;

 private:
  void startUp();
  void listen();
  void unlisten();
  static void onDeactivate();
  static void onActivate();
  static void onKeyDown(Event& e);

  ListenerId activate_ = 0, deactivate_ = 0, keyDown_ = 0, keyUp_ = 0;
  std::weak_ptr<Node> listenedTo_;
};
