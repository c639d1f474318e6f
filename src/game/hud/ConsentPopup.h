#pragma once

#include <functional>
#include <memory>

#include "game/hud/OkPopup.h"

class MvkText;

// The first run's terms: the player accepts the terms of service and the
// privacy policy, both links that open in the system browser. Only Accept
// closes it.
class ConsentPopup : public OkPopup {
 public:
  // fontSize in points (the start-up passes 18).
  ConsentPopup(std::function<void()> okCB, double fontSize);

  std::string typeName() const override { return "ConsentPopup"; }

  void dispose() override;

 private:
  std::shared_ptr<MvkText> addLine(const std::string& html, double y, double fontSize,
                                   const std::string& name);

  std::shared_ptr<MvkText> txtTerms_, txtPrivacy_;
};
