/*
 * Detects the processor's vector instructions once and hands out that set, less whatever a test
 * has limited it to. The limit is a relaxed atomic level, read on every call.
 */
#include "platform/cpu_features.h"

#include <atomic>

namespace lantern {
namespace {

CpuFeatures Detect() {
  CpuFeatures f;
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();  // also safe when first asked before main()
  f.avx2 = __builtin_cpu_supports("avx2");
  // AVX-512 counts only when AVX2 and both F and BW are present, and VBMI only on top of that.
  f.avx512 = f.avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  f.avx512Vbmi = f.avx512 && __builtin_cpu_supports("avx512vbmi");
#endif
#ifdef __wasm_simd128__
  f.simd128 = true;
#endif
  return f;
}

std::atomic<CpuLevel> limit{CpuLevel::kAll};

}  // namespace

CpuFeatures UsableCpuFeatures() {
  static const CpuFeatures present = Detect();
  CpuFeatures f = present;
  const CpuLevel level = limit.load(std::memory_order_relaxed);
  if (level < CpuLevel::kAvx512) f.avx512 = f.avx512Vbmi = false;
  if (level < CpuLevel::kAvx2) f.avx2 = false;
  if (level == CpuLevel::kPortable) f.simd128 = false;
  return f;
}

void LimitCpuFeatures(CpuLevel level) { limit.store(level, std::memory_order_relaxed); }

}  // namespace lantern
