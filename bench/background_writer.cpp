/*
 * Rewrites files one at a time on a single helper thread. Start hands a job over under the lock
 * and sets busy_. Serve takes the job, runs SafeRewrite outside the lock, then records the failure
 * or the replaced-or-changed file and clears busy_. Wait blocks until busy_ is false and rethrows
 * the failure. The first Start starts the thread, and the destructor stops it.
 */
#include "bench/background_writer.h"

#include <utility>

#include "base/safe_rewrite.h"

namespace orvela {

BackgroundWriter::~BackgroundWriter() {
  WaitQuietly();
  // A writer that was never started has no thread to join.
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundWriter::Start(std::size_t index, std::string path, FileAt at, std::string bytes) {
  // job_ holds only one job, so the one before must be taken and finished first; its failure is
  // thrown here, before this job is handed over.
  Wait();
  if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  {
    std::lock_guard lock(mutex_);
    job_ = Job{index, std::move(path), std::move(at), std::move(bytes)};
    busy_ = true;
  }
  changed_.notify_all();
  pending_ = true;
}

void BackgroundWriter::Wait() {
  if (!pending_) return;
  pending_ = false;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  // The exchange clears failure_, so each failure is thrown once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundWriter::Finish() {
  Wait();
  flushes_.Flush();  // the writing thread is idle, waiting for a job
}

std::vector<BackgroundWriter::Unwritten> BackgroundWriter::TakeUnwritten() {
  std::lock_guard lock(mutex_);
  return std::exchange(unwritten_, {});
}

void BackgroundWriter::WaitQuietly() noexcept {
  try {
    Wait();
  } catch (...) {
  }
}

void BackgroundWriter::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ || quit_; });
    // The thread quits only once no job is waiting.
    if (!job_) return;
    std::optional<Job> job = std::move(job_);
    job_.reset();
    lock.unlock();
    std::exception_ptr failure;
    std::optional<Unwritten> unwritten;
    try {
      SafeRewrite(job->at, job->bytes, job->path, &flushes_);
    } catch (const ReplacedOrChanged& e) {
      unwritten = Unwritten{job->index, job->path, e.what()};
    } catch (...) {
      failure = std::current_exception();
    }
    job.reset();  // the text is released here, not under the lock
    lock.lock();
    // Set on every job, a null included, so failure_ holds the last job's outcome only.
    failure_ = failure;
    if (unwritten) unwritten_.push_back(std::move(*unwritten));
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace orvela
