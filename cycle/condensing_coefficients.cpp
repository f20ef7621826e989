// Condensing coefficients of a condenser's two-phase region (Shah's correlation, in its
// original form and with its two regimes) and the enhanced-surface factor.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "cycle/tube_point_properties.h"
#include "platform/fortran_format.h"

namespace vapron {

namespace {

// Averages the condensing coefficient over four points between two end states of the condenser and
// also gives a surface enhancement factor. Both public coefficient routines hand a point function
// to one shared loop, which checks the input, flashes each point, converts its liquid properties
// to SI and calls that function. The loop reads the critical pressure from a shared record, so
// that record must be filled first. The two-regime function also writes range warnings to the
// shared pass flags, and these do not stop the calculation.
constexpr double kG = 9.8100004196167;

// The liquid side of a condensing point, per mass and in SI.
struct CondensingPoint {
  tube_point::PhaseState s;
  double x = 0.0;     // mass quality
  double mu_l = 0.0;  // Pa s
  double k_l = 0.0;   // W/(m K)
  double cp_l = 0.0;  // J/(kg K)
  double pr = 0.0;    // reduced pressure
};

// Shah's two-phase multiplier on the liquid-only coefficient.
double shah_multiplier(double x, double pr) {
  // At x = 0 this is 1, the plain liquid coefficient. With x = 0.5 and pr = 0.2 it is 0.574 +
  // 4.02, about 4.6. An x outside 0 to 1 gives NaN, which four_point_mean turns into error 2.
  return std::pow(1.0 - x, 0.800000011920929) +
         3.799999952316284 * std::pow(x, 0.7599999904632568) *
             std::pow(1.0 - x, 0.03999999910593033) / std::pow(pr, 0.3799999952316284);
}

// 0.023 Re^0.8 Pr^0.4 k / D in kW/(m2 K), Re = |G D / mu|.
double liquid_only_htc(const CondensingPoint& c, double d, double g) {
  const double re = std::abs(g * d / c.mu_l);
  const double prl = std::abs(c.cp_l * c.mu_l / c.k_l);
  return 0.023000000044703484 * std::pow(re, 0.800000011920929) *
         std::pow(prl, 0.4000000059604645) * c.k_l / d / 1000.0;
}

using PointCoefficient = double (*)(const CondensingPoint& c, double p, double d, double g);

// The four points at 20 % to 80 % of the way from state 6 to state 5; a point outside the
// two-phase region repeats the one before it (0 before the first).
double four_point_mean(std::string_view routine, const double* z, double wm, double h5,
                       double h6, double p5, double p6, double d, double g,
                       PointCoefficient coefficient, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const double pc = critical_point_data.critical_pressure;
  // Enthalpies need only be finite, since their zero is arbitrary and they may be negative. The ||
  // stops at the first failing group, so its message is the one kept.
  if (!tube_point::all_finite(routine, {{"h5", h5}, {"h6", h6}}, ierr, herr) ||
      !tube_point::all_positive(routine,
                                {{"molar mass", wm}, {"P5", p5}, {"P6", p6}, {"diameter", d},
                                 {"mass flux", g}, {"critical pressure", pc}},
                                ierr, herr)) {
    return 0.0;
  }
  double held = 0.0;
  double sum = 0.0;
  for (int i = 1; i <= 4; ++i) {
    const double h = h6 + 0.2 * i * (h5 - h6);
    const double p = p6 + 0.2 * i * (p5 - p6);
    CondensingPoint c;
    c.s = tube_point::flash_ph(h, p, z);
    if (c.s.two_phase()) {
      const tube_point::PhaseTransport liquid = tube_point::liquid_transport(c.s, p);
      c.mu_l = liquid.eta * 1e-6;
      c.k_l = liquid.k;
      // Molar heat capacity over the liquid's own molar mass: 140 J/(mol K) at 100 g/mol gives
      // 1400 J/(kg K).
      c.cp_l = tube_point::liquid_cp(c.s) / c.s.ml * 1000.0;
      c.x = c.s.mass_quality(wm);
      c.pr = p / pc;
      // The -1 marks a point without usable transport values, so it shares the error exit below
      // with a NaN or infinite result.
      const double value = c.mu_l > 0.0 && c.k_l > 0.0 ? coefficient(c, p, d, g) : -1.0;
      if (!(std::isfinite(value) && value > 0.0)) {
        tube_point::set_error(routine, 2,
                              "no condensing coefficient at " + fortran::g14_7(c.s.t) +
                                  " K, " + fortran::g14_7(p) + " kPa: the liquid has no "
                                  "transport properties there",
                              ierr, herr);
        return 0.0;
      }
      held = value;
    }
    // The weight is fixed at a quarter. If point 1 is outside the region and the others give 2, 3
    // and 4, the mean is 0.25 * (0 + 2 + 3 + 4) = 2.25. With no two-phase point the result is 0
    // and ierr stays 0.
    sum += 0.25 * held;
  }
  return sum;
}

double shah_point(const CondensingPoint& c, double, double d, double g) {
  return shah_multiplier(c.x, c.pr) * liquid_only_htc(c, d, g);
}

// A warning code and its value: 1 below lo, 2 above hi, else 0 and 0.
void range_warning(double v, double lo, double hi, std::int32_t& code, double& value) {
  code = v < lo ? 1 : (v > hi ? 2 : 0);
  value = code != 0 ? v : 0.0;
}

double two_regime_point(const CondensingPoint& c, double p, double d, double g) {
  // Each evaluated point overwrites these flags, so after a mean they describe the last one
  // evaluated. Both limits count as inside the range.
  range_warning(g, 4.0, 820.0, pass_flags.condensation_mass_flux_warning,
                pass_flags.condensation_mass_flux);
  range_warning(std::abs(g * d / c.mu_l), 68.0, 85000.0, pass_flags.condensation_reynolds_warning,
                pass_flags.condensation_liquid_reynolds);
  const tube_point::PhaseTransport vapour = tube_point::vapour_transport(c.s, p);
  if (!(vapour.eta > 0.0)) return -1.0;
  const double rho_l = c.s.liquid_mass_density();
  const double rho_v = c.s.vapour_mass_density();
  const double n = 0.5569999814033508 * c.pr + 0.005799999926239252;
  // The vapour viscosity is in 1e-6 Pa s, so the factor 1.4e-05 converts it and multiplies it by
  // 14 at once.
  const double h1 = liquid_only_htc(c, d, g) * std::pow(c.mu_l / (vapour.eta * 1.4e-05), n) *
                    shah_multiplier(c.x, c.pr);
  const double z = std::pow(1.0 / c.x - 1.0, 0.800000011920929) *
                   std::pow(c.pr, 0.4000000059604645);
  const double jg = c.x * g / std::sqrt(kG * rho_v * (rho_l - rho_v) * d);
  // With x = 0.5 and pr = 0.2 the limit is about 1.14. At densities 1100 and 50 and d = 0.008, g =
  // 300 gives jg = 2.3 and h1 alone, while g = 100 gives 0.78 and adds h2.
  if (!(0.9800000190734863 * std::pow(z + 0.2630000114440918, -0.6200000047683716) > jg)) {
    return h1;
  }
  const double re_ls = std::abs(g * (1.0 - c.x) * d / c.mu_l);
  const double h2 = 1.3200000524520874 * std::pow(re_ls, -0.3333333432674408) *
                    std::pow(rho_l * kG * (rho_l - rho_v) * c.k_l * c.k_l * c.k_l /
                                 (c.mu_l * c.mu_l),
                             0.3333333432674408);
  // h1 is already in kW/(m2 K), but h2 is still in W/(m2 K).
  return h1 + h2 / 1000.0;
}

}  // namespace

double CONDENSER_SHAH_HTC(const double* z, double wm, double h5, double h6, double p5,
                          double p6, double d, double g, int& ierr, ErrorText& herr) {
  return four_point_mean("CONDENSER_SHAH_HTC", z, wm, h5, h6, p5, p6, d, g, shah_point, ierr,
                         herr);
}

double CONDENSING_HTC_TWO_REGIME(const double* z, double wm, double h5, double h6, double p5,
                                 double p6, double d, double g, int& ierr, ErrorText& herr) {
  return four_point_mean("CONDENSING_HTC_TWO_REGIME", z, wm, h5, h6, p5, p6, d, g,
                         two_regime_point, ierr, herr);
}

double TUBE_ENHANCEMENT_FACTOR(std::int32_t evaporator_form, double g) {
  // Below 200 the factor stays level, at about 1.746 for the evaporator form and 1.708 for the
  // other. It falls linearly to the floor of 1 near g = 1443 and g = 1085.
  const double gf = std::max(200.0, g);
  if (evaporator_form != kCycleFalse) {
    return std::max(1.0, 1.8660000562667847 - 0.0006000000284984708 * gf);
  }
  return std::max(1.0, 1.8676999807357788 - 0.0007999999797903001 * gf);
}

}  // namespace vapron
