/*
 * Reports one failed save twice from the same errno: a detailed line through errorLine, and a
 * short translated reason on the stage for the player.
 */
#include "game/hud/SaveFailedNotice.h"

#include <cerrno>

#include "game/Locale.h"
#include "game/hud/TextNotice.h"
#include "platform/files/RegularFile.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveFolder.h"

namespace SaveFailedNotice {

std::string reason(int error, int lang) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Locale::DISK_FULL[lang];
    case EROFS:
    case EACCES:
    case EPERM:
      return Locale::READ_ONLY[lang];
    default:
      return Locale::DISK_ERROR[lang];
  }
}

void show(int error) {
  // An errno of 0 is described as EIO here, and reason() sends 0 to its default, so both reports
  // still speak of a disk error.
  errorLine("can not save the progress in " + excerpt(KeyValueStore::folder(), PATH_EXCERPT) +
            ": " + SaveFolder::describe(error ? error : EIO) +
            " (the last good save is kept; the next save tries again)");
  TextNotice::showOnStage(Locale::NOT_SAVED[Locale::lang], reason(error, Locale::lang),
                          NOTICE_TIME);
}

}  // namespace SaveFailedNotice
