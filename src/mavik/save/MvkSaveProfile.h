#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

// A saved value: boolean, 32-bit integer, 64-bit float, text, list, map or null.
using MvkValue = nlohmann::json;
using MvkList = nlohmann::json::array_t;
using MvkMap = nlohmann::json::object_t;

class MvkSaveProfile;

enum class MvkFieldType { Bool, Int, Number, Text, List, Map };

// One public field of a profile class, as the save store reaches it.
struct MvkField {
  std::string name;
  MvkFieldType type;
  std::function<MvkValue(const MvkSaveProfile&)> get;
  // Sets the field from a value converted to the field's type; false, and
  // the field unchanged, when the value can not be converted (or is null).
  std::function<bool(MvkSaveProfile&, const MvkValue&)> set;
  // The field's map, for a Map field (the container of registerItem).
  std::function<MvkMap*(MvkSaveProfile&)> map;
};

// Conversions of a stored value to a field's type; nullopt when the value
// has no honest reading in that type.
namespace MvkConvert {
std::optional<bool> toBool(const MvkValue& v);
std::optional<int32_t> toInt(const MvkValue& v);
std::optional<double> toNumber(const MvkValue& v);
std::optional<std::string> toText(const MvkValue& v);
}  // namespace MvkConvert

// Base of every saved profile; its fields are the saved values. A subclass
// lists its fields in fields() (mvkField below), which is how the store
// enumerates them.
class MvkSaveProfile {
 public:
  explicit MvkSaveProfile(std::string name) : name(std::move(name)) {}
  virtual ~MvkSaveProfile() = default;

  // Names the profile's entry in the store; saved like the other fields.
  std::string name;

  // Every public field, name included: what saveAll writes.
  virtual const std::vector<MvkField>& fields() const { return baseFields(); }
  // The base's own fields (name), for a subclass's table to start from.
  static const std::vector<MvkField>& baseFields();
  const MvkField* findField(std::string_view fieldName) const;
  // The whole profile as an entry: field name → value.
  MvkValue toEntry() const;
};

// A field table entry for a data member of profile class P. The member is
// bool, int32_t, double, std::string, std::optional<std::string> (null
// until set), std::optional<MvkList> or MvkMap.
template <class P, class T>
MvkField mvkField(std::string fieldName, T P::*member) {
  static_assert(std::is_base_of_v<MvkSaveProfile, P>);
  MvkField f;
  f.name = std::move(fieldName);
  f.get = [member](const MvkSaveProfile& p) -> MvkValue {
    const T& v = static_cast<const P&>(p).*member;
    if constexpr (std::is_same_v<T, std::optional<std::string>> ||
                  std::is_same_v<T, std::optional<MvkList>>) {
      return v ? MvkValue(*v) : MvkValue(nullptr);
    } else {
      return MvkValue(v);
    }
  };
  auto assign = [member](MvkSaveProfile& p, auto&& value) {
    static_cast<P&>(p).*member = std::forward<decltype(value)>(value);
    return true;
  };
  f.set = [assign](MvkSaveProfile& p, const MvkValue& v) -> bool {
    if constexpr (std::is_same_v<T, bool>) {
      auto c = MvkConvert::toBool(v);
      return c && assign(p, *c);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      auto c = MvkConvert::toInt(v);
      return c && assign(p, *c);
    } else if constexpr (std::is_same_v<T, double>) {
      auto c = MvkConvert::toNumber(v);
      return c && assign(p, *c);
    } else if constexpr (std::is_same_v<T, std::string> ||
                         std::is_same_v<T, std::optional<std::string>>) {
      auto c = MvkConvert::toText(v);
      return c && assign(p, std::move(*c));
    } else if constexpr (std::is_same_v<T, std::optional<MvkList>>) {
      return v.is_array() && assign(p, v.get<MvkList>());
    } else {
      static_assert(std::is_same_v<T, MvkMap>, "a saved field has a saved type");
      return v.is_object() && assign(p, v.get<MvkMap>());
    }
  };
  if constexpr (std::is_same_v<T, bool>) {
    f.type = MvkFieldType::Bool;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    f.type = MvkFieldType::Int;
  } else if constexpr (std::is_same_v<T, double>) {
    f.type = MvkFieldType::Number;
  } else if constexpr (std::is_same_v<T, std::string> ||
                       std::is_same_v<T, std::optional<std::string>>) {
    f.type = MvkFieldType::Text;
  } else if constexpr (std::is_same_v<T, std::optional<MvkList>>) {
    f.type = MvkFieldType::List;
  } else {
    f.type = MvkFieldType::Map;
    f.map = [member](MvkSaveProfile& p) { return &(static_cast<P&>(p).*member); };
  }
  return f;
}
