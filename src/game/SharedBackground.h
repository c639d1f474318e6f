#pragma once

// The shared background under every screen (Registry::globalBG): a frame of
// BGLandscape at factor 1, scaled to cover the device screen from its
// top-left corner, in the core's root node beneath the screens.
namespace SharedBackground {

// Makes it (or replaces it) showing frame (1-based, clamped to the frames there are).
void draw(int frame);
// The same picture showing another frame, keeping its size and place.
void showFrame(int frame);

}  // namespace SharedBackground
