/*
 * Reports on two channels: standard error gets only an excerpt of the folder, bounded by
 * PATH_EXCERPT, while the on-stage plate is handed the whole path and the text in the current
 * language.
 */
#include "game/hud/DamagedSaveNotice.h"

#include "game/Locale.h"
#include "game/hud/TextNotice.h"
#include "platform/files/RegularFile.h"

namespace DamagedSaveNotice {

void show(const std::string& folder) {
  errorLine("the saved progress in " + excerpt(folder, PATH_EXCERPT) +
            " was damaged, and so was its backup: a new game starts (the damaged copies are "
            "kept there as *.damaged-N)");
  TextNotice::showOnStage(Locale::SAVE_DAMAGED[Locale::lang], folder, NOTICE_TIME, true);
}

}  // namespace DamagedSaveNotice
