#pragma once

#include "mavik/ui/MvkPopup.h"

// The help popup's chooser of the language: every language the game speaks,
// by its flag and its own name, the current one shown pressed. A choice is
// saved and rebuilds the title screen with the help popup open again, in
// the new language; the close cross leaves everything as it was.
class LanguagePopup : public MvkPopup {
 public:
  LanguagePopup();

  std::string typeName() const override { return "LanguagePopup"; }

  // Saves the language of that number and rebuilds the title with help open.
  static void choose(int number);
};
