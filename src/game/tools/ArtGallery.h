#pragma once

#include <string>
#include <vector>

// Writes a contact sheet PNG of every art symbol of the catalogue, each
// frame drawn at `scale` device pixels per point and labelled with its name
// and frame number, so the art can be reviewed at a glance. `only` limits
// the sheet to some symbols. False when the sheet cannot be written; throws
// std::runtime_error naming the file or symbol when the art can not be
// drawn or the sheet would be too large a picture.
bool writeArtGallery(const std::string& file, double scale,
                     const std::vector<std::string>& only = {});

// Throws std::runtime_error saying so when a sheet of width × height pixels
// is past the largest picture; shared by the sheets.
void checkSheetSize(const std::string& file, double scale, double width, double height);
