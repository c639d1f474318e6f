/*
 * Plays the game leaving and returning to the foreground against a recording notification service
 * and a fixed clock. Leaving withdraws what is pending and schedules up to two notices: id 0 for
 * the daily gift, timed from when the last one was taken, and id 1 as a reminder 48 hours after
 * leaving. The results are read from the service's lists, so no real notification is sent.
 * Service, player, language and clock are globals that the fixture sets and puts back, and init
 * has to run before anything is scheduled.
 */
#include "game/meta/LocalNotifications.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "game/Locale.h"
#include "game/Registry.h"
#include "platform/time/WallClock.h"
#include "support/FakeNotificationService.h"

namespace {

const int64_t TEN_AM = 1709805600000;  // 2024-03-07 10:00:00 UTC
const int64_t HOUR_MS = 3600 * 1000;

// The notifications over a recording service, a player and a fixed clock.
struct Notifications {
  // Members are initialised before the constructor body runs, so the service exists here although
  // it is declared last.
  Notifications() {
    Registry::player = std::make_shared<Player>("player0");
    Locale::lang = 0;
    WallClock::set(TEN_AM);
    LocalNotifications::useService(service);
  }
  // Everything set here is global, so each test or loop pass that builds a new fixture starts
  // without the previous player, service or time.
  ~Notifications() {
    LocalNotifications::resetForTests();
    Registry::resetForTests();
    WallClock::set(std::nullopt);
    Locale::lang = -1;
  }
  // What the application does when the game leaves the foreground.
  void leave() {
    // Cancelling has to come first; the other way round it would withdraw the notices just
    // scheduled.
    LocalNotifications::cancelAllNotifications();
    LocalNotifications::addAllNotifications();
  }
  void giftTakenAt(int64_t ms) {
    Registry::player->hasRetrievedDailyReward = true;
    // The profile keeps milliseconds as a double, which is exact for whole numbers up to 2^53, far
    // above today's 1.7e12.
    Registry::player->latestUpdateOnDailyReward = double(ms);
  }
  std::shared_ptr<FakeNotificationService> service = std::make_shared<FakeNotificationService>();
};

TEST(LocalNotifications, InitSetsUpOneChannelThatStaysQuietWhileTheGameIsInUse) {
  Notifications n;
  LocalNotifications::init();
  EXPECT_EQ(n.service->setUps, 1);
  EXPECT_EQ(n.service->channelId, "DefaultChannel");
  EXPECT_EQ(n.service->channelName, "DefaultChannel");
  EXPECT_FALSE(n.service->showWhileActive);
}

TEST(LocalNotifications, LeavingSchedulesBothNoticesAndReturningWithdrawsThem) {
  Notifications n;
  LocalNotifications::init();
  n.giftTakenAt(TEN_AM);

  // Two hours after the gift: the gift notice in 22 hours, the other in 48.
  WallClock::set(TEN_AM + 2 * HOUR_MS);
  n.leave();
  const NotificationRequest* gift = n.service->pendingWith(0);
  const NotificationRequest* back = n.service->pendingWith(1);
  ASSERT_TRUE(gift && back);
  // A gift falls due 24 hours after the last one: 24 - 2 = 22 hours, or 79200 seconds.
  EXPECT_EQ(gift->delaySeconds, 22 * 3600);
  EXPECT_EQ(gift->title, "A free gift in Ondrix!");
  EXPECT_EQ(gift->body, "Your gift is waiting for you! What will it be?");
  EXPECT_EQ(back->delaySeconds, 172800);
  EXPECT_EQ(back->title, "Come back for Ondrix!");
  EXPECT_EQ(back->body, "You were doing so well, keep going!");
  for (const NotificationRequest* r : {gift, back}) {
    EXPECT_EQ(r->icon, "ico_notif");
    EXPECT_EQ(r->channel, "DefaultChannel");
    EXPECT_TRUE(r->vibrate);
    // The payload is parsed before comparing, so key order and spacing in the string do not
    // matter.
    auto payload = nlohmann::json::parse(r->payload);
    EXPECT_EQ(payload, (nlohmann::json{{"id", r->id}, {"type", "payload"}})) << r->payload;
  }

  // Back an hour later: everything is withdrawn, all at once and one by one.
  WallClock::set(TEN_AM + 3 * HOUR_MS);
  int cancelAllsBefore = n.service->cancelAlls;
  // The earlier leave has already cancelled once, so the list is emptied and the counter
  // remembered to measure the next call alone.
  n.service->cancelled.clear();
  LocalNotifications::cancelAllNotifications();
  EXPECT_TRUE(n.service->pending.empty());
  EXPECT_EQ(n.service->cancelAlls, cancelAllsBefore + 1);
  EXPECT_EQ(n.service->cancelled, (std::vector<int>{0, 1}));

  // Leaving again counts afresh: the gift in 21 hours, the other in 48 again.
  n.leave();
  ASSERT_TRUE(n.service->pendingWith(0) && n.service->pendingWith(1));
  EXPECT_EQ(n.service->pendingWith(0)->delaySeconds, 21 * 3600);
  // The reminder ignores the gift and counts from the moment of leaving, so it is 48 hours once
  // more.
  EXPECT_EQ(n.service->pendingWith(1)->delaySeconds, 172800);
}

TEST(LocalNotifications, NoGiftNoticeWhenAGiftIsDueOrWasNeverTaken) {
  struct Case {
    const char* what;
    bool taken;
    int64_t takenAt;
  };
  // Exactly 24 hours leaves a delay of 0, which already counts as due; 30 hours would leave -6
  // hours. Without the taken flag the stored time is not used for a notice. The reminder is
  // scheduled in all three cases.
  for (auto c : {Case{"never taken", false, 0}, Case{"taken 24 h ago", true, TEN_AM - 24 * HOUR_MS},
                 Case{"taken 30 h ago", true, TEN_AM - 30 * HOUR_MS}}) {
    Notifications n;
    LocalNotifications::init();
    if (c.taken) n.giftTakenAt(c.takenAt);
    n.leave();
    EXPECT_EQ(n.service->pendingWith(0), nullptr) << c.what;
    EXPECT_NE(n.service->pendingWith(1), nullptr) << c.what;
  }
}

TEST(LocalNotifications, TextsAreInTheLanguageOfTheMomentOfLeaving) {
  Notifications n;
  LocalNotifications::init();
  // With 23 hours left on the gift, both notices are scheduled and both texts can be checked.
  n.giftTakenAt(TEN_AM - HOUR_MS);
  // The language changes after init, so texts picked during set-up would still be English here.
  Locale::lang = 1;
  n.leave();
  ASSERT_TRUE(n.service->pendingWith(0) && n.service->pendingWith(1));
  EXPECT_EQ(n.service->pendingWith(1)->title, "Reviens pour jouer à Ondrix!");
  EXPECT_EQ(n.service->pendingWith(1)->body, "Tu avançais si bien, continue !");
  EXPECT_EQ(n.service->pendingWith(0)->title, "Un cadeau dans Ondrix !");
  EXPECT_EQ(n.service->pendingWith(0)->body,
            "Une surprise t'attend dans Ondrix ! Qu'est-ce que c'est ?");
}

TEST(LocalNotifications, AGiftDueInASplitSecondKeepsOnlyWholeSeconds) {
  Notifications n;
  LocalNotifications::init();
  n.giftTakenAt(TEN_AM - 24 * HOUR_MS + 1500);  // 1.5 s left
  n.leave();
  ASSERT_NE(n.service->pendingWith(0), nullptr);
  // 1500 ms divided by 1000 is cut to 1 second, not rounded up to 2.
  EXPECT_EQ(n.service->pendingWith(0)->delaySeconds, 1);
}

TEST(LocalNotifications, WithoutAWorkingServiceNothingIsScheduledAndTheStatusIsDenied) {
  using SetUp = FakeNotificationService::SetUp;
  // A set-up that answers no and one that throws must end the same way, and the exception must not
  // reach the caller.
  for (SetUp answer : {SetUp::Refuses, SetUp::Throws}) {
    Notifications n;
    n.service->setUpAnswer = answer;
    // This status would normally lead to a permission question, so zero questions and a Denied
    // status show that the service is no longer consulted.
    n.service->statusAnswer = NotificationStatus::NotDetermined;
    LocalNotifications::init();
    n.leave();
    LocalNotifications::requestAuthorisation();
    EXPECT_TRUE(n.service->scheduled.empty());
    EXPECT_EQ(n.service->cancelAlls, 0);
    EXPECT_EQ(n.service->permissionQuestions, 0);
    EXPECT_EQ(LocalNotifications::getAuthorisationStatus(), NotificationStatus::Denied);
  }
  // No service at all.
  Notifications none;
  // Replaces the fixture's recording service by none; each call after this has to cope with the
  // null pointer.
  LocalNotifications::useService(nullptr);
  LocalNotifications::init();
  none.leave();
  LocalNotifications::requestAuthorisation();
  EXPECT_EQ(LocalNotifications::getAuthorisationStatus(), NotificationStatus::Denied);
}

TEST(LocalNotifications, RequestAuthorisationActsOnTheStatus) {
  struct Case {
    NotificationStatus status;
    int questions, registrations;
  };
  // An authorised player is registered without being asked, an undecided one is asked once and not
  // registered in the same call, and a refusal leads to neither.
  for (auto c :
       {Case{NotificationStatus::Authorised, 0, 1}, Case{NotificationStatus::NotDetermined, 1, 0},
        Case{NotificationStatus::Denied, 0, 0}}) {
    Notifications n;
    n.service->statusAnswer = c.status;
    LocalNotifications::init();
    EXPECT_EQ(LocalNotifications::getAuthorisationStatus(), c.status);
    LocalNotifications::requestAuthorisation();
    EXPECT_EQ(n.service->permissionQuestions, c.questions) << int(c.status);
    EXPECT_EQ(n.service->registrations, c.registrations) << int(c.status);
  }
}

}  // namespace
