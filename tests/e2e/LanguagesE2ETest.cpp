// The languages as a player meets them, in the real program: the first
// start in each language by the device's code, kept on the next start
// whatever the device says, and the help popup's chooser used by mouse,
// keyboard, touch and controller to pick every language in turn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/Languages.h"
#include "game/Locale.h"
#include "support/Program.h"

namespace {

struct Device {
  int lang;
  const char* code;
};
const Device DEVICES[] = {{0, "en-GB"},       {1, "fr-FR"}, {2, "de_AT.UTF-8"}, {3, "es-ES"},
                          {4, "it-IT"},       {5, "pt-BR"}, {6, "nl-NL"},       {7, "pl-PL"},
                          {8, "sv_SE.UTF-8"}, {9, "da-DK"}, {10, "nb-NO"},      {11, "fi-FI"}};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The checks that the title and its help popup speak that language.
std::string speaks(int lang) {
  return "expect visible HelpPopup\n"
         "expect text btnTuto/txtLabel " +
         quoted(Locale::TUTO[lang]) + "\n" + "expect text txtPlay " +
         quoted(Locale::LEVEL[lang] + " 1") + "\n";
}

int runScript(const Program::fs::path& dir, const std::string& lang, const std::string& script,
              std::string& out) {
  Program::fs::path file = dir / "script.txt";
  std::ofstream(file) << script;
  int status = Program::runShell("--headless --seed 5 --save-dir " + (dir / "save").string() +
                                     " --lang " + lang + " --script " + file.string(),
                                 dir / "run.log");
  out = Program::readAll(dir / "run.log");
  return status;
}

int savedLocale(const Program::fs::path& dir) {
  auto j = Program::readJson(dir / "save" / "Vessa.json");
  return j.is_discarded() ? -2 : j["player0"]["locale"].get<int>();
}

}  // namespace

TEST(LanguagesE2E, TheFirstStartSpeaksTheDevicesLanguageAndTheNextKeepsIt) {
  for (auto d : DEVICES) {
    auto dir = Program::scratch("e2e-languages") / d.code;
    Program::fs::create_directories(dir / "save");
    std::string out;
    std::string first =
        "wait 0.3\nexpect visible ConsentPopup\n"
        "expect text btnAccept/txtLabel " +
        quoted(Locale::ACCEPT[d.lang]) + "\n" +
        "tapnode btnAccept\nwait 0.3\nexpect visible titleScreen\n"
        "tapnode btnHelp\n" +
        speaks(d.lang);
    EXPECT_EQ(runScript(dir, d.code, first, out), 0) << d.code << ": " << out;
    EXPECT_EQ(out, "") << d.code;
    EXPECT_EQ(savedLocale(dir), d.lang) << d.code;
    // The device now speaks another language: the choice holds.
    std::string other = d.lang == 1 ? "de-DE" : "fr-FR";
    EXPECT_EQ(runScript(dir, other, "frames 1\ntapnode btnHelp\n" + speaks(d.lang), out), 0)
        << d.code << ": " << out;
    EXPECT_EQ(savedLocale(dir), d.lang) << d.code;
  }
}

TEST(LanguagesE2E, TheChooserPicksEveryLanguageByMouseKeyboardTouchAndController) {
  const auto& all = Languages::all();
  // Where the chooser's buttons stand at 480 × 800: two columns, rows 92 points apart.
  auto centre = [](size_t i) {
    return std::to_string(i % 2 ? 340 : 140) + " " + std::to_string(200 + 92 * (i / 2));
  };
  struct Way {
    const char* name;
    std::string (*choose)(size_t i, const std::string& button, const std::string& at);
  };
  const Way ways[] = {
      {"mouse",
       [](size_t, const std::string& b, const std::string&) { return "tapnode " + b + "\n"; }},
      {"keyboard",
       [](size_t i, const std::string& b, const std::string&) {
         // The ring goes to the close cross first, then along the rows.
         std::string s;
         for (size_t k = 0; k < i + 2; ++k) s += "key tab\n";
         return s + "focused " + b + "\nkey enter\n";
       }},
      {"touch",
       [](size_t, const std::string&, const std::string& at) {
         return "touch down 1 " + at + "\ntouch up 1 " + at + "\n";
       }},
      {"controller",
       [](size_t i, const std::string& b, const std::string&) {
         std::string s = "pad down\n";  // shows the ring on the close cross
         for (size_t k = 0; k < i + 1; ++k) s += "pad down\n";
         return s + "focused " + b + "\npad a\n";
       }},
  };
  for (auto& way : ways) {
    auto dir = Program::scratch("e2e-languages") / way.name;
    Program::fs::create_directories(dir / "save");
    std::ofstream(dir / "save" / "Vessa.json")
        << R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true,"locale":0}})";
    std::string script = "wait 0.3\ntapnode btnHelp\n";
    // Every language in turn, from the last to the first, then Polish.
    std::vector<size_t> order;
    for (size_t n = all.size(); n-- > 0;) order.push_back(n);
    order.push_back(7);
    for (size_t i : order) {
      const Language& l = all[i];
      std::string button = "btnLang_" + std::string(l.code);
      script += "tapnode btnLang\nwait 0.5\nexpect visible LanguagePopup\n" +
                way.choose(i, button, centre(i)) + "wait 0.3\nexpect absent LanguagePopup\n" +
                speaks(l.number);
    }
    std::string out;
    EXPECT_EQ(runScript(dir, "en-US", script, out), 0) << way.name << ": " << out;
    EXPECT_EQ(savedLocale(dir), 7) << way.name;
  }
}

TEST(LanguagesE2E, TheGameScreensScoreCaptionSpeaksThePlayersLanguage) {
  // The caption over the score, as a player of each language reads it.
  const struct {
    const char* code;
    const char* caption;
  } cases[] = {{"en-US", "SCORE"},   {"fr-FR", "SCORE"}, {"de-DE", "PUNKTE"},
               {"fi-FI", "PISTEET"}, {"sv-SE", "POÄNG"}, {"pl-PL", "WYNIK"}};
  for (auto c : cases) {
    auto dir = Program::scratch("e2e-languages-score") / c.code;
    Program::fs::create_directories(dir / "save");
    std::ofstream(dir / "save" / "Vessa.json")
        << R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true}})";
    std::string out;
    EXPECT_EQ(runScript(dir, c.code,
                        "wait 0.3\ntapnode btnPlay\nwait 1\nexpect visible gameScreen\n"
                        "expect text txtScoreCaption " +
                            quoted(c.caption) + "\n",
                        out),
              0)
        << c.code << ": " << out;
  }
}
