#pragma once

#include <condition_variable>
#include <mutex>

namespace row_bench {

// Holds a fixed number of threads at the start of each round until all of
// them have arrived, so that the rows of a round run at the same time.
class RoundBarrier {
 public:
  explicit RoundBarrier(int threads) : threads_(threads) {}

  void arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const long round = round_;
    if (++arrived_ == threads_) {
      arrived_ = 0;
      ++round_;
      all_arrived_.notify_all();
      return;
    }
    all_arrived_.wait(lock, [&] { return round_ != round; });
  }

 private:
  const int threads_;
  std::mutex mutex_;
  std::condition_variable all_arrived_;
  int arrived_ = 0;
  long round_ = 0;
};

}  // namespace row_bench
