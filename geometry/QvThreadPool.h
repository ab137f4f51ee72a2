// One persistent set of worker threads shared by the octree build, the
// conform cache, conforming and baking. Work is handed over as a batch of
// numbered tasks; the caller blocks until the whole batch has run.
//
// Workers never touch windows: a caller that wants to show progress passes a
// poll function, which runs on the calling thread while it waits.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QvThreadPool {
 public:
  // Sane bounds for any thread count handed in from settings or the system.
  static constexpr int kMinThreads = 1;
  static constexpr int kMaxThreads = 256;
  static int ClampThreadCount(int count);
  // The processors this process may run on (its affinity mask, lowered to a
  // cgroup CPU quota: QvProcessCpuCount), clamped.
  static int ProcessorCount();

  // Starts ClampThreadCount(threadCount) workers. A worker that cannot be
  // started is reported by StartError(); the pool then works with the
  // workers it has, and with none it runs every batch on the caller.
  explicit QvThreadPool(int threadCount);
  ~QvThreadPool();
  QvThreadPool(const QvThreadPool&) = delete;
  QvThreadPool& operator=(const QvThreadPool&) = delete;

  // The process-wide pool with one worker per processor, made on first use.
  static QvThreadPool& Shared();

  // Workers actually running.
  int ThreadCount() const { return static_cast<int>(m_workers.size()); }
  // Empty when every requested worker started, else why one did not.
  const std::string& StartError() const { return m_startError; }

  // Runs task(0) .. task(taskCount - 1), each exactly once, in any order and
  // on any worker, and returns when all have finished. Without a poll
  // function the caller works on the batch too; with one, the caller calls
  // poll() every pollMilliseconds while the workers run (and works through
  // the batch itself when there are no workers). A task that throws does not
  // stop the others: Run returns false and error receives the first message.
  // Called from inside a task of this pool it runs the batch inline.
  bool Run(int taskCount, const std::function<void(int)>& task, std::string* error = nullptr,
           const std::function<void()>& poll = {}, int pollMilliseconds = 50);

 private:
  struct Batch;
  void WorkerLoop();
  void Work(Batch& batch);

  std::vector<std::thread> m_workers;
  std::string m_startError;
  std::mutex m_mutex;
  std::condition_variable m_wake;  // workers wait here for batches
  std::condition_variable m_done;  // callers wait here for their batch
  std::vector<Batch*> m_queue;     // batches with tasks not yet claimed
  bool m_stopping = false;
};
