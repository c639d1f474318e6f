#pragma once

#include <string>

class Bitmap;

// The share sheet: a text and a picture handed to the system.
class Share {
 public:
  virtual ~Share() = default;
  // Where the picture went (a file, on the desktop), or empty when it went
  // nowhere.
  virtual std::string share(const std::string& text, const Bitmap& picture) = 0;
};
