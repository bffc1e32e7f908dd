// Replays: a recorded session played back headless ends in the same hashes as the session
// itself, stored recordings still play, a replay that goes astray is caught where it first
// differs, files that are not whole replays of this version are refused with a clear
// message, the last and the best replay are kept, and replaying writes nothing.
// V6_REGENERATE=1 records the stored replays anew from their scripts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/replay_file.h"
#include "app/replay_play.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

const std::string kBuild = V6_BUILD_DIR;

bool HavePictures() { return fs::exists(kBuild + "/cg/my.bmp"); }

// A program folder with the given records (empty when "") and the build's pictures, so
// that what is recorded in it plays the same in the build's own folder.
std::string RootWithPictures(const std::string& tag, const std::string& my_dat = "") {
  const std::string root = v6test::RootWithRecords(tag);
  fs::copy(kBuild + "/cg", root + "/cg",
           fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  if (!my_dat.empty()) v6test::WriteText(root + "/dat/my.dat", my_dat);
  return root;
}

// my.dat with every line 0 but the best score (line 24).
std::string RecordsWithBestScore(int32_t hi_score) {
  std::string my;
  for (int i = 0; i < 24; ++i)
    my += i == 2 ? "\r\n" : i == 23 ? std::to_string(hi_score) + "\r\n" : "0\r\n";
  return my;
}

// Runs `script` in a headless session of `root`, closes it, and gives the replay kept.
std::string Record(const std::string& root, const std::string& script, uint32_t seed) {
  {
    v6test::Session s(root, seed);
    s.Run(script);
    s.Run("close");
  }
  return v6test::ReadText(root + "/replays/last.v6r");
}

Replay Parsed(const std::string& bytes) {
  auto parsed = ParseReplay(bytes);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    ADD_FAILURE() << "the replay does not read: " << *error;
    return {};
  }
  return std::get<Replay>(parsed);
}

int Count(const Replay& r, const std::function<bool(const ReplayEvent&)>& pred) {
  int n = 0;
  for (const ReplayEvent& e : r.events) n += pred(e);
  return n;
}

// Whether some box stayed open over ticks: a tick between its opening and its reply.
bool TicksInsideABox(const Replay& r, const std::string& text) {
  bool open = false;
  for (const ReplayEvent& e : r.events) {
    if (e.op == ReplayOp::BoxOpen && e.text == text) open = true;
    if (e.op == ReplayOp::BoxReply) open = false;
    if (open && e.op == ReplayOp::Tick) return true;
  }
  return false;
}

TEST(Replay, StoredRecordingsPlayToEveryHashAndARecordingAnewGivesTheSameFile) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  struct Case {
    const char* name;
    uint32_t seed;
    std::function<bool(const Replay&)> covers;  // the stored run holds what it is for
  };
  const Case cases[] = {
      {"clear", 8,
       [](const Replay& r) {
         return TicksInsideABox(r, "GAME CLEAR!!") &&
                Count(r, [](const ReplayEvent& e) { return e.op == ReplayOp::Set; }) == 2;
       }},
      {"pause", 3,
       [](const Replay& r) {
         return Count(r, [](const ReplayEvent& e) {
                  return e.op == ReplayOp::KeyDown && e.a == 32;
                }) == 7;
       }},
      {"mouse", 5,
       [](const Replay& r) {
         return Count(r, [](const ReplayEvent& e) { return e.op == ReplayOp::MouseDown; }) == 6 &&
                Count(r,
                      [](const ReplayEvent& e) {
                        return e.op == ReplayOp::BoxReply &&
                               e.a == static_cast<int>(ModalReply::Yes);
                      }) == 1 &&
                TicksInsideABox(r, "最高スコア等の記録を初期状態に戻します") &&
                Count(r, [](const ReplayEvent& e) { return e.op == ReplayOp::MouseMove; }) == 4;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stored = v6test::FixturePath(std::string("replay/") + c.name + ".v6r");
    const std::string script =
        v6test::ReadText(v6test::FixturePath(std::string("replay/") + c.name + ".txt"));
    const std::string fresh = Record(RootWithPictures(c.name), script, c.seed);
    if (std::getenv("V6_REGENERATE")) v6test::WriteText(stored, fresh);
    const std::string bytes = v6test::ReadText(stored);
    EXPECT_EQ(fresh, bytes) << "rerun with V6_REGENERATE=1 after a deliberate change";

    const Replay r = Parsed(bytes);
    EXPECT_EQ(r.seed, c.seed);
    EXPECT_TRUE(c.covers(r));
    const ReplayOutcome out = VerifyReplay(r, kBuild);
    EXPECT_TRUE(out.verified()) << out.message;
    // One hash every 300 ticks and one at the close.
    const int64_t ticks = Count(r, [](const ReplayEvent& e) { return e.op == ReplayOp::Tick; });
    EXPECT_EQ(out.ticks, ticks);
    EXPECT_EQ(out.hashes, ticks / kReplayHashEvery + 1);
    EXPECT_GE(out.hashes, 2);
  }
}

// Random play of every kind the hosts deliver (keys held, repeated and let go, clicks and
// moves anywhere in the window, boxes answered after some ticks, test-only state changes)
// recorded and played back: whatever happened, the playback holds every hash.
TEST(Replay, RandomSessionsPlayBackToEveryHash) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  const char* keys[] = {"Enter", "Space", "Left", "Up", "Right", "Down", "C", "X", "Z"};
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    uint32_t x = seed * 2654435761u;
    const auto r = [&](uint32_t n) { return ((x = x * 1664525u + 1013904223u) >> 8) % n; };
    std::string script;
    for (int step = 0; step < 400; ++step) {
      const uint32_t what = r(20);
      if (what < 8) {
        script += "tick " + std::to_string(1 + r(6)) + "\n";
      } else if (what < 12) {
        script += std::string(r(3) ? "down " : "up ") + keys[r(9)] + "\n";
      } else if (what < 15) {
        script += "click " + std::to_string(r(620)) + " " + std::to_string(r(650)) + "\n";
      } else if (what < 17) {
        script += "move " + std::to_string(r(620)) + " " + std::to_string(r(650)) + "\n";
      } else if (what < 18) {
        script += "press " + std::to_string(r(620)) + " " + std::to_string(r(650)) + " right\n";
      } else if (what < 19) {
        script += std::string("answer ") + (r(2) ? "yes " : "no ") + std::to_string(r(4)) + "\n";
      } else {
        script += "set my.hi_score " + std::to_string(r(2000000)) + "\n";
      }
    }
    const Replay rec = Parsed(Record(RootWithPictures("random"), script, seed));
    const ReplayOutcome out = VerifyReplay(rec, kBuild);
    EXPECT_TRUE(out.verified()) << out.message;
    EXPECT_GE(out.hashes, 2);
  }
}

