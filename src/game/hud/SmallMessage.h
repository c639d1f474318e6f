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
  template <class... Args>
  static std::shared_ptr<SmallMessage> create(Args&&... args) {
    return std::make_shared<SmallMessage>(std::forward<Args>(args)...);
  }

  std::shared_ptr<BitmapNode> plate;
  std::shared_ptr<MvkText> txtTitle, txtMessage;

  void dispose() override;

  std::string typeName() const override { return "SmallMessage"; }

 protected:
  // A notice of another kind fills plate and texts itself.
  struct Unfilled {};
  explicit SmallMessage(Unfilled);
};
