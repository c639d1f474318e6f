/*
 * Puts the game's accessible objects on the AT-SPI bus, where a screen reader can walk, query and
 * operate them. Calls arrive on GDBus's worker thread, where a filter only queues them under a
 * mutex and wakes SDL; pump() then answers them on its caller's thread, by way of handle(),
 * answer() and property(). The answers come from items_, the latest snapshot, which take()
 * replaces whole while sending events for the differences. An index into items_ holds only until
 * the next take(), so bus paths carry a number bound to the object's key instead. Among indexes,
 * -1 is the application and -2 is no object.
 */
#include "platform/access/AtspiBridge.h"

#include <SDL.h>
#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace {

constexpr const char* ROOT = "/org/a11y/atspi/accessible/root";
constexpr const char* PREFIX = "/org/a11y/atspi/accessible/";
constexpr const char* NULL_PATH = "/org/a11y/atspi/null";
constexpr const char* CACHE = "/org/a11y/atspi/cache";
// Bounds each of the two blocking calls, GetAddress and Embed, to three seconds, so a peer that
// does not answer delays the caller but cannot hold it for good.
constexpr int CALL_TIMEOUT_MS = 3000;

constexpr const char* ACCESSIBLE = "org.a11y.atspi.Accessible";
constexpr const char* APPLICATION = "org.a11y.atspi.Application";
constexpr const char* COMPONENT = "org.a11y.atspi.Component";
constexpr const char* ACTION = "org.a11y.atspi.Action";
constexpr const char* TABLE = "org.a11y.atspi.Table";
constexpr const char* TABLE_CELL = "org.a11y.atspi.TableCell";
constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";
constexpr const char* EVENT_OBJECT = "org.a11y.atspi.Event.Object";

// AT-SPI's numbers for the roles and states the game uses.
constexpr unsigned ROLE_APPLICATION = 75;
struct RoleName {
  unsigned number;
  const char* name;
};
// A role added to AccessRole needs a case here; without one it falls through to number 0,
// "unknown".
RoleName roleOf(AccessRole role) {
  switch (role) {
    case AccessRole::Frame:
      return {23, "frame"};
    case AccessRole::Dialog:
      return {16, "dialog"};
    case AccessRole::Label:
      return {29, "label"};
    case AccessRole::PushButton:
      return {43, "push button"};
    case AccessRole::Table:
      return {55, "table"};
    case AccessRole::TableCell:
      return {56, "table cell"};
  }
  return {0, "unknown"};
}

struct StateName {
  uint32_t flag;
  std::vector<unsigned> numbers;  // AT-SPI's states it stands for
  const char* name;               // the state-changed event's detail
};
// Drives both the state set a reader asks for and the state-changed events in take(), so a flag
// left out here is neither reported nor announced. A flag with two numbers, such as ENABLED with 8
// and 24, sets both bits in the set but sends one event, under its one name.
const std::vector<StateName>& stateNames() {
  static const std::vector<StateName> names = {
      {AccessState::ACTIVE, {1}, "active"},        {AccessState::ENABLED, {8, 24}, "enabled"},
      {AccessState::FOCUSABLE, {11}, "focusable"}, {AccessState::FOCUSED, {12}, "focused"},
      {AccessState::MODAL, {16}, "modal"},         {AccessState::PRESSED, {20}, "pressed"},
      {AccessState::SELECTED, {23}, "selected"},   {AccessState::SHOWING, {25, 30}, "showing"},
  };
  return names;
}

// Packs the state numbers as bits into two 32-bit words, low word first. FOCUSABLE and FOCUSED are
// numbers 11 and 12, so the words are 2048 + 4096 = 6144 and 0. The result is a floating variant,
// owned by whatever it is next put into.
GVariant* stateSet(uint32_t states) {
  uint32_t words[2] = {0, 0};
  for (const StateName& s : stateNames())
    if (states & s.flag)
      for (unsigned n : s.numbers) words[n / 32] |= 1u << (n % 32);
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("au"));
  for (uint32_t w : words) g_variant_builder_add(&b, "u", w);
  return g_variant_new("(au)", &b);
}

