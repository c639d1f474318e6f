/*
 * Runs a small GDBus service inside a test and keeps what clients send it for later inspection.
 * The constructor starts run() on a second thread and blocks until that thread reports the outcome
 * of its set-up, good or bad. From then on the main loop hands each method call to onCall(), which
 * appends to the lists that shown() and closed() copy out. One mutex guards everything the two
 * threads share. The destructor asks the loop to quit and joins the thread, which does its own
 * teardown.
 */
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A freedesktop notification server of the test's own, on a bus given by
// its address: it owns org.freedesktop.Notifications on a thread of its
// own and records every notification it is asked to show or close.
class FakeNotificationServer {
 public:
  // One Notify call as received. replacesId is what the client sent, id is what it was answered,
  // and payload stays empty when the hint is absent or not a string.
  struct Shown {
    std::string appName, icon, summary, body, payload;
    unsigned replacesId = 0, id = 0;
  };

  explicit FakeNotificationServer(std::string address) : address_(std::move(address)) {
    // Started in the body, when every member exists: thread_ is declared ahead of mutex_ and
    // changed_, so an initializer would let run() use them too early.
    thread_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(mutex_);
    // started_ only says that set-up has finished, so a failed connection also ends the wait;
    // ready() tells whether it worked.
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return started_; });
  }
  ~FakeNotificationServer() {
    {
      // Held across the test and the attach, because run() clears context_ under the same lock
      // before it drops its reference.
      std::lock_guard<std::mutex> lock(mutex_);
      if (context_) {
        // The quit goes through the loop's own context, so it is dispatched only once the loop is
        // running. A direct g_main_loop_quit() made before g_main_loop_run() would be lost.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) {
              g_main_loop_quit(static_cast<GMainLoop*>(loop));
              return G_SOURCE_REMOVE;
            },
            loop_, nullptr);
        g_source_attach(quit, context_);
        g_source_unref(quit);
      }
    }
    thread_.join();
  }
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  // Whether the server owns its name on the bus.
  bool ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return owned_;
  }
  // Returns a copy, so the test can walk it while the server thread goes on appending.
  std::vector<Shown> shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }
  std::vector<unsigned> closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }

 private:
  static constexpr const char* XML =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
      "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
      "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
      "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
      "<method name='GetServerInformation'><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/></method>"
      "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
      "</interface></node>";

  void run() {
    GMainContext* context = g_main_context_new();
    // Must come before the object is registered: GDBus delivers its calls to the context that is
    // the thread's default at that moment, and this loop serves only this one.
    g_main_context_push_thread_default(context);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(XML, nullptr);
    unsigned registration = 0;
    bool owned = false;
    if (bus && info) {
      static const GDBusInterfaceVTable vtable = {
          &FakeNotificationServer::onCall, nullptr, nullptr, {}};
      // The object is in place before the name is requested, so a client that sees the name owned
      // finds it there. Calls that arrive early wait in the context until the loop runs.
      registration =
          g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                            info->interfaces[0], &vtable, this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (reply) {
        unsigned answer = 0;
        g_variant_get(reply, "(u)", &answer);
        owned = answer == 1;  // the primary owner
        g_variant_unref(reply);
      }
    }
    {
      // Published together and also after a failure, since the constructor waits for started_
      // whatever the result.
      std::lock_guard<std::mutex> lock(mutex_);
      context_ = context, loop_ = loop, bus_ = bus;
      owned_ = owned, started_ = true;
    }
    changed_.notify_all();
    g_main_loop_run(loop);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      context_ = nullptr;
    }
    // Registration ids are nonzero, so 0 means there is nothing to undo.
    if (registration) g_dbus_connection_unregister_object(bus, registration);
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    if (info) g_dbus_node_info_unref(info);
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Runs on the server thread. GDBus has already checked the arguments against the XML, so the
  // formats below must agree with the signatures there. Each branch answers exactly once, which
  // also gives up the invocation.
  static void onCall(GDBusConnection* bus, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* args, GDBusMethodInvocation* call,
                     gpointer self) {
    auto* server = static_cast<FakeNotificationServer*>(self);
    std::string m = method;
    if (m == "GetServerInformation") {
      g_dbus_method_invocation_return_value(call,
                                            g_variant_new("(ssss)", "fake", "ondrix", "1", "1.2"));
    } else if (m == "GetCapabilities") {
      const gchar* caps[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
    } else if (m == "Notify") {
      const gchar *app, *icon, *summary, *body;
      guint32 replaces;
      GVariant *actions, *hints;
      gint32 timeout;
      // The & strings are borrowed from args, while the two @ values are new references that must
      // be released here.
      g_variant_get(args, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                    &actions, &hints, &timeout);
      Shown s{app, icon, summary, body, "", replaces, 0};
      const gchar* payload = nullptr;
      // payload points into hints, so it is copied before hints is released.
      if (g_variant_lookup(hints, "x-ondrix-payload", "&s", &payload)) s.payload = payload;
      g_variant_unref(actions);
      g_variant_unref(hints);
      {
        std::lock_guard<std::mutex> lock(server->mutex_);
        // Ids start at 1, as 0 in a request means a new notification. Two new ones get 1 and 2; a
        // request replacing 1 is answered 1 and adds a third record, leaving lastId_ at 2.
        s.id = replaces ? replaces : ++server->lastId_;
        server->shown_.push_back(s);
      }
      g_dbus_method_invocation_return_value(call, g_variant_new("(u)", s.id));
    } else if (m == "CloseNotification") {
      guint32 id = 0;
      g_variant_get(args, "(u)", &id);
      {
        std::lock_guard<std::mutex> lock(server->mutex_);
        // Recorded whether or not such an id was ever given out.
        server->closed_.push_back(id);
      }
      g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications",
                                    "org.freedesktop.Notifications", "NotificationClosed",
                                    g_variant_new("(uu)", id, 3u), nullptr);
      g_dbus_method_invocation_return_value(call, nullptr);
    } else {
      g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.UnknownMethod",
                                                 method);
    }
  }

  std::string address_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false, owned_ = false;
  // Borrowed from run(), which holds the references and releases them.
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  unsigned lastId_ = 0;
  std::vector<Shown> shown_;
  std::vector<unsigned> closed_;
};