// A session that starts from records of its own: the replay carries them, plays the same
// in a folder with other records, and leaves that folder's files as they were.
TEST(Replay, APlaybackUsesTheRecordedRecordsAndWritesNothing) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  const std::string root = RootWithPictures("own", RecordsWithBestScore(600000));
  // cat3 shows from 600000 on: Right three times reaches it only with these records.
  const std::string bytes =
      Record(root,
             "tick 2\ndown Enter\nup Enter\ndown Right\nup Right\ndown Right\nup Right\n"
             "down Right\nup Right\ndown Enter\nup Enter\ntick 40\ndown Z\ntick 400\nup Z\ntick 5",
             21);
  const Replay r = Parsed(bytes);
  int64_t hi = -1;
  for (const auto& [field, value] : r.records.fields) {
    if (field == "hi_score") hi = value;
  }
  EXPECT_EQ(hi, 600000);

  const std::string other = RootWithPictures("other", RecordsWithBestScore(17));
  const std::string before = v6test::ReadText(other + "/dat/my.dat");
  const ReplayOutcome out = VerifyReplay(r, other);
  EXPECT_TRUE(out.verified()) << out.message;
  EXPECT_EQ(v6test::ReadText(other + "/dat/my.dat"), before);
  EXPECT_FALSE(fs::exists(other + "/記録.txt"));
  EXPECT_FALSE(fs::exists(other + "/replays"));
}

