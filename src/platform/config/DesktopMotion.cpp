/*
 * Asks GSettings for one desktop switch and answers false whenever the schema or its key is
 * absent.
 */
#include "platform/config/DesktopMotion.h"

#include <gio/gio.h>

bool DesktopMotion::animationsOff() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  // GSettings aborts the program on an unknown schema or key, so both are looked up first.
  GSettingsSchema* schema =
      g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema) return false;
  bool off = false;
  if (g_settings_schema_has_key(schema, "enable-animations")) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    off = !g_settings_get_boolean(settings, "enable-animations");
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return off;
}
