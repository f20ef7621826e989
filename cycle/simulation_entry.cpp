// Placeholder until the entry lands.
#include "cycle/api.h"

namespace vapron {

void VAPRONTX_V1(std::int32_t&, CycleOptions&, CycleInputs&, const CycleResultArrays&,
                 const CycleHostTexts&) {}

void DETECTSUB(std::int32_t flag) { stop_request.stop_flag.store(flag); }

}  // namespace vapron
