#pragma once

#include <string>
#include <vector>

// Writes a contact sheet PNG of every art symbol of the catalogue, each
// frame drawn at `scale` device pixels per point and labelled with its name
// and frame number, so the art can be reviewed at a glance. `only` limits
// the sheet to some symbols. False when the sheet cannot be written.
bool writeArtGallery(const std::string& file, double scale,
                     const std::vector<std::string>& only = {});
