// returns_within: runs a call on a thread of its own and gives its result, or none when it has
// not returned within a generous bound. Lets a test that expects a call to give up on a stalled
// service fail instead of hanging; the bound is a safety net, never the thing tested.
// Thread contract: the call must own everything it uses (capture by value): when it does not
// return in time its thread is left behind, still running.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace zelkor::test_support {

template <class Call>
std::optional<std::invoke_result_t<Call>> returns_within(std::chrono::seconds bound, Call call) {
  using Answer = std::invoke_result_t<Call>;
  auto task = std::make_shared<std::packaged_task<Answer()>>(std::move(call));
  std::future<Answer> answer = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (answer.wait_for(bound) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

}  // namespace zelkor::test_support
