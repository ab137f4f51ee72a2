#include "geometry/QvThreadPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>

#include "geometry/QvCpuCount.h"

namespace {
// The pool whose worker runs on this thread, so that a task that starts a
// batch on its own pool runs it inline instead of waiting for itself.
thread_local const QvThreadPool* t_workerOf = nullptr;

std::string DescribeException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}
}  // namespace

struct QvThreadPool::Batch {
  const std::function<void(int)>* task = nullptr;
  int count = 0;
  std::atomic<int> next{0};      // next task number to claim
  std::atomic<int> finished{0};  // tasks that have returned or thrown
  int users = 0;                 // workers inside Work(); guarded by the pool mutex
  std::string error;             // first failure; guarded by the pool mutex
  bool failed = false;
};

int QvThreadPool::ClampThreadCount(int count) {
  return std::clamp(count, kMinThreads, kMaxThreads);
}

int QvThreadPool::ProcessorCount() { return ClampThreadCount(QvProcessCpuCount()); }

QvThreadPool::QvThreadPool(int threadCount) {
  const int wanted = ClampThreadCount(threadCount);
  m_workers.reserve(static_cast<size_t>(wanted));
  for (int i = 0; i < wanted; ++i) {
    try {
      m_workers.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error& e) {
      m_startError = "could not start worker thread " + std::to_string(i + 1) + " of " +
                     std::to_string(wanted) + ": " + e.what();
      break;
    }
  }
}

QvThreadPool::~QvThreadPool() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

QvThreadPool& QvThreadPool::Shared() {
  static QvThreadPool pool(ProcessorCount());
  return pool;
}

void QvThreadPool::Work(Batch& batch) {
  for (;;) {
    const int i = batch.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= batch.count) return;
    try {
      (*batch.task)(i);
    } catch (...) {
      const std::string message = DescribeException(std::current_exception());
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!batch.failed) batch.error = message;
      batch.failed = true;
    }
    batch.finished.fetch_add(1, std::memory_order_acq_rel);
  }
}

void QvThreadPool::WorkerLoop() {
  t_workerOf = this;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_queue.empty()) return;  // stopping with nothing left to do
    Batch* batch = m_queue.front();
    if (batch->next.load(std::memory_order_relaxed) >= batch->count) {
      // Every task is claimed: the batch no longer needs new hands.
      m_queue.erase(m_queue.begin());
      continue;
    }
    ++batch->users;
    lock.unlock();
    Work(*batch);
    lock.lock();
    --batch->users;
    m_done.notify_all();
  }
}

bool QvThreadPool::Run(int taskCount, const std::function<void(int)>& task, std::string* error,
                       const std::function<void()>& poll, int pollMilliseconds) {
  if (taskCount <= 0) return true;
  Batch batch;
  batch.task = &task;
  batch.count = taskCount;

  const bool inline_ = m_workers.empty() || t_workerOf == this;
  if (inline_) {
    auto lastPoll = std::chrono::steady_clock::now();
    for (int i = 0; i < taskCount; ++i) {
      try {
        task(i);
      } catch (...) {
        if (!batch.failed) batch.error = DescribeException(std::current_exception());
        batch.failed = true;
      }
      if (poll) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPoll >= std::chrono::milliseconds(pollMilliseconds)) {
          poll();
          lastPoll = now;
        }
      }
    }
  } else {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.push_back(&batch);
    }
    m_wake.notify_all();
    if (!poll) Work(batch);
    std::unique_lock<std::mutex> lock(m_mutex);
    auto complete = [&] {
      return batch.finished.load(std::memory_order_acquire) == batch.count && batch.users == 0;
    };
    while (!complete()) {
      if (poll) {
        m_done.wait_for(lock, std::chrono::milliseconds(pollMilliseconds));
        if (complete()) break;
        lock.unlock();
        poll();
        lock.lock();
      } else {
        m_done.wait(lock);
      }
    }
    // No worker holds the batch now; make sure none can pick it up later.
    auto it = std::find(m_queue.begin(), m_queue.end(), &batch);
    if (it != m_queue.end()) m_queue.erase(it);
  }
  if (batch.failed && error) *error = batch.error;
  return !batch.failed;
}
