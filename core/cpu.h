// The processor probe. Only the MMX flag (leaf 1, EDX bit 23) is used, by the blends.
#pragma once
#include <cstdint>

struct CpuInfoRecord {
  char Vendor[13];
  uint32_t Leaf0[4];
  uint32_t Leaf1[4];
  uint32_t Leaf2[4];
};
inline CpuInfoRecord CpuInfo{};

void ProbeCpu();
bool CpuHasMmx();
// Test hook: forces the MMX flag off (true) or back to the probe (false).
void ForceNoMmxForTest(bool no_mmx);
