#pragma once

#include <string_view>

// Numbers of the command line and of QA scripts are written in plain
// decimal notation: an optional sign, digits, an optional fraction ("12",
// "-3.5", "0.000001", ".25"). No exponent, no hexadecimal, no inf or nan,
// no spaces. A number too small to hold reads as 0; one too large as inf,
// which every bound refuses.
bool readPlainNumber(std::string_view text, double& out);

// A size "WxH" of two whole numbers written in plain digits ("480x800"): no
// sign, no blank, no other character. False for any other shape, or for a
// number past 99999.
bool readPlainSize(std::string_view text, int& width, int& height);
