// The zones of an exchanger between its cycle state points, shared by the exchanger models:
// zone k runs from the k-th to the (k+1)-th point; zones carrying less than 1e-4 of the duty
// at either end take no part.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "cycle/records.h"

namespace vapron::exchanger_zones {

inline constexpr int kMaxPoints = 4;
inline constexpr int kMaxZones = 3;
inline constexpr double kNegligibleDuty = 1e-4;

struct ExchangerZones {
  int point_count = 0;
  int zone_count = 0;
  bool condenser = false;  // first point 4: the refrigerant is the hot stream
  std::array<double, kMaxPoints> temperature{};
  std::array<double, kMaxPoints> enthalpy{};
  std::array<double, kMaxPoints> pressure{};
  double total_enthalpy_change = 0.0;  // last point minus first point
  std::array<double, kMaxZones> enthalpy_change{};
  std::array<double, kMaxZones> duty_fraction{};
  int first_zone = 1;  // 1-based, inclusive
  int last_zone = 0;
};

enum class ZoneSetup { ok, bad_points, no_duty };

// Points first..last (state k at index k - 1, k at most kStatePoints). bad_points when they do
// not make one to three zones or a state value is not finite; no_duty when the exchanger has no
// enthalpy change (below 1e-9 J/mol) to share out among its zones.
inline ZoneSetup build_exchanger_zones(std::int32_t first_point, std::int32_t last_point,
                                       const double* t, const double* h, const double* p,
                                       ExchangerZones& zones) {
  zones = ExchangerZones{};
  const int n = last_point - first_point + 1;
  if (first_point < 1 || last_point > kStatePoints || n < 2 || n > kMaxPoints) {
    return ZoneSetup::bad_points;
  }
  zones.point_count = n;
  zones.zone_count = n - 1;
  zones.condenser = first_point == 4;
  for (int j = 0; j < n; ++j) {
    const auto k = static_cast<std::size_t>(first_point - 1 + j);
    const auto jj = static_cast<std::size_t>(j);
    zones.temperature[jj] = t[k];
    zones.enthalpy[jj] = h[k];
    zones.pressure[jj] = p[k];
    if (!std::isfinite(t[k]) || !std::isfinite(h[k]) || !std::isfinite(p[k])) {
      return ZoneSetup::bad_points;
    }
  }
  const double q = zones.enthalpy[static_cast<std::size_t>(n - 1)] - zones.enthalpy[0];
  zones.total_enthalpy_change = q;
  if (std::fabs(q) < 1e-9) return ZoneSetup::no_duty;
  for (int k = 0; k < zones.zone_count; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    zones.enthalpy_change[kk] = zones.enthalpy[kk + 1] - zones.enthalpy[kk];
    zones.duty_fraction[kk] = zones.enthalpy_change[kk] / q;
  }
  zones.last_zone = zones.zone_count;
  if (zones.duty_fraction[static_cast<std::size_t>(zones.last_zone - 1)] < kNegligibleDuty) {
    --zones.last_zone;
  }
  zones.first_zone = zones.duty_fraction[0] < kNegligibleDuty ? 2 : 1;
  return ZoneSetup::ok;
}

}  // namespace vapron::exchanger_zones
