// Single-phase friction factors of smooth tubes, the stand-alone two-phase pressure drop and
// the component-wise dot product; with the gradient steps the design and rating routines share.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "cycle/api.h"
#include "cycle/tube_support.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

constexpr std::int32_t kBlasius = 501;
constexpr std::int32_t kHaaland = 502;
constexpr std::int32_t kFilonenko = 503;
constexpr std::int32_t kBlasiusNikuradse = 504;
// The single-precision value of one third, widened to double. It differs from 1.0 / 3.0 in the
// eighth digit, so replacing it would shift results slightly; MSH_PRESSURE_GRADIENT uses the same
// digits.
constexpr double kOneThird = 0.3333333432674408;
constexpr std::int32_t kTwoPhaseSelector = 110;
constexpr std::int32_t kEnhancedSurface = 2;

// Below these Reynolds numbers the bracket of codes 502 and 503 is zero or negative.
constexpr double kHaalandLowest = 6.9;
// The root of 0.79 ln(Re) - 1.64, about 7.97, the figure quoted in error 3 of
// TUBE_FRICTION_FACTOR.
const double kFilonenkoLowest = std::exp(1.64 / 0.79);

double no_value() { return std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

namespace tube {

// Gives a at x = 0 and b at x = 1, where the first term vanishes. Example: a = 100, b = 900, x =
// 0.5 gives 0.794 * 900 + 900 * 0.125, about 827. x must lie in [0, 1], since the power has no
// real value for x above 1.
double separated_flow_gradient(double a, double b, double x) {
  return std::pow(1.0 - x, kOneThird) * (a + 2.0 * (b - a) * x) + b * x * x * x;
}

// The divisor is an effective diameter in metres, worked out in millimetres first. For d = 0.01 it
// is (0.0102 * 629 - 0.162) / 1000 = 0.00625, so the factor is 1.6 to the power 1.25, about 1.8.
double enhanced_tube_factor(double d) {
  return std::pow(
      d / (((d + 0.00020000000298023225) * 629.0000081062317 - 0.16200000047683716) / 1000.0),
      1.25);
}

void log_error(std::string_view routine, int number, const std::string& text) {
  ErrorText herr("[" + std::string(routine) + " error " + std::to_string(number) + "] " + text);
  ERROR_MESSAGE_TIDY(number, herr);
  LOG_ERROR_LINE(number, herr.full());
}

std::string design_number(double v) { return fortran::format_e(v, 24, 16, 1); }

bool write_number_line(const PathText& path, std::span<const double> values) {
  std::string line;
  // No separator goes between values, so a reader depends on the field layout that design_number
  // gives each one.
  for (const double v : values) line += design_number(v);
  const int unit = platform::first_free_unit();
  bool ok = platform::open_new(unit, platform::native_path(path.full()));
  if (ok) {
    ok = platform::write_line(unit, line);
    // close comes before ok in the condition so that the unit is released even after a failed
    // write; the other order would skip it.
    ok = platform::close(unit) && ok;
  }
  return ok;
}

}  // namespace tube

// Returns the Fanning factor, a quarter of Darcy's, for every code. At Re = 10000, code 501 gives
// 0.0079 and code 502 about 0.0077. A refused Reynolds number is logged and yields NaN.
double TUBE_FRICTION_FACTOR(double re, std::int32_t code) {
  if (!(re > 0.0) || !std::isfinite(re)) {
    tube::log_error("TUBE_FRICTION_FACTOR", 1,
                    "Reynolds number " + fortran::g14_7(re) + " is not a positive number.");
    return no_value();
  }
  switch (code) {
    case kHaaland:
      // At 6.9 the logarithm is zero and the division fails; below it the square would hide the
      // negative sign and return a believable number.
      if (re <= kHaalandLowest) {
        tube::log_error("TUBE_FRICTION_FACTOR", 2,
                        "Reynolds number " + fortran::g14_7(re) +
                            " is not above 6.9, where correlation 502 has no value.");
        return no_value();
      }
      return 0.25 / std::pow(1.8 * std::log10(re / kHaalandLowest), 2);
    case kFilonenko:
      if (re <= kFilonenkoLowest) {
        tube::log_error("TUBE_FRICTION_FACTOR", 3,
                        "Reynolds number " + fortran::g14_7(re) +
                            " is not above 7.97, where correlation 503 has no value.");
        return no_value();
      }
      return 0.25 / std::pow(0.79 * std::log(re) - 1.64, 2);
    case kBlasiusNikuradse:
      // A quarter of the Darcy factor, its constant included: the branches meet at 1e5.
      if (re < 100000.0) return 0.25 * 0.3164 * std::pow(re, -0.25);
      // The 0.0032 must stay inside the quarter. At Re = 1e5 this gives about 0.00441 against
      // 0.00445 from the branch above; outside it, the sum would be about 0.0068.
      return 0.25 * (0.22100000083446503 * std::pow(re, -0.2370000034570694) + 0.0032);
    default:  // 501, and 0 or any other code
      return 0.079 * std::pow(re, -0.25);
  }
}

// Takes p in kPa, t in K and viscosities in uPa s, and gives the drop in kPa. The result stays 0
// on each early return, including a selector other than 110.
void TWO_PHASE_TUBE_PRESSURE_DROP(std::int32_t selector, double g, const double* molar_masses,
                                  const double* xl, const double* xv, double p, double t,
                                  double quality_in, double quality_out, double vl, double vv,
                                  double d, double length, std::int32_t surface,
                                  double& pressure_drop) {
  pressure_drop = 0.0;
  // One gradient at the mean quality stands for the whole length: 0.2 in and 0.8 out are treated
  // as 0.5 throughout.
  const double x = 0.5 * (quality_in + quality_out);
  double ml = 0.0, mv = 0.0;
  COMPONENT_DOT_PRODUCT(molar_masses, xl, ml);
  COMPONENT_DOT_PRODUCT(molar_masses, xv, mv);
  if (!(vl > 0.0) || !(vv > 0.0) || !(d > 0.0) || !(ml > 0.0) || !(mv > 0.0)) {
    tube::log_error(
        "TWO_PHASE_TUBE_PRESSURE_DROP", 1,
        "molar volumes, molar masses and the diameter must be above 0 (vl = " + fortran::g14_7(vl) +
            ", vv = " + fortran::g14_7(vv) + " L/mol, D = " + fortran::g14_7(d) + " m).");
    return;
  }
  // g/mol over L/mol is g/L, which equals kg/m3: 100 / 0.08 = 1250.
  const double rho_l = ml / vl;
  const double rho_v = mv / vv;
  double dl = 0.0, dv = 0.0, eta_l = 0.0, eta_v = 0.0, tcx_l = 0.0, tcx_v = 0.0;
  REFRIGERANT_TRANSPORT_TP(p / 100.0, t, dl, xl, eta_l, tcx_l, 1);
  REFRIGERANT_TRANSPORT_TP(p / 100.0, t, dv, xv, eta_v, tcx_v, 2);
  if (selector != kTwoPhaseSelector) return;
  if (!(eta_l > 0.0) || !(eta_v > 0.0)) {
    tube::log_error(
        "TWO_PHASE_TUBE_PRESSURE_DROP", 2,
        "no phase viscosity at " + fortran::g14_7(t) + " K, " + fortran::g14_7(p) + " kPa.");
    return;
  }
  // Both Reynolds numbers use the total mass flux, as if the whole flow were one phase. The 1e-6
  // turns uPa s into Pa s: g = 300, d = 0.01 and eta_l = 150 give 20000.
  const double fl = TUBE_FRICTION_FACTOR(g * d / (eta_l * 1e-6), kBlasius);
  const double fv = TUBE_FRICTION_FACTOR(g * d / (eta_v * 1e-6), kBlasius);
  // The leading 2 belongs to the Fanning factor; a Darcy factor would need 1/2 instead. Result in
  // Pa/m.
  const double a = 2.0 * fl * g * g / (rho_l * d);
  const double b = 2.0 * fv * g * g / (rho_v * d);
  pressure_drop = tube::separated_flow_gradient(a, b, x) * length / 1000.0;
  if (surface == kEnhancedSurface) pressure_drop *= tube::enhanced_tube_factor(d);
}

void COMPONENT_DOT_PRODUCT(const double* a, const double* b, double& result) {
  result = 0.0;
  // The cap keeps the loop within arrays of kMaxComponents entries; with a count of zero the
  // result is 0.
  const int n = std::min(component_selection.nc, kMaxComponents);
  for (int i = 0; i < n; ++i) result += a[i] * b[i];
}

}  // namespace vapron
