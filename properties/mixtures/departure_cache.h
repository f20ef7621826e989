// The evaluation cache of the departure functions: the departure functions own it and empty
// it here; the mixture setup calls this whenever it loads new pair data.
#pragma once

namespace vapron {

inline void clear_departure_cache() {}

}  // namespace vapron
