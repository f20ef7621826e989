// Refrigerant line sizing: Darcy-Weisbach lengths and velocities of the three lines, and the
// two pipe-flow routines that take the flow state from a (T, P) flash.
#include "reports/line_sizing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cycle/api.h"
#include "cycle/repeated_calls.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

constexpr double kPaPerKpa = 1000.0;
constexpr double kMicroPascal = 9.999999974752427e-7;  // uPa s -> Pa s
constexpr double kLaminarLimit = 2000.0;
constexpr double kFrictionLog = 1.5800000429153442;
constexpr double kFrictionShift = 3.2799999713897705;
constexpr double kLineStep = 0.0010000000474974513;  // m, and kPa per Pa in the step drop
constexpr double kSubcoolingLimit = 0.10000000149011612;  // K
constexpr double kDropLimit = 1.0;                        // kPa
constexpr double kLbPerHourToKgPerSecond = 1.25998e-4;
constexpr double kMarchTolerance = 0.009999999776482582;  // kPa
constexpr int kMaxMarchSteps = 1000000;

// A failed flash or transport call is logged and the caller goes on with its values.
void log_if_failed(int ierr, const ErrorText& herr) {
  if (ierr != 0) LOG_ERROR_LINE(ierr, herr.full());
}

double mass_flux(double m, double d) { return m / (kTubePi * 0.25 * d * d); }

double reynolds(double g, double d, double eta) { return g * d / (eta * kMicroPascal); }

// Laminar below Re 2000, the turbulent form from there on (the two do not meet).
double darcy_friction_factor(double re) {
  if (re < kLaminarLimit) return 64.0 / re;
  const double r = 4.0 / (kFrictionLog * std::log(re) - kFrictionShift);
  return r * r;
}

// The flow through a tube at (t, p): the flowing phase's mass density and the friction factor.
struct TubeFlow {
  double mass_flux = 0.0;  // kg/(m2 s)
  double density = 0.0;    // kg/m3
  double friction = 0.0;
};

// A two-phase state flows as its vapour; the density and the composition of the viscosity are
// then both the vapour's, and a single-phase state's both its own.
TubeFlow tp_tube_flow(double t, double p, double m, double d) {
  const LineFlowRecord& r = line_flow_record;
  std::array<double, kMaxComponents> x{}, y{};
  double dd = 0.0, dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0,
         w = 0.0;
  int ierr = 0;
  ErrorText herr;
  TPFLSH(t, p, r.composition.data(), dd, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr,
         herr);
  log_if_failed(ierr, herr);
  const bool two_phase = q > 0.0 && q < 1.0;
  const double density = two_phase ? dv : dd;
  const double* z = two_phase ? y.data() : r.composition.data();
  double eta = 0.0, tcx = 0.0;
  TRNPRP(t, density, z, eta, tcx, ierr, herr);
  log_if_failed(ierr, herr);
  TubeFlow f;
  f.mass_flux = mass_flux(m, d);
  f.density = r.molar_mass * density;
  f.friction = darcy_friction_factor(reynolds(f.mass_flux, d, eta));
  return f;
}

struct LineState {
  std::size_t state;  // index of the flow state
  std::size_t downstream;
};

// The flow state of a line at its mean pressure: it depends on the line, not on the tube, so
// one flash serves every size. The errors are kept to be logged with each length, as a flash
// per length would log them.
struct MeanFlowState {
  double t = 0.0, d = 0.0, eta = 0.0;
  int flash_ierr = 0, transport_ierr = 0;
  ErrorText flash_herr, transport_herr;
};

// The SI and the English report size the same lines.
VAPRON_LOCAL_TLS constinit thread_local SavedState<RepeatedCalls<CallKey, MeanFlowState, 6>>
    repeated_mean_states;

MeanFlowState mean_flow_state(double p, double dp, double h, const double* x) {
  auto& repeated = *repeated_mean_states;
  const CallKey key = call_key(nullptr, x, p - 0.5 * dp, h, 0);
  if (const MeanFlowState* known = repeated.find(key)) return *known;
  MeanFlowState s;
  std::array<double, kMaxComponents> xl{}, xv{};
  double dl = 0.0, dv = 0.0, q = 0.0, e = 0.0, entropy = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  PHFLSH(p - 0.5 * dp, h, x, s.t, s.d, dl, dv, xl.data(), xv.data(), q, e, entropy, cv, cp, w,
         s.flash_ierr, s.flash_herr);
  double tcx = 0.0;
  TRNPRP(s.t, s.d, x, s.eta, tcx, s.transport_ierr, s.transport_herr);
  if (s.flash_ierr == 0 && s.transport_ierr == 0) repeated.add(key, s);
  return s;
}

double length_for_drop(const MeanFlowState& s, double m, double d, double dp,
                       double molar_mass) {
  log_if_failed(s.flash_ierr, s.flash_herr);
  log_if_failed(s.transport_ierr, s.transport_herr);
  // A failed flash leaves the critical point, a failed viscosity no number: neither is the
  // line's state.
  if (s.flash_ierr > 0 || s.transport_ierr > 0) return kLengthNotComputed;
  const double g = mass_flux(m, d);
  const double v = 1.0 / (s.d * molar_mass);
  const double f = darcy_friction_factor(reynolds(g, d, s.eta));
  return kPaPerKpa * dp * 2.0 * d / (f * v * g * g);
}

}  // namespace

