// The desktop notifications over a real session bus: a private dbus-daemon
// and a notification server of the test's own, which records what arrives.
#include "platform/services/DesktopNotificationService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"

namespace {

NotificationRequest request(int id, const std::string& title, const std::string& body, int delay) {
  NotificationRequest r;
  r.id = id, r.title = title, r.body = body, r.delaySeconds = delay;
  r.icon = "ico_notif", r.channel = "DefaultChannel", r.vibrate = true;
  r.payload = "{\"id\":" + std::to_string(id) + ",\"type\":\"payload\"}";
  return r;
}

struct BusAddress {
  explicit BusAddress(const std::string& address) {
    if (const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved = was;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~BusAddress() {
    if (saved.empty())
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  }
  std::string saved;
};

// One test, one bus: the process's shared session connection is made once.
TEST(DesktopNotificationService, DeniedWithoutAServerShownWhenDueWithOne) {
  {
    // No bus at all: denied, and nothing is kept.
    BusAddress none("unix:path=/nonexistent/ondrix-bus");
    DesktopNotificationService service;
    EXPECT_FALSE(service.setUp("DefaultChannel", "DefaultChannel", false, {}, {}));
    EXPECT_EQ(service.status(), NotificationStatus::Denied);
    service.schedule(request(1, "t", "b", 0));
    EXPECT_EQ(service.pendingCount(), 0);
  }
  if (!PrivateSessionBus::daemonInstalled()) GTEST_SKIP() << "dbus-daemon is not installed";
  PrivateSessionBus bus(std::filesystem::path(ONDRIX_TEST_TMP) / "dbus");
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not give its address";
  BusAddress onBus(bus.address());

  {
    // A bus but no notification server: denied.
    DesktopNotificationService service;
    EXPECT_FALSE(service.setUp("DefaultChannel", "DefaultChannel", false, {}, {}));
    EXPECT_EQ(service.status(), NotificationStatus::Denied);
  }

  FakeNotificationServer server(bus.address());
  ASSERT_TRUE(server.ready());
  double now = 1000;
  DesktopNotificationService service("Ondrix", [&now] { return now; });
  std::vector<int> delivered;
  ASSERT_TRUE(service.setUp("DefaultChannel", "DefaultChannel", false,
                            [&](int id) { delivered.push_back(id); }, {}));
  EXPECT_EQ(service.status(), NotificationStatus::Authorised);

  // Scheduled on leaving; nothing shows before it is due.
  service.schedule(request(1, "Come back for Ondrix!", "You were doing so well, keep going!", 60));
  service.schedule(request(0, "A free gift in Ondrix!", "Your gift is waiting for you!", 120));
  now += 59;
  service.poll(false);
  EXPECT_TRUE(server.shown().empty());
  EXPECT_EQ(service.pendingCount(), 2);

  now += 1;
  service.poll(false);
  auto shown = server.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].summary, "Come back for Ondrix!");
  EXPECT_EQ(shown[0].body, "You were doing so well, keep going!");
  EXPECT_EQ(shown[0].appName, "Ondrix");
  EXPECT_EQ(shown[0].icon, "ondrix-ico_notif") << "the installed name, in the program's own prefix";
  EXPECT_EQ(shown[0].payload, "{\"id\":1,\"type\":\"payload\"}");
  EXPECT_EQ(delivered, std::vector<int>{1});
  EXPECT_EQ(service.pendingCount(), 1);

  // Coming back withdraws the one pending and closes the one shown.
  service.cancelAll();
  EXPECT_EQ(service.pendingCount(), 0);
  EXPECT_EQ(service.shownCount(), 0);
  EXPECT_EQ(server.closed(), std::vector<unsigned>{shown[0].id});
  now += 1000;
  service.poll(false);
  EXPECT_EQ(server.shown().size(), 1u);

  // A notification that falls due while the game is in use is not shown.
  service.schedule(request(1, "Come back for Ondrix!", "again", 10));
  now += 10;
  service.poll(true);
  EXPECT_EQ(server.shown().size(), 1u);
  EXPECT_EQ(service.pendingCount(), 0);

  // The same number replaces what the desktop shows.
  service.schedule(request(0, "A free gift in Ondrix!", "first", 0));
  service.poll(false);
  service.schedule(request(0, "A free gift in Ondrix!", "second", 0));
  service.poll(false);
  shown = server.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].body, "second");
  EXPECT_EQ(shown[2].replacesId, shown[1].id);
}

}  // namespace
