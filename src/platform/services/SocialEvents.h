#pragma once

#include <map>
#include <string>
#include <variant>

// A social network's app-event logger. The desktop has none.
class SocialEvents {
 public:
  using Value = std::variant<bool, int, double, std::string>;
  using Parameters = std::map<std::string, Value>;

  virtual ~SocialEvents() = default;
  virtual void initialize() = 0;
  virtual void activateApp() = 0;
  virtual void logEvent(const std::string& name, const Parameters& parameters = {}) = 0;
};
