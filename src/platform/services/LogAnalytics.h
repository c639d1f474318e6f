#pragma once

#include <memory>
#include <string>

#include "platform/services/Analytics.h"
#include "platform/services/EventLog.h"

// The desktop's analytics: every event is appended to a local file
// (--analytics-log) and nothing is sent anywhere. Remote configuration
// comes from whoever calls deliverRemoteConfig.
class LogAnalytics : public Analytics {
 public:
  explicit LogAnalytics(const std::string& path) : log_(path) {}

  bool initialize(const AnalyticsConfig& config) override;
  void addProgressionEvent(int status, const std::string& progression) override;
  void addResourceEvent(int flow, const std::string& currency, double amount,
                        const std::string& itemType, const std::string& itemId) override;
  void setRemoteConfigListener(RemoteConfigListener listener) override;

  // Hands new remote values to the listener (and logs them).
  void deliverRemoteConfig(const RemoteConfig& values);

  const EventLog& log() const { return log_; }

 private:
  EventLog log_;
  RemoteConfigListener listener_;
};
