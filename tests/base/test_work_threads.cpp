// Threads that work on items in the order given: each item's work is over when Wait returns,
// with what the work left in it, and threads are started only as items find none idle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/work_threads.h"

namespace orvela {
namespace {

struct Item {
  int in = 0;
  int out = 0;
  std::thread::id by;
  bool over = false;
};

TEST(WorkThreads, WaitSeesEachItemsWorkAndTicksMeanwhile) {
  std::vector<Item> items(50);
  WorkThreads<Item> threads(3, &Item::over, [](Item& item) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    item.out = item.in * item.in;
  });
  for (int i = 0; i < 50; ++i) {
    items[i].in = i;
    ASSERT_TRUE(threads.Add(items[i]));
  }
  int ticks = 0;
  threads.Wait(
      items[49], [&ticks] { ++ticks; }, std::chrono::milliseconds(1));
  EXPECT_GE(ticks, 1);  // at least the one once the work is over
  for (int i = 0; i < 50; ++i) {
    threads.Wait(items[i]);
    EXPECT_EQ(items[i].out, i * i);
  }
}

// One item at a time takes one thread, however many may be had; items that keep every
// thread busy take as many as may be had, and no more.
TEST(WorkThreads, StartsThreadsOnlyAsItemsFindNoneIdle) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<int> working = 0;
  WorkThreads<Item> threads(3, &Item::over, [&](Item& item) {
    item.by = std::this_thread::get_id();
    if (item.in == 0) return;
    ++working;
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
  });
  std::vector<Item> one(5);
  for (Item& item : one) {
    ASSERT_TRUE(threads.Add(item));
    threads.Wait(item);
  }
  std::set<std::thread::id> ids;
  for (const Item& item : one) ids.insert(item.by);
  EXPECT_EQ(ids.size(), 1u);

  std::vector<Item> busy(8);
  for (Item& item : busy) {
    item.in = 1;
    ASSERT_TRUE(threads.Add(item));
  }
  for (int waited = 0; working < 3 && waited < 10000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(working, 3);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  for (const Item& item : busy) {
    threads.Wait(item);
    ids.insert(item.by);
  }
  EXPECT_EQ(ids.size(), 3u);
}

}  // namespace
}  // namespace orvela
