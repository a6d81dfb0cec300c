// Threads that do one piece of work on each item given to them, taking the items in the order
// they come. A thread is started when an item finds no idle one left to take it, up to a
// number, so that a few items cost no more threads than they use. Whether an item's work is over is
// kept in the item (a flag that the threads set, and that Wait reads, under the threads' lock).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace orvela {

template <class Item>
class WorkThreads {
 public:
  // work runs on the threads, on one item at a time, and throws nothing; what it leaves in
  // the item is seen by the caller of Wait once Wait returns.
  WorkThreads(std::size_t most, bool Item::*over, std::function<void(Item&)> work)
      : most_(most), over_(over), work_(std::move(work)) {}
  WorkThreads(const WorkThreads&) = delete;
  WorkThreads& operator=(const WorkThreads&) = delete;
  // Lets the work under way finish, takes no more items, and joins the threads.
  ~WorkThreads() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Queues the item; false when not even one thread can be had (a memory limit), and the
  // item is left as it is.
  bool Add(Item& item) {
    {
      std::lock_guard lock(mutex_);
      // A thread for it, unless an idle one is left once the items queued before it are taken.
      if (queue_.size() >= idle_ && threads_.size() < most_) {
        try {
          threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
          if (threads_.empty()) return false;
          most_ = threads_.size();  // as many as could be had
        }
      }
      queue_.push_back(&item);
    }
    changed_.notify_all();
    return true;
  }

  // Until the item's work is over; with tick, calling it every period meanwhile, and once
  // the work is over.
  void Wait(const Item& item, const std::function<void()>& tick = {},
            std::chrono::milliseconds period = std::chrono::milliseconds(100)) {
    {
      std::unique_lock lock(mutex_);
      while (!(item.*over_)) {
        if (!tick) {
          changed_.wait(lock);
          continue;
        }
        changed_.wait_for(lock, period);
        lock.unlock();
        tick();
        lock.lock();
      }
    }
    if (tick) tick();
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      --idle_;
      if (closing_) return;
      Item& item = *queue_.front();
      queue_.pop_front();
      lock.unlock();
      work_(item);
      lock.lock();
      item.*over_ = true;
      changed_.notify_all();
    }
  }

  std::size_t most_;
  bool Item::*over_;
  std::function<void(Item&)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item*> queue_;
  std::size_t idle_ = 0;  // threads waiting for an item
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orvela
