// How many processors this process may really use. The machine's processor
// count (std::thread::hardware_concurrency) overstates it wherever the
// process is pinned to fewer cores (taskset, a CI runner) or runs under a
// container's CPU limit; a pool sized by it only makes threads wait for each
// other. The count here is the affinity mask's, lowered to a cgroup CPU
// quota where one is set, and never below 1.
//
// The readers take the files' text so that every form can be tested without
// the system's files.
#pragma once

#include <functional>
#include <string>

// Processors a cgroup v2 "cpu.max" text allows: "max 100000" (no limit) gives
// 0; "200000 100000" gives 2; a share of a processor rounds up ("150000
// 100000" gives 2), since that share still runs a whole thread at a time.
// Text that is no quota gives 0.
int QvCpuQuotaFromCpuMax(const std::string& cpuMax);

// The same for cgroup v1's "cpu.cfs_quota_us" ("-1": no limit) and
// "cpu.cfs_period_us".
int QvCpuQuotaFromCfs(const std::string& quotaUs, const std::string& periodUs);

// Reads one file's whole text; false when it cannot be read.
using QvReadTextFile = std::function<bool(const std::string& path, std::string* text)>;

// The tightest CPU quota over the process's cgroup and every cgroup above it,
// found from the text of /proc/self/cgroup under the cgroup mounts in
// cgroupRoot ("/sys/fs/cgroup"): the unified (v2) hierarchy's "cpu.max", or a
// v1 hierarchy's cfs files. 0 when no quota is set or none can be read.
int QvCgroupCpuQuota(const std::string& procSelfCgroup, const std::string& cgroupRoot,
                     const QvReadTextFile& read);

// Combines the counts: the affinity count (0: unknown, then the machine's
// count), lowered to the quota when that is set (above 0); at least 1.
int QvUsableCpuCount(int affinityCount, int quota, int machineCount);

// This process's usable processor count, read from the system each call.
int QvProcessCpuCount();
