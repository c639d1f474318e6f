#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mavik/ui/MvkFocusArea.h"
#include "platform/display/Node.h"
#include "platform/display/Stage.h"

// The keyboard's focus. Tab and Shift+Tab move it over the focus stops of
// the topmost popup that holds a veil, else of the current screen, in
// reading order (top to bottom, then left to right); Enter or Space press
// the focused one as a tap would. A stop is an enabled button, a node that
// listens to clicks, or a registered area (the board), which takes the
// arrow keys; on other stops the arrows step through the order. A ring is
// drawn over the focused stop once a focus key is used, and hides at the
// next press or wheel of the pointer; the key that shows it does nothing
// else, so no key acts on a focus the player can not see. A popup that
// closes gives the focus back to the stop focused before it opened.
class MvkFocus {
 public:
  static constexpr const char* RING_NAME = "focusRing";

  // Listens to the stage's keys (before any listener added later), its
  // pointer and its frames; adds the script command "focused NAME|none".
  static void install(Stage& stage);
  static void uninstall();

  // The node becomes one stop whose arrows and presses go to the area,
  // for as long as the node lives; registering it again replaces the area.
  static void addArea(const NodePtr& node, std::shared_ptr<MvkFocusArea> area);

  // Handles a key; false for keys the focus does not use.
  static bool handleKey(int keyCode, bool shift = false);

  // The stops now, in their order.
  static std::vector<NodePtr> stops();
  static NodePtr focused();
  static bool ringShown();
  // The focused stop's name, the area's place inside it: "" without a shown ring.
  static std::string focusedName();
  static std::shared_ptr<BitmapNode> ring();
  // The frontmost open popup that holds a veil, or an advertisement shown
  // over everything; null when neither is open.
  static Node* topModal();

  // What the stops belong to: the topmost popup that holds a veil, else the
  // current screen (null before the install).
  static Node* scope();
  // The area registered for that node, if any.
  static MvkFocusArea* areaOf(const Node& node);
  // The focus moves to that stop (a screen reader's request) and its ring shows.
  static void focusOn(const NodePtr& node);
  // The stop is pressed as Enter would press it.
  static void press(const NodePtr& node);
};
