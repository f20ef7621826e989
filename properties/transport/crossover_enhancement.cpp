// The crossover form of the critical enhancement (simplified Olchowy-Sengers): a correlation
// length from the excess of the reduced susceptibility over its value at a reference
// temperature, and a crossover function of that length. TK3 evaluates it for one slot with the
// coefficients of its TK3 section; TCXM1C for a composition, for the corresponding-states model
// and the code TK6.
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/transport/api.h"
#include "properties/transport/conductivity_model_data.h"
#include "properties/transport/ecs_model.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/viscosity_vs0.h"

namespace vapron {

namespace {

constexpr double kNoDensity = 1e-6;  // mol/L: no enhancement below it
constexpr double kTiny = 1e-16;
constexpr double kExactCritical = 1e-20;
constexpr double kAvogadro = 6.0221367e23;
constexpr double kGenericCutoff = 5e-10;  // m, 1/qd
constexpr std::string_view kWaterCas = "7732-18-5";
// Columns of the coefficients in the enhancement table.
constexpr std::size_t kTk3Column = 0, kTk6Column = 5;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The coefficients of the crossover form, by their term numbers 1, 2, 3, 6, 7, 8, 9.
struct Crossover {
  double nu = 0.63, gam = 1.239, rd = 1.03, xi0 = 1.94e-10, big_gam = 0.0496;
  double qd = 1.0 / kGenericCutoff;
  double tref = 0.0;

