#pragma once

#include <string>

// Writes a PNG sheet of the UI toolkit at a device scale: labels with their
// outline in both languages, the markup texts, buttons in each look, a
// popup, an image strip and progress bars. False when the file cannot be
// written; throws std::runtime_error when the sheet can not be made.
bool writeUiGallery(const std::string& file, double scale);
