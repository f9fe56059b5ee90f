// The simulated system as a whole: the version it reports, the calls it
// has (newer ones may be taken away, as on an older system), and its random
// source.
#include <set>

#include "host.h"
#include "host_internal.h"
#include "os.h"

namespace {

// What GetVersion reports on Windows 10 to a program without a manifest of
// its own: 6.2, build 9200.
constexpr std::uint32_t Windows10 = 0x23F00206;
// The random source's state after Reset: the same bytes every time.
constexpr std::uint64_t RandomSeed = 0x9E3779B97F4A7C15ULL;

struct SystemState {
  std::uint32_t version = Windows10;
  std::set<std::string> missingCalls;
  std::uint64_t random = RandomSeed;
};

SystemState& System() {
  static SystemState state;
  return state;
}

}  // namespace

namespace host {

void ResetSystem() { System() = SystemState(); }

bool CallAvailable(const std::string& name) { return System().missingCalls.count(name) == 0; }

void SetVersion(std::uint32_t version) { System().version = version; }

void WithoutCalls(const std::vector<std::string>& names) {
  System().missingCalls.insert(names.begin(), names.end());
}

}  // namespace host

namespace os {

std::uint32_t GetVersion() {
  host::CountCall();  // it cannot fail
  return System().version;
}

bool GetProcAddress(const char*, const char* name) {
  if (host::FailsNow("GetProcAddress", host::ErrorProcNotFound)) return false;
  return host::CallAvailable(name);
}

bool RtlGenRandom(void* buffer, std::uint32_t size) {
  if (host::FailsNow("RtlGenRandom", host::ErrorNotEnoughMemory)) return false;
  if (!host::CallAvailable("SystemFunction036")) return false;
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  std::uint64_t& x = System().random;
  for (std::uint32_t i = 0; i < size; ++i) {
    // xorshift64*
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    bytes[i] = static_cast<unsigned char>((x * 0x2545F4914F6CDD1DULL) >> 56);
  }
  return true;
}

}  // namespace os