TEST(Replay, AReplayThatGoesAstrayIsCaughtWhereItFirstDiffers) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  const Replay base = Parsed(v6test::ReadText(v6test::FixturePath("replay/clear.v6r")));
  // The index of the first event from `from` on that `pred` takes.
  const auto first = [](Replay& r, const std::function<bool(const ReplayEvent&)>& pred,
                        size_t from = 0) {
    for (size_t i = from; i < r.events.size(); ++i) {
      if (pred(r.events[i])) return i;
    }
    ADD_FAILURE() << "no such event";
    return size_t{0};
  };
  struct Case {
    const char* what;
    std::function<void(Replay&)> change;
    int64_t first_bad, last_bad;  // where it must be caught
  };
  const Case cases[] = {
      {"a hash kept wrong",
       [&](Replay& r) {
         r.events[first(r, [](auto& e) { return e.op == ReplayOp::Hash; })].a ^= 1;
       },
       300, 300},
      {"Space where Enter was pressed",
       [&](Replay& r) {
         r.events[first(r, [](auto& e) { return e.op == ReplayOp::KeyDown; })].a = 32;
       },
       1, 300},
      {"a clock reading two seconds late",
       [&](Replay& r) {
         const size_t set = first(r, [](auto& e) { return e.op == ReplayOp::Set; });
         r.events[first(
                      r, [](auto& e) { return e.op == ReplayOp::Clock; }, set)]
             .a += 2000;
       },
       1, 300},
      {"the GAME CLEAR box's reply dropped",
       [&](Replay& r) {
         const size_t open = first(
             r, [](auto& e) { return e.op == ReplayOp::BoxOpen && e.text == "GAME CLEAR!!"; });
         size_t reply = open;
         while (r.events[reply].op != ReplayOp::BoxReply) ++reply;
         r.events.erase(r.events.begin() + static_cast<long>(reply));
       },
       1, 400},
      {"other records at the start",
       [](Replay& r) {
         for (auto& [field, value] : r.records.fields) {
           if (field == "hi_score") value = 900000;
         }
       },
       0, 300},
      {"a tick after the close", [](Replay& r) { r.events.push_back(ReplayEvent{}); }, 1, 400},
      {"cut before the close", [](Replay& r) { r.events.resize(r.events.size() - 3); }, 1, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replay r = base;
    c.change(r);
    // What is changed survives the file.
    const Replay changed = Parsed(FormatReplay(r));
    const ReplayOutcome out = VerifyReplay(changed, kBuild);
    EXPECT_FALSE(out.verified());
    EXPECT_TRUE(out.diverged);
    EXPECT_FALSE(out.message.empty());
    EXPECT_GE(out.bad_tick, c.first_bad) << out.message;
    EXPECT_LE(out.bad_tick, c.last_bad) << out.message;
  }
}

TEST(Replay, FilesThatAreNotWholeReplaysOfThisVersionAreRefusedWithAReason) {
  const std::string good = v6test::ReadText(v6test::FixturePath("replay/pause.v6r"));
  ASSERT_FALSE(std::holds_alternative<std::string>(ParseReplay(good)));
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"an empty file", "", "not a valkana6 replay"},
      {"a picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a valkana6 replay"},
      {"noise", noise, "not a valkana6 replay"},
      {"a later format version", replace("version 1\n", "version 2\n"), "format version 2"},
      {"no version", replace("version 1\n", "version one\n"), "no format version"},
      {"cut in the middle", good.substr(0, good.size() / 2), "cut short"},
      {"cut before its end line", good.substr(0, good.rfind("end ")), "cut short"},
      {"an end line that counts wrong", replace("\nend ", "\nend 1"), "the end line counts"},
      {"an event marked for the wrong tick", replace("\n5 tick\n", "\n6 tick\n"), "tick 6 after 5"},
      {"an unknown event", replace("\n5 tick\n", "\n5 jump\n"), "unknown event 'jump'"},
      {"a key code out of range", replace(" down 13\n", " down 999\n"), "bad key code"},
      {"a hash a digit short", replace(" hash 70c7fbc5cbade7e6\n", " hash 70c7fbc5cbade7e\n"),
       "bad hash"},
      {"a hash a digit long", replace(" hash 70c7fbc5cbade7e6\n", " hash 070c7fbc5cbade7e6\n"),
       "bad hash"},
      {"a broken escape in a text", replace("my name =", "my name =%G1"), "no record name"},
      {"text after the end", good + "0 tick\n", "text after the end line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto parsed = ParseReplay(c.bytes);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    const std::string& message = std::get<std::string>(parsed);
    EXPECT_FALSE(message.empty());
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
  // Cut at the end of any line but the last, or inside any line, a replay is refused as
  // cut short (or, inside its first line, as no replay at all).
  const size_t magic = std::string(kReplayMagic).size();
  for (size_t cut = 0; cut + 1 < good.size(); cut += good[cut] == '\n' ? 1 : 7) {
    const auto parsed = ParseReplay(good.substr(0, cut));
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << "taken when cut after " << cut;
    const std::string& message = std::get<std::string>(parsed);
    EXPECT_NE(message.find(cut < magic ? "not a valkana6 replay" : "cut short"), std::string::npos)
        << "cut after " << cut << ": " << message;
  }
}

