#pragma once

#include <string>

class Bitmap;

// What became of a shared picture.
struct ShareOutcome {
  enum Kind {
    Handed,   // to the system's share sheet, which says nothing back (or to nobody)
    Saved,    // written to file
    Unsaved,  // meant for a file that could not be written
  };
  Kind kind = Handed;
  std::string file;  // Saved: where; Unsaved: where it was meant to go, or empty
};

// The share sheet: a text and a picture handed to the system.
class Share {
 public:
  virtual ~Share() = default;
  virtual ShareOutcome share(const std::string& text, const Bitmap& picture) = 0;
};
