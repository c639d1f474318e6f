/*
 * Writes each analytics call to log_ as one entry under its own kind; remote values are logged
 * first, then passed to the current listener.
 */
#include "platform/services/LogAnalytics.h"

bool LogAnalytics::initialize(const AnalyticsConfig& config) {
  // The keys stay out of the file: a log is something people pass around.
  log_.write("configure", {{"version", ONDRIX_VERSION},
                           {"resourceCurrencies", config.resourceCurrencies},
                           {"resourceItemTypes", config.resourceItemTypes}});
  // False if the file did not open or any write so far failed, this one included.
  return log_.ok();
}

void LogAnalytics::addProgressionEvent(int status, const std::string& progression) {
  log_.write("progression", {{"status", status}, {"progression", progression}});
}

void LogAnalytics::addResourceEvent(int flow, const std::string& currency, double amount,
                                    const std::string& itemType, const std::string& itemId) {
  log_.write("resource", {{"flow", flow},
                          {"currency", currency},
                          {"amount", amount},
                          {"itemType", itemType},
                          {"itemId", itemId}});
}

void LogAnalytics::setRemoteConfigListener(RemoteConfigListener listener) {
  listener_ = std::move(listener);
}

void LogAnalytics::deliverRemoteConfig(const RemoteConfig& values) {
  log_.write("remoteConfig", values.values());
  // Calls a copy, so a listener that replaces itself through setRemoteConfigListener does not
  // destroy the function still running.
  if (auto listener = listener_) listener(values);
}
