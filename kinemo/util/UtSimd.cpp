#include "kinemo/util/UtSimd.h"

namespace kinemo {

bool UtSimd::avx2Allowed = true;

bool UtSimd::hasAvx2() {
#if KINEMO_AVX2_FORMS
    // Asked once; the answer covers the processor and the system's support
    // for the wide registers.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace kinemo
