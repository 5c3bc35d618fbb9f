/*
 * Reads the processor's CPUID leaves into CpuInfo and keeps the MMX bit in an atomic beside a test
 * override; CpuHasMmx answers false until ProbeCpu has run.
 */
#include "core/cpu.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
std::atomic<bool> g_force_no_mmx{false};
std::atomic<bool> g_has_mmx{false};
}  // namespace

void ProbeCpu() {
  std::memset(&CpuInfo, 0, sizeof CpuInfo);
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (__get_cpuid(0, &a, &b, &c, &d) && a > 0) {
    CpuInfo.Leaf0[0] = a, CpuInfo.Leaf0[1] = b, CpuInfo.Leaf0[2] = c, CpuInfo.Leaf0[3] = d;
    // The vendor text comes in the order EBX, EDX, ECX; the memset above leaves its 13th byte as
    // the terminator.
    std::memcpy(CpuInfo.Vendor, &b, 4);
    std::memcpy(CpuInfo.Vendor + 4, &d, 4);
    std::memcpy(CpuInfo.Vendor + 8, &c, 4);
    __cpuid(1, a, b, c, d);
    CpuInfo.Leaf1[0] = a, CpuInfo.Leaf1[1] = b, CpuInfo.Leaf1[2] = c, CpuInfo.Leaf1[3] = d;
    __cpuid(2, a, b, c, d);
    CpuInfo.Leaf2[0] = a, CpuInfo.Leaf2[1] = b, CpuInfo.Leaf2[2] = c, CpuInfo.Leaf2[3] = d;
  }
#endif
  // Where CPUID was not read, Leaf1 is still zero and the flag stays false.
  g_has_mmx.store((CpuInfo.Leaf1[3] >> 23) & 1);
}

bool CpuHasMmx() { return g_has_mmx.load(std::memory_order_relaxed) && !g_force_no_mmx.load(std::memory_order_relaxed); }

void ForceNoMmxForTest(bool no_mmx) { g_force_no_mmx.store(no_mmx); }
