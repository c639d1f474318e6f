#pragma once

#include <cstdlib>

// A number from the environment (a test's duration or count, which a slow
// machine sets), or byDefault when the variable is unset or empty.
inline double envNumber(const char* name, double byDefault) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtod(v, nullptr) : byDefault;
}