// Without a session bus there is nothing to ask (and GLib would try to
// launch one for an X display).
bool sessionBusNamed() {
  // The variable counts as soon as it is set, whatever it holds. Otherwise an entry named bus in
  // the runtime directory will do, which is where GLib looks too when no address is set.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

// The accessibility bus's address: given to us, or what org.a11y.Bus on
// the session bus names, never starting it.
std::string accessibilityBusAddress() {
  // An empty value counts as not set. The function returns an empty string whenever no address can
  // be had, and connect() then gives up.
  if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given && *given) return given;
  if (!sessionBusNamed()) return "";
  GError* error = nullptr;
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!session) {
    g_clear_error(&error);
    return "";
  }
  // GDBus ends the process by default when the shared session connection closes; the game must
  // survive the loss of that bus.
  g_dbus_connection_set_exit_on_close(session, FALSE);
  GVariant* reply = g_dbus_connection_call_sync(
      session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, CALL_TIMEOUT_MS, nullptr, &error);
  g_object_unref(session);
  std::string address;
  if (reply) {
    const char* a = nullptr;
    // The & form borrows the text from the reply, so it has to be copied into address before the
    // reply is released.
    g_variant_get(reply, "(&s)", &a);
    if (a) address = a;
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  return address;
}

// The static makes the registration happen once per process, however many bridges are made. SDL
// returns (Uint32)-1 when it has no event numbers left, and takeCall() checks for that value
// before pushing.
Uint32 wakeEvent() {
  static Uint32 type = SDL_RegisterEvents(1);
  return type;
}

}  // namespace

// The calls GDBus's thread received, for the game's thread.
struct AtspiBridge::Queue {
  // Guards calls, which both threads change. wake needs no lock: the constructor sets it before
  // the filter exists, and afterwards it is only read.
  std::mutex mutex;
  std::deque<GDBusMessage*> calls;
  Uint32 wake = 0;
  // Each queued message is a reference the queue owns, so calls that were never pumped are
  // released here.
  ~Queue() {
    for (GDBusMessage* m : calls) g_object_unref(m);
  }
};

namespace {

// Runs on GDBus's worker thread, so it must touch neither the items nor the source. Returning the
// message lets GDBus go on with it; returning null means it was taken, and the queue then owes the
// caller a reply through pump().
GDBusMessage* takeCall(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
    return message;
  const char* path = g_dbus_message_get_path(message);
  if (!path || (!g_str_has_prefix(path, PREFIX) && std::strcmp(path, CACHE) != 0)) return message;
  auto& queue = **static_cast<std::shared_ptr<AtspiBridge::Queue>*>(data);
  // Only the call that finds the queue empty pushes an event. pump() takes everything at once, so
  // three calls arriving before it runs need one wake-up, not three.
  bool first;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    first = queue.calls.empty();
    queue.calls.push_back(message);  // the filter owns the message: the queue keeps it
  }
  // Without a usable event number or SDL's event subsystem nothing is pushed, and the call simply
  // waits for the next pump().
  if (first && queue.wake != (Uint32)-1 && SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event e{};
    e.type = queue.wake;
    SDL_PushEvent(&e);
  }
  return nullptr;
}

// The filter holds a shared_ptr of its own on the heap, so the queue stays alive for the worker
// thread until GDBus lets go of the filter, even if the bridge is already gone.
void freeQueueRef(gpointer data) { delete static_cast<std::shared_ptr<AtspiBridge::Queue>*>(data); }

}  // namespace

// Gives null if no address is found, the connection fails or the registry does not accept the
// application; the caller must be ready to run without a bridge.
std::unique_ptr<AtspiBridge> AtspiBridge::connect(const std::string& appName,
                                                  AccessSource& source) {
  std::string address = accessibilityBusAddress();
  if (address.empty()) return nullptr;
  GError* error = nullptr;
  // This is a private connection, not a shared one, so the bridge may close it. The message-bus
  // flag makes GDBus say hello to the bus, which yields the unique name that ref() puts in each
  // reference.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_clear_error(&error);
  if (!bus) return nullptr;
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  // From here the bridge owns the connection, so a failed embed() closes it through the
  // destructor.
  std::unique_ptr<AtspiBridge> bridge(new AtspiBridge(bus, appName, source));
  if (!bridge->embed()) return nullptr;
  return bridge;
}

