#include "geometry/QvCpuCount.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// A whole non-negative number filling the word; -1 otherwise.
long long ParseCount(const std::string& word) {
  if (word.empty() || word.size() > 18) return -1;
  long long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int QuotaToProcessors(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  const long long processors = (quota + period - 1) / period;
  return static_cast<int>(std::min<long long>(processors, 1 << 20));
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The tighter of two quotas, 0 meaning none.
int Tighter(int a, int b) {
  if (a <= 0) return b;
  if (b <= 0) return a;
  return std::min(a, b);
}

// The folder of a cgroup and those above it, deepest first, down to the mount.
std::vector<std::string> FoldersUp(const std::string& mount, std::string path) {
  std::vector<std::string> folders;
  while (!path.empty() && path.back() == '/') path.pop_back();
  for (;;) {
    folders.push_back(mount + path);
    if (path.empty()) break;
    const size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash);
  }
  return folders;
}

int V2Quota(const std::string& mount, const std::string& path, const QvReadTextFile& read) {
  int quota = 0;
  std::string text;
  for (const std::string& folder : FoldersUp(mount, path))
    if (read(folder + "/cpu.max", &text)) quota = Tighter(quota, QvCpuQuotaFromCpuMax(text));
  return quota;
}

int V1Quota(const std::string& mount, const std::string& path, const QvReadTextFile& read) {
  int quota = 0;
  std::string quotaText, periodText;
  for (const std::string& folder : FoldersUp(mount, path))
    if (read(folder + "/cpu.cfs_quota_us", &quotaText) &&
        read(folder + "/cpu.cfs_period_us", &periodText))
      quota = Tighter(quota, QvCpuQuotaFromCfs(quotaText, periodText));
  return quota;
}

bool ListsCpuController(const std::string& controllers) {
  std::istringstream in(controllers);
  for (std::string name; std::getline(in, name, ',');)
    if (name == "cpu") return true;
  return false;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

}  // namespace

int QvCpuQuotaFromCpuMax(const std::string& cpuMax) {
  const std::vector<std::string> words = Words(cpuMax);
  if (words.empty() || words.size() > 2 || words[0] == "max") return 0;
  const long long period = words.size() == 2 ? ParseCount(words[1]) : 100000;
  return QuotaToProcessors(ParseCount(words[0]), period);
}

int QvCpuQuotaFromCfs(const std::string& quotaUs, const std::string& periodUs) {
  const std::vector<std::string> quota = Words(quotaUs), period = Words(periodUs);
  if (quota.size() != 1 || period.size() != 1) return 0;
  return QuotaToProcessors(ParseCount(quota[0]), ParseCount(period[0]));
}

int QvCgroupCpuQuota(const std::string& procSelfCgroup, const std::string& cgroupRoot,
                     const QvReadTextFile& read) {
  // Lines are "id:controllers:path"; the unified hierarchy's id is 0 with no
  // controllers, and where it is the only one it is mounted at the root.
  int quota = 0;
  bool onlyUnified = true;
  std::istringstream lines(procSelfCgroup);
  std::vector<std::pair<std::string, std::string>> v1;  // controllers, path
  std::string unifiedPath;
  bool hasUnified = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      hasUnified = true;
      unifiedPath = path;
    } else {
      onlyUnified = false;
      if (ListsCpuController(controllers)) v1.emplace_back(controllers, path);
    }
  }
  if (hasUnified) {
    // A pure v2 system mounts it at the root, a hybrid one under "unified".
    quota = Tighter(quota,
                    V2Quota(onlyUnified ? cgroupRoot : cgroupRoot + "/unified", unifiedPath, read));
  }
  for (const auto& [controllers, path] : v1) {
    // Distributions mount the cpu controller under its own name or together
    // with cpuacct; a container sees its own cgroup at the mount itself.
    for (const std::string& name : {controllers, std::string("cpu"), std::string("cpu,cpuacct")}) {
      const int found = V1Quota(cgroupRoot + "/" + name, path, read);
      quota = Tighter(quota, found);
      if (found > 0) break;
    }
  }
  return quota;
}

int QvUsableCpuCount(int affinityCount, int quota, int machineCount) {
  int count = affinityCount > 0 ? affinityCount : machineCount;
  if (quota > 0) count = count > 0 ? std::min(count, quota) : quota;
  return std::max(count, 1);
}

int QvProcessCpuCount() {
  int affinity = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) affinity = CPU_COUNT(&set);
  std::string cgroups;
  const int quota = ReadWholeFile("/proc/self/cgroup", &cgroups)
                        ? QvCgroupCpuQuota(cgroups, "/sys/fs/cgroup", ReadWholeFile)
                        : 0;
  return QvUsableCpuCount(affinity, quota, static_cast<int>(std::thread::hardware_concurrency()));
}
