#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"

// One object a screen reader sees, as the game describes it: what it is,
// what it is called, where it stands and what state it is in. A snapshot is
// a list of them, each parent before its children.
enum class AccessRole { Frame, Dialog, Label, PushButton, Table, TableCell };

struct AccessState {
  static constexpr uint32_t FOCUSABLE = 1, FOCUSED = 2, SELECTED = 4, PRESSED = 8, ENABLED = 16,
                            SHOWING = 32, MODAL = 64, ACTIVE = 128;
};

struct AccessItem {
  std::string key;  // the same object has the same key in every snapshot
  AccessRole role = AccessRole::Label;
  std::string name;
  int parent = -1;  // index in the snapshot; -1 is the application
  uint32_t states = 0;
  Rect extents;  // in the stage's pixels
  bool pressable = false;
  int row = -1, column = -1;  // a table cell's place
  int rows = 0, columns = 0;  // a table's size
};

using AccessSnapshot = std::vector<AccessItem>;

// What the game answers a screen reader with, and does at its request.
class AccessSource {
 public:
  virtual ~AccessSource() = default;
  virtual AccessSnapshot snapshot() = 0;
  virtual void press(const std::string& key) = 0;
  virtual bool grabFocus(const std::string& key) = 0;
};
