#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// What the analytics service is told before it starts: the resource
// currencies and item types the game reports, and the build's keys.
struct AnalyticsConfig {
  bool infoLog = true, verboseLog = true;
  std::vector<std::string> resourceCurrencies;
  std::vector<std::string> resourceItemTypes;
  // The build's keys, one pair per platform (empty where the build has none).
  // Secrets: a service keeps them to itself, never in a log.
  std::string gameKeyAndroid, gameSecretAndroid, gameKeyIos, gameSecretIos;
};

// Remote configuration values as the service delivers them, by key.
class RemoteConfig {
 public:
  RemoteConfig() = default;
  explicit RemoteConfig(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  // The value of key as text, or byDefault when the service has none.
  std::string valueAsText(const std::string& key, const std::string& byDefault) const {
    auto it = values_.find(key);
    return it == values_.end() ? byDefault : it->second;
  }
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

// The analytics service: progression and resource events, and remote
// configuration values, delivered to a listener whenever they change.
class Analytics {
 public:
  enum ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };
  enum ResourceFlow { Source = 1, Sink = 2 };  // coins gained, coins spent

  using RemoteConfigListener = std::function<void(const RemoteConfig&)>;

  virtual ~Analytics() = default;
  // False when the service could not start; it then takes events and drops them.
  virtual bool initialize(const AnalyticsConfig& config) = 0;
  virtual void addProgressionEvent(int status, const std::string& progression) = 0;
  virtual void addResourceEvent(int flow, const std::string& currency, double amount,
                                const std::string& itemType, const std::string& itemId) = 0;
  virtual void setRemoteConfigListener(RemoteConfigListener listener) = 0;
};