TEST(Replay, TextsAndValuesComeBackFromTheFileAsTheyWent) {
  Replay r;
  r.seed = 4294967295u;
  r.score = -5;
  r.records.error = "記録が読めません 100% =\r\nend";
  r.records.name = "ねこ 2";
  r.records.fields = {{"hi_score", 2147483647}, {"keep1", -2147483648LL}};
  const std::string texts[] = {"", "GAME CLEAR!!", "確認\r最高スコア", "%41 =x", "a  b\tc"};
  for (const std::string& t : texts) {
    ReplayEvent open, save;
    open.op = ReplayOp::BoxOpen, open.text = t;
    save.op = ReplayOp::Save, save.flag = true, save.text = t;
    r.events.push_back(open);
    r.events.push_back(save);
  }
  ReplayEvent hash, tick, set, clock, press;
  hash.op = ReplayOp::Hash, hash.a = static_cast<int64_t>(0xfedcba9876543210ull);
  set.op = ReplayOp::Set, set.text = "my.stage_frame", set.a = -7;
  clock.op = ReplayOp::Clock, clock.a = -3;
  press.op = ReplayOp::MouseDown, press.a = -4, press.b = 651, press.c = 2;
  r.events.insert(r.events.end(), {tick, hash, set, clock, press, tick});

  const Replay back = Parsed(FormatReplay(r));
  EXPECT_EQ(back.seed, r.seed);
  EXPECT_EQ(back.score, r.score);
  EXPECT_EQ(back.records.error, r.records.error);
  EXPECT_EQ(back.records.name, r.records.name);
  EXPECT_EQ(back.records.fields, r.records.fields);
  ASSERT_EQ(back.events.size(), r.events.size());
  for (size_t i = 0; i < r.events.size(); ++i) {
    SCOPED_TRACE(i);
    const ReplayEvent &a = r.events[i], &b = back.events[i];
    EXPECT_EQ(b.op, a.op);
    EXPECT_EQ(b.a, a.a);
    EXPECT_EQ(b.b, a.b);
    EXPECT_EQ(b.c, a.c);
    EXPECT_EQ(b.flag, a.flag);
    EXPECT_EQ(b.text, a.text);
  }
  // The file is written the same way each time.
  EXPECT_EQ(FormatReplay(back), FormatReplay(r));
}

TEST(Replay, TheLastSessionIsKeptAndTheBestScoringOneUntilBeaten) {
  struct Case {
    const char* what;
    int32_t first, second;
    uint32_t best_seed;  // the session whose replay best.v6r holds
  };
  const Case cases[] = {
      {"a lower second score", 500, 200, 1},
      {"a higher second score", 200, 500, 2},
      {"a tie keeps the first", 300, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = v6test::RootWithRecords("kept");
    Record(root, "tick\nset my.score " + std::to_string(c.first) + "\ntick", 1);
    Record(root, "tick\nset my.score " + std::to_string(c.second) + "\ntick", 2);
    const Replay last = Parsed(v6test::ReadText(root + "/replays/last.v6r"));
    const Replay best = Parsed(v6test::ReadText(root + "/replays/best.v6r"));
    EXPECT_EQ(last.seed, 2u);
    EXPECT_EQ(last.score, c.second);
    EXPECT_EQ(best.seed, c.best_seed);
    EXPECT_EQ(best.score, std::max(c.first, c.second));
    EXPECT_FALSE(fs::exists(root + "/replays/last.v6r.new-" + std::to_string(getpid())));
  }
  // A best.v6r that does not read (another version, a broken file) gives way.
  const std::string root = v6test::RootWithRecords("kept_broken");
  fs::create_directories(root + "/replays");
  v6test::WriteText(root + "/replays/best.v6r", "valkana6 replay\nversion 9\n");
  Record(root, "tick", 4);
  EXPECT_EQ(Parsed(v6test::ReadText(root + "/replays/best.v6r")).seed, 4u);
  // What a session killed while it recorded left is cleared at the next close; a running
  // copy's recording stays.
  std::cout << std::flush;
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string killed = root + "/replays/recording.v6r.new-" + std::to_string(gone);
  const std::string running = root + "/replays/recording.v6r.new-1";  // init runs for ever
  v6test::WriteText(killed, "0 tick\n");
  v6test::WriteText(running, "0 tick\n");
  Record(root, "tick", 5);
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(running));
}

// The program itself: --verify-replay says how it went, and its exit status is 0 only
// when every hash held.
TEST(Replay, VerifyReplayOptionExitsZeroOnlyWhenEveryHashHolds) {
  if (!HavePictures()) GTEST_SKIP() << "the build has no generated pictures";
  const std::string dir = v6test::TempDir("verify_cli");
  const std::string good = v6test::ReadText(v6test::FixturePath("replay/mouse.v6r"));
  Replay astray = Parsed(good);
  for (ReplayEvent& e : astray.events) {
    if (e.op == ReplayOp::Hash) {
      e.a ^= 0x100;
      break;
    }
  }
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"good", good, 0, "verified: 2 hashes held over"},
      {"astray", FormatReplay(astray), 1, "went astray after tick 300: the state differs"},
      {"garbage", "GIF89a", 2, "not a valkana6 replay"},
      {"missing", "", 2, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir + "/" + c.name + ".v6r";
    if (std::string(c.name) != "missing") v6test::WriteText(file, c.bytes);
    const std::string out = dir + "/" + c.name + ".out";
    const std::string cmd = "timeout 120 '" + std::string(V6_GAME_EXE) + "' --root '" + kBuild +
                            "' --verify-replay '" + file + "' > '" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string said = v6test::ReadText(out);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace v6