double LINE_LENGTH_FOR_PRESSURE_DROP(double p, double m, double d, double dp, double h,
                                     double molar_mass, const double* x) {
  return length_for_drop(mean_flow_state(p, dp, h, x), m, d, dp, molar_mass);
}

double LINE_PRESSURE_DROP(double t, double p, double m, double length, double d) {
  const TubeFlow f = tp_tube_flow(t, p, m, d);
  line_flow_record.velocity = f.mass_flux / f.density;
  return f.friction * kLineStep / f.density * length * f.mass_flux * f.mass_flux / (2.0 * d);
}

double LINE_LENGTH_BY_STEPS(double t, double p, double m, double d, double dp) {
  LineFlowRecord& r = line_flow_record;
  r.accumulated_pressure_drop = 0.0;
  double length = 0.0;
  double step = kLineStep;
  double pressure = p;
  if (dp <= 0.0) return 0.0;
  for (int n = 0; n < kMaxMarchSteps; ++n) {
    const TubeFlow f = tp_tube_flow(t, pressure, m, d);
    r.velocity = f.mass_flux / f.density;
    const double s =
        kLineStep * step * f.mass_flux * f.mass_flux / f.density * f.friction / (2.0 * d);
    // No flow or a state without finite properties never reaches the drop.
    if (!(s > 0.0) || !std::isfinite(s)) return kLengthNotComputed;
    pressure -= s;
    r.accumulated_pressure_drop += s;
    length += step;
    const double rest = dp - r.accumulated_pressure_drop;
    if (rest > 25.0) {
      if (s < 5.0) step *= 2.0;
    } else if (rest > 5.0) {
      if (s < 0.20000000298023224) {
        step *= 4.0;
      } else if (s < 2.0) {
        step *= 2.0;
      }
    }
    if (s > 10.0) step *= 0.699999988079071;
    if (rest < 10.0 && s > 5.0) step *= 0.699999988079071;
    if (rest < 7.0 && s > 1.0) step *= 0.699999988079071;
    if (rest <= kMarchTolerance) return length;
  }
  return kLengthNotComputed;
}

double FILL_LINE_SIZING_TABLES(std::int32_t unit_flag, double* x, double molar_mass,
                               double refrigerant_mass_flow) {
  LineSizingTables& tb = line_sizing_tables;
  const ExtraStateTable& st = extra_state_table;
  // Suction from state 11 to 1, discharge from 3 to 4, liquid from state 7.
  constexpr std::array<LineState, kSizedLines> lines{{{10, 0}, {2, 3}, {6, 6}}};
  for (std::size_t j = 0; j < kSizedLines; ++j) {
    const std::size_t k = lines[j].state;
    tb.line_pressure[j] = st.head_pressure[k];
    tb.line_enthalpy[j] = st.head_enthalpy[k];
    tb.line_specific_volume[j] = st.head_specific_volume[k];
    tb.line_pressure_drop[j] = st.head_pressure[k] - st.head_pressure[lines[j].downstream];
  }
  tb.line_pressure_drop[2] = 0.0;
  const double t7 = st.head_temperature[6];
  if (st.head_temperature[5] - t7 > kSubcoolingLimit) {
    double p = 0.0, vl = 0.0, vv = 0.0;
    std::int32_t lerr = 0;
    REFRIGERANT_SAT_T(t7, x, tb.vapour_composition.data(), p, vl, vv, kCycleTrue, lerr);
    tb.line_pressure_drop[2] = st.head_pressure[6] - p;
  }
  const double m = unit_flag == 0 ? refrigerant_mass_flow * kLbPerHourToKgPerSecond
                                  : refrigerant_mass_flow;
  for (std::size_t j = 0; j < kSizedLines; ++j) {
    const double rho = 1.0 / tb.line_specific_volume[j];
    const bool sized = tb.line_pressure_drop[j] > kDropLimit;
    const MeanFlowState mean =
        sized ? mean_flow_state(tb.line_pressure[j], tb.line_pressure_drop[j],
                                tb.line_enthalpy[j], x)
              : MeanFlowState{};
    for (std::size_t k = 0; k < kTubeSizes; ++k) {
      const double d = copper_tube_sizes[k].inside_diameter_m;
      tb.velocity[k][j] = m / tube_flow_area(d) / rho * 60.0;
      double length = kLengthNotComputed;
      if (sized) {
        length = length_for_drop(mean, m, d, tb.line_pressure_drop[j], molar_mass);
        // A state without finite properties gives no length, not a number of the report.
        if (!std::isfinite(length)) length = kLengthNotComputed;
      }
      tb.length[k][j] = length;
    }
  }
  return m;
}

void FORMAT_LENGTH_CELLS(std::int32_t unit_flag, int n, const LineTable& length,
                         double llsl_effectiveness, LengthCellTable& cells) {
  const bool active = llsl_effectiveness > kLlslActiveEffectiveness;
  const LengthCell marker1("   (1)   ");
  const LengthCell marker2("   (2)   ");
  const std::size_t sizes = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n),
                                                              kTubeSizes);
  for (std::size_t j = 0; j < kSizedLines; ++j) {
    for (std::size_t k = 0; k < sizes; ++k) {
      const double l = length[k][j];
      if (j == 0 && active) {
        cells[k][j] = marker1;
      } else if (l < 0.0) {
        cells[k][j] = active ? marker2 : marker1;
      } else {
        cells[k][j].assign(fortran::e9_3_1p(unit_flag == 0 ? l * kLineMetresToFeet : l));
      }
    }
  }
}

}  // namespace vapron
