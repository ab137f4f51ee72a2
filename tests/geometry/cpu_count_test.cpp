// The processor count the worker pool is sized by: the affinity mask, lowered
// to a cgroup CPU quota.
#include <gtest/gtest.h>
#include <sched.h>

#include <map>
#include <random>
#include <string>
#include <thread>

#include "geometry/QvCpuCount.h"
#include "geometry/QvThreadPool.h"

namespace {

TEST(CpuQuota, ReadsCgroupV2CpuMaxRoundingUp) {
  const struct {
    const char* text;
    int processors;
  } cases[] = {
      {"max 100000\n", 0},      {"200000 100000\n", 2}, {"150000 100000\n", 2},
      {"100000 100000", 1},     {"50000 100000\n", 1},  {"400000 50000\n", 8},
      {"1 100000\n", 1},        {"max\n", 0},           {"", 0},
      {"-1 100000\n", 0},       {"abc 100000\n", 0},    {"200000 0\n", 0},
      {"200000 100000 7\n", 0}, {"200000\n", 2},        {"99999999999999999999 1\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(QvCpuQuotaFromCpuMax(c.text), c.processors) << c.text;
}

TEST(CpuQuota, ReadsCgroupV1CfsFiles) {
  const struct {
    const char* quota;
    const char* period;
    int processors;
  } cases[] = {
      {"-1\n", "100000\n", 0},    {"200000\n", "100000\n", 2}, {"150000\n", "100000\n", 2},
      {"25000\n", "100000\n", 1}, {"", "100000\n", 0},         {"200000\n", "", 0},
      {"200000\n", "0\n", 0},     {"x\n", "100000\n", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QvCpuQuotaFromCfs(c.quota, c.period), c.processors) << c.quota << " / " << c.period;
}

// A file system of a few files; every other path is missing.
QvReadTextFile Files(const std::map<std::string, std::string>& files) {
  return [files](const std::string& path, std::string* text) {
    const auto it = files.find(path);
    if (it == files.end()) return false;
    *text = it->second;
    return true;
  };
}

TEST(CgroupQuota, FindsTheTightestQuotaOfTheProcessCgroupAndThoseAbove) {
  const struct {
    const char* name;
    const char* procSelfCgroup;
    std::map<std::string, std::string> files;
    int quota;
  } cases[] = {
      {"v2 container at the mount", "0::/\n", {{"/cg/cpu.max", "200000 100000\n"}}, 2},
      {"v2 without a limit", "0::/\n", {{"/cg/cpu.max", "max 100000\n"}}, 0},
      {"v2 no files", "0::/user.slice/a.scope\n", {}, 0},
      {"v2 nested, parent tighter",
       "0::/user.slice/a.scope\n",
       {{"/cg/user.slice/a.scope/cpu.max", "400000 100000\n"},
        {"/cg/user.slice/cpu.max", "150000 100000\n"}},
       2},
      {"v2 nested, own tighter",
       "0::/a/b\n",
       {{"/cg/a/b/cpu.max", "100000 100000\n"}, {"/cg/a/cpu.max", "max 100000\n"}},
       1},
      {"hybrid: v1 cpu controller",
       "4:memory:/x\n1:cpu,cpuacct:/docker/abc\n0::/\n",
       {{"/cg/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "300000\n"},
        {"/cg/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
       3},
      {"v1 mounted as cpu, container at the mount",
       "1:cpu,cpuacct:/docker/abc\n",
       {{"/cg/cpu/cpu.cfs_quota_us", "200000\n"}, {"/cg/cpu/cpu.cfs_period_us", "100000\n"}},
       2},
      {"v1 unlimited",
       "1:cpu:/\n",
       {{"/cg/cpu/cpu.cfs_quota_us", "-1\n"}, {"/cg/cpu/cpu.cfs_period_us", "100000\n"}},
       0},
      {"v1 quota without period", "1:cpu:/\n", {{"/cg/cpu/cpu.cfs_quota_us", "200000\n"}}, 0},
      {"hybrid: unified holds no cpu.max",
       "1:cpu:/\n0::/\n",
       {{"/cg/cpu.max", "100000 100000\n"}},
       0},
      {"hybrid: unified under its own mount",
       "2:memory:/\n0::/a\n",
       {{"/cg/unified/a/cpu.max", "300000 100000\n"}},
       3},
      {"no cgroup text", "", {{"/cg/cpu.max", "100000 100000\n"}}, 0},
      {"broken lines", "garbage\n:\n", {{"/cg/cpu.max", "100000 100000\n"}}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QvCgroupCpuQuota(c.procSelfCgroup, "/cg", Files(c.files)), c.quota) << c.name;
}

TEST(UsableCpuCount, TakesTheAffinityLoweredToTheQuota) {
  const struct {
    int affinity, quota, machine, usable;
  } cases[] = {
      {2, 0, 8, 2},  // pinned to two cores
      {8, 2, 8, 2},  // a container's limit
      {2, 4, 8, 2},  // the quota allows more than the mask
      {0, 0, 8, 8},  // affinity unknown: the machine's count
      {0, 3, 8, 3}, {0, 0, 0, 1}, {0, 2, 0, 2}, {1, 0, 64, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QvUsableCpuCount(c.affinity, c.quota, c.machine), c.usable)
        << c.affinity << " " << c.quota << " " << c.machine;
}

TEST(UsableCpuCount, NeverExceedsEitherLimitNorFallsBelowOne) {
  std::mt19937 random(20261216);
  for (int i = 0; i < 2000; ++i) {
    const int affinity = static_cast<int>(random() % 300) - 20;
    const int quota = static_cast<int>(random() % 300) - 20;
    const int machine = static_cast<int>(random() % 300) - 20;
    const int usable = QvUsableCpuCount(affinity, quota, machine);
    ASSERT_GE(usable, 1);
    if (affinity > 0) ASSERT_LE(usable, affinity);
    if (quota > 0) ASSERT_LE(usable, quota);
    if (affinity <= 0 && quota <= 0 && machine > 0) ASSERT_EQ(usable, machine);
  }
}

// The pool follows the cores this process may run on: pinning the thread that
// asks to one core (the mask the process would start with under taskset -c 0)
// gives one worker, whatever the machine has.
TEST(ProcessCpuCount, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int allowed = CPU_COUNT(&saved);
  EXPECT_LE(QvProcessCpuCount(), allowed);
  EXPECT_LE(QvThreadPool::ProcessorCount(), allowed);

  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = QvProcessCpuCount();
  const int pool = QvThreadPool::ProcessorCount();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(pinned, 1);
  EXPECT_EQ(pool, 1);
}

}  // namespace
