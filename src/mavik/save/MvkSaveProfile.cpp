/*
 * Converts stored JSON values to the types of profile fields, and turns a whole profile into one
 * JSON entry. The four conversions give nullopt for null, lists and maps, and the setters built by
 * mvkField then leave their field untouched. findField and toEntry walk the table returned by the
 * virtual fields(), so a subclass's member takes part only when its override lists it.
 */
#include "mavik/save/MvkSaveProfile.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "mavik/utils/MvkU.h"

namespace MvkConvert {

std::optional<bool> toBool(const MvkValue& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) {
    double d = v.get<double>();
    // NaN compares unequal to 0, so without the second test it would read as true.
    return d != 0 && !std::isnan(d);
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "true") return true;
    if (s == "false") return false;
    if (auto n = MvkU::readNumber(s)) return *n != 0;
  }
  return std::nullopt;
}

std::optional<int32_t> toInt(const MvkValue& v) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min();
  constexpr int32_t hi = std::numeric_limits<int32_t>::max();
  // Tested before the signed case because is_number_integer also holds for unsigned values; 2^63
  // or more read as int64_t would turn negative and clamp to the wrong end. Out-of-range integers
  // saturate: 3000000000 becomes 2147483647.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    return u > uint64_t(hi) ? hi : int32_t(u);
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    return i > hi ? hi : i < lo ? lo : int32_t(i);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isnan(d)) return std::nullopt;
    return MvkU::truncToInt(d);
  }
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) {
    auto n = MvkU::readNumber(v.get_ref<const std::string&>());
    if (n && !std::isnan(*n)) return MvkU::truncToInt(*n);
  }
  return std::nullopt;
}

std::optional<double> toNumber(const MvkValue& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) return MvkU::readNumber(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::string> toText(const MvkValue& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Catches -0.0 too, which to_chars would write as "-0".
    if (d == 0) return std::string("0");
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec == std::errc()) return std::string(buf, end);
  }
  return std::nullopt;
}

}  // namespace MvkConvert

const std::vector<MvkField>& MvkSaveProfile::baseFields() {
  static const std::vector<MvkField> table{mvkField("name", &MvkSaveProfile::name)};
  return table;
}

const MvkField* MvkSaveProfile::findField(std::string_view fieldName) const {
  for (const MvkField& f : fields())
    if (f.name == fieldName) return &f;
  return nullptr;
}

MvkValue MvkSaveProfile::toEntry() const {
  MvkValue entry = MvkValue::object();
  for (const MvkField& f : fields()) entry[f.name] = f.get(*this);
  return entry;
}
