#pragma once

#include <memory>
#include <string>

class MvkArtSymbol;

// The handle of an art symbol, by which callers name it (`TileGray`). The
// art itself is looked up when the first instance is made, so an unknown
// name fails there and not when the handle is declared.
class MvkArtClass {
 public:
  explicit MvkArtClass(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // A new instance showing frame 1. Throws std::invalid_argument for a
  // symbol the game does not carry.
  std::shared_ptr<MvkArtSymbol> create() const;

 private:
  std::string name_;
};
