#pragma once

// Everything that frees what it owns (bitmaps, children, listeners, pending
// animations). After dispose() the object is not used again.
class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void dispose() = 0;
};
