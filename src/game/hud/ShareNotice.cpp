/*
 * Picks a title and a message from the share's outcome and leaves layout and display to
 * TextNotice.
 */
#include "game/hud/ShareNotice.h"

#include <cstdlib>

#include "game/Locale.h"

namespace {

// The notice's title and message: where the picture went, or that it could not be saved.
std::string shownFile(const ShareOutcome& outcome) {
  // Without HOME the home is passed as empty, and the path is then shown in full.
  const char* home = std::getenv("HOME");
  return ShareNotice::playersName(outcome.file, home ? home : "");
}

std::string titleOf(const ShareOutcome& outcome) {
  int lang = Locale::lang;
  if (outcome.kind == ShareOutcome::Saved) return Locale::PICTURE_SAVED[lang];
  return outcome.file.empty() ? Locale::NO_FOLDER[lang] : Locale::PICTURE_NOT_SAVED[lang];
}

std::string messageOf(const ShareOutcome& outcome) {
  return outcome.file.empty() ? Locale::NO_FOLDER_FOUND[Locale::lang] : shownFile(outcome);
}

}  // namespace

std::string ShareNotice::playersName(const std::string& path, const std::string& home) {
  std::string h = home;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  // The slash test stops home "/home/user" from matching "/home/user2/a.png", while
  // "/home/user/a.png" becomes "~/a.png". A home of "/" or nothing shortens no path.
  if (h.size() > 1 && path.size() > h.size() && path.compare(0, h.size(), h) == 0 &&
      path[h.size()] == '/')
    return "~" + path.substr(h.size());
  return path;
}

// A message holding a path may break anywhere; the no-folder sentence may not.
ShareNotice::ShareNotice(const ShareOutcome& outcome)
    : TextNotice(titleOf(outcome), messageOf(outcome), !outcome.file.empty()) {
  name = "ShareNotice";
}
