/*
 * Runs submitted jobs on a fixed number of threads, which take them from one mutex-guarded queue
 * and leave only when stopping is set and the queue is empty.
 */
#include "server/http/WorkerPool.h"

#include <algorithm>

namespace velmora {

WorkerPool::WorkerPool(int threads) {
  threads = std::max(1, threads);
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Submit(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, or a thread between testing the condition and falling asleep could miss
    // the wake-up and never be joined.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run with the mutex released, so that other threads can take jobs meanwhile.
    job();
  }
}

}  // namespace velmora
