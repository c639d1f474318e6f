#include "game/meta/Player.h"

const std::vector<MvkField>& Player::fields() const {
  static const std::vector<MvkField> table = [] {
    std::vector<MvkField> t = MvkSaveProfile::baseFields();  // name
#define ONDRIX_PLAYER_ENTRY(type, field, byDefault) t.push_back(mvkField(#field, &Player::field));
    ONDRIX_PLAYER_FIELDS(ONDRIX_PLAYER_ENTRY)
#undef ONDRIX_PLAYER_ENTRY
    return t;
  }();
  return table;
}
