// Counter-flow and parallel-flow exchanger model: the HTF follows the refrigerant path, so its
// temperature at every point follows from the energy balance and each zone's mean difference
// is the log mean of its end differences. A gliding two-phase zone is cut into segments of
// equal enthalpy change, halved until its mean difference settles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cycle/api.h"
#include "cycle/exchanger_zones.h"
#include "cycle/records.h"
#include "properties/api.h"

namespace vapron {

namespace {

using exchanger_zones::ExchangerZones;
using exchanger_zones::kMaxPoints;
using exchanger_zones::kMaxZones;
using exchanger_zones::kNegligibleDuty;
using exchanger_zones::ZoneSetup;

constexpr double kEqualDifferences = 1e-6;
constexpr double kNoPassYet = -999.0;
constexpr int kRefinementPasses = 7;
constexpr int kFinestSegments = 1 << kRefinementPasses;  // 128
constexpr int kFinestNodes = kFinestSegments + 1;        // 129

void log_flowpath_error(int number, const std::string& text) {
  ErrorText herr("[FLOWPATH error " + std::to_string(number) + "] " + text);
  ERROR_MESSAGE_TIDY(number, herr);
  LOG_ERROR_LINE(number, herr.view());
}

// Log mean of two end differences; an end not above 0 gives the smaller difference and sets the
// failed flag (which nothing here clears).
double log_mean_difference(double a, double b, std::int32_t& failed) {
  if (!(a > 0.0 && b > 0.0)) {
    failed = kCycleTrue;
    return std::min(a, b);
  }
  if (std::fabs(a - b) < kEqualDifferences) return 0.5 * (a + b);
  return (a - b) / std::log1p((a - b) / b);
}

// The HTF temperature met at each state point, the far-end value last.
struct FlowPathModelState {
  ExchangerZones zones;
  std::array<double, kMaxPoints> point_htf_temperature{};
  std::array<double, kMaxZones> zone_mean_difference{};
};

// Nodes of one gliding zone on the finest grid: node i lies at i/128 of the zone's enthalpy
// change, so pass p uses every (128 >> p)-th node and flashes only the ones it adds.
struct FlowPathSegmentArrays {
  std::array<double, kFinestNodes> node_enthalpy{};
  std::array<double, kFinestNodes> node_pressure{};
  std::array<double, kFinestNodes> node_temperature{};
  std::array<double, kFinestNodes> node_htf_temperature{};
  std::array<double, kFinestSegments> segment_mean_difference{};
  std::array<double, kMaxComponents> x{};
  std::array<double, kMaxComponents> y{};
};

// A blend glides whatever its first fraction: a near-zero first component is still a blend.
bool is_mixture(const double* composition) { return PURE_COMPONENT_INDEX(composition) == 0; }

// The conductance-weighted mean over the zones taking part, or the duty-weighted shortfall.
// false when the weights leave no positive conductance (zones whose duty runs backwards).
bool exchanger_mean_difference(const FlowPathModelState& m, std::int32_t failed,
                               double& mean_difference) {
  double sum = 0.0;
  for (int k = m.zones.first_zone; k <= m.zones.last_zone; ++k) {
    const auto kk = static_cast<std::size_t>(k - 1);
    const double l = m.zone_mean_difference[kk];
    const double f = m.zones.duty_fraction[kk];
    sum += failed != kCycleFalse ? std::min(l, 0.0) * f : f / l;
  }
  if (failed != kCycleFalse) {
    mean_difference = sum;
    return true;
  }
  if (!(sum > 0.0)) return false;
  mean_difference = 1.0 / sum;
  return true;
}

void vapour_and_liquid_shares(const FlowPathModelState& m, double mean_difference,
                              double& liquid_zone_fraction, double& vapour_zone_fraction) {
  const ExchangerZones& z = m.zones;
  const auto share = [&](int k) {
    const auto kk = static_cast<std::size_t>(k - 1);
    return z.duty_fraction[kk] * mean_difference / m.zone_mean_difference[kk];
  };
  vapour_zone_fraction = 0.0;
  if (z.condenser) {
    if (z.first_zone == 1) {
      vapour_zone_fraction = m.zone_mean_difference[0] < 1e-6 ? z.duty_fraction[0] : share(1);
    }
    // A liquid zone without a positive mean difference has no conductance share.
    if (z.zone_count >= 3 && z.duty_fraction[2] > kNegligibleDuty &&
        m.zone_mean_difference[2] > 0.0) {
      liquid_zone_fraction = share(3);
    }
    return;
  }
  if (z.zone_count >= 2 && z.duty_fraction[1] >= kNegligibleDuty) {
    vapour_zone_fraction = m.zone_mean_difference[1] < 1e-6 ? 1.0 : share(2);
  }
}

}  // namespace

void FLOWPATH_GLIDE_ZONE(double imposed_mean_difference, const double* composition,
                         double start_enthalpy, double start_pressure, double start_temperature,
                         double end_enthalpy, double end_pressure, double end_temperature,
                         double end_htf_temperature, double start_htf_temperature,
                         double& zone_mean_difference, std::int32_t& zone_failed,
                         double refinement_tolerance) {
  FlowPathSegmentArrays a;
  const double dh = end_enthalpy - start_enthalpy;
  const double sign = dh < 0.0 ? -1.0 : 1.0;
  const auto end = static_cast<std::size_t>(kFinestSegments);
  a.node_enthalpy[0] = start_enthalpy;
  a.node_pressure[0] = start_pressure;
  a.node_temperature[0] = start_temperature;
  a.node_htf_temperature[0] = start_htf_temperature;
  a.node_enthalpy[end] = end_enthalpy;
  a.node_pressure[end] = end_pressure;
  a.node_temperature[end] = end_temperature;
  a.node_htf_temperature[end] = end_htf_temperature;
  zone_mean_difference = kNoPassYet;
  double tolerance = refinement_tolerance;
  for (int pass = 1; pass <= kRefinementPasses; ++pass) {
    const int stride = kFinestSegments >> pass;
    const int segments = 1 << pass;
    // The new nodes lie midway between the old ones; pressure and HTF temperature are linear in
    // enthalpy, taken by position so that a zone without enthalpy change needs no division.
    for (int i = stride; i < kFinestSegments; i += 2 * stride) {
      const auto ii = static_cast<std::size_t>(i);
      const double u = static_cast<double>(i) / kFinestSegments;
      a.node_enthalpy[ii] = start_enthalpy + u * dh;
      a.node_pressure[ii] = start_pressure + u * (end_pressure - start_pressure);
      a.node_htf_temperature[ii] =
          start_htf_temperature + u * (end_htf_temperature - start_htf_temperature);
      double q = 0.0, vl = 0.0, vv = 0.0, hl = 0.0, hv = 0.0;
      REFRIGERANT_STATE_PH(a.node_enthalpy[ii], a.node_pressure[ii], composition,
                           a.node_temperature[ii], q, a.x.data(), a.y.data(), vl, vv, hl, hv);
    }
    const auto difference = [&](int i) {
      const auto ii = static_cast<std::size_t>(i);
      return sign * (a.node_htf_temperature[ii] - a.node_temperature[ii]);
    };
    for (int j = 0; j < segments; ++j) {
      a.segment_mean_difference[static_cast<std::size_t>(j)] =
          log_mean_difference(difference(j * stride), difference((j + 1) * stride), zone_failed);
    }
    const double share = 1.0 / segments;
    double sum = 0.0;
    for (int j = 0; j < segments; ++j) {
      const double l = a.segment_mean_difference[static_cast<std::size_t>(j)];
      sum += zone_failed != kCycleFalse ? std::min(l, 0.0) * share : share / l;
    }
    const double previous = zone_mean_difference;
    zone_mean_difference = zone_failed != kCycleFalse ? sum : 1.0 / sum;
    if (pass == 2 && zone_mean_difference < 0.0) return;
    if (pass >= 3 &&
        std::fabs(zone_mean_difference - imposed_mean_difference) > 100.0 * refinement_tolerance) {
      tolerance = 10.0 * refinement_tolerance;
    }
    if (std::fabs(zone_mean_difference - previous) < tolerance) return;
  }
}

void FLOWPATH_EXCHANGER_MODEL(double imposed_mean_difference, const double* composition,
                              std::int32_t first_point, std::int32_t last_point,
                              const double* point_temperatures, const double* point_enthalpies,
                              const double* point_pressures, double htf_inlet_temperature,
                              double htf_outlet_temperature, double& mean_difference,
                              double& liquid_zone_fraction, double& vapour_zone_fraction,
                              double refinement_tolerance, std::int32_t arrangement) {
  liquid_zone_fraction = 0.0;
  FlowPathModelState m;
  const ZoneSetup setup = exchanger_zones::build_exchanger_zones(
      first_point, last_point, point_temperatures, point_enthalpies, point_pressures, m.zones);
  // An exchanger that cannot be evaluated cannot reach the cycle's states either.
  if (setup != ZoneSetup::ok) {
    mean_difference = 0.0;
    vapour_zone_fraction = 0.0;
    if (setup == ZoneSetup::bad_points) {
      log_flowpath_error(1, "exchanger points " + std::to_string(first_point) + " to " +
                                std::to_string(last_point) +
                                " do not form one to three zones of finite states");
    } else {
      log_flowpath_error(2, "no refrigerant enthalpy change across the exchanger");
    }
    return;
  }
  const ExchangerZones& z = m.zones;
  const bool parallel = arrangement == 2;
  const double t_first = parallel ? htf_inlet_temperature : htf_outlet_temperature;
  const double t_far = parallel ? htf_outlet_temperature : htf_inlet_temperature;
  m.point_htf_temperature[0] = t_first;
  double duty_so_far = 0.0;
  for (int j = 0; j < z.zone_count; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    duty_so_far += z.duty_fraction[jj];
    m.point_htf_temperature[jj + 1] = t_first + (t_far - t_first) * duty_so_far;
  }
  const double sign = z.condenser ? -1.0 : 1.0;
  const int two_phase_zone = z.condenser ? 2 : 1;
  const bool glide = is_mixture(composition);
  std::int32_t failed = kCycleFalse;
  for (int k = z.first_zone; k <= z.last_zone; ++k) {
    const auto a = static_cast<std::size_t>(k - 1);
    const auto b = a + 1;
    if (glide && k == two_phase_zone) {
      FLOWPATH_GLIDE_ZONE(imposed_mean_difference, composition, z.enthalpy[a], z.pressure[a],
                          z.temperature[a], z.enthalpy[b], z.pressure[b], z.temperature[b],
                          m.point_htf_temperature[b], m.point_htf_temperature[a],
                          m.zone_mean_difference[a], failed, refinement_tolerance);
    } else {
      m.zone_mean_difference[a] =
          log_mean_difference(sign * (m.point_htf_temperature[a] - z.temperature[a]),
                              sign * (m.point_htf_temperature[b] - z.temperature[b]), failed);
    }
  }
  if (!exchanger_mean_difference(m, failed, mean_difference)) {
    mean_difference = 0.0;
    vapour_zone_fraction = 0.0;
    log_flowpath_error(3, "zone duties leave the exchanger no positive conductance");
    return;
  }
  vapour_and_liquid_shares(m, mean_difference, liquid_zone_fraction, vapour_zone_fraction);
}

void EXCHANGER_ENTROPY_GENERATION(std::int32_t unit_system, double inlet_enthalpy,
                                  double outlet_enthalpy, double inlet_entropy,
                                  double outlet_entropy, double htf_inlet_temperature,
                                  double htf_outlet_temperature, double& entropy_generation,
                                  double& htf_entropy_change) {
  const double offset = unit_system == 0 ? 459.67 : unit_system == 1 ? 273.15 : 0.0;
  const double t_in = htf_inlet_temperature + offset;
  const double t_out = htf_outlet_temperature + offset;
  if (!(t_in > 0.0 && t_out > 0.0)) {
    entropy_generation = 0.0;
    htf_entropy_change = 0.0;
    log_flowpath_error(4, "HTF temperature at or below absolute zero");
    return;
  }
  const double q = inlet_enthalpy - outlet_enthalpy;
  const double dt = htf_outlet_temperature - htf_inlet_temperature;
  htf_entropy_change = std::fabs(dt) >= 0.001 ? q / dt * std::log(t_out / t_in) : q / t_in;
  entropy_generation = outlet_entropy - inlet_entropy + htf_entropy_change;
}

}  // namespace vapron
