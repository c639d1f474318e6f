// The build's tool for the translations:
//   ondrix_catalogues template OUT.pot   writes the template from the text table
//   ondrix_catalogues check FILE.po…     names every entry a catalogue lacks or
//                                        holds beyond the table; fails on any
#include <fstream>
#include <iostream>
#include <string>

#include "game/Locale.h"
#include "mavik/text/MvkCatalogue.h"

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "template" && argc == 3) {
    std::ofstream out(argv[2], std::ios::binary);
    out << Locale::catalogueTemplate();
    out.close();
    if (!out) {
      std::cerr << argv[2] << ": can not be written\n";
      return 1;
    }
    return 0;
  }
  if (mode == "check" && argc >= 3) {
    int faults = 0;
    for (int i = 2; i < argc; ++i) {
      std::string error;
      auto catalogue = MvkCatalogue::load(argv[i], error);
      if (!catalogue) {
        std::cerr << argv[i] << ": " << error << "\n";
        ++faults;
        continue;
      }
      for (auto& fault : Locale::faultsOf(*catalogue)) {
        std::cerr << argv[i] << ": " << fault << "\n";
        ++faults;
      }
    }
    return faults ? 1 : 0;
  }
  std::cerr << "usage: ondrix_catalogues template OUT.pot | check FILE.po…\n";
  return 2;
}
