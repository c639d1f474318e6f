// Draws the program's icons from the game's own art (AppIcon), one PNG per
// size: the program's (the logo) and the notices' (the star that a sum of
// ten makes). The build runs it, so the icons always follow the art and are
// made the same way on every machine, as the window's own icon is.
//
//   ondrix_icon ART_DIR OUT_DIR SIZE...
//     writes OUT_DIR/ondrix-SIZE.png and OUT_DIR/ondrix-ico_notif-SIZE.png
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "game/AppIcon.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ondrix_icon ART_DIR OUT_DIR SIZE...\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[2]);
    for (const AppIcon::Kind& kind : {AppIcon::PROGRAM, AppIcon::NOTICES}) {
      for (int a = 3; a < argc; ++a) {
        int size = std::stoi(argv[a]);
        if (size < 16 || size > 1024)
          throw std::invalid_argument(std::string("bad size ") + argv[a]);
        auto icon = AppIcon::draw(kind, argv[1], size);
        std::string out =
            std::string(argv[2]) + "/" + kind.name + "-" + std::to_string(size) + ".png";
        if (!icon->writePng(out)) throw std::runtime_error("can not write " + out);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ondrix_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