AtspiBridge::AtspiBridge(GDBusConnection* bus, const std::string& appName, AccessSource& source)
    : bus_(bus), appName_(appName), source_(source), queue_(std::make_shared<Queue>()) {
  if (const char* name = g_dbus_connection_get_unique_name(bus)) unique_ = name;
  // Has to come before the filter is added: the worker thread may call takeCall() at once, and
  // reads wake there.
  queue_->wake = SDL_WasInit(SDL_INIT_EVENTS) ? wakeEvent() : (Uint32)-1;
  filter_ =
      g_dbus_connection_add_filter(bus, takeCall, new std::shared_ptr<Queue>(queue_), freeQueueRef);
}

AtspiBridge::~AtspiBridge() {
  // The connection is closed before the filter goes, so traffic ends first; removing the filter
  // then drops its share of the queue.
  g_dbus_connection_close_sync(bus_, nullptr, nullptr);
  g_dbus_connection_remove_filter(bus_, filter_);
  g_object_unref(bus_);
}

// Registers the application with the AT-SPI registry. The first snapshot is taken beforehand so
// that there are objects to answer with, and take() sends no events for it because desktopPath_ is
// still empty. The call blocks this thread; requests that arrive meanwhile wait in the queue for
// pump().
bool AtspiBridge::embed() {
  items_.clear();
  take(source_.snapshot());
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, "org.a11y.atspi.Registry", ROOT, "org.a11y.atspi.Socket", "Embed",
      g_variant_new("((so))", unique_.c_str(), ROOT), G_VARIANT_TYPE("((so))"),
      G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, &error);
  g_clear_error(&error);
  if (!reply) return false;
  const char *name = nullptr, *path = nullptr;
  g_variant_get(reply, "((&s&o))", &name, &path);
  // The registry answers with the desktop object, which becomes the application's Parent. Once
  // desktopPath_ is filled, take() starts sending events.
  desktopName_ = name ? name : "";
  desktopPath_ = path ? path : NULL_PATH;
  g_variant_unref(reply);
  // A screen reader follows the focus of the window it was told is active.
  if (!items_.empty() && (items_[0].states & AccessState::ACTIVE)) activate(0, true);
  return true;
}

// Turns an index into a bus path: -1 gives the root, an index outside the snapshot the null path,
// and an item whose id is 7 gives the prefix followed by 7. The at() relies on take() having
// numbered every key in items_.
std::string AtspiBridge::path(int index) const {
  if (index == -1) return ROOT;
  if (index < 0 || size_t(index) >= items_.size()) return NULL_PATH;
  return PREFIX + std::to_string(idOfKey_.at(items_[size_t(index)].key));
}

// The reverse of path(), giving -2 for whatever leads to no present object: a foreign path, a tail
// that is not wholly a number (7x), an id never given out, or one whose key is not in the current
// snapshot.
int AtspiBridge::indexOfPath(const std::string& p) const {
  if (p == ROOT) return -1;
  if (p.rfind(PREFIX, 0) != 0) return -2;
  char* end = nullptr;
  unsigned long id = std::strtoul(p.c_str() + std::char_traits<char>::length(PREFIX), &end, 10);
  if (!end || *end) return -2;
  auto key = keyOfId_.find(id);
  if (key == keyOfId_.end()) return -2;
  auto at = indexOfKey_.find(key->second);
  return at == indexOfKey_.end() ? -2 : at->second;
}

// An AT-SPI reference is a bus name with a path; for -2 the name is empty and the path is the null
// one. The variant is floating, so whoever embeds it takes it over.
GVariant* AtspiBridge::ref(int index) const {
  if (index == -2) return g_variant_new("(so)", "", NULL_PATH);
  return g_variant_new("(so)", unique_.c_str(), path(index).c_str());
}

// Keeps the snapshot's order, which thereby defines every child index and table cell index given
// to the reader. An index of -1 gives the top-level items.
std::vector<int> AtspiBridge::children(int index) const {
  std::vector<int> out;
  for (size_t k = 0; k < items_.size(); ++k)
    if (items_[k].parent == index) out.push_back(int(k));
  return out;
}

