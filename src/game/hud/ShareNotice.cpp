/*
 * Turns the outcome of sharing a picture into the title and message of a TextNotice. The helpers
 * are free functions because their results go to the base constructor, before the notice itself
 * exists. A file name, when there is one, is shortened by playersName.
 */
#include "game/hud/ShareNotice.h"

#include <cstdlib>

#include "game/Locale.h"

namespace {

const LocaleText PICTURE_SAVED{"Picture saved in", "Image enregistrée dans"};
const LocaleText PICTURE_NOT_SAVED{"The picture could not be saved in",
                                   "L'image n'a pas pu être enregistrée dans"};
const LocaleText NO_FOLDER{"The picture could not be saved:",
                           "L'image n'a pas pu être enregistrée :"};
const LocaleText NO_FOLDER_FOUND{"no folder to keep it in", "aucun dossier où la garder"};

// The notice's title and message: where the picture went, or that it could not be saved.
std::string shownFile(const ShareOutcome& outcome) {
  const char* home = std::getenv("HOME");
  return ShareNotice::playersName(outcome.file, home ? home : "");
}

std::string titleOf(const ShareOutcome& outcome) {
  int lang = Locale::lang;
  if (outcome.kind == ShareOutcome::Saved) return PICTURE_SAVED[lang];
  // Without a file the title ends in a colon and the message completes it with the missing folder;
  // with one, the message is the file's name.
  return outcome.file.empty() ? NO_FOLDER[lang] : PICTURE_NOT_SAVED[lang];
}

std::string messageOf(const ShareOutcome& outcome) {
  return outcome.file.empty() ? NO_FOLDER_FOUND[Locale::lang] : shownFile(outcome);
}

}  // namespace

// With home "/home/me/", "/home/me/a.png" becomes "~/a.png", while "/home/meg/a.png" stays whole
// because a slash must follow the home folder. A home that is empty or just "/" shortens nothing.
std::string ShareNotice::playersName(const std::string& path, const std::string& home) {
  std::string h = home;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  if (h.size() > 1 && path.size() > h.size() && path.compare(0, h.size(), h) == 0 &&
      path[h.size()] == '/')
    return "~" + path.substr(h.size());
  return path;
}

ShareNotice::ShareNotice(const ShareOutcome& outcome)
    : TextNotice(titleOf(outcome), messageOf(outcome), !outcome.file.empty()) {
  name = "ShareNotice";
}