  Crossover& operator+=(const Crossover& o) {
    nu += o.nu, gam += o.gam, rd += o.rd, xi0 += o.xi0, big_gam += o.big_gam, qd += o.qd;
    tref += o.tref;
    return *this;
  }
  Crossover operator*(double w) const {
    return {nu * w, gam * w, rd * w, xi0 * w, big_gam * w, qd * w, tref * w};
  }
};

// A cutoff length of 0 or less means the generic one. The stored table is left as it is.
double wave_number(double cutoff) { return cutoff > 0.0 ? 1.0 / cutoff : 1.0 / kGenericCutoff; }

Crossover from_column(int icomp, std::size_t column) {
  const auto& terms = conductivity_model_data.enhancement_terms[icomp];
  const auto f = [&](int k) { return terms[at(k - 1)][column]; };
  return {f(1), f(2), f(3), f(6), f(7), wave_number(f(8)), f(9)};
}

// The coefficients that component j brings to the composition form.
Crossover component_crossover(int j) {
  const TransportModelCodes& codes = transport_model_codes;
  if (codes.conductivity_enhancement_code[j] == "TK3") return from_column(j, kTk3Column);
  if (codes.ecs_enhancement_code[j] == "TK6") return from_column(j, kTk6Column);
  Crossover c;
  c.tref = 1.5 * component_constants.tcrit[j];
  return c;
}

// The excess of the reduced susceptibility Pc D / (Dc^2 dP/dD) at T over its value at Tref,
// with dP/dD by `dpdd`. Not a number where the inputs give none.
template <class Derivative>
double susceptibility_excess(double t, double d, double tref, double pc, double dc,
                             Derivative dpdd) {
  const double s = pc * d / (dc * dc);
  return s / dpdd(t) - s / dpdd(tref) * tref / t;
}

// The same for the fluid of slot i with its own critical pressure and density.
double component_excess(int i, double t, double d, double tref) {
  const ComponentConstants& k = component_constants;
  return susceptibility_excess(t, d, tref, k.pcrit[i], k.dcrit[i], [&](double tt) {
    double dpdd = 0.0;
    DP_DRHO_COMPONENT(i, tt, d, dpdd);
    return dpdd;
  });
}

// The crossover function Om with y = qd xi and yD = qd xi Dc / D.
double crossover_function(double two_over_pi, double y, double yd, double cv, double cp) {
  return two_over_pi * ((cp - cv) / cp * std::atan(y) + cv / cp * y -
                        (1.0 - std::exp(-1.0 / (1.0 / y + yd * yd / 3.0))));
}

// The enhancement of a state whose susceptibility excess is dchi (W/(m K) before any reducing
// value): k_B T D cp RD Om / (6 pi eta xi) with D in mol/L and eta in uPa s. 0 where there is
// none or it has no finite value.
struct CrossoverState {
  double t, d, dc, cv, cp, r, eta;
};
double crossover_value(const Crossover& c, double dchi, const CrossoverState& s, double two_over_pi,
                       double prefactor) {
  if (!(dchi > 0.0) || !std::isfinite(dchi) || !(s.eta > kTiny)) return 0.0;
  const double xi = c.xi0 * std::pow(dchi / c.big_gam, c.nu / c.gam);
  const double y = c.qd * xi;
  const double om = crossover_function(two_over_pi, y, y * s.dc / s.d, s.cv, s.cp);
  if (!(std::abs(om) > kTiny)) return 0.0;
  const double v =
      prefactor * s.cp * s.t * s.d * c.rd * (s.r / kAvogadro) / (6.0 * xi * s.eta) * om;
  return std::isfinite(v) ? v : 0.0;
}

// A composition that is 1 for one component.
std::array<double, kMaxComponents> only(int icomp) {
  std::array<double, kMaxComponents> z{};
  if (icomp >= 1 && icomp <= kMaxComponents) z[at(icomp - 1)] = 1.0;
  return z;
}

// The slot's viscosity for its enhancement: its own correlation, or with `fall_back`, where
// that fails, the corresponding-states value of the component (a reference fluid has none).
double slot_viscosity(int icomp, double t, double d, bool fall_back) {
  double eta = 0.0;
  int ierr = 0;
  ErrorText herr;
  PURE_FLUID_VISCOSITY(icomp, t, d, eta, ierr, herr);
  if (fall_back && (ierr > 0 || !(eta > kTiny)) && icomp >= 1) {
    double tcx = 0.0;
    const std::array<double, kMaxComponents> z = only(icomp);
    TRNECS(t, d, z.data(), eta, tcx, ierr, herr);
  }
  return eta;
}

}  // namespace

double WATER_CROSSOVER_ENHANCEMENT(double t, double d, double qd) {
  const int nc = component_selection.nc;
  std::array<double, kMaxComponents> z{};
  int water = 1;
  if (nc <= 1) {
    z[0] = 1.0;
  } else {
    for (int j = 1; j <= nc && j <= kMaxComponents; ++j) {
      if (component_cas_numbers.cas_number[j] != kWaterCas) continue;
      z[at(j - 1)] = 1.0;
      water = j;
    }
  }
  double p = 0.0, e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0, hjt = 0.0;
  PROPERTIES_TDX(t, d, z.data(), p, e, h, s, cv, cp, w, hjt);
  const double xi = WATER_CORRELATION_LENGTH(t, d, water);
  if (!(xi > 0.0)) return 0.0;
  const double rr = d * 18.015268 / 322.0;
  const double k = cp / cv;
  const double y = qd * xi;
  const double third = 0.3333333333333333;
  double z_cross = 0.0;
  if (xi > 1.5e-12) {
    z_cross = 0.636619772367582 / y *
              ((1.0 - 1.0 / k) * std::atan(y) + y / k -
               (1.0 - std::exp(-1.0 / (1.0 / y + y * y / (3.0 * rr * rr)))));
  } else {
    // The closed form loses every digit to cancellation at small y.
    const double y4 = std::pow(y, 4);
    z_cross = 0.636619772367582 *
              ((((third / k - 0.5 + (0.041666666666666664 + third / (rr * rr)) * y) * y + 0.5 +
                 (0.16666666666666666 / (rr * rr) + 0.003703703703703704) * y4) *
                y) -
               (third / (rr * rr) - 0.025 + 0.2 / k) * y4);
  }
  const double eta = slot_viscosity(water, t, d, false);
  if (!(eta > kTiny)) return 0.0;
  const double v =
      0.001 * z_cross * 177.8514 * rr * (cp / 18.015268 / 0.46151805) * (t / 647.096) / eta;
  return std::isfinite(v) ? v : 0.0;
}

double TK3_ENHANCEMENT(int icomp, double t, double d) {
  if (!SlotArray<int>::valid(icomp)) return 0.0;
  const Crossover c = from_column(icomp, kTk3Column);
  if (d < kNoDensity || t > c.tref) return 0.0;
  if (component_cas_numbers.cas_number[icomp] == kWaterCas)
    return WATER_CROSSOVER_ENHANCEMENT(t, d, c.qd);
  const ComponentConstants& k = component_constants;
  const double dc = k.dcrit[icomp];
  const double dchi = component_excess(icomp, t, d, c.tref);
  if (!(dchi > 0.0)) return 0.0;
  double cv = 0.0, cp = 0.0;
  HEAT_CAPACITIES_COMPONENT(icomp, t, d, cv, cp);
  const CrossoverState s{
      t, d, dc, cv, cp, k.gas_constant[icomp], slot_viscosity(icomp, t, d, true)};
  return crossover_value(c, dchi, s, 0.636619772367582, 318309886.18379104) *
         conductivity_model_data.enhancement_reducing_conductivity[icomp];
}

double TCXM1C(const double* x, double t, double d, int& ierr, ErrorText& herr) {
  if (d < kNoDensity) return 0.0;
  const ComponentConstants& k = component_constants;
  const int i = PURE_COMPONENT_INDEX(x);
  if (i > 0 && std::abs(t - k.tcrit[i]) < kExactCritical &&
      std::abs(d - k.dcrit[i]) < kExactCritical) {
    // The form divides by a vanishing dP/dD there: the warning says so, and no value is added.
    ierr = -60;
    herr.assign("[TCXM1C error" + fortran::i3(ierr) +
                "] pure fluid is exactly at the critical point; thermal conductivity is infinite" +
                message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr, herr);
    return 0.0;
  }
  Crossover c{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double r = 0.0, pc = 0.0, dc = 0.0, tc = 0.0, cv = 0.0, cp = 0.0;
  double dchi = 0.0;
  if (i > 0) {
    c = component_crossover(i);
    r = k.gas_constant[i];
    dc = k.dcrit[i];
    dchi = component_excess(i, t, d, c.tref);
    HEAT_CAPACITIES_COMPONENT(i, t, d, cv, cp);
  } else {
    for (int j = 1; j <= component_selection.nc && j <= kMaxComponents; ++j) {
      const double xj = x[at(j - 1)];
      if (!(xj > 0.0)) continue;
      c += component_crossover(j) * xj;
      r += k.gas_constant[j] * xj;
    }
    int cerr = 0;
    ErrorText cherr;
    CRITICAL_PARAMETERS(x, tc, pc, dc, cerr, cherr);
    // A warning of the critical point is dropped; an error is reported and the form goes on.
    if (cerr > 0) {
      ierr = cerr;
      herr = cherr;
    }
    dchi = susceptibility_excess(t, d, c.tref, pc, dc, [&](double tt) {
      double dpdd = 0.0;
      DP_DRHO_TDX(tt, d, x, dpdd);
      return dpdd;
    });
    HEAT_CAPACITIES_TDX(t, d, x, cv, cp);
  }
  if (!(dchi > 0.0)) return 0.0;
  double eta = ecs_transport_state->last_viscosity;
  if (i > 0 && !viscosity_codes.code[i].starts_with("EC")) {
    // Its own error pair, so that a viscosity that succeeds does not clear an earlier report.
    int verr = 0;
    ErrorText vherr;
    PURE_FLUID_VISCOSITY(i, t, d, eta, verr, vherr);
    if (verr != 0) {
      ierr = verr;
      herr = vherr;
    }
  }
  const CrossoverState s{t, d, dc, cv, cp, r, eta};
  return crossover_value(c, dchi, s, 0.6366197722844561, 318309886.14222807);
}

void install_crossover_enhancement() {
  TransportTermTable& table = installed::transport_term_table;
  table.enhancement[2] = [](int i, double t, double d, int&, ErrorText&) {
    return TK3_ENHANCEMENT(i, t, d);
  };
  table.crossover_enhancement = TCXM1C;
}

}  // namespace vapron