// Coordinate type 0 asks for screen coordinates and 2 for those relative to the parent. The place
// hook, if set, converts stage pixels; otherwise they are used as they are. For type 2 both
// rectangles are placed the same way and subtracted: an item at x 130 in a parent at x 100 gives
// 30. A top-level item has no parent to subtract.
Rect AtspiBridge::screenRect(const AccessItem& item, unsigned coordType, int index) const {
  auto placed = [&](const Rect& r, bool screen) { return place ? place(r, screen) : r; };
  Rect r = placed(item.extents, coordType == 0);
  if (coordType == 2 && index >= 0 && items_[size_t(index)].parent >= 0) {  // the parent's
    Rect p = placed(items_[size_t(items_[size_t(index)].parent)].extents, false);
    r.x -= p.x, r.y -= p.y;
  }
  return r;
}

void AtspiBridge::pump() {
  std::deque<GDBusMessage*> calls;
  {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    // Swapping keeps the lock short, so the worker can go on queueing while the calls are
    // answered. A call that comes in meanwhile finds the queue empty, wakes SDL again and is left
    // for the next pump().
    calls.swap(queue_->calls);
  }
  for (GDBusMessage* call : calls) {
    handle(call);
    g_object_unref(call);
  }
}

// Sends one reply for each call. A result becomes the body; a null result becomes an error,
// UnknownMethod unless answer() named another. takeCall() lets no call without a path through, so
// the path can be used unchecked here.
void AtspiBridge::handle(GDBusMessage* call) {
  std::string iface = g_dbus_message_get_interface(call) ? g_dbus_message_get_interface(call) : "";
  std::string member = g_dbus_message_get_member(call) ? g_dbus_message_get_member(call) : "";
  int index = indexOfPath(g_dbus_message_get_path(call));
  std::string error;
  GVariant* result = nullptr;
  // A screen reader may ask for everything at once: it gets nothing in
  // advance, and asks each object as it needs it.
  if (std::strcmp(g_dbus_message_get_path(call), CACHE) == 0 && member == "GetItems")
    result = g_variant_new_parsed("(@a((so)(so)(so)iiassusau) [],)");
  else if (index == -2)
    error = "org.freedesktop.DBus.Error.UnknownObject";
  else
    result = answer(index, iface, member, g_dbus_message_get_body(call), error);
  GDBusMessage* reply;
  if (result) {
    reply = g_dbus_message_new_method_reply(call);
    g_dbus_message_set_body(reply, result);
  } else {
    if (error.empty()) error = "org.freedesktop.DBus.Error.UnknownMethod";
    reply = g_dbus_message_new_method_error(call, error.c_str(), "%s.%s", iface.c_str(),
                                            member.c_str());
  }
  g_dbus_connection_send_message(bus_, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(reply);
}

// Gives null for a property the object does not have, which Get reports as an error and GetAll
// leaves out. A null item stands for the application.
GVariant* AtspiBridge::property(int index, const std::string& iface, const std::string& name) {
  const AccessItem* item = index >= 0 ? &items_[size_t(index)] : nullptr;
  if (iface == ACCESSIBLE) {
    if (name == "Name") return g_variant_new_string(item ? item->name.c_str() : appName_.c_str());
    if (name == "Description" || name == "HelpText" || name == "Locale")
      return g_variant_new_string("");
    if (name == "AccessibleId") return g_variant_new_string(item ? item->key.c_str() : "");
    if (name == "Parent") {
      if (!item) return g_variant_new("(so)", desktopName_.c_str(), desktopPath_.c_str());
      return ref(item->parent);
    }
    if (name == "ChildCount") return g_variant_new_int32(int(children(index).size()));
  }
  if (iface == APPLICATION && !item) {
    if (name == "ToolkitName") return g_variant_new_string("Mavik");
    if (name == "Version") return g_variant_new_string("1");
    if (name == "AtspiVersion") return g_variant_new_string("2.1");
    if (name == "Id") return g_variant_new_int32(appId_);
  }
  // A pressable object has exactly one action, the click at index 0 that answer() performs; others
  // do not offer the interface.
  if (iface == ACTION && item && item->pressable && name == "NActions")
    return g_variant_new_int32(1);
  if (iface == TABLE && item && item->role == AccessRole::Table) {
    if (name == "NRows") return g_variant_new_int32(item->rows);
    if (name == "NColumns") return g_variant_new_int32(item->columns);
    if (name == "NSelectedRows" || name == "NSelectedColumns") return g_variant_new_int32(0);
    if (name == "Caption" || name == "Summary") return g_variant_new("(so)", "", NULL_PATH);
  }
  if (iface == TABLE_CELL && item && item->role == AccessRole::TableCell) {
    if (name == "RowSpan" || name == "ColumnSpan") return g_variant_new_int32(1);
    if (name == "Position") return g_variant_new("(ii)", item->row, item->column);
    if (name == "Table") return ref(item->parent);
  }
  return nullptr;
}

// Asks property() for each listed name and skips the nulls, so an interface the object lacks, such
// as Table on a button, gives an empty dictionary and no error. A new property has to be added
// both here and in property().
GVariant* AtspiBridge::properties(int index, const std::string& iface) {
  static const std::unordered_map<std::string, std::vector<const char*>> names = {
      {ACCESSIBLE, {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"}},
      {APPLICATION, {"ToolkitName", "Version", "AtspiVersion", "Id"}},
      {ACTION, {"NActions"}},
      {TABLE, {"NRows", "NColumns", "Caption", "Summary", "NSelectedRows", "NSelectedColumns"}},
      {TABLE_CELL, {"RowSpan", "ColumnSpan", "Position", "Table"}},
  };
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  if (auto list = names.find(iface); list != names.end())
    for (const char* n : list->second)
      if (GVariant* v = property(index, iface, n)) g_variant_builder_add(&b, "{sv}", n, v);
  return g_variant_new("(a{sv})", &b);
}

// Chooses by interface, then by member. Null with error left empty means the method is unknown.
// Interfaces the application can answer come first; after the check for a null item, the rest may
// use item freely.
GVariant* AtspiBridge::answer(int index, const std::string& iface, const std::string& member,
                              GVariant* args, std::string& error) {
  const AccessItem* item = index >= 0 ? &items_[size_t(index)] : nullptr;
  // Accepts signed and unsigned integers alike and reads other types as 0. The child value is a
  // new reference, hence the unref.
  auto argInt = [&](size_t n) {
    GVariant* v = args ? g_variant_get_child_value(args, n) : nullptr;
    int out = 0;
    if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) out = g_variant_get_int32(v);
    if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) out = int(g_variant_get_uint32(v));
    if (v) g_variant_unref(v);
    return out;
  };
  auto refTuple = [&](int i) { return g_variant_new("(@(so))", ref(i)); };
  auto childAt = [&](int parent, int n) {
    auto list = children(parent);
    return n >= 0 && size_t(n) < list.size() ? list[size_t(n)] : -2;
  };

  if (iface == PROPERTIES) {
    const char *in = nullptr, *name = nullptr;
    // The type is checked before unpacking because g_variant_get requires its format to match the
    // value. The borrowed strings stay valid as long as args does.
    if (member == "Get" && args && g_variant_is_of_type(args, G_VARIANT_TYPE("(ss)"))) {
      g_variant_get(args, "(&s&s)", &in, &name);
      if (GVariant* v = property(index, in, name)) return g_variant_new("(v)", v);
      error = "org.freedesktop.DBus.Error.InvalidArgs";
      return nullptr;
    }
    if (member == "GetAll" && args && g_variant_is_of_type(args, G_VARIANT_TYPE("(s)"))) {
      g_variant_get(args, "(&s)", &in);
      return properties(index, in);
    }
    if (member == "Set" && args && g_variant_is_of_type(args, G_VARIANT_TYPE("(ssv)"))) {
      GVariant* v = nullptr;
      g_variant_get(args, "(&s&sv)", &in, &name, &v);
      // The registry numbers the application: the one property it sets.
      bool id = !item && std::string(in) == APPLICATION && std::string(name) == "Id" &&
                g_variant_is_of_type(v, G_VARIANT_TYPE_INT32);
      if (id) appId_ = g_variant_get_int32(v);
      if (v) g_variant_unref(v);
      if (id) return g_variant_new("()");
      error = "org.freedesktop.DBus.Error.PropertyReadOnly";
      return nullptr;
    }
    return nullptr;
  }

  if (iface == ACCESSIBLE) {
    if (member == "GetRole")
      return g_variant_new("(u)", item ? roleOf(item->role).number : ROLE_APPLICATION);
    if (member == "GetRoleName" || member == "GetLocalizedRoleName")
      return g_variant_new("(s)", item ? roleOf(item->role).name : "application");
    if (member == "GetState") return stateSet(item ? item->states : 0);
    if (member == "GetChildAtIndex") return refTuple(childAt(index, argInt(0)));
    if (member == "GetChildren") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("a(so)"));
      for (int c : children(index)) g_variant_builder_add_value(&b, ref(c));
      return g_variant_new("(a(so))", &b);
    }
    // Counts in the same children() list that GetChildAtIndex uses, so the two agree: with
    // children at snapshot indexes 1, 4 and 6, item 4 answers 1.
    if (member == "GetIndexInParent") {
      if (!item) return g_variant_new("(i)", -1);
      auto list = children(item->parent);
      for (size_t k = 0; k < list.size(); ++k)
        if (list[k] == index) return g_variant_new("(i)", int(k));
      return g_variant_new("(i)", -1);
    }
    if (member == "GetRelationSet") return g_variant_new_parsed("(@a(ua(so)) [],)");
    if (member == "GetAttributes") return g_variant_new_parsed("(@a{ss} {},)");
    if (member == "GetApplication") return refTuple(-1);
    // The interfaces named here must keep to the same conditions under which answer() and
    // property() serve them, since a reader decides by this list what to ask.
    if (member == "GetInterfaces") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&b, "s", ACCESSIBLE);
      if (!item) g_variant_builder_add(&b, "s", APPLICATION);
      if (item) g_variant_builder_add(&b, "s", COMPONENT);
      if (item && item->pressable) g_variant_builder_add(&b, "s", ACTION);
      if (item && item->role == AccessRole::Table) g_variant_builder_add(&b, "s", TABLE);
      if (item && item->role == AccessRole::TableCell) g_variant_builder_add(&b, "s", TABLE_CELL);
      return g_variant_new("(as)", &b);
    }
    return nullptr;
  }

  if (iface == APPLICATION && !item) {
    if (member == "GetLocale") return g_variant_new("(s)", "");
    return nullptr;
  }
  if (!item) return nullptr;

  if (iface == COMPONENT) {
    // Where a point is passed, x and y come first and the coordinate type is argument 2;
    // GetExtents and GetPosition have it as argument 0.
    unsigned coords = unsigned(argInt(member == "GetExtents" || member == "GetPosition" ? 0 : 2));
    Rect r = screenRect(*item, coords, index);
    if (member == "GetExtents")
      return g_variant_new("((iiii))", int(r.x), int(r.y), int(r.width), int(r.height));
    if (member == "GetPosition") return g_variant_new("(ii)", int(r.x), int(r.y));
    if (member == "GetSize") return g_variant_new("(ii)", int(r.width), int(r.height));
    if (member == "Contains") return g_variant_new("(b)", r.contains(argInt(0), argInt(1)));
    if (member == "GetAccessibleAtPoint") {
      // Searches only the descendants of the object asked, not the object itself, so a point that
      // hits none of them gives the null reference. The last hit wins, since the snapshot lists
      // parents before their children.
      int found = -2;
      // The deepest object there: later items are children of earlier ones.
      for (size_t k = 0; k < items_.size(); ++k) {
        bool below = false;
        for (int p = items_[k].parent; p >= 0; p = items_[size_t(p)].parent)
          if (p == index) below = true;
        if (below && screenRect(items_[k], coords, int(k)).contains(argInt(0), argInt(1)))
          found = int(k);
      }
      return refTuple(found);
    }
    if (member == "GetLayer")
      return g_variant_new("(u)", item->role == AccessRole::Frame ? 7u : 3u);
    if (member == "GetMDIZOrder") return g_variant_new("(n)", gint16(0));
    if (member == "GetAlpha") return g_variant_new("(d)", 1.0);
    if (member == "GrabFocus") return g_variant_new("(b)", source_.grabFocus(item->key));
    return nullptr;
  }

  if (iface == ACTION && item->pressable) {
    // Index 0 is the click. Another index gets an empty name, and DoAction answers false without
    // pressing anything.
    bool first = argInt(0) == 0;
    if (member == "GetName" || member == "GetLocalizedName")
      return g_variant_new("(s)", first ? "click" : "");
    if (member == "GetDescription" || member == "GetKeyBinding") return g_variant_new("(s)", "");
    if (member == "GetActions") return g_variant_new_parsed("([('click', '', '')],)");
    if (member == "DoAction") {
      if (first) source_.press(item->key);
      return g_variant_new("(b)", first);
    }
    return nullptr;
  }

  if (iface == TABLE && item->role == AccessRole::Table) {
    // A cell's index is its place among the table's children, while its row and column come from
    // the item itself. The cells may therefore stand in any order or leave gaps: cellAt() gives -1
    // where no cell is, and kid() gives null for an index out of range.
    auto kids = children(index);
    auto cellAt = [&](int row, int column) {
      for (size_t k = 0; k < kids.size(); ++k)
        if (items_[size_t(kids[k])].row == row && items_[size_t(kids[k])].column == column)
          return int(k);
      return -1;
    };
    auto kid = [&](int n) -> const AccessItem* {
      return n >= 0 && size_t(n) < kids.size() ? &items_[size_t(kids[size_t(n)])] : nullptr;
    };
    if (member == "GetAccessibleAt") {
      int k = cellAt(argInt(0), argInt(1));
      return refTuple(k < 0 ? -2 : kids[size_t(k)]);
    }
    if (member == "GetIndexAt") return g_variant_new("(i)", cellAt(argInt(0), argInt(1)));
    if (member == "GetRowAtIndex")
      return g_variant_new("(i)", kid(argInt(0)) ? kid(argInt(0))->row : -1);
    if (member == "GetColumnAtIndex")
      return g_variant_new("(i)", kid(argInt(0)) ? kid(argInt(0))->column : -1);
    if (member == "GetRowDescription" || member == "GetColumnDescription")
      return g_variant_new("(s)", "");
    if (member == "GetRowExtentAt" || member == "GetColumnExtentAt") return g_variant_new("(i)", 1);
    if (member == "GetRowHeader" || member == "GetColumnHeader") return refTuple(-2);
    if (member == "GetSelectedRows" || member == "GetSelectedColumns")
      return g_variant_new_parsed("(@ai [],)");
    if (member == "IsRowSelected" || member == "IsColumnSelected" || member == "IsSelected")
      return g_variant_new("(b)", FALSE);
    // The leading flag tells whether the index had a cell; without one, row and column are -1. The
    // spans are 1 and selected is false either way.
    if (member == "GetRowColumnExtentsAtIndex") {
      const AccessItem* c = kid(argInt(0));
      return g_variant_new("(biiiib)", c != nullptr, c ? c->row : -1, c ? c->column : -1, 1, 1,
                           FALSE);
    }
    return nullptr;
  }

  if (iface == TABLE_CELL && item->role == AccessRole::TableCell) {
    if (member == "GetRowColumnSpan") return g_variant_new("(iiii)", item->row, item->column, 1, 1);
    if (member == "GetRowHeaderCells" || member == "GetColumnHeaderCells")
      return g_variant_new_parsed("(@a(so) [],)");
    return nullptr;
  }
  return nullptr;
}

