#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/NotificationService.h"

// A notification service that records what the game asks of it: the set-up,
// every scheduled request (texts, number, delay, payload, channel), every
// cancel, and the permission calls. The test says what the status reads and
// whether the set-up fails.
class FakeNotificationService : public NotificationService {
 public:
  enum class SetUp { Works, Refuses, Throws };

  bool setUp(const std::string& channelId, const std::string& channelName, bool showWhileActive,
             Report delivered, Report selected) override {
    ++setUps;
    this->channelId = channelId, this->channelName = channelName;
    this->showWhileActive = showWhileActive;
    this->delivered = std::move(delivered), this->selected = std::move(selected);
    if (setUpAnswer == SetUp::Throws) throw std::runtime_error("no notification service");
    return setUpAnswer == SetUp::Works;
  }
  void schedule(const NotificationRequest& request) override {
    scheduled.push_back(request);
    pending[request.id] = request;
  }
  void cancel(int id) override {
    cancelled.push_back(id);
    pending.erase(id);
  }
  void cancelAll() override {
    ++cancelAlls;
    pending.clear();
  }
  NotificationStatus status() override { return statusAnswer; }
  void requestPermission() override { ++permissionQuestions; }
  void registerForNotifications() override { ++registrations; }

  const NotificationRequest* pendingWith(int id) const {
    auto it = pending.find(id);
    return it == pending.end() ? nullptr : &it->second;
  }

  SetUp setUpAnswer = SetUp::Works;
  NotificationStatus statusAnswer = NotificationStatus::NotDetermined;

  int setUps = 0;
  std::string channelId, channelName;
  bool showWhileActive = true;
  Report delivered, selected;
  std::vector<NotificationRequest> scheduled;  // every request, in order
  std::map<int, NotificationRequest> pending;  // what would still show
  std::vector<int> cancelled;                  // numbers cancelled one by one
  int cancelAlls = 0;
  int permissionQuestions = 0, registrations = 0;
};
