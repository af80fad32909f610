// A frozen private cupsd under the signals that reach the process group of the program that
// started it. When that group is orphaned while one of its members is stopped (the shell or CI
// step that started a test program ends while the program runs on), the kernel sends the whole
// group SIGHUP and then SIGCONT. A cupsd frozen by a stalled-print test must stay frozen through
// them: resumed, it would answer prints the test expects to hang, and the hang-up would make it
// reload, closing its socket under the prints waiting on it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "testing/private_cupsd.h"
#include "testing/temp_folder.h"

namespace zelkor {
namespace {

using test_support::PrivateCupsd;

// In a process of its own: moves into a new process group, so that the group's signals reach
// nothing but this process and what it starts, starts and freezes a private cupsd, and sends the
// group what the kernel sends an orphaned group with a stopped member. The exit status: 0 when
// the cupsd is still frozen after them.
int freeze_then_hang_up_and_continue_the_group() {
  if (::setpgid(0, 0) != 0) return 2;
  // The hang-up is meant for cupsd; this process only sends it.
  ::signal(SIGHUP, SIG_IGN);
  const auto folder = test_support::make_test_folder("cupsd", "group-signals");
  int status = 2;
  {
    auto cupsd = PrivateCupsd::start(folder);
    if (!cupsd) {
      std::fprintf(stderr, "%s\n", cupsd.error().c_str());
    } else if (!(*cupsd)->freeze()) {
      std::fprintf(stderr, "the private cupsd did not stop\n");
    } else {
      ::kill(0, SIGHUP);
      ::kill(0, SIGCONT);
      status = (*cupsd)->stopped() ? 0 : 1;
      if (status != 0) std::fprintf(stderr, "the group's signals resumed the frozen cupsd\n");
    }
  }
  test_support::remove_test_folder(folder);
  return status;
}

TEST(FrozenCupsdTest, StaysFrozenWhenItsStartersGroupIsHungUpAndContinued) {
  if (!PrivateCupsd::installed()) GTEST_SKIP() << "cupsd is not installed";
  // The child runs this program afresh: it changes its group and signals it with no thread of
  // this program's running beside it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(freeze_then_hang_up_and_continue_the_group()), ::testing::ExitedWithCode(0),
              "");
}

}  // namespace
}  // namespace zelkor