// Broadcasts one event from the object at index, which must belong to the current items_ as path()
// looks it up there. AT-SPI's body is a detail, two numbers, a value and a property dictionary,
// left empty here; null data is sent as the integer 0. A floating data variant is consumed.
void AtspiBridge::emit(int index, const char* iface, const char* member, const std::string& detail,
                       int d1, int d2, GVariant* data) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  g_dbus_connection_emit_signal(bus_, nullptr, path(index).c_str(), iface, member,
                                g_variant_new("(siiva{sv})", detail.c_str(), d1, d2,
                                              data ? data : g_variant_new_int32(0), &props),
                                nullptr);
}

// Replaces the items and tells the bus what changed, matching old and new by key, so keys must be
// unique within a snapshot. The order is removals, then additions and changes, then focus gains.
// The indexes are rebuilt first because emit() and path() work on the new items.
void AtspiBridge::take(AccessSnapshot next) {
  AccessSnapshot old = std::move(items_);
  std::unordered_map<std::string, int> oldIndex = std::move(indexOfKey_);
  items_ = std::move(next);
  indexOfKey_.clear();
  for (size_t k = 0; k < items_.size(); ++k) {
    const std::string& key = items_[k].key;
    indexOfKey_[key] = int(k);
    // An id is given once per key and never reused or dropped, so an object that disappears and
    // returns has its former path again.
    if (!idOfKey_.count(key)) {
      idOfKey_[key] = nextId_;
      keyOfId_[nextId_++] = key;
    }
  }
  if (!filter_ || desktopPath_.empty()) return;  // not yet on the bus: nothing to tell

  // What went: told on its old parent, whose object still answers as before.
  auto parentKey = [](const AccessSnapshot& list, const AccessItem& item) {
    return item.parent >= 0 ? list[size_t(item.parent)].key : std::string();
  };
  for (const AccessItem& was : old) {
    auto now = indexOfKey_.find(was.key);
    if (now != indexOfKey_.end() &&
        parentKey(items_, items_[size_t(now->second)]) == parentKey(old, was))
      continue;
    std::string pk = parentKey(old, was);
    // -1 is the application, -3 a parent that is gone as well. When a dialog with three buttons
    // closes, only the dialog's removal is sent, not the buttons'.
    int parent = pk.empty() ? -1 : indexOfKey_.count(pk) ? indexOfKey_[pk] : -3;
    if (parent == -3) continue;  // its parent went too
    emit(parent, EVENT_OBJECT, "ChildrenChanged", "remove", 0, 0,
         g_variant_new("(so)", unique_.c_str(),
                       (PREFIX + std::to_string(idOfKey_[was.key])).c_str()));
  }
  std::vector<int> gainedFocus;
  for (size_t k = 0; k < items_.size(); ++k) {
    const AccessItem& item = items_[k];
    auto was = oldIndex.find(item.key);
    // An item with a new parent counts as moved: it was removed from the old parent above and is
    // added to the new one here, at its position among the siblings.
    bool moved = was == oldIndex.end() ||
                 parentKey(old, old[size_t(was->second)]) != parentKey(items_, item);
    if (moved) {
      auto siblings = children(item.parent);
      int at = int(std::find(siblings.begin(), siblings.end(), int(k)) - siblings.begin());
      emit(item.parent, EVENT_OBJECT, "ChildrenChanged", "add", at, 0, ref(int(k)));
      // For an added item the reader can ask name and states itself, so no change events follow;
      // gained focus is still announced, or the reader would not move there.
      if (item.states & AccessState::FOCUSED) gainedFocus.push_back(int(k));
      continue;
    }
    const AccessItem& before = old[size_t(was->second)];
    if (before.name != item.name)
      emit(int(k), EVENT_OBJECT, "PropertyChange", "accessible-name", 0, 0,
           g_variant_new_string(item.name.c_str()));
    // The events carry 1 for a state gained and 0 for one lost. A frame that gains or loses ACTIVE
    // also sends a window event.
    for (const StateName& s : stateNames()) {
      bool on = item.states & s.flag, had = before.states & s.flag;
      if (on == had) continue;
      if (s.flag == AccessState::FOCUSED && on) {
        gainedFocus.push_back(int(k));  // after every loss
        continue;
      }
      emit(int(k), EVENT_OBJECT, "StateChanged", s.name, on, 0, nullptr);
      if (s.flag == AccessState::ACTIVE && item.role == AccessRole::Frame) activate(int(k), on);
    }
  }
  // Sent after the whole comparison, so that no object reports losing focus after another has
  // reported gaining it, whatever their order in the snapshot.
  for (int k : gainedFocus) {
    emit(k, EVENT_OBJECT, "StateChanged", "focused", 1, 0, nullptr);
    emit(k, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0, nullptr);
  }
}

void AtspiBridge::activate(int index, bool on) {
  emit(index, "org.a11y.atspi.Event.Window", on ? "Activate" : "Deactivate", "", 0, 0,
       g_variant_new_string(items_[size_t(index)].name.c_str()));
}

// The snapshot goes first, so that the objects' own events precede the announcement. It is sent
// from the first item, or from the application when there are no items.
void AtspiBridge::refresh() {
  take(source_.snapshot());
  if (announcement_.empty()) return;
  int frame = items_.empty() ? -1 : 0;
  emit(frame, EVENT_OBJECT, "Announcement", "", 1, 0, g_variant_new_string(announcement_.c_str()));
  announcement_.clear();
}

// Only collects; the text goes out with the next refresh(). Several texts before then become one:
// "Saved" and "Level 2" are sent as "Saved. Level 2".
void AtspiBridge::announce(const std::string& text) {
  if (text.empty()) return;
  announcement_ += (announcement_.empty() ? "" : ". ") + text;
}
