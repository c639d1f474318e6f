#pragma once

#include <memory>
#include <string>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class MvkText;

// The notice shown when the board has no merge left, just before it
// shuffles itself: "No more merging..." over a large "SHUFFLE!". Passive:
// it takes no touches; the board places, removes and disposes it.
class SmallMessage : public Node, public IDisposable {
 public:
  SmallMessage();
  // The same plate with other texts (a short notice, such as where a shared
  // picture went); a message too wide for the plate is set smaller to fit.
  SmallMessage(const std::string& title, const std::string& message);
  template <class... Args>
  static std::shared_ptr<SmallMessage> create(Args&&... args) {
    return std::make_shared<SmallMessage>(std::forward<Args>(args)...);
  }

  std::shared_ptr<BitmapNode> plate;
  std::shared_ptr<MvkText> txtTitle, txtMessage;

  void dispose() override;

  std::string typeName() const override { return "SmallMessage"; }
};
