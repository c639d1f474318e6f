#pragma once

#include <memory>

#include "mavik/ui/MvkPopup.h"

class MvkButton;

// The rules of the game with its few options: the sound switch, the
// language (the current language's flag, which opens the chooser), a replay of the guided
// tutorial, the privacy policy in the browser, and OK to close.
class HelpPopup : public MvkPopup {
 public:
  HelpPopup();

  void dispose() override;

  std::string typeName() const override { return "HelpPopup"; }

 private:
  void toggleSound();
  void openLanguages();

  std::shared_ptr<MvkButton> btnSound_;
};
