#pragma once

#include <string>

#include "platform/services/Share.h"

// The desktop's share sheet: the picture becomes a new PNG file in the
// user's pictures folder and the text goes on the clipboard.
class DesktopShare : public Share {
 public:
  // Saved with the file written, else Unsaved (with the file meant, when
  // there was a folder for it).
  ShareOutcome share(const std::string& text, const Bitmap& picture) override;

  // $XDG_PICTURES_DIR, else the pictures entry of the user's folder list
  // (~/.config/user-dirs.dirs), else ~/Pictures when it exists, else the
  // save folder (made absolute when it was given relative); empty when
  // none can be had.
  static std::string picturesFolder();
  // The first "ondrix-share-N.png" in folder that does not exist yet; an
  // earlier picture is never overwritten. Empty when all are taken.
  static std::string freshPictureName(const std::string& folder);
};
