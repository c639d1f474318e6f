/*
 * Runs script text, option lists and the built program itself, and compares statuses, messages and
 * effects on the stage. A ScriptScene gives a script a headless app with a button and a hidden
 * panel; its run passes the text to Script::runText, where 0 means that no line that ran failed
 * and 1 that one did, with the reason in the failure string. The program tests start the binary
 * through the shell and read its exit status and output. The wall clock and added commands outlive
 * a scene, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mavik/text/MvkText.h"
#include "platform/app/Options.h"
#include "platform/app/Script.h"
#include "platform/files/RegularFile.h"
#include "platform/time/WallClock.h"
#include "support/Headless.h"
#include "support/SaveTestDir.h"

namespace {

// A small scene: a named button that counts its clicks, a hidden node.
struct ScriptScene : Headless {
  // 100 by 50 pixels, placed at (100, 200) below, so it covers x 100 to 200 and y 200 to 250. The
  // point 150 225 used by many scripts here is its centre.
  std::shared_ptr<BitmapNode> button = BitmapNode::create(solid(100, 50, 0xFFFFFFFF));
  std::shared_ptr<Node> hidden = Node::create();
  int clicks = 0;
  // The click handler keeps this, so a scene must stay where it was built. The panel is added
  // although invisible: that makes it hidden and not absent. The order of the two addChild calls
  // is what the tree dump test counts on.
  ScriptScene() {
    button->name = "btnPlay";
    button->x = 100, button->y = 200;
    button->on(EventType::Click, [this](Event&) { ++clicks; });
    hidden->name = "panel";
    hidden->visible = false;
    stage().addChild(button);
    stage().addChild(hidden);
  }
  // Lines are counted from 1 in each call, as every call is a text of its own, but the scene, its
  // clicks and its clock carry over from one call to the next.
  int run(const std::string& text, std::string& failure) {
    return Script::runText(*harness, text, "t.txt", failure);
  }
};

TEST(Script, DrivesTouchesAndChecks) {
  ScriptScene s;
  std::string failure;
  int status = s.run(
      "# a comment\n"
      "tap 150 225\n"
      "tapnode btnPlay\n"
      "expect visible btnPlay\n"
      "expect hidden panel\n"
      "expect absent btnNothing\n"
      "wait 0.5\n"
      "frames 3\n",
      failure);
  // The failure text is printed with the status, so a broken run says which line of the script
  // stopped it.
  EXPECT_EQ(status, 0) << failure;
  // One click from the tap at the button's centre and one from tapnode, which finds the button by
  // its name.
  EXPECT_EQ(s.clicks, 2);
  // In frames of a 60th: two for each of the two taps, 30 for half a second and 3 for the last
  // line, 37 in all. Checks take no time.
  EXPECT_NEAR(FrameClock::main().now(), (2 + 2 + 30 + 3) / 60.0, 1e-9);
}

TEST(Script, FailuresNameTheLineAndWhatWasFound) {
  struct Case {
    std::string text, failure;
  };
  for (auto c : {
           Case{"wait 1\nexpect visible panel\n", "t.txt:2: panel visible, found it hidden"},
           Case{"expect hidden btnPlay\n", "t.txt:1: btnPlay hidden, found it visible"},
           Case{"\n\nexpect absent btnPlay\n", "t.txt:3: btnPlay absent, found it visible"},
           Case{"expect visible nope\n", "t.txt:1: nope visible, found it absent"},
           Case{"expect text btnPlay \"Play\"\n",
                "t.txt:1: btnPlay with text \"Play\", found a node without text"},
           Case{"tapnode panel\n", "t.txt:1: a visible node named panel, found none"},
           Case{"jump 3\n", "t.txt:1: a command, found 'jump'"},
           Case{"tap 10\n", "t.txt:1: tap X Y (plain decimals within 100000 of 0), found 'tap 10'"},
           Case{"wait soon\n",
                "t.txt:1: wait SECONDS (0 to 86400, plain decimals), found 'wait soon'"},
           Case{"clock 30\n",
                "t.txt:1: clock +SECONDS or clock YYYY-MM-DDTHH:MM:SSZ, found 'clock 30'"},
           Case{"clock 2026-13-01T10:00:00Z\n",
                "t.txt:1: clock +SECONDS or clock YYYY-MM-DDTHH:MM:SSZ, found "
                "'clock 2026-13-01T10:00:00Z'"},
           Case{"expect text a \"open\n", "t.txt:1: a closing quote, found the end of the line"},
           Case{"key esc\n",
                "t.txt:1: key back|escape|left|right|up|down|enter|space|tab|shift+tab, found 'key "
                "esc'"},
           Case{"key tab tab\n",
                "t.txt:1: key back|escape|left|right|up|down|enter|space|tab|shift+tab, found 'key "
                "tab "
                "tab'"},
           Case{"pad x\n", "t.txt:1: pad up|down|left|right|a|b|start, found 'pad x'"},
           Case{"pad\n", "t.txt:1: pad up|down|left|right|a|b|start, found 'pad'"},
       }) {
    // A new scene for each case, so that a wait or a tap of one case can not change what the next
    // one finds.
    ScriptScene s;
    std::string failure;
    EXPECT_EQ(s.run(c.text, failure), 1) << c.text;
    EXPECT_EQ(failure, c.failure);
  }
}

// Times are bounded and never overflow into "no frame at all"; numbers are
// plain decimals; names are never empty.
TEST(Script, RefusesTimesPastADayAndNumbersThatAreNotPlainDecimals) {
  const std::string wait = "wait SECONDS (0 to 86400, plain decimals), found '";
  const std::string frames = "frames N (a whole number from 0 to 5184000), found '";
  const std::string tap = "tap X Y (plain decimals within 100000 of 0), found '";
  // Some of these are numbers to strtod but not plain decimals: exponents, nan, inf and hex.
  // Others are plain but out of range, such as -1, or 86400.5, which is half a second past a day.
  for (std::string line : {"wait 1e9", "wait nan", "wait inf", "wait -1", "wait 86400.5",
                           "wait 0x10", "wait 1e-3", "wait 1,5", "wait +", "wait 1.2.3"}) {
    ScriptScene s;
    std::string failure;
    EXPECT_EQ(s.run(line + "\n", failure), 1) << line;
    EXPECT_EQ(failure, "t.txt:1: " + wait + line + "'");
    // The line is refused before any frame runs, so the clock has not moved at all.
    EXPECT_EQ(FrameClock::main().now(), 0) << line;
  }
  // The limit is a day of frames, 86400 x 60 = 5184000, so 5184001 is the first whole number
  // refused. Unlike seconds, frames take no fraction.
  for (std::string line : {"frames 1e10", "frames 5184001", "frames 1.5", "frames -1"}) {
    ScriptScene s;
    std::string failure;
    EXPECT_EQ(s.run(line + "\n", failure), 1) << line;
    EXPECT_EQ(failure, "t.txt:1: " + frames + line + "'");
  }
  // The bound is checked for each coordinate, one step past it included, and nan is refused as not
  // being a plain decimal.
  for (std::string line : {"tap 1e300 0", "tap 100001 5", "tap 0 nan"}) {
    ScriptScene s;
    std::string failure;
    EXPECT_EQ(s.run(line + "\n", failure), 1) << line;
    EXPECT_EQ(failure, "t.txt:1: " + tap + line + "'");
  }
  ScriptScene s;
  std::string failure;
  // The quotes do give an argument, but an empty one. It is refused as a missing name and not
  // looked up, so it can not match a node that has no name.
  EXPECT_EQ(s.run("tapnode \"\"\n", failure), 1);
  EXPECT_EQ(failure, "t.txt:1: tapnode NAME, found 'tapnode \"\"'");
  EXPECT_EQ(s.clicks, 0);
  // Tiny and ordinary decimals are numbers, a day is the longest wait.
  EXPECT_EQ(s.run("wait 0.0000000000000000000000000000000000000000000000000000000000000000000"
                  "00000000000000000000000000000000000000000000000000000000000000000000000000"
                  "00000000000000000000000000000000000000000000000000000000000000000000000000"
                  "00000000000000000000000000000000000000000000000000000000000000000000000000"
                  "0000000000001\nwait .5\nframes 2\ntap +150 225.0\n",
                  failure),
            0)
      << failure;
  // The point +150 225.0 is the button's centre, so it clicks once. A leading plus and a decimal
  // part are allowed for coordinates, though not for window sizes.
  EXPECT_EQ(s.clicks, 1);
  // The conversion clamps and does not overflow: a day gives exactly the most frames, anything
  // longer gives the same number, and nan or a negative time gives none. Half a second is 0.5 x 60
  // = 30.
  EXPECT_EQ(Harness::framesIn(86400), Harness::MAX_FRAMES);
  EXPECT_EQ(Harness::framesIn(1e300), Harness::MAX_FRAMES);
  EXPECT_EQ(Harness::framesIn(std::nan("")), 0);
  EXPECT_EQ(Harness::framesIn(-5), 0);
  EXPECT_EQ(Harness::framesIn(0.5), 30);
}

// A failing line is quoted short and printable, whatever it holds.
TEST(Script, QuotesAtMostEightyCharactersOfABadLineAndSkipsAByteOrderMark) {
  ScriptScene s;
  std::string failure;
  std::string junk(1 << 20, 'z');
  // The quote holds 80 characters before the dots: the five of "wait " and 75 of the z's.
  EXPECT_EQ(s.run("wait " + junk + "\n", failure), 1);
  EXPECT_EQ(failure, "t.txt:1: wait SECONDS (0 to 86400, plain decimals), found 'wait " +
                         std::string(75, 'z') + "...'");
  // The length is passed because a C string would end at the zero byte. Both control bytes belong
  // to the first word, which is all that is quoted of an unknown command.
  EXPECT_EQ(s.run(std::string("jump\0\x01 3\n", 10), failure), 1);
  EXPECT_EQ(failure, "t.txt:1: a command, found 'jump\\x00\\x01'");
  EXPECT_EQ(s.run("\xEF\xBB\xBFtap 150 225\nexpect visible btnPlay\n", failure), 0) << failure;
  // The two runs before this failed without a tap, so the one click shows that the line behind the
  // mark ran as an ordinary tap.
  EXPECT_EQ(s.clicks, 1);
  // Only at the very start: elsewhere the mark is no command.
  EXPECT_EQ(s.run("wait 0\n\xEF\xBB\xBFtap 150 225\n", failure), 1);
}

// Every error line goes through the one excerpt: a megabyte line with raw
// ESC and BEL bytes prints about 80 characters, the bytes written out, for
// the wheel and for the commands the program adds (setscore, setboard) too.
TEST(Script, EveryCommandQuotesItsLineShortAndPrintable) {
  // An added command that returns false leaves only its usage in error; the script runner puts the
  // file and line in front and the quoted line behind. The list of commands is shared by all
  // scripts of the process.
  Script::addCommand("setscore", [](const std::vector<std::string>&, std::string& error) {
    error = "setscore N";
    return false;
  });
  // The control bytes stand at the front, so they fall inside the part that is quoted. Were they
  // behind the nines, the cut would remove them and the escaping would go untested.
  std::string hostile = "\x1b[2J\x07" + std::string(1 << 20, '9');
  struct Case {
    std::string line, expected;
  };
  for (const Case& c : {Case{"wheel 1 2 3 " + hostile,
                             "wheel X Y (plain decimals within 100000 of "
                             "0) DX DY (within 1000 notches), "},
                        Case{"setscore " + hostile, "setscore N, "}}) {
    ScriptScene s;
    std::string failure;
    EXPECT_EQ(s.run(c.line + "\n", failure), 1);
    // rfind from position 0 gives 0 only if the text begins with the expected words. The message
    // prints an excerpt, so that a broken limit does not fill the log with a megabyte.
    EXPECT_EQ(failure.rfind("t.txt:1: " + c.expected + "found '", 0), 0u) << excerpt(failure);
    // Room for the place, the usage and about 80 quoted characters. It is far below the length of
    // the line, so a quote that was not cut can not pass.
    EXPECT_LT(failure.size(), 250u);
    EXPECT_EQ(failure.find('\x1b'), std::string::npos);
    EXPECT_EQ(failure.find('\x07'), std::string::npos);
    EXPECT_NE(failure.find("\\x1b[2J\\x07"), std::string::npos) << failure;
  }
  // Later tests in this process would otherwise still find setscore as a command.
  Script::clearCommands();
  // The wheel turns within bounds.
  ScriptScene s;
  std::string failure;
  // 1001 is one notch past the bound and -1000 lies right on it, so the limit is inclusive and
  // holds in both directions.
  EXPECT_EQ(s.run("wheel 0 0 0 1001\n", failure), 1);
  EXPECT_EQ(s.run("wheel 0 0 0 -1000\n", failure), 0) << failure;
}

// Sizes and moments are plain digits in their one shape: no sign, no blank.
TEST(Script, WindowSizesAndMomentsTakePlainDigitsOnly) {
  // The quotes keep a blank inside the argument, where it is refused. The unquoted blank at the
  // end of one line only parts words, so that line is good and is the exception below. 239x400 is
  // one pixel too narrow.
  for (std::string line :
       {"window +480x+800", "window \" 480x800\"", "window \"480x 800\"", "window 480x800 ",
        "window 0480x0800x", "window 480X800", "window 99999999999x800", "window 239x400"}) {
    ScriptScene s;
    std::string failure;
    // Kept to show that a refused size leaves the stage as it was.
    int w = s.stage().stageWidth();
    EXPECT_EQ(s.run(line + "\n", failure), line == "window 480x800 " ? 0 : 1) << line;
    if (line != "window 480x800 ") {
      EXPECT_EQ(failure.rfind("t.txt:1: window WxH (240x400 to 16384x16384)", 0), 0u) << failure;
      EXPECT_EQ(s.stage().stageWidth(), w) << line;
    }
  }
  // Each has one fault: a sign, a month of one digit, 30 February, hour 24, no Z, and a blank in
  // place of the T. The script line quotes them, so that the blank does not split the last into
  // two arguments.
  for (std::string moment :
       {"+2026-03-07T10:00:00Z", "2026-3-07T10:00:00Z", "2026-02-30T10:00:00Z",
        "2026-03-07T24:00:00Z", "2026-03-07T10:00:00", "2026-03-07 10:00:00Z"}) {
    ScriptScene s;
    std::string failure;
    EXPECT_EQ(s.run("clock \"" + moment + "\"\n", failure), 1) << moment;
  }
  ScriptScene s;
  std::string failure;
  EXPECT_EQ(s.run("window 540x960\nclock 9999-12-31T23:59:59Z\n", failure), 0) << failure;
  EXPECT_EQ(s.stage().stageWidth(), 540);
  // The last second of the year 9999, which is 253402300799 seconds after 1970, in milliseconds.
  // The number is too large for 32 bits.
  EXPECT_EQ(WallClock::nowMs(), int64_t(253402300799000));
  // Back to the system clock. The setting belongs to the process, and the next test would
  // otherwise start in the year 9999.
  WallClock::set(std::nullopt);
}

TEST(Script, OnlyARegularFileOfASaneSizeIsAScript) {
  Headless h;
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "scripts";
  std::filesystem::create_directories(dir);
  // Each path stands for another way to be no script: a pipe on which a plain open would wait for
  // a writer, and a file too large to hold in memory for this purpose.
  std::string fifo = (dir / "pipe.txt").string(), big = (dir / "big.txt").string();
  // A pipe left by a run that broke off would make mkfifo fail, because it does not replace what
  // exists.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // One byte past the limit. The stream is a temporary, so the file is written out and closed by
  // the end of this statement.
  std::ofstream(big) << std::string(Script::MAX_BYTES + 1, '#');
  struct Case {
    std::string path, failure;
  };
  // The line in these messages is 0, as no line was read. /dev/zero has no end and the pipe has no
  // writer, so a reader that did not look at the kind of file first would hang here.
  for (auto c :
       {Case{"/dev/zero",
             "/dev/zero:0: a readable script, found that it is a character "
             "device, not a file"},
        Case{fifo, fifo + ":0: a readable script, found that it is a FIFO, not a file"},
        Case{dir.string(),
             dir.string() + ":0: a readable script, found that it is a folder, not a file"},
        Case{big, big + ":0: a readable script, found that it is larger than 4 MB, the "
                        "most it may hold"}}) {
    std::string failure;
    EXPECT_EQ(Script::run(*h.harness, c.path, failure), 1) << c.path;
    EXPECT_EQ(failure, c.failure);
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(big);
}

TEST(Script, ClockMovesTheCalendarTimeButNotTheFrameClock) {
  ScriptScene s;
  std::string failure;
  // 2026-03-07 10:00:00 UTC.
  const int64_t ten = 1772877600000;
  // A full moment sets the clock to a fixed time, which then stands still; that is why the next
  // lines can compare exactly.
  EXPECT_EQ(s.run("clock 2026-03-07T10:00:00Z\n", failure), 0) << failure;
  EXPECT_EQ(WallClock::nowMs(), ten);
  // Shifts add up and may be negative or fractions: 86370 seconds forward and half a second back
  // lead from 10:00:00 to 09:59:29.5 on the next day.
  EXPECT_EQ(s.run("clock +86370\nclock -0.5\n", failure), 0) << failure;
  EXPECT_EQ(WallClock::nowMs(), ten + 86370000 - 500);
  // The clock lines run no frame and do not touch the time that animations follow.
  EXPECT_EQ(FrameClock::main().now(), 0);
  // Following the system clock, a shift moves it just the same.
  WallClock::set(std::nullopt);
  int64_t before = WallClock::nowMs();
  EXPECT_EQ(s.run("clock +3600\n", failure), 0) << failure;
  // Real time passes between the two readings, so the shift can come out slightly more than an
  // hour but not less. The upper bound leaves a minute for a slow machine.
  EXPECT_GE(WallClock::nowMs() - before, 3600000);
  EXPECT_LT(WallClock::nowMs() - before, 3660000);
  WallClock::set(std::nullopt);
}

TEST(Script, QuotedTextsHoldLineBreaksQuotesAndBackslashes) {
  ScriptScene s;
  auto label = MvkText::create(0, 0, "Two lines\n\nthen \"a quote\" and \\", "_Heavitas", 20);
  label->name = "txtLabel";
  s.stage().addChild(label);
  std::string failure;
  EXPECT_EQ(
      s.run("expect text txtLabel \"Two lines\\n\\nthen \\\"a quote\\\" and \\\\\"\n", failure), 0)
      << failure;
  // The whole text must match with its line breaks. Neither a part of it nor breaks taken for
  // blanks will do.
  EXPECT_EQ(s.run("expect text txtLabel \"Two lines then\"\n", failure), 1);
}

TEST(Script, DragMovesThePointerAndQuitStops) {
  ScriptScene s;
  std::vector<Point> moves;
  // Moves are kept only while the pointer is down, so one that brings the pointer to the start
  // before the press is not counted.
  s.stage().on(EventType::Move, [&](Event& e) {
    if (s.stage().pointerIsDown()) moves.push_back({e.stageX, e.stageY});
  });
  std::string failure;
  // The last line would fail if it ran, since no node has that name. Status 0 therefore shows that
  // quit ends the script there.
  EXPECT_EQ(s.run("drag 0 0 60 30 0.1\nquit\nexpect visible nope\n", failure), 0) << failure;
  // A tenth of a second is 6 frames with one move each. The steps are even: the third is at 60 x 3
  // / 6 = 30 and the last is exactly on the target.
  ASSERT_EQ(moves.size(), 6u);
  EXPECT_DOUBLE_EQ(moves.back().x, 60);
  EXPECT_DOUBLE_EQ(moves[2].x, 30);
  EXPECT_TRUE(s.app->quitRequested());
}

TEST(Script, TheWheelAndNamesInsideNamedNodes) {
  ScriptScene s;
  auto list = Node::create();
  list->name = "listColors";
  auto item = BitmapNode::create(solid(40, 40, 0xFFFFFFFF));
  item->name = "btnPlay";  // a second btnPlay, inside the list
  // Well away from the first button, which ends at (200, 250), so a tap on one can not count for
  // the other.
  item->x = 300, item->y = 300;
  int inList = 0;
  item->on(EventType::Click, [&](Event&) { ++inList; });
  list->addChild(item);
  s.stage().addChild(list);
  std::vector<double> wheel;
  s.stage().on(EventType::Wheel, [&](Event& e) {
    wheel = {e.stageX, e.stageY, e.wheelX, e.wheelY};
  });
  std::string failure;
  // The path is followed from the list down to its child. A plain btnPlay would leave open which
  // of the two nodes is meant; the counts below show that only the inner one was clicked.
  EXPECT_EQ(s.run("tapnode listColors/btnPlay\nexpect visible listColors/btnPlay\n"
                  "wheel 10 20 0 -2\n",
                  failure),
            0)
      << failure;
  EXPECT_EQ(inList, 1);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_EQ(wheel, (std::vector<double>{10, 20, 0, -2}));
  // The panel exists and so do two nodes named btnPlay, but none of them is inside the panel, so
  // the path leads to nothing and is reported absent, not hidden.
  EXPECT_EQ(s.run("expect visible panel/btnPlay\n", failure), 1);
  EXPECT_EQ(failure, "t.txt:1: panel/btnPlay visible, found it absent");
  EXPECT_EQ(s.run("wheel 1 2 3\n", failure), 1);
}

TEST(Script, CoordinatesAreReferencePoints) {
  ScriptScene s;
  // The harness maps a script's point to the stage through this function. Unmapped, (75, 100)
  // would miss the button, which begins at x 100 and y 200, so the click proves that the mapping
  // was used.
  s.harness->refToStage = [](Point p) { return Point{p.x * 2, p.y * 2 + 10}; };
  std::string failure;
  EXPECT_EQ(s.run("tap 75 100\n", failure), 0);  // lands at (150, 210), on the button
  EXPECT_EQ(s.clicks, 1);
}

TEST(Script, TouchLinesAreFingersOfTheTouchScreenInReferencePoints) {
  ScriptScene s;
  s.harness->refToStage = [](Point p) { return Point{p.x * 2, p.y * 2 + 10}; };
  std::vector<std::pair<EventType, Point>> seen;
  // Only presses and releases are recorded, each with its type. The type is captured by value
  // because the loop variable changes and ends before the events come.
  for (EventType t : {EventType::Press, EventType::Release})
    s.stage().on(t, [&seen, t](Event& e) { seen.push_back({t, {e.stageX, e.stageY}}); });
  std::string failure;
  // Finger 4 taps the button (at (150, 210) on the stage); finger 9, down
  // meanwhile, is no second pointer.
  EXPECT_EQ(s.run("touch down 4 75 100\n"
                  "touch down 9 10 10\n"
                  "touch move 9 20 20\n"
                  "touch up 9 20 20\n"
                  "touch move 4 76 100\n"
                  "touch up 4 76 100\n",
                  failure),
            0)
      << failure;
  EXPECT_EQ(s.clicks, 1);
  // One press and one release, both from finger 4. Had finger 9 been taken for a pointer as well,
  // there would be four entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, EventType::Press);
  // The points are mapped as above: 75 x 2 = 150, 100 x 2 + 10 = 210, and the release at 76 x 2 =
  // 152. The tolerance leaves room for rounding on the way through the touch event.
  EXPECT_NEAR(seen[0].second.x, 150, 0.01);
  EXPECT_NEAR(seen[0].second.y, 210, 0.01);
  EXPECT_NEAR(seen[1].second.x, 152, 0.01);
  // In turn: a coordinate short, an unknown word, a negative finger, a finger with a fraction, one
  // number too many, an exponent, and a coordinate out of range. All of them get the same usage
  // line.
  for (const char* bad :
       {"touch down 1 2\n", "touch press 1 2 3\n", "touch up -1 2 3\n", "touch move 1.5 2 3\n",
        "touch down 1 2 3 4\n", "touch up 1 2 1e3\n", "touch down 1 200000 3\n"}) {
    EXPECT_EQ(s.run(bad, failure), 1) << bad;
    EXPECT_NE(failure.find("touch down|move|up ID X Y"), std::string::npos) << failure;
  }
}

TEST(TreeDump, DescribesEveryNodeInStagePixels) {
  ScriptScene s;
  auto j = s.harness->tree();
  EXPECT_EQ(j["type"], "Stage");
  auto& kids = j["children"];
  // The children come in the order they were added, with one node of the app itself in front, so
  // the scene's button is at 1 and its panel at 2.
  ASSERT_EQ(kids.size(), 3u);  // the core, the button, the panel
  EXPECT_EQ(kids[1]["name"], "btnPlay");
  EXPECT_EQ(kids[1]["type"], "Bitmap");
  EXPECT_EQ(kids[1]["x"], 100.0);
  EXPECT_EQ(kids[1]["width"], 100.0);
  EXPECT_EQ(kids[2]["visible"], false);
  // A node without text has no such key at all, which is not the same as an empty text.
  EXPECT_FALSE(kids[1].contains("text"));
}

TEST(Options, ParsesEveryOptionAndRejectsBadOnes) {
  Options o;
  std::string error;
  // Values are given in both forms, as the next argument and behind an equals sign, and switches
  // stand between them, so a switch must not swallow the argument after it.
  ASSERT_TRUE(
      Options::parse({"--size",      "540x960",  "--lang=fr-FR", "--seed",       "7",
                      "--headless",  "--frames", "10",           "--screenshot", "a.png",
                      "--dump-tree", "t.json",   "--save-dir",   "/tmp/s",       "--data-dir",
                      "d",           "--script", "s.txt",        "--skins",      "--verbose"},
                     o, error))
      << error;
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  EXPECT_TRUE(o.sizeGiven);
  // Parsed without a size, so that a size the user chose can be told from the default one.
  Options plain;
  ASSERT_TRUE(Options::parse({"--headless"}, plain, error));
  EXPECT_FALSE(plain.sizeGiven) << "a window that may fill a portrait screen";
  EXPECT_EQ(o.lang, "fr-FR");
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.frames, 10);
  EXPECT_TRUE(o.skins);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Values are quoted by the same rule as script lines, at most 80 characters with escapes counted
  // as written: "--f" is 3, "\x01" is 4, and so 73 of the y's fit before the dots.
  for (auto c : {Case{{"--size", "480"}, "bad value '480' for --size"},
                 Case{{"--size", "0x800"}, "bad value '0x800' for --size"},
                 Case{{"--frames", "-1"}, "bad value '-1' for --frames"},
                 Case{{"--seed"}, "--seed needs a value"},
                 Case{{"--fly"}, "unknown option '--fly' (try --help)"},
                 Case{{"--headless=yes"}, "--headless takes no value"},
                 Case{{"--frames", "5184001"}, "bad value '5184001' for --frames"},
                 Case{{"--frames", "0x10"}, "bad value '0x10' for --frames"},
                 Case{{"--scale", "0x2"}, "bad value '0x2' for --scale"},
                 Case{{"--scale", "2e0"}, "bad value '2e0' for --scale"},
                 Case{{"--scale", "inf"}, "bad value 'inf' for --scale"},
                 Case{{"--lang", "fr FR"}, "bad value 'fr FR' for --lang"},
                 Case{{"--lang", std::string(5000, 'x')},
                      "bad value '" + std::string(80, 'x') + "...' for --lang"},
                 Case{{"--script", std::string(5000, 's')},
                      "bad value '" + std::string(80, 's') + "...' for --script"},
                 Case{{std::string("--f\x01") + std::string(100, 'y')},
                      "unknown option '--f\\x01" + std::string(73, 'y') + "...' (try --help)"},
                 Case{{"--skins=1"}, "--skins takes no value"},
                 Case{{"--verbose=yes"}, "--verbose takes no value"}}) {
    // New options for each case, so nothing accepted in one can make up for what is missing in the
    // next.
    Options bad;
    EXPECT_FALSE(Options::parse(c.args, bad, error));
    EXPECT_EQ(error, c.error);
  }
  Options scaled;
  // The largest number of frames is itself allowed, the same day of 60 frames a second as in a
  // script. The scale may have a fraction but, as the cases above show, no exponent.
  ASSERT_TRUE(Options::parse({"--scale", "2.25", "--frames", "5184000"}, scaled, error)) << error;
  EXPECT_EQ(scaled.galleryScale, 2.25);
  EXPECT_EQ(*scaled.frames, 5184000);
  Options display;
  ASSERT_TRUE(Options::parse(
      {"--display-hz", "144", "--display-jitter", "0.2", "--record", "r.txt"}, display, error))
      << error;
  EXPECT_EQ(display.displayHz, 144);
  EXPECT_EQ(display.displayJitter, 0.2);
  EXPECT_EQ(display.record, "r.txt");
  // The rate stops at 1000 and can not be 0. The jitter has a bound of its own and means nothing
  // without a rate, which is another error than a bad value.
  for (auto c : {Case{{"--display-hz", "0"}, "bad value '0' for --display-hz"},
                 Case{{"--display-hz", "1001"}, "bad value '1001' for --display-hz"},
                 Case{{"--display-hz", "60", "--display-jitter", "0.6"},
                      "bad value '0.6' for --display-jitter"},
                 Case{{"--display-jitter", "0.1"}, "--display-jitter needs --display-hz"},
                 Case{{"--record", ""}, "bad value '' for --record"}}) {
    Options bad;
    EXPECT_FALSE(Options::parse(c.args, bad, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(Options, ThePlaytestsOptionsAndWhatTheyGoWith) {
  Options o;
  std::string error;
  // The levels are kept as the text that was given, here and in the lists below, and are not
  // expanded while parsing.
  ASSERT_TRUE(Options::parse({"--playtest", "0-30", "--games", "1000", "--bot", "greedy",
                              "--report", "out", "--jobs=4", "--seed", "3"},
                             o, error))
      << error;
  EXPECT_EQ(*o.playtest, "0-30");
  EXPECT_EQ(*o.games, 1000);
  EXPECT_EQ(o.bot, "greedy");
  EXPECT_EQ(o.report, "out");
  EXPECT_EQ(*o.jobs, 4);
  Options designer;
  ASSERT_TRUE(Options::parse({"--playtest", "4,13,20-23", "--levels", "mine.tsv", "--compare",
                              "other.tsv", "--moves", "moves.csv"},
                             designer, error))
      << error;
  EXPECT_EQ(*designer.playtest, "4,13,20-23");
  EXPECT_EQ(designer.levels, "mine.tsv");
  EXPECT_EQ(designer.compare, "other.tsv");
  EXPECT_EQ(designer.moves, "moves.csv");
  Options tuner;
  ASSERT_TRUE(Options::parse({"--tune", "1-30", "--bot", "lookahead", "--target", "95-30",
                              "--report", "tuned", "--levels", "mine.tsv"},
                             tuner, error))
      << error;
  EXPECT_EQ(*tuner.tune, "1-30");
  EXPECT_EQ(tuner.target, "95-30");
  Options watched;
  // A bot is also allowed with the sandbox, but there it must be a single one: "all" is refused in
  // the cases below.
  ASSERT_TRUE(Options::parse({"--sandbox", "24", "--bot", "lookahead"}, watched, error)) << error;
  EXPECT_EQ(watched.bot, "lookahead");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Bad values come first, then options without the mode they belong to, then modes that exclude
  // each other. --record is tried both before and after the other mode with the same answer, so
  // these pairs must be judged once the whole list is read, not as each option comes.
  for (auto c : {Case{{"--playtest", "all", "--games", "0"}, "bad value '0' for --games"},
                 Case{{"--playtest", "all", "--games", "100001"}, "bad value '100001' for --games"},
                 Case{{"--playtest", "all", "--bot", "smart"}, "bad value 'smart' for --bot"},
                 Case{{"--playtest", "all", "--jobs", "0"}, "bad value '0' for --jobs"},
                 Case{{"--playtest", ""}, "bad value '' for --playtest"},
                 Case{{"--report", "out"}, "--report goes with --playtest"},
                 Case{{"--jobs", "2"}, "--jobs goes with --playtest"},
                 Case{{"--bot", "random"}, "--bot goes with --playtest or --sandbox"},
                 Case{{"--levels", "mine.tsv"}, "--levels goes with --playtest"},
                 Case{{"--moves", "m.csv"}, "--moves goes with --playtest"},
                 Case{{"--tune", "0-3", "--compare", "x.tsv", "--target", "90-30"},
                      "--compare goes with --playtest"},
                 Case{{"--playtest", "all", "--tune", "0-3", "--target", "90-30"},
                      "--playtest and --tune go apart"},
                 Case{{"--tune", "0-3"}, "--tune needs --target P1-P2 (such as 90-30)"},
                 Case{{"--playtest", "0", "--target", "90-30"}, "--target goes with --tune"},
                 Case{{"--sandbox", "3", "--bot", "all"},
                      "--sandbox plays one bot: random, greedy or lookahead"},
                 Case{{"--playtest", "all", "--record", "r.txt"},
                      "--record goes with the game, not with --playtest"},
                 Case{{"--record", "r.txt", "--gallery", "g.png"},
                      "--record goes with the game, not with --gallery"},
                 Case{{"--gallery-ui", "g.png", "--record", "r.txt"},
                      "--record goes with the game, not with --gallery-ui"},
                 Case{{"--tile-contrast", "t.json", "--record", "r.txt"},
                      "--record goes with the game, not with --tile-contrast"}}) {
    Options bad;
    EXPECT_FALSE(Options::parse(c.args, bad, error));
    EXPECT_EQ(error, c.error);
  }
}

// Each run saves into a folder of its own test, never the user's: a game
// holds its save folder's lock while it runs.
std::string ownSaveFolder() {
  // The name comes from the test that is running, so this can be called only from inside a test;
  // elsewhere there is no current test to ask.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The result goes straight in front of a command, so the blank at its end is needed.
  return "env ONDRIX_SAVE_DIR=" + std::string(ONDRIX_TEST_TMP) + "/program/" + name + "-save ";
}

int runProgram(const std::string& args) {
  std::string cmd = ownSaveFolder() + std::string(ONDRIX_BINARY) + " " + args + " >/dev/null 2>&1";
  // The command goes through the shell, so callers must quote anything in args that the shell
  // would read. A run that did not exit by itself gives -1, which equals none of the statuses the
  // tests expect.
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, HeadlessRunsWriteScreenshotsAndFailExpectations) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "program";
  std::filesystem::create_directories(dir);
  std::string shot = (dir / "f.png").string();
  // Without this, a picture left by an earlier run could pass for one written now.
  std::filesystem::remove(shot);
  EXPECT_EQ(runProgram("--headless --frames 10 --screenshot " + shot), 0);
  std::ifstream png(shot, std::ios::binary);
  // A PNG opens with 8 signature bytes, then the length and name of its first chunk, 4 bytes each,
  // so the width is at 16 and the height at 20. A missing or shorter file leaves the stream
  // failed.
  char header[24] = {};
  png.read(header, 24);
  ASSERT_TRUE(png) << "no screenshot";
  // PNG stores numbers with the highest byte first. The cast to uint8_t matters because a char may
  // be negative and would then fill the upper bits with ones.
  auto be32 = [&](int at) {
    return (uint8_t(header[at]) << 24) | (uint8_t(header[at + 1]) << 16) |
           (uint8_t(header[at + 2]) << 8) | uint8_t(header[at + 3]);
  };
  // No --size was given, so this is the default size, 480 x 800.
  EXPECT_EQ(be32(16), 480u);
  EXPECT_EQ(be32(20), 800u);

  std::string script = (dir / "fail.txt").string();
  std::ofstream(script) << "wait 0.1\nexpect visible btnNowhere\n";
  // The three outcomes have their own statuses: 1 for a check that failed in a script, 2 for
  // options that can not be read, and 0 for a run that did what was asked, help included.
  EXPECT_EQ(runProgram("--headless --script " + script), 1);
  EXPECT_EQ(runProgram("--size nope"), 2);
  EXPECT_EQ(runProgram("--help"), 0);
}

// The program's output and status, with the environment given in front.
int runProgramFor(const std::string& env, const std::string& args, std::string& output) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "program";
  std::filesystem::create_directories(dir);
  // The log is named after the test, so two tests running side by side do not overwrite each
  // other's output.
  std::string log =
      (dir /
       (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log"))
          .string();
  // The save folder's env command stands first, so the text in env may be variables to set or a
  // further env command that removes some. The errors follow the normal output into the same log.
  std::string cmd =
      ownSaveFolder() + env + " " + std::string(ONDRIX_BINARY) + " " + args + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy of the carried data, to damage.
std::string dataCopy(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "program" / name;
  // The copy starts afresh, since a folder left by an earlier run may still hold that run's
  // damage. Only the copy is ever changed, not the source data.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir.parent_path());
  std::filesystem::copy(ONDRIX_SOURCE_DATA_DIR, dir, std::filesystem::copy_options::recursive);
  return dir.string();
}

// Every entry point reports what it can not do in one line naming the file,
// with status 3; none aborts.
TEST(Program, DamagedArtFontsOrTablesAreOneLineAndStatusThree) {
  std::string data = dataCopy("damaged");
  std::string sheet = (std::filesystem::path(data) / "sheet.png").string();
  // From here on the damage piles up in one copy, so the order of the steps matters: each run
  // meets what the earlier steps broke as well.
  std::ofstream(data + "/art/Star.svg") << "<svg";
  std::string out;
  EXPECT_EQ(runProgramFor("", "--data-dir " + data + " --gallery " + sheet, out), 3);
  // Only the beginning is compared, because the rest comes from whatever reads the SVG. The count
  // of line breaks then shows that the output is a single line.
  EXPECT_EQ(out.rfind("ondrix: " + data + "/art/Star.svg: Can not read art: ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

  std::filesystem::remove(data + "/art/Star.svg");
  EXPECT_EQ(runProgramFor("", "--data-dir " + data + " --gallery " + sheet, out), 3);
  EXPECT_EQ(out, "ondrix: Unknown art symbol: Star (no file " + data + "/art/Star.svg)\n");

  // Valid JSON, but with a number where the list should be. Star.svg is still missing at this
  // point, yet the catalogue is the one named, as it is read before the symbols.
  std::ofstream(data + "/art/catalogue.json") << "{\"symbols\": 3}";
  EXPECT_EQ(runProgramFor("", "--data-dir " + data + " --gallery " + sheet, out), 3);
  EXPECT_EQ(out, "ondrix: " + data +
                     "/art/catalogue.json: the art catalogue is damaged: it has no list "
                     "\"symbols\"\n");

  // First the font is gone, then it is there but no font; the two get different messages. The
  // catalogue is still broken, so this also shows that the font is reported ahead of it.
  std::filesystem::remove(data + "/fonts/Station.otf");
  EXPECT_EQ(runProgramFor("", "--data-dir " + data + " --gallery-ui " + sheet, out), 3);
  EXPECT_EQ(out, "ondrix: " + data + "/fonts/Station.otf: the game's font file is missing\n");
  std::ofstream(data + "/fonts/Station.otf") << "not a font";
  EXPECT_EQ(runProgramFor("", "--headless --data-dir " + data, out), 3);
  EXPECT_EQ(out, "ondrix: " + data +
                     "/fonts/Station.otf: the game's font file holds no font that can be read\n");

  // The good font is put back, or the next run would stop at it and not get as far as the level
  // table.
  std::filesystem::remove(data + "/fonts/Station.otf");
  std::filesystem::copy(std::string(ONDRIX_SOURCE_DATA_DIR) + "/fonts/Station.otf",
                        data + "/fonts/Station.otf");
  std::filesystem::remove(data + "/levels.tsv");
  // A folder under the table's name exists and so is not a missing file; the message has to say
  // what it is.
  std::filesystem::create_directory(data + "/levels.tsv");
  EXPECT_EQ(runProgramFor("", "--headless --sandbox 3 --data-dir " + data, out), 3);
  EXPECT_EQ(out, "ondrix: " + data + "/levels.tsv: the level table is a folder, not a file\n");
  std::filesystem::remove_all(data);
}

// --frames bounds a --script run too: it stops at whichever ends first.
// And a path an error line names is quoted printable.
TEST(Program, FramesBoundAScriptAndPathsArePrintedPrintable) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "program";
  std::filesystem::create_directories(dir);
  std::string script = (dir / "long.txt").string();
  // The wait takes 60 frames. With 30 frames the run ends inside it and the check that can not
  // hold is not reached, so the status is 0; with 90 it is reached and fails.
  std::ofstream(script) << "wait 1\nexpect visible nothingOfThatName\n";
  std::string out;
  EXPECT_EQ(runProgramFor("", "--headless --frames 30 --script " + script, out), 0) << out;
  EXPECT_EQ(runProgramFor("", "--headless --frames 90 --script " + script, out), 1) << out;
  // The folder does not exist, so the write must fail and the name must be printed. The single
  // quotes in the command keep the shell from reading the semicolon as the end of it.
  std::string hostile = (dir / "no-such-folder" / "\x1b]0;owned\x07.png").string();
  EXPECT_EQ(runProgramFor("", "--headless --frames 1 --screenshot '" + hostile + "'", out), 3);
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("cannot write "), std::string::npos) << out;
  EXPECT_NE(out.find("\\x1b]0;owned\\x07.png"), std::string::npos) << out;
}

TEST(Program, ARecordingThatCanNotBeWrittenOrAMalformedStartStopsTheStart) {
  std::string out, dir = std::string(ONDRIX_TEST_TMP) + "/program";
  // runProgramFor makes this folder before the program starts, so the recording is aimed at a
  // folder and can not be opened as a file. The script below can be written into it for the same
  // reason.
  EXPECT_EQ(runProgramFor("", "--headless --frames 1 --record " + dir, out), 3);
  EXPECT_EQ(out.rfind("ondrix: cannot record into " + dir + ": ", 0), 0) << out;
  std::string script = dir + "/bad-start.txt";
  std::ofstream(script) << "start size 480x800 seed many\nframes 1\n";
  // A start line that can not be read counts as a failed script, status 1, while a recording that
  // can not be opened is status 3.
  EXPECT_EQ(runProgramFor("", "--headless --script " + script, out), 1);
  EXPECT_EQ(out, script +
                     ":1: start [size WxH] [seed N] [clock YYYY-MM-DDTHH:MM:SS.mmmZ], found "
                     "'start size 480x800 seed many'\n");
}

TEST(Program, TooLargeASheetSaysSo) {
  std::string out, sheet = std::string(ONDRIX_TEST_TMP) + "/program/big-sheet.png";
  EXPECT_EQ(runProgramFor("", "--gallery " + sheet + " --scale 6", out), 3);
  EXPECT_NE(out.find("past the largest picture (32767 pixels a side)"), std::string::npos) << out;
  // The size is refused before anything is written, so no half-made picture is left behind.
  EXPECT_FALSE(std::filesystem::exists(sheet));
}

// Without --headless the game needs a display someone can see.
TEST(Program, NoDisplayIsStatusThree) {
  std::string out;
  // The variables are taken away for this run only, by a second env command inside the one that
  // sets the save folder.
  EXPECT_EQ(
      runProgramFor("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 2", out), 3);
  EXPECT_NE(out.find("ondrix: cannot open the display"), std::string::npos) << out;
}

}  // namespace

// Each key word reaches the stage as its key, Shift with shift+tab only.
TEST(Script, KeysReachTheStageWithTheirCodes) {
  ScriptScene s;
  std::vector<std::pair<int, bool>> keys;
  s.stage().on(EventType::KeyDown, [&](Event& e) { keys.push_back({e.keyCode, e.shiftKey}); });
  std::string failure;
  // The back key stands last because nobody on this stage takes it, and the run ends with it; a
  // key after it might not be heard.
  ASSERT_EQ(s.run("key left\nkey right\nkey up\nkey down\nkey enter\nkey space\nkey tab\n"
                  "key shift+tab\nkey back\n",
                  failure),
            0)
      << failure;
  // The second value is Shift. Tab comes twice with the same code, and only Shift tells the two
  // apart.
  std::vector<std::pair<int, bool>> expected = {
      {KEY_LEFT, false}, {KEY_RIGHT, false}, {KEY_UP, false},
      {KEY_DOWN, false}, {KEY_ENTER, false}, {KEY_SPACE, false},
      {KEY_TAB, false},  {KEY_TAB, true},    {KEY_BACK, false}};
  EXPECT_EQ(keys, expected);
  // Escape, like the back key, ends a run that nobody takes it in: a run of its own.
  ScriptScene e;
  keys.clear();
  e.stage().on(EventType::KeyDown, [&](Event& ev) { keys.push_back({ev.keyCode, ev.shiftKey}); });
  ASSERT_EQ(e.run("key escape\n", failure), 0) << failure;
  EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{KEY_ESCAPE, false}}));
}

// Each pad word is the controller's button, its key down then up, then a frame.
TEST(Script, PadButtonsReachTheStageAsTheControllersKeys) {
  ScriptScene s;
  std::vector<std::pair<int, bool>> keys;
  // Here the second value means down or up, not Shift as in the test before.
  s.stage().on(EventType::KeyDown, [&](Event& e) { keys.push_back({e.keyCode, true}); });
  s.stage().on(EventType::KeyUp, [&](Event& e) { keys.push_back({e.keyCode, false}); });
  std::string failure;
  // The b button is Escape, which ends the run when nobody takes it, so it is pressed last.
  ASSERT_EQ(s.run("pad up\npad down\npad left\npad right\npad a\npad start\npad b\n", failure), 0)
      << failure;
  std::vector<std::pair<int, bool>> expected;
  for (int key : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER, KEY_PAUSE, KEY_ESCAPE})
    expected.insert(expected.end(), {{key, true}, {key, false}});
  EXPECT_EQ(keys, expected);
}

// The forms a recorded session is written in: one input each, in stage pixels.
TEST(Script, RecordedInputsReachTheStageInPixelsOneByOne) {
  ScriptScene s;
  std::vector<std::string> heard;
  // Each entry written below begins with this word, so one list shows the order across all six
  // kinds of event.
  for (auto [type, what] : {std::pair{EventType::Press, "press"},
                            {EventType::Move, "move"},
                            {EventType::Release, "release"},
                            {EventType::Wheel, "wheel"},
                            {EventType::KeyDown, "down"},
                            {EventType::KeyUp, "up"}})
    s.stage().on(type, [&heard, what](Event& e) {
      std::ostringstream line;
      // The stage point, the vertical wheel and the key code are written for every event, whatever
      // its kind. A press therefore ends in "0 0", and a key event starts at "0,0".
      line << what << " " << e.stageX << "," << e.stageY << " " << e.wheelY << " " << e.keyCode
           << (e.shiftKey ? " shift" : "");
      heard.push_back(line.str());
    });
  std::string failure;
  // Half pixels and fractions of a notch arrive unrounded. Keys may be given by word or by number:
  // tab arrives as 9, and the large number is passed on unchanged.
  ASSERT_EQ(s.run("pointer move 150.5 225\npointer down 150.5 225\npointer up 151 226\n"
                  "pointer wheel 10 20 0 -1.5\nkeydown tab shift\nkeyup tab shift\n"
                  "keydown 1073741882\nkeyup 1073741882\n",
                  failure),
            0)
      << failure;
  EXPECT_EQ(heard, (std::vector<std::string>{"move 150.5,225 0 0", "press 150.5,225 0 0",
                                             "release 151,226 0 0", "wheel 10,20 -1.5 0",
                                             "down 0,0 0 9 shift", "up 0,0 0 9 shift",
                                             "down 0,0 0 1073741882", "up 0,0 0 1073741882"}));
  EXPECT_EQ(s.clicks, 1) << "the button got the press and the release";
  // A press the system took back ends as a release far outside, with no
  // click; with nothing pressed a cancel is nothing.
  heard.clear();
  ASSERT_EQ(s.run("pointer down 150.5 225\npointer cancel\npointer cancel\n", failure), 0)
      << failure;
  // One press and one release; the second cancel found nothing pressed and added no event.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], "press 150.5,225 0 0");
  // Only the minus sign of x is checked, which puts the release left of the stage. How far outside
  // it is does not matter to the test.
  EXPECT_EQ(heard[1].rfind("release -", 0), 0u) << heard[1];
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(s.app->quitRequested(), false);
  // The back key nobody holds back ends the program, as a key in a window does.
  ASSERT_EQ(s.run("keydown back\nkeyup back\nframes 5\n", failure), 0) << failure;
  EXPECT_TRUE(s.app->quitRequested());

  struct Case {
    std::string text, failure;
  };
  const std::string pointer =
      "pointer down|move|up X Y, pointer wheel X Y DX DY (plain decimals within 100000 of 0) or "
      "pointer cancel";
  const std::string key = "back|escape|left|right|up|down|enter|space|tab|CODE [shift]";
  for (auto c : {Case{"pointer down 1\n", pointer + ", found 'pointer down 1'"},
                 Case{"pointer jump 1 2\n", pointer + ", found 'pointer jump 1 2'"},
                 Case{"pointer move 1 200001\n", pointer + ", found 'pointer move 1 200001'"},
                 Case{"pointer wheel 1 2 3\n", pointer + ", found 'pointer wheel 1 2 3'"},
                 Case{"pointer cancel 1\n", pointer + ", found 'pointer cancel 1'"},
                 Case{"keydown esc\n", "keydown " + key + ", found 'keydown esc'"},
                 Case{"keyup 99999999999\n", "keyup " + key + ", found 'keyup 99999999999'"},
                 Case{"keydown tab ctrl\n", "keydown " + key + ", found 'keydown tab ctrl'"}}) {
    // Each case has its own scene, and a refused line must name the usage of its own command:
    // keydown and keyup share their list of keys but not the first word.
    ScriptScene bad;
    EXPECT_EQ(bad.run(c.text, failure), 1) << c.text;
    EXPECT_EQ(failure, "t.txt:1: " + c.failure);
  }
}

TEST(Script, ARecordingsStartIsReadBeforeTheGameAndOnlyAtTheTop) {
  std::string failure;
  Script::Start start;
  // Comments and blank lines may stand above the start. The second start comes after a command and
  // is ignored here, so the seed is 12 and not 13.
  ASSERT_TRUE(
      Script::readStart("# a heading\n\nstart size 540x960 seed 12 clock "
                        "2026-03-07T10:00:00.250Z\nframes 1\nstart seed 13\n",
                        "r.txt", start, failure))
      << failure;
  EXPECT_EQ(start.width, 540);
  EXPECT_EQ(start.height, 960);
  EXPECT_EQ(start.seed, 12u) << "a start past the first command is no start";
  // 10:00:00 on that day is 1772877600000, and the fraction .250 adds 250 milliseconds.
  EXPECT_EQ(start.clockMs, 1772877600250);
  Script::Start none;
  // A text without a start line is no error. The fields simply stay empty, so the caller can tell
  // what was not given.
  ASSERT_TRUE(Script::readStart("frames 1\n", "r.txt", none, failure));
  EXPECT_FALSE(none.width || none.seed || none.clockMs);
  for (const char* bad : {"start size 10x10\n", "start seed\n", "start clock 2026-03-07\n",
                          "start colour red\n", "start seed -4\n"}) {
    Script::Start s;
    EXPECT_FALSE(Script::readStart(bad, "r.txt", s, failure)) << bad;
    EXPECT_EQ(failure.rfind("r.txt:1: start [size WxH] [seed N] [clock ", 0), 0) << failure;
  }
  // Running, the start is passed over at the top and refused below.
  ScriptScene s;
  // Several start lines may follow each other as long as no other command came before them.
  // Running the text does not apply them; it only lets them pass.
  EXPECT_EQ(s.run("start seed 3\nstart size 480x800\nframes 1\n", failure), 0) << failure;
  EXPECT_EQ(s.run("frames 1\nstart seed 3\n", failure), 1);
  EXPECT_EQ(failure, "t.txt:2: start before any other command, found it after one");
}

// Every number of a start line goes through the one plain-number reader:
// a size that wraps a 32-bit reading is refused, not read as a small one.
TEST(Script, ARecordingsStartSizeIsReadAsPlainDigitsWithinTheDevicesBounds) {
  // 4294967360 is 2^32 + 64, so cut to 32 bits it would be 64, the smallest size allowed. 16385
  // and 63 lie just outside the bounds, and the last size is refused for its many zeros although
  // its value would be 480.
  for (const char* bad : {"start size 4294967360x4294967360\n", "start size 4294967360x800\n",
                          "start size 480x4294967360\n", "start size 16385x800\n",
                          "start size 63x800\n", "start size +480x800\n", "start size 480x800x\n",
                          "start size 00000000000000000480x800\n"}) {
    Script::Start start;
    std::string failure;
    EXPECT_FALSE(Script::readStart(bad, "r.txt", start, failure)) << bad;
    // The width stays empty even where only the height is bad, so half a size is not taken over.
    EXPECT_FALSE(start.width) << bad;
  }
  Script::Start start;
  std::string failure;
  // Both bounds are themselves allowed. The smallest side is 64 here, less than the 240 x 400 of
  // the window command.
  ASSERT_TRUE(Script::readStart("start size 16384x64\n", "r.txt", start, failure)) << failure;
  EXPECT_EQ(start.width, 16384);
  EXPECT_EQ(start.height, 64);
}

// A recorded session is input only: a line that writes a file or sets the
// game's state is refused, naming it, before any line runs. The same lines
// in a script written by hand run.
TEST(Script, ARecordingThatWritesFilesOrSetsTheGameIsRefusedBeforeAnythingRuns) {
  SaveTestDir dir;
  std::string victim = dir.file("profile");
  for (std::string line :
       {"screenshot " + victim, "dumptree " + victim, std::string("setthing 7")}) {
    ScriptScene s;
    int set = 0;
    // A fixture is a command that sets the game's state, and it is registered apart from ordinary
    // commands so that a recording can be denied it. The handler keeps a reference to set, which
    // lives only for this round.
    Script::addFixture("setthing", [&](const std::vector<std::string>&, std::string&) {
      ++set;
      return true;
    });
    // Written again each round, because the run by hand at the end of the round before may have
    // replaced it.
    SaveTestDir::write(victim, "the user's own bytes");
    // The forbidden line is the fourth and the tap the second. A check made line by line would
    // have clicked the button before it got there.
    std::string text = "start size 480x800 seed 1\ntap 150 225\nframes 2\n" + line + "\nframes 1\n";
    Script::Start start;
    std::string failure;
    // The start is read before the game exists and the text is run later, and each of the two
    // refuses by itself, so neither relies on the other having been called.
    EXPECT_FALSE(Script::readStart(text, "r.txt", start, failure)) << line;
    EXPECT_EQ(failure, "r.txt:4: input only in a recorded session (it opens with start), found '" +
                           excerpt(line) +
                           "' (the replay takes --screenshot FILE and --dump-tree FILE)");
    // The clock is compared with its value just before the run: the frames of the third line must
    // not have passed either.
    double before = FrameClock::main().now();
    EXPECT_EQ(Script::runText(*s.harness, text, "r.txt", failure), 1) << line;
    EXPECT_EQ(failure.rfind("r.txt:4: input only in a recorded session", 0), 0u) << failure;
    EXPECT_EQ(s.clicks, 0) << "nothing ran: " << line;
    EXPECT_EQ(FrameClock::main().now(), before) << line;
    EXPECT_EQ(set, 0) << line;
    EXPECT_EQ(SaveTestDir::read(victim), "the user's own bytes") << line;

    // By hand, without a start, every command is the script's own.
    EXPECT_EQ(Script::runText(*s.harness, line + "\n", "t.txt", failure), 0) << failure;
    // The same line does work when allowed: the fixture ran once, or the file no longer holds its
    // old bytes. Without this, the refusal above could pass for a line that does nothing anyway.
    EXPECT_TRUE(line == "setthing 7" ? set == 1
                                     : SaveTestDir::read(victim) != "the user's own bytes")
        << line;
    // Must come before set goes out of scope, as the registered handler still refers to it. It
    // also lets the next round register the name anew.
    Script::clearCommands();
  }
  // Checks are input-free: a recording may hold them.
  ScriptScene s;
  std::string failure;
  EXPECT_EQ(s.run("start seed 1\nexpect visible btnPlay\nframes 1\n", failure), 0) << failure;
}

TEST(Script, ARecordingsLastLineCutOffIsNotRunAPlainScriptsIs) {
  struct Case {
    std::string text;
    int frames;
  };
  // A line is complete only with its line break. With a start the unfinished "frames 3" is dropped
  // and 2 frames run; with the break, or without a start, 2 + 3 = 5 run. The cut "pointer do"
  // would be an error if it were read.
  for (auto c : {Case{"start seed 1\nframes 2\nframes 3", 2},  // killed while writing "frames 30"
                 Case{"start seed 1\nframes 2\nframes 3\n", 5},
                 Case{"frames 2\nframes 3", 5},  // a script written by hand
                 Case{"start seed 1\npointer do", 0}}) {
    ScriptScene s;
    int frames = 0;
    // Counts the frames that really ran, since status 0 alone would not tell a dropped line from
    // one that was run.
    s.stage().on(EventType::EnterFrame, [&](Event&) { ++frames; });
    std::string failure;
    EXPECT_EQ(s.run(c.text, failure), 0) << failure;
    EXPECT_EQ(frames, c.frames) << c.text;
  }
}

TEST(Script, TheClockTakesMillisecondsAndMomentsReadBack) {
  ScriptScene s;
  std::string failure;
  EXPECT_EQ(s.run("clock 2026-03-07T10:00:00.007Z\n", failure), 0) << failure;
  EXPECT_EQ(WallClock::nowMs(), 1772877600007);
  // Each value is written as a moment and read back unchanged. 0 is the start of 1970,
  // 951782400999 falls on 29 February 2000, and -1 is the last millisecond of 1969, where rounding
  // towards zero would give the wrong second.
  for (int64_t ms : {int64_t(1772877600007), int64_t(0), int64_t(951782400999), int64_t(-1)}) {
    std::string moment = Script::momentText(ms);
    ASSERT_EQ(s.run("clock " + moment + "\n", failure), 0) << moment << ": " << failure;
    EXPECT_EQ(WallClock::nowMs(), ms) << moment;
  }
  // The milliseconds are padded to three digits; 7 written as .7 would be refused when read back.
  EXPECT_EQ(Script::momentText(1772877600007), "2026-03-07T10:00:00.007Z");
  // Two digits, four digits, a comma and a letter among the seconds. None of these texts ends in a
  // line break, yet each is run and refused, because they have no start line.
  for (const char* bad : {"clock 2026-03-07T10:00:00.07Z", "clock 2026-03-07T10:00:00.0070Z",
                          "clock 2026-03-07T10:00:00,007Z", "clock 2026-03-07T10:00:0a.007Z"})
    EXPECT_EQ(s.run(bad, failure), 1) << bad;
  WallClock::set(std::nullopt);
}
