// The vector instructions this processor has, asked once. Code with vector
// paths asks here before each use, so that tests can rule instructions out
// and run every path on one machine.
#pragma once

namespace lantern {

struct CpuFeatures {
  bool avx2 = false;
  bool avx512 = false;      // AVX-512 F and BW
  bool avx512Vbmi = false;  // and VBMI (byte permutes)
  bool simd128 = false;     // WebAssembly 128-bit SIMD (a build option there)
};

// What this processor has (all false off x86-64 and WebAssembly), less what a
// test ruled out.
CpuFeatures UsableCpuFeatures();

// Tests: use no instructions beyond these levels (kPortable turns the
// WebAssembly kernels off too). kAll undoes the limit.
enum class CpuLevel { kPortable, kAvx2, kAvx512, kAll };
void LimitCpuFeatures(CpuLevel level);

}  // namespace lantern
