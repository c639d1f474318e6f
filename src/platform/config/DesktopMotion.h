#pragma once

// The desktop's own wish for less motion: GNOME's "enable-animations" turned
// off, read through GSettings where its schema is installed (nowhere else
// is there anything to read).
class DesktopMotion {
 public:
  static bool animationsOff();
};
