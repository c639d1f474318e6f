#include "game/hud/SaveFailedNotice.h"

#include <cerrno>
#include <memory>

#include "game/Locale.h"
#include "game/hud/TextNotice.h"
#include "mavik/core/MvkCore.h"
#include "platform/display/Stage.h"
#include "platform/files/RegularFile.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveFolder.h"
#include "platform/time/FrameClock.h"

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
  errorLine("can not save the progress in " + excerpt(KeyValueStore::folder(), PATH_EXCERPT) +
            ": " + SaveFolder::describe(error ? error : EIO) +
            " (the last good save is kept; the next save tries again)");
  Stage* stage = MvkCore::stage;
  if (!stage) return;
  int lang = Locale::lang;
  auto message = std::make_shared<TextNotice>(Locale::NOT_SAVED[lang], reason(error, lang));
  message->x = (stage->stageWidth() - message->width()) / 2;
  message->y = (stage->stageHeight() - message->height()) / 2;
  // Over every screen and popup, and over a screen that opens meanwhile.
  stage->addChild(message);
  std::weak_ptr<TextNotice> weak = message;
  FrameClock::main().later(NOTICE_TIME, [weak] {
    if (auto m = weak.lock()) {
      m->removeFromParent();
      m->dispose();
    }
  });
}

}  // namespace SaveFailedNotice
