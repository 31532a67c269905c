// What the processor offers the readers' vector paths.
#pragma once

// True when the machine runs AVX2 instructions: the processor has them and
// the system keeps their registers. Asked once.
bool machine_has_avx2();
