// The order in which the window hands keys and mouse events to the engine: each case plays
// events made, the page's reports and the time passing against the line, the way the shell pumps
// it, and reads what went on to the engine, in order.
#include "platform/shell/input_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace zelkor {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A script of what happens, words apart:
//   k  a key event made          b  a button event made        p  pointer motion made
//   c  a press of the right button (a context press: the engine may bring its menu up)
//   x  a button event the toolkit gives elsewhere (it goes on, but never reaches the view: a
//      popup's grab, the focus gone to another window)
//   m  the window has answered a context menu the engine asked for
//   r<document>:<keys>:<buttons>[:<menus>]  the page's report      t<ms>  the time passing
//   busy  the page is known to be still at work
//   P  the X server makes a press over the window and a window manager holds it: the window sees
//      it made, and is given it later by
//   B  the oldest press made by P given to the window (at the moment it was made)
//   s  the X server gives on the release after the presses made so far (they are settled)
//   o  pointer motion the toolkit gives another window (a popup's grab)
//   D  the engine begins a drag of the page's        E  the engine's drag ends
// Every event is made at the moment the script has reached (t moves the X server's clock too).
// The page has said hello from its document "a" (its counts at 0) before each script starts.
// The answer: the letters of the events that went on to the engine, in the order they went.
struct Shell {
  steady_clock::time_point now{};
  InputLine line{[this] { return now; }};
  std::deque<char> held;
  std::deque<std::uint32_t> pressed;  // the moments of the presses made by P, not given yet
  std::string handed;
  std::vector<std::string> given_up;  // what each wait the bound ended was waiting for

  Shell() { play("ra:0:0"); }

  static InputLine::Kind kind(char letter) {
    if (letter == 'k') return InputLine::Kind::key;
    if (letter == 'p' || letter == 'o') return InputLine::Kind::pointer;
    return InputLine::Kind::button;
  }

  // The X server's clock: the script's moment, in milliseconds, past the point where it wraps.
  std::uint32_t server_time() const {
    return 0xFFFFF000u +
           static_cast<std::uint32_t>(
               std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count());
  }

  void hand(char letter) {
    handed.push_back(letter);
    if (letter != 'x' && letter != 'p' && letter != 'o')
      line.reached(kind(letter), {letter}, letter == 'c');
  }

  void pump() {
    while (line.next()) {
      hand(held.front());
      held.pop_front();
    }
    if (auto what = line.given_up()) given_up.push_back(*what);
  }

  void play(const std::string& script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
      const char what = word[0];
      if (word == "busy") {
        line.page_busy();
      } else if (what == 't') {
        now += milliseconds(std::stoi(word.substr(1)));
      } else if (word == "m") {
        line.menu_answered();
      } else if (word == "D") {
        line.drag_began();
      } else if (word == "E") {
        line.drag_ended();
      } else if (what == 'r') {
        const auto first = word.find(':');
        const auto second = word.find(':', first + 1);
        const auto third = word.find(':', second + 1);
        line.report(word.substr(1, first - 1), std::stoull(word.substr(first + 1, second)),
                    std::stoull(word.substr(second + 1, third)),
                    third == std::string::npos ? 0 : std::stoull(word.substr(third + 1)));
      } else if (word == "P") {
        pressed.push_back(server_time());
        line.press_on_the_way(server_time(), "P");
      } else if (word == "s") {
        line.presses_settled(server_time());
      } else if (word == "o") {
        handed.push_back(what);
        line.passed_by(kind(what), server_time());
      } else {
        std::uint32_t time = server_time();
        if (what == 'B') {
          time = pressed.front();
          pressed.pop_front();
        }
        const auto arrival = line.arrive(kind(what), time);
        if (arrival.now) {
          hand(what);
        } else {
          held.insert(held.begin() + static_cast<std::ptrdiff_t>(arrival.place), what);
        }
      }
      pump();
    }
  }
};

