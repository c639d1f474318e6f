#include "game/tilemap/BoardKeys.h"

#include "game/AccessNames.h"
#include "game/Locale.h"
#include "game/tilemap/GameMap.h"
#include "platform/display/Stage.h"

namespace {

// A tap would reach it: shown, and nothing above it refuses touches.
bool touchable(const Node& tile) {
  if (!tile.mouseEnabled) return false;
  for (const Node* n = &tile; n; n = n->parent()) {
    if (!n->visible) return false;
    if (n != &tile && !n->mouseChildren) return false;
  }
  return true;
}

}  // namespace

void BoardKeys::settle() const {
  auto board = board_.lock();
  if (!board || board->getTile(i_, j_)) return;
  for (int j = 0; j < board->GRID_HEIGHT; ++j)
    for (int i = 0; i < board->GRID_WIDTH; ++i)
      if (board->getTile(i, j)) {
        i_ = i, j_ = j;
        return;
      }
}

bool BoardKeys::onArrow(int dx, int dy) {
  auto board = board_.lock();
  if (!board) return false;
  settle();
  auto here = board->getTile(i_, j_);
  auto next = board->getTile(i_ + dx, j_ + dy);
  // The selected tile pushed toward a tile next to it: the move, as a drag.
  if (here && next && board->selectedTile() == here && here->value() > 0 && next->value() > 0 &&
      touchable(*here)) {
    board->pressTile(here);
    board->dragTile(next);
    if (board->selectedTile() != here) {
      i_ += dx, j_ += dy;
      return true;
    }
    board->cancelPress();
  }
  // Else the focus goes to the next cell that way, over holes.
  for (int i = i_ + dx, j = j_ + dy;
       i >= 0 && j >= 0 && i < board->GRID_WIDTH && j < board->GRID_HEIGHT; i += dx, j += dy)
    if (board->getTile(i, j)) {
      i_ = i, j_ = j;
      return true;
    }
  return false;
}

void BoardKeys::onPress() {
  auto board = board_.lock();
  Stage* stage = board ? board->stage() : nullptr;
  Rect cell = ringRect();
  if (!stage || cell.width <= 0) return;
  // A tap at the cell's centre, reaching what a finger there would: the
  // cell when it takes touches, and the stage either way (the guided
  // tutorial's "tap to go on").
  double cx = cell.x + cell.width / 2, cy = cell.y + cell.height / 2;
  stage->pointerDown(cx, cy);
  stage->pointerUp(cx, cy);
}

Rect BoardKeys::ringRect() const {
  settle();
  return placeRect(i_, j_);
}

int BoardKeys::rows() const {
  auto board = board_.lock();
  return board ? board->GRID_HEIGHT : 0;
}

int BoardKeys::columns() const {
  auto board = board_.lock();
  return board ? board->GRID_WIDTH : 0;
}

std::string BoardKeys::accessName() const { return Locale::ACCESS_BOARD[Locale::lang]; }

bool BoardKeys::hasPlace(int column, int row) const {
  auto board = board_.lock();
  return board && board->getTile(column, row);
}

std::string BoardKeys::placeName(int column, int row) const {
  auto board = board_.lock();
  auto tile = board ? board->getTile(column, row) : nullptr;
  return tile ? AccessNames::cell(tile->value()) : "";
}

bool BoardKeys::placeSelected(int column, int row) const {
  auto board = board_.lock();
  auto tile = board ? board->getTile(column, row) : nullptr;
  return tile && board->selectedTile() == tile;
}

bool BoardKeys::focusedPlace(int& column, int& row) const {
  settle();
  if (!hasPlace(i_, j_)) return false;
  column = i_, row = j_;
  return true;
}

void BoardKeys::focusPlace(int column, int row) {
  if (hasPlace(column, row)) i_ = column, j_ = row;
}

Rect BoardKeys::placeRect(int column, int row) const {
  auto board = board_.lock();
  if (!board || !board->stage() || !board->getTile(column, row)) return {};
  Point c = board->cellPosition(column, row);
  double half = board->cellSize() / 2;
  Point a = board->localToGlobal({c.x - half, c.y - half});
  Point b = board->localToGlobal({c.x + half, c.y + half});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::string BoardKeys::focusName() const {
  settle();
  return Tile::cellName(i_, j_);
}
