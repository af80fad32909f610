#include "app/command_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <vector>

namespace zelkor {
namespace {

TEST(CommandWorkerTest, RunsJobsInOrderAndGoesOnAfterOneThrows) {
  CommandWorker worker;
  std::vector<int> ran;  // touched only by the worker's thread until `done` is set
  std::promise<void> done;
  worker.post([&] { ran.push_back(1); });
  worker.post([] { throw std::runtime_error("a failing command"); });
  worker.post([&] { ran.push_back(3); });
  worker.post([&] { done.set_value(); });
  done.get_future().wait();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace zelkor
