#include "platform/app/EntryGuard.h"

#include <exception>
#include <new>

#include "platform/files/RegularFile.h"

int EntryGuard::fail(const std::string& message) {
  // Messages may quote damaged input: one printable line, whatever it holds.
  errorLine(message);
  return FAILED;
}

int EntryGuard::run(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return fail("out of memory while " + doing_);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("an unknown failure while " + doing_);
  }
}
