#include "game/hud/SaveFailedNotice.h"

#include <cerrno>
#include <memory>

#include "game/Locale.h"
#include "game/hud/TextNotice.h"
#include "mavik/core/MvkCore.h"
#include "platform/files/RegularFile.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveFolder.h"

namespace {

const LocaleText NOT_SAVED{"Progress can not be saved", "Progression non enregistrée"};
const LocaleText DISK_FULL{"Disk full", "Disque plein"};
const LocaleText READ_ONLY{"Folder read-only", "Dossier protégé"};
const LocaleText DISK_ERROR{"Disk error", "Erreur du disque"};

}  // namespace

namespace SaveFailedNotice {

std::string reason(int error, int lang) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DISK_FULL[lang];
    case EROFS:
    case EACCES:
    case EPERM:
      return READ_ONLY[lang];
    default:
      return DISK_ERROR[lang];
  }
}

void show(int error) {
  errorLine("can not save the progress in " + excerpt(KeyValueStore::folder(), PATH_EXCERPT) +
            ": " + SaveFolder::describe(error ? error : EIO) +
            " (the last good save is kept; the next save tries again)");
  if (!MvkCore::stage) return;
  int lang = Locale::lang;
  TextNotice::showOverEverything(std::make_shared<TextNotice>(NOT_SAVED[lang], reason(error, lang)),
                                 NOTICE_TIME);
}

}  // namespace SaveFailedNotice
