#pragma once

#include <string>

#include "mavik/ui/MvkPopup.h"

// The question whether to leave the game: "Yes" ends the application (the
// profile is already saved after every change), "No" and the close cross
// close the question. The title is not shown.
class ExitPopup : public MvkPopup {
 public:
  ExitPopup(const std::string& title, const std::string& content);

  std::string typeName() const override { return "ExitPopup"; }
};
