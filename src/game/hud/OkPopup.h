#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mavik/ui/MvkPopup.h"
#include "mavik/utils/MvkArtClass.h"

// A message with one green confirming button. The confirm callback runs at
// most once, while the popup is still shown; the popup then closes itself.
class OkPopup : public MvkPopup {
 public:
  // title is not shown. Sizes in points.
  OkPopup(const std::string& title, const std::string& content,
          std::function<void()> okCB = nullptr, double fontSize = 40,
          const std::string& txtOK = "OK", bool isHTMLContent = false, double btnFontSize = 38,
          const MvkArtClass& PopupGraphClass = MvkArtClass("PopupSmallGraph"));
  template <class... Args>
  static std::shared_ptr<OkPopup> create(Args&&... args) {
    return std::make_shared<OkPopup>(std::forward<Args>(args)...);
  }

  std::shared_ptr<MvkButton> btnOK;

  void dispose() override;

  std::string typeName() const override { return "OkPopup"; }

 private:
  void confirm();

  std::function<void()> okCB_;
};
