/*
 * Checks a set of named configuration values and puts them into BuildConfig's static strings. The
 * table keys() links each name to its string and to the form its value must have, and misfit
 * judges a value against that form. load reads the file and hands its values to apply, which tests
 * them all before it changes a single string; the music credit then goes on to the help text.
 */
#include "game/BuildConfig.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "game/Locale.h"
#include "platform/DataDir.h"
#include "platform/files/RegularFile.h"

namespace {

enum class Form { Text, WebAddress, Hex32, Hex40 };

// value points at a static member of BuildConfig, so writing through it changes what the rest of
// the game reads.
struct Key {
  const char* name;
  std::string* value;
  Form form;
};

const std::vector<Key>& keys() {
  using B = BuildConfig;
  static const std::vector<Key> all = {
      {"storeUrlAndroid", &B::STORE_URL_ANDROID, Form::WebAddress},
      {"storeUrlIos", &B::STORE_URL_IOS, Form::WebAddress},
      {"termsOfServiceUrl", &B::TERMS_OF_SERVICE_URL, Form::WebAddress},
      {"privacyPolicyUrl", &B::PRIVACY_POLICY_URL, Form::WebAddress},
      {"musicCredit", &B::MUSIC_CREDIT, Form::Text},
      {"adsAppIdAndroid", &B::ADS_APP_ID_ANDROID, Form::Text},
      {"adsAppIdIos", &B::ADS_APP_ID_IOS, Form::Text},
      {"adsRewardedIdAndroid", &B::ADS_REWARDED_ID_ANDROID, Form::Text},
      {"adsRewardedIdIos", &B::ADS_REWARDED_ID_IOS, Form::Text},
      {"analyticsGameKeyAndroid", &B::ANALYTICS_GAME_KEY_ANDROID, Form::Hex32},
      {"analyticsGameSecretAndroid", &B::ANALYTICS_GAME_SECRET_ANDROID, Form::Hex40},
      {"analyticsGameKeyIos", &B::ANALYTICS_GAME_KEY_IOS, Form::Hex32},
      {"analyticsGameSecretIos", &B::ANALYTICS_GAME_SECRET_IOS, Form::Hex40},
  };
  return all;
}

bool hexDigits(const std::string& v, size_t n) {
  return v.size() == n && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Characters, not bytes: a UTF-8 sequence counts once.
size_t characters(const std::string& v) {
  size_t n = 0;
  // UTF-8 continuation bytes have the bits 10xxxxxx and are not counted: "é" is 0xC3 0xA9, two
  // bytes, and adds 1.
  for (unsigned char c : v) n += (c & 0xC0) != 0x80;
  return n;
}

// Why a non-empty value does not fit its form, or "".
std::string misfit(const std::string& v, Form form) {
  // Read as unsigned: as signed chars, bytes from 0x80 up would be negative and pass for control
  // characters.
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7F) return "holds a control character";
  // A text is shown in a popup (the music's credit): no longer than it can hold.
  size_t most =
      form == Form::WebAddress ? BuildConfig::MAX_ADDRESS_CHARS : BuildConfig::MAX_TEXT_CHARS;
  if (characters(v) > most) return "is longer than " + std::to_string(most) + " characters";
  switch (form) {
    // rfind from position 0 can match only at the start, so it tests the prefix; the case must
    // match too.
    case Form::WebAddress:
      // Opened in the system browser: a web page, nothing else.
      if (v.rfind("https://", 0) != 0 && v.rfind("http://", 0) != 0)
        return "is not a web address (https://...)";
      if (v.find_first_of(" \"<>\\^`{|}") != std::string::npos)
        return "holds a character no web address has";
      return "";
    case Form::Hex32:
      return hexDigits(v, 32) ? "" : "is not 32 hexadecimal digits";
    case Form::Hex40:
      return hexDigits(v, 40) ? "" : "is not 40 hexadecimal digits";
    default:
      return "";
  }
}

}  // namespace

void BuildConfig::apply(const TextValues::Values& values, const std::string& source) {
  std::vector<std::pair<std::string*, std::string>> taken;
  for (auto& [name, value] : values) {
    const Key* key = nullptr;
    for (const Key& k : keys())
      if (name == k.name) key = &k;
    if (!key)
      throw std::runtime_error(source + ": " + TextValues::quoteKey(name) +
                               " is no configuration value");
    // An empty value means its feature is absent, so it is accepted whatever the form.
    if (!value.empty()) {
      std::string why = misfit(value, key->form);
      if (!why.empty()) throw std::runtime_error(source + ": \"" + name + "\" " + why);
    }
    taken.emplace_back(key->value, value);
  }
  // All or nothing: a fault anywhere leaves every value as it was.
  for (const Key& k : keys()) k.value->clear();
  // A key the file leaves out stays empty from the clear above instead of keeping its earlier
  // value.
  for (auto& [field, value] : taken) *field = std::move(value);
}

void BuildConfig::load() {
  std::string path = DataDir::path(FILE_NAME);
  std::optional<TextValues::Values> values = TextValues::readFile(path);
  apply(values ? *values : TextValues::Values{}, excerpt(path, PATH_EXCERPT));
  // Comes after apply, which fills MUSIC_CREDIT; if apply throws, the help text stays as it was.
  Locale::creditMusic(MUSIC_CREDIT);
}

void BuildConfig::resetForTests() {
  for (const Key& k : keys()) k.value->clear();
}
