// The build's configuration values: the carried file is read and holds no
// value that pretends to be real; a faulty file is refused whole, naming the
// key; the music credit reaches the help text.
#include "game/BuildConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/Locale.h"
#include "platform/DataDir.h"

namespace {

struct Fresh {
  ~Fresh() {
    BuildConfig::resetForTests();
    Locale::creditMusic("");
  }
};

std::string refusal(const TextValues::Values& values) {
  try {
    BuildConfig::apply(values, "config.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(BuildConfig, TheCarriedFileLoadsAndCreditsTheMusic) {
  Fresh fresh;
  BuildConfig::load();
  EXPECT_FALSE(BuildConfig::MUSIC_CREDIT.empty());
  // What the game has no real value for is absent, not invented.
  for (const std::string* v :
       {&BuildConfig::STORE_URL_ANDROID, &BuildConfig::STORE_URL_IOS,
        &BuildConfig::TERMS_OF_SERVICE_URL, &BuildConfig::PRIVACY_POLICY_URL,
        &BuildConfig::ADS_APP_ID_ANDROID, &BuildConfig::ADS_APP_ID_IOS,
        &BuildConfig::ADS_REWARDED_ID_ANDROID, &BuildConfig::ADS_REWARDED_ID_IOS,
        &BuildConfig::ANALYTICS_GAME_KEY_ANDROID, &BuildConfig::ANALYTICS_GAME_SECRET_ANDROID,
        &BuildConfig::ANALYTICS_GAME_KEY_IOS, &BuildConfig::ANALYTICS_GAME_SECRET_IOS})
    EXPECT_EQ(*v, "");
  const std::string& en = Locale::HELP_POPUP[0];
  const std::string& fr = Locale::HELP_POPUP[1];
  EXPECT_EQ(en.substr(en.size() - BuildConfig::MUSIC_CREDIT.size() - 13),
            "\n\nMusic from " + BuildConfig::MUSIC_CREDIT);
  EXPECT_EQ(fr.substr(fr.size() - BuildConfig::MUSIC_CREDIT.size() - 13),
            "\n\nMusique de " + BuildConfig::MUSIC_CREDIT);
  // Without a credit, the help text ends with the rules.
  Locale::creditMusic("");
  EXPECT_EQ(Locale::HELP_POPUP[0].substr(Locale::HELP_POPUP[0].size() - 10), "+10 points");
  EXPECT_EQ(Locale::HELP_POPUP[0].find("Music"), std::string::npos);
}

TEST(BuildConfig, TakesValuesOfTheirForms) {
  Fresh fresh;
  std::string key(32, 'a'), secret = "0123456789abcdefABCDEF0123456789abcdef01";
  EXPECT_EQ(refusal({{"storeUrlIos", "https://example.org/app"},
                     {"privacyPolicyUrl", "http://example.org/privacy"},
                     {"adsAppIdAndroid", "ca-app-pub-1~2"},
                     {"analyticsGameKeyIos", key},
                     {"analyticsGameSecretIos", secret},
                     {"musicCredit", "Somebody"}}),
            "");
  EXPECT_EQ(BuildConfig::STORE_URL_IOS, "https://example.org/app");
  EXPECT_EQ(BuildConfig::ANALYTICS_GAME_SECRET_IOS, secret);
  EXPECT_EQ(BuildConfig::ADS_APP_ID_ANDROID, "ca-app-pub-1~2");
  EXPECT_EQ(BuildConfig::STORE_URL_ANDROID, "");  // a key left out is empty
  // A credit of 120 characters (accents count once) is taken.
  std::string credit;
  for (int k = 0; k < 120; ++k) credit += "\xC3\xA9";
  EXPECT_EQ(refusal({{"musicCredit", credit}}), "");
}

TEST(BuildConfig, AFaultyFileIsRefusedWholeNamingTheKey) {
  Fresh fresh;
  BuildConfig::apply({{"musicCredit", "Kept"}}, "config.json");
  struct Case {
    TextValues::Values values;
    std::string error;
  };
  for (const Case& c : {
           Case{{{"musicCredit", "New"}, {"storeUrl", "https://x.org"}},
                "config.json: \"storeUrl\" is no configuration value"},
           Case{{{"termsOfServiceUrl", "javascript:alert(1)"}},
                "config.json: \"termsOfServiceUrl\" is not a web address (https://...)"},
           Case{{{"storeUrlAndroid", "file:///etc/passwd"}},
                "config.json: \"storeUrlAndroid\" is not a web address (https://...)"},
           Case{{{"privacyPolicyUrl", "https://x.org/a b"}},
                "config.json: \"privacyPolicyUrl\" holds a character no web address has"},
           Case{{{"musicCredit", "Line\nbreak"}},
                "config.json: \"musicCredit\" holds a control character"},
           Case{{{"analyticsGameKeyAndroid", std::string(31, 'a')}},
                "config.json: \"analyticsGameKeyAndroid\" is not 32 hexadecimal digits"},
           Case{{{"analyticsGameSecretIos", std::string(40, 'g')}},
                "config.json: \"analyticsGameSecretIos\" is not 40 hexadecimal digits"},
           // A credit the help popup can show whole, not 60 KB of it.
           Case{{{"musicCredit", std::string(60000, 'm')}},
                "config.json: \"musicCredit\" is longer than 120 characters"},
           Case{{{"storeUrlIos", "https://x.org/" + std::string(3000, 'a')}},
                "config.json: \"storeUrlIos\" is longer than 2048 characters"},
           // A key name is quoted short and printable, however long and raw.
           Case{{{"\x1b[31m" + std::string(60000, 'k'), "x"}},
                "config.json: \"\\x1b[31m" + std::string(72, 'k') +
                    "...\" is no configuration value"},
       }) {
    EXPECT_EQ(refusal(c.values), c.error);
    EXPECT_EQ(BuildConfig::MUSIC_CREDIT, "Kept") << c.error;  // nothing taken from it
  }
}

}  // namespace