TEST(InputLine, EachEventGoesOnOnlyOnceThePageHasTakenEveryEventOfTheOtherKindBeforeIt) {
  struct Case {
    const char* what;
    const char* script;
    const char* handed;
  };
  const std::vector<Case> cases = {
      {"keys alone go on at once", "k k k k", "kkkk"},
      {"a click alone goes on at once", "b b", "bb"},
      {"a click waits for the keys before it", "k k b b", "kk"},
      {"... until the page has taken them all", "k k b b ra:1:0", "kk"},
      {"... and then goes on", "k k b b ra:1:0 ra:2:0", "kkbb"},
      {"a key after a click waits for the click", "b b k k ra:0:1", "bb"},
      {"... and goes on once the page took it", "b b k k ra:0:2", "bbkk"},
      {"keys after a waiting click wait behind it", "k b k k ra:1:0", "kb"},
      {"... and go on once the click is taken", "k b k k ra:1:0 ra:1:1", "kbkk"},
      {"the amount, a click, the next field's keys", "k k k b b k k ra:3:0 ra:3:2 ra:5:2",
       "kkkbbkk"},
      {"motion passes waiting keys", "b k p ra:0:0", "bp"},
      {"motion keeps its place behind a waiting press", "k b p p", "k"},
      {"... a drag's moves after its press", "k b p p ra:1:0", "kbpp"},
      // a page stalled for seconds on a busy machine: the order holds
      {"a stall of seconds holds the click", "k k b t3400 t3400 ra:1:0 t5000", "kk"},
      {"... until the page catches up", "k k b t3400 t3400 ra:1:0 t5000 ra:2:0", "kkb"},
      // the page never reports an event: the bound of silence ends the wait
      {"a key the page never reports holds up to the bound", "k b t7999", "k"},
      {"... and no longer", "k b t7999 t1", "kb"},
      {"... each report starts the bound again", "k k b t6000 ra:1:0 t6000", "kk"},
      {"... counted from the last report", "k k b t6000 ra:1:0 t8000", "kkb"},
      // a page still at work past the bound (its process not answering) keeps the order
      {"a page at work starts the bound again", "k b t7999 busy t7999", "k"},
      {"... and it ends a bound after", "k b t7999 busy t8000", "kb"},
      {"after the bound the next key waits for the click", "k b k t8000", "kb"},
      {"... and goes on once it is reported", "k b k t8000 ra:0:1", "kbk"},
      {"a key the page reports after the bound is not counted twice", "k b t8000 ra:1:0 k b ra:1:1",
       "kbk"},
      {"... the next click waits for the next key", "k b t8000 ra:1:0 k b ra:1:1 ra:2:1", "kbkb"},
      // a new document starts its counts afresh
      {"a reload: what went before counts as taken", "k k b rnew:0:0", "kkb"},
      {"... and its own reports count from there", "k k rnew:0:0 k b rnew:1:0", "kkkb"},
      // events that never reach the view are not waited for
      {"a press a popup's grab took holds nothing", "x k k", "xkk"},
      {"... and nothing waits on it", "k x ra:1:0 b k ra:1:1", "kxbk"},
      // a key the test tool put straight on the view, reported with the line's own
      {"a report of more than reached lines the counts up", "ra:1:0 k b", "k"},
      {"... and the line's own key is counted from there", "ra:1:0 k b ra:2:0", "kb"},
      // every button the page reports as a press or release of its own: the middle, back and
      // forward buttons as the first; a button pressed while another is held (a chord)
      {"a middle click then keys", "b b k k ra:0:1 ra:0:2", "bbkk"},
      {"a chord of two buttons then keys", "b b b b k ra:0:4", "bbbbk"},
      {"a double click then keys", "b b b b k ra:0:3", "bbbb"},
      {"... the key once the last release is reported", "b b b b k ra:0:4", "bbbbk"},
      {"a triple click then keys", "b b b b b b k k ra:0:6", "bbbbbbkk"},
      // the right button: the engine takes no mouse event while its context menu is up, so
      // the release waits for the press's report with its menu and the window's answer
      {"a right-click: the release waits for the press", "c b k", "c"},
      {"... and for the window's answer to its menu", "c b k ra:0:1:1", "c"},
      {"... then goes on, and the key once it is reported", "c b k ra:0:1:1 m ra:0:2:1", "cbk"},
      {"... the answer may come before the report", "c b k m ra:0:1:1 ra:0:2:1", "cbk"},
      {"a right press the engine gave no menu", "c b k ra:0:1:0 ra:0:2:0", "cbk"},
      {"motion waits for the menu too", "c p p ra:0:1:1", "c"},
      {"... and goes on with the answer", "c p p ra:0:1:1 m", "cpp"},
      {"keys typed before the right-click go first", "k k c b ra:2:0", "kkc"},
      {"... and its release after the menu", "k k c b ra:2:0 ra:2:1:1 m", "kkcb"},
      {"two right-clicks in a row", "c b c b k ra:0:1:1 m ra:0:2:1 ra:0:3:1 m ra:0:4:2", "cbcbk"},
      {"a left and right chord then keys",
       "b c b b k k ra:0:1 ra:0:2:1 m ra:0:3:1 ra:0:4:1 ra:2:4:1", "bcbbkk"},
      {"a right and left chord then keys", "c b b b k ra:0:1:1 m ra:0:2:1 ra:0:3:1 ra:0:4:1",
       "cbbbk"},
      {"a menu the menu key brought holds the mouse", "k ra:1:0:1 b p", "k"},
      {"... until the window answered it", "k ra:1:0:1 b p m", "kbp"},
      {"a reload ends a menu's hold", "c b rnew:0:0:0", "cb"},
      // events the toolkit handles between a press and the keys after it (a keyboard mapping
      // changed, the focus gone and back) are not on the line: the keys still wait for the press
      {"a press, a grab's release, keys", "b x k ra:0:1", "bxk"},
      {"keys after a press whose release went to another window wait for the press", "b x k k",
       "bx"},
      // a press a window manager holds (to give the window the focus) while the X server goes on
      // delivering the keys made after it, as on a busy machine or while the manager reloads a
      // keyboard mapping another program changed: the keys wait until the press is given
      {"keys after a press on its way wait for it", "P k k", ""},
      {"... the press goes on ahead of them once it comes", "P k k B", "B"},
      {"... and they once the page took it", "P k k B ra:0:1", "Bkk"},
      {"... keys made a moment later too", "P t1 k t1 k B ra:0:1", "Bkk"},
      {"a click on its way: its release goes ahead of the keys too", "P k B b ra:0:1", "Bb"},
      {"... and the keys once both are taken", "P k B b ra:0:1 ra:0:2", "Bbk"},
      {"keys typed before the press go first", "k P k B", "k"},
      {"... the press once they are taken", "k P k B ra:1:0", "kB"},
      {"... and the keys after it after the press", "k P k B ra:1:0 ra:1:1", "kBk"},
      {"two presses on their way, a key after each", "P k t1 P k B ra:0:1 B ra:1:1 ra:1:2", "BkBk"},
      {"a press on its way holds no motion", "P p p", "pp"},
      // a press on its way that is given elsewhere (to the manager itself, another window)
      {"the release the X server gave on after it lets the keys go", "P k k s", "kk"},
      {"a later move of the pointer lets them go", "P k t1 p", "pk"},
      {"... but not a move of the press's own moment", "P k p", "p"},
      {"... nor one while the press is held", "P p k", "p"},
      {"a later move given to a popup lets them go", "P k t1 o", "ok"},
      {"a later press: keys before it go first", "P k t5 b", "k"},
      {"... and it once they are taken", "P k t5 b ra:1:0", "kb"},
      // a drag the engine begins: it hands the page no button event until the drag ends, also
      // none of those it was handed just before it began (a flick let go at once, then a click)
      {"a flick, a click, keys: the engine began its drag after them", "b ra:0:1 b b b D k k",
       "bbbbkk"},
      {"... the page's late report of the flick's release counts nothing twice",
       "b ra:0:1 b b b D ra:0:2 k k", "bbbbkk"},
      {"buttons during a drag hold no key", "b ra:0:1 D b k", "bbk"},
      {"after the drop the page's buttons are waited for again", "b ra:0:1 D b E k b ra:1:1 k",
       "bbkb"},
      {"... and go on once reported", "b ra:0:1 D b E k b ra:1:1 ra:1:2 k", "bbkbk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.script);
    Shell shell;
    shell.play(c.script);
    EXPECT_EQ(shell.handed, c.handed);
    // Where no time passes, no wait has run out its bound: the page reported what it was given.
    if (std::string(" ").append(c.script).find(" t") == std::string::npos) {
      EXPECT_EQ(shell.given_up, std::vector<std::string>{});
    }
  }
}

// The bound ends a wait only for what the page never reports, and names it for the log.
TEST(InputLine, AWaitTheBoundEndsNamesTheEventItWaitedFor) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> given_up;
  };
  const std::vector<Case> cases = {
      {"a key never reported", "k b t8000", {"k"}},
      {"a right press never reported", "c b t8000", {"c"}},
      {"a menu never answered", "c b ra:0:1:1 t8000", {"answer to the page's context menu"}},
      {"the second of two keys", "k k b ra:1:0 t8000", {"k"}},
      {"nothing while the page reports", "k b t7000 ra:1:0 t7000", {}},
      {"a press on its way that never came", "P k t8000", {"P"}},
      {"... not while it comes within the bound", "P k t7999 B", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.script);
    Shell shell;
    shell.play(c.script);
    EXPECT_EQ(shell.given_up, c.given_up);
  }
}

TEST(InputLine, TheDeadlineIsTheBoundAfterTheLastReportWhileAnEventWaits) {
  Shell shell;
  EXPECT_EQ(shell.line.deadline(), std::nullopt);
  shell.play("k");
  EXPECT_EQ(shell.line.deadline(), std::nullopt);
  shell.play("t100 b");
  const auto start = shell.now;
  EXPECT_EQ(shell.line.deadline(), start + kInputHoldBound);
  EXPECT_EQ(shell.line.waiting(), 1u);
  shell.play("t500 ra:0:0");
  EXPECT_EQ(shell.line.deadline(), start + milliseconds(500) + kInputHoldBound);
  shell.play("ra:1:0");
  EXPECT_EQ(shell.line.deadline(), std::nullopt);
  EXPECT_EQ(shell.handed, "kb");
}

}  // namespace
}  // namespace zelkor
