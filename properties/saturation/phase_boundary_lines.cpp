// Melting and sublimation lines: the MLT and SBL section readers, the pressure of one component
// and of a composition, the temperature at a pressure, and the built-in melting curves of water
// ice. The range checks and the saturation routines on the melting and sublimation lines use
// them.
#include "properties/saturation/phase_boundary_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/phase_boundary_services.h"
#include "properties/setup/setup_services.h"

namespace vapron {
namespace {

// Given back as the temperature when an input is rejected or the iteration limit is reached. Not
// every failure uses it: MELTP and SUBLP return the triple-point temperature for a missing
// equation or a pressure on the wrong side of the triple point, and SOLVEM can stop at its last
// iterate. Callers must therefore test ierr and not this value.
constexpr double kFailedTemperature = -9999990.0;
// The lowest melting temperature of water (ice Ih, ice III and liquid) and its triple point.
constexpr double kWaterLowestMelting = 251.165;
constexpr double kWaterTriplePoint = 273.16;

// Selects the data block, the model-code table and the second base in group_sum, so one reader and
// one summation serve both lines.
enum class Line { melting, sublimation };

BoundaryLineData& data_of(Line line) {
  if (line == Line::melting) return melting_line_data;
  return sublimation_line_data;
}

ModelCodeTable& codes_of(Line line) {
  return line == Line::melting ? melting_codes : sublimation_codes;
}

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

using boundary_section::no_equation;

void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// A message without numbers, tidied at its first use: with printing switched off the tidy
// only edits the text, the same way every time, and fluids without a line report this one on
// every range check.
struct FixedMessage {
  const char* text;
  ErrorText tidied;
  bool ready = false;
};

// With printing on, every report takes the full route through ERROR_MESSAGE_TIDY. With printing
// off, the text is tidied once, with number 0, and later calls only copy the stored result.
void report(int number, FixedMessage& m, int& ierr, ErrorText& herr) {
  if (error_print_switch != 0) return report(number, m.text, ierr, herr);
  if (!m.ready) {
    m.tidied.assign(m.text);
    ERROR_MESSAGE_TIDY(0, m.tidied);
    m.ready = true;
  }
  ierr = number;
  herr = m.tidied;
}

// One copy per thread, so the ready flag and the stored text need no lock.
VAPRON_LOCAL_TLS thread_local FixedMessage no_melting_line{
    "[MELTK error 1] melting line equation not available", {}};
VAPRON_LOCAL_TLS thread_local FixedMessage no_sublimation_line{
    "[SUBLK error 1] sublimation equation not available", {}};

std::string kelvin(double t) { return fortran::g12_5(t) + " K"; }
// Pressures here are in kPa and messages show MPa: 101.325 kPa is printed as 0.101325 MPa.
std::string megapascal(double p) { return fortran::g12_5(p / 1000.0) + " MPa"; }

// Fills one component's slot of the chosen line. The slot is checked first because icomp indexes
// every array below. When the section read returns false, the slot's model code is replaced by
// KDV.
void read_section(Line line, std::string_view reader, int nread, int icomp, int& ierr,
                  ErrorText& herr) {
  if (!SlotArray<double>::valid(icomp)) {
    report(104,
           "[" + std::string(reader) + " error 104] illegal component slot" + fortran::i4(icomp) +
               '\0',
           ierr, herr);
    return;
  }
  BoundaryLineData& d = data_of(line);
  // These initialisers are positional. Neighbours such as tmin and tmax could be swapped without
  // an error from the compiler, so keep the order in step with the Target type.
  const boundary_section::Target target{d.tmin[icomp],
                                        d.tmax[icomp],
                                        d.term_counts[icomp],
                                        d.tred[icomp],
                                        d.reducing_pressure[icomp],
                                        d.coefficients[icomp],
                                        d.exponents[icomp],
                                        3};
  if (!boundary_section::read(nread, reader, target, ierr, herr))
    codes_of(line).code[icomp].assign(KDV);
}

// The three groups of terms at T/Tred = tr.
double group_sum(Line line, int i, double tr) {
  const BoundaryLineData& d = data_of(line);
  const BoundaryTermCounts& n = d.term_counts[i];
  const auto& a = d.coefficients[i];
  const auto& e = d.exponents[i];
  // The second base changes sign with the line so that it is not negative on the side in use: tr
  // >= 1 for melting, tr <= 1 for sublimation. A negative base with a fractional exponent would
  // make std::pow return NaN.
  const double bases[] = {tr, line == Line::melting ? tr - 1.0 : 1.0 - tr, std::log(tr)};
  double s = 0.0;
  // k is not reset between groups, because the terms of all three lie one after another. With
  // counts 2, 1, 0, terms 0 and 1 use tr and term 2 uses the second base.
  int k = 0;
  for (int g = 0; g < 3; ++g) {
    // A negative count is taken as zero, and the cap keeps k below kMaxBoundaryLineTerms whatever
    // the counts add up to.
    const int end =
        std::min(k + std::max(n[static_cast<std::size_t>(g)], 0), kMaxBoundaryLineTerms);
    for (; k < end; ++k)
      s += a[static_cast<std::size_t>(k)] * std::pow(bases[g], e[static_cast<std::size_t>(k)]);
  }
  return s;
}

// The mole-fraction means of the components' triple points, by which a mixture's line is
// scaled. False when a component has no triple-point pressure: the line then has no value.
struct MeanTriplePoint {
  int n = 0;
  double t = 0.0;      // K
  double log_p = 0.0;  // ln kPa
};

// x starts at 0 while the component arrays start at 1. Temperatures are averaged directly and
// pressures by their logarithms: for x = 0.5, 0.5 with 100 K, 1 kPa and 200 K, 100 kPa, t is 150 K
// and exp(log_p) is 10 kPa. A component with no triple-point pressure gives false even when its
// mole fraction is zero, and mean is then only partly summed.
bool mean_triple_point(const double* x, MeanTriplePoint& mean) {
  const ComponentConstants& c = component_constants;
  mean.n = component_count();
  for (int i = 1; i <= mean.n; ++i) {
    if (c.triple_point_pressure[i] < 1e-15) return false;
    mean.t += x[i - 1] * c.ttpn[i];
    mean.log_p += x[i - 1] * std::log(c.triple_point_pressure[i]);
  }
  return true;
}

// ---- the inverse ----------------------------------------------------------------------------

// The pressure that SOLVEM matches: the line of the composition, or ice Ih alone.
void line_pressure(int mode, bool ice_ih, double t, const double* x, double& p, int& ierr,
                   ErrorText& herr) {
  // The ice Ih curve bypasses the error arguments, so ierr and herr keep what the caller set. It
  // signals a temperature outside its range by p = 0 alone.
  if (ice_ih) {
    double p_high = 0.0;
    WATER_ICE_MELTING_PRESSURE(t, p_high, p);
    return;
  }
  ierr = 0;
  herr.blank();
  if (mode == 1)
    MELTING_PRESSURE_MIXTURE(t, x, p, ierr, herr);
  else
    SUBLIMATION_PRESSURE_MIXTURE(t, x, p, ierr, herr);
}

}  // namespace

// Fills the service tables with the readers and the pressure functions. This must run before
// anything calls them through those tables. The inverse routines are not entered here.
void install_phase_boundary_lines() {
  installed::setup_services.melting_line = READ_MELTING_LINE_BLOCK;
  installed::setup_services.sublimation_line = READ_SUBLIMATION_LINE_BLOCK;
  PhaseBoundaryServices& s = installed::phase_boundary_services;
  s.melting_pressure_mixture = MELTING_PRESSURE_MIXTURE;
  s.sublimation_pressure_mixture = SUBLIMATION_PRESSURE_MIXTURE;
  s.melting_pressure_component = MELTK;
  s.sublimation_pressure_component = SUBLK;
  s.water_ice_melting_pressure = WATER_ICE_MELTING_PRESSURE;
}

void READ_MELTING_LINE_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr) {
  read_section(Line::melting, "READ_MELTING_LINE_BLOCK", nread, icomp, ierr, herr);
}
void READ_SUBLIMATION_LINE_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr) {
  read_section(Line::sublimation, "READ_SUBLIMATION_LINE_BLOCK", nread, icomp, ierr, herr);
}

// Takes kelvin and gives kPa. Between 251.165 K and 273.16 K water has two melting pressures at
// one temperature, so the ice Ih curve and the high-pressure curve are worked out independently.
// Either output is zero outside its own range. At exactly 251.165 K only p_high has a value.
void WATER_ICE_MELTING_PRESSURE(double t, double& p_high, double& p_ih) {
  p_ih = 0.0;
  // The upper limit lies a hair above the triple point so that rounding does not lose it. At
  // 273.16 K th is 1, each bracket vanishes and p_ih is 0.611657 kPa.
  if (t > kWaterLowestMelting && t <= 273.1600000001) {
    const double th = t / kWaterTriplePoint;
    p_ih = 0.611657 *
           (1.0 + 1195393.37 * (1.0 - std::pow(th, 3.0)) +
            80818.3159 * (1.0 - std::pow(th, 25.75)) + 3338.2686 * (1.0 - std::pow(th, 103.75)));
  }
  p_high = 0.0;
  // The pieces are half-open, so each temperature falls in one of them, and they join closely. At
  // 256.164 K the first formula gives about 350100 kPa, which is the leading factor of the second.
  // Changing one constant would open a step that SOLVEM might have to cross.
  if (t >= kWaterLowestMelting && t < 256.164) {
    p_high = 208566.0 * (1.0 - 0.299948 * (1.0 - std::pow(t / kWaterLowestMelting, 60.0)));
  } else if (t >= 256.164 && t < 273.31) {
    p_high = 350100.0 * (1.0 - 1.18721 * (1.0 - std::pow(t / 256.164, 8.0)));
  } else if (t >= 273.31 && t < 355.0) {
    p_high = 632400.0 * (1.0 - 1.07476 * (1.0 - std::pow(t / 273.31, 4.6)));
  } else if (t >= 355.0 && t < 637.8) {
    const double th = t / 355.0;
    p_high =
        2216000.0 * std::exp(1.73683 * (1.0 - 1.0 / th) - 0.0544606 * (1.0 - std::pow(th, 5.0)) +
                             8.06106e-8 * (1.0 - std::pow(th, 22.0)));
  } else if (t >= 637.8) {
    // This last piece has no upper limit and can overflow at extreme temperatures. MELTK turns
    // such a result into an error.
    p_high = 1000.0 * std::exp(4.27074 + 0.00805246 * t);
  }
}

// Uses two fixed coefficient pairs instead of the term groups: entries 0 and 1 above 22 K, entries
// 2 and 3 at or below it. At 20 K the sum is a[2] + a[3] * tr^e[3]. An illegal slot gives zero
// pressure with no error.
void MELTING_PRESSURE_MLP(int icomp, double t, double& p) {
  p = 0.0;
  if (!SlotArray<double>::valid(icomp)) return;
  const BoundaryLineData& d = melting_line_data;
  const auto& a = d.coefficients[icomp];
  const auto& e = d.exponents[icomp];
  const double tr = t / d.tred[icomp];
  const std::size_t k = t > 22.0 ? 0 : 2;
  p = d.reducing_pressure[icomp] * (a[k] + a[k + 1] * std::pow(tr, e[k + 1]));
}

// Each failure leaves p at zero. The temperature limit is tested before the model code, so a
// component without a melting line reports error 2 when t is too low and error 1 only above the
// limit.
void MELTK(int icomp, double t, double& p, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  p = 0.0;
  if (!checks::accept("MELTK", {checks::temperature(t, 2, checks::Need::finite)}, ierr, herr))
    return;
  if (!SlotArray<double>::valid(icomp))
    return report(1, no_melting_line, ierr, herr);
  const ModelCode& code = melting_codes.code[icomp];
  // The melting line of water runs back below its triple point, so its lower limit is 251.165 K.
  // Other components start at their triple point.
  const double tlow = code == "MLW" ? kWaterLowestMelting : component_constants.ttpn[icomp];
  // Written as a negated comparison so that a limit that is NaN is rejected too.
  if (!(t >= tlow))
    return report(2,
                  "[MELTK error 2] temperature less than lower temperature limit; T =" + kelvin(t) +
                      ", Tlow =" + kelvin(tlow) + "." + '\0',
                  ierr, herr);
  const BoundaryLineData& d = melting_line_data;
  const double pr = d.reducing_pressure[icomp];
  const bool known = code == "ML1" || code == "ML2" || code == "MLP" || code == "MLW";
  if (!known) {
    // A code that starts with ML but is not one of the four is reported as unknown, even if
    // no_equation would accept it.
    if (!code.starts_with("ML") && no_equation(code)) return report(1, no_melting_line, ierr, herr);
    return report(
        105,
        "[MELTK error 105] unknown melting line model:  (" + std::string(code.full()) + ")" + '\0',
        ierr, herr);
  }
  if (code == "ML1") {
    p = pr * group_sum(Line::melting, icomp, t / d.tred[icomp]);
  } else if (code == "ML2") {
    p = pr * std::exp(group_sum(Line::melting, icomp, t / d.tred[icomp]));
  } else if (code == "MLP") {
    MELTING_PRESSURE_MLP(icomp, t, p);
  } else {
    // The high-pressure result goes into p and the ice Ih value is dropped. For water at 260 K
    // this returns about 402600 kPa. Only SOLVEM follows the ice Ih branch.
    double p_ih = 0.0;
    WATER_ICE_MELTING_PRESSURE(t, p, p_ih);
  }
  // The exponential forms overflow far above any temperature of the fluid.
  if (!std::isfinite(p)) {
    p = 0.0;
    report(2, "[MELTK error 2] melting pressure out of range; T =" + kelvin(t) + "." + '\0', ierr,
           herr);
  }
}

// Mirrors MELTK, but the triple point is the upper limit here and is itself allowed. The steps
// before the final assignment leave p at zero, so an error never returns a partial pressure.
void SUBLK(int icomp, double t, double& p, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  p = 0.0;
  if (!checks::accept("SUBLK", {checks::temperature(t, 2, checks::Need::finite)}, ierr, herr))
    return;
  if (!SlotArray<double>::valid(icomp))
    return report(1, no_sublimation_line, ierr, herr);
  // SB3 divides by t, so zero must be stopped here.
  if (!(t > 0.0))
    return report(2, "[SUBLK error 2] temperature less than zero; T =" + kelvin(t) + '\0', ierr,
                  herr);
  const double ttp = component_constants.ttpn[icomp];
  if (t > ttp)
    return report(2,
                  "[SUBLK error 2] temperature greater than triple point temperature; T =" +
                      kelvin(t) + ", Ttp =" + kelvin(ttp) + "." + '\0',
                  ierr, herr);
  const ModelCode& code = sublimation_codes.code[icomp];
  const bool known = code == "SB1" || code == "SB2" || code == "SB3";
  if (!known) {
    if (!code.starts_with("SB") && no_equation(code))
      return report(1, no_sublimation_line, ierr, herr);
    return report(105,
                  "[SUBLK error 105] unknown sublimation line model:  (" +
                      std::string(code.full()) + ")" + '\0',
                  ierr, herr);
  }
  const BoundaryLineData& d = sublimation_line_data;
  const double tred = d.tred[icomp];
  const double tr = t / tred;
  const double s = group_sum(Line::sublimation, icomp, tr);
  const double pr = d.reducing_pressure[icomp];
  // The exponential forms have no value once the sum reaches 200, nor any form where T/Tred
  // is lost below the normal numbers (its powers would be 0, the line's value at Tred).
  double value = pr * s;
  // A sum of 200 or more, or one that is NaN, becomes HUGE_VAL and ends as error 3 below. A very
  // negative sum instead underflows to a pressure of zero, with no error.
  if (code == "SB2") value = s < 200.0 ? pr * std::exp(s) : HUGE_VAL;
  // The sum is scaled by Tred/T, so at half of Tred the exponent is twice s. The limit of 200 is
  // tested on s before this scaling, and the finite check below catches an overflow that gets past
  // it.
  if (code == "SB3") value = s < 200.0 ? pr * std::exp(s * tred / t) : HUGE_VAL;
  if (!std::isfinite(value) || !std::isnormal(tr))
    return report(3, "[SUBLK error 3] sublimation pressure out of range; T =" + kelvin(t) + '\0',
                  ierr, herr);
  p = value;
}

// A mixture is handled by corresponding temperatures: each component is evaluated at the same
// ratio to its triple point as t has to the mean one. Where a component has no triple-point or
// melting pressure, p is zero and ierr stays 0, so callers must also check for zero.
void MELTING_PRESSURE_MIXTURE(double t, const double* x, double& p, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  p = 0.0;
  if (!checks::accept("MELTING_PRESSURE_MIXTURE",
                      {checks::temperature(t, 2, checks::Need::finite)}, x, 2, ierr, herr))
    return;
  if (const int i = PURE_COMPONENT_INDEX(x); i != 0) return MELTK(i, t, p, ierr, herr);
  MeanTriplePoint mean;
  if (!mean_triple_point(x, mean)) return;
  const ComponentConstants& c = component_constants;
  double msum = 0.0;
  if (mean.n > 0 && mean.t > 0.0) {
    for (int i = 1; i <= mean.n; ++i) {
      // Each component on its own line at the scaled temperature, never below its triple point.
      const double ti = std::max(c.ttpn[i], t * c.ttpn[i] / mean.t);
      double pi = 0.0;
      MELTK(i, ti, pi, ierr, herr);
      // With a mean of 150 K and t = 160 K, a component with a triple point of 100 K is evaluated
      // at 106.7 K. Below 150 K the maximum above holds it at 100 K, because MELTK rejects lower
      // values for components other than MLW.
      if (ierr > 0) return;
      if (pi < 1e-15) return;
      msum += x[i - 1] * std::log(pi / c.triple_point_pressure[i]);
    }
  }
  // Equivalent to the mole-fraction-weighted geometric mean of the component pressures. For equal
  // fractions, 4 and 400 kPa over triple-point pressures of 1 and 100 kPa give 10 * 4 = 40 kPa.
  p = std::exp(mean.log_p) * std::exp(msum);
}

void SUBLIMATION_PRESSURE_MIXTURE(double t, const double* x, double& p, int& ierr,
                                  ErrorText& herr) {
  ierr = 0;
  herr.blank();
  p = 0.0;
  if (!checks::accept("SUBLIMATION_PRESSURE_MIXTURE",
                      {checks::temperature(t, 2, checks::Need::finite)}, x, 2, ierr, herr))
    return;
  if (const int i = PURE_COMPONENT_INDEX(x); i != 0) return SUBLK(i, t, p, ierr, herr);
  MeanTriplePoint mean;
  if (!mean_triple_point(x, mean)) return;
  // The mean divides t in the loop below, so it must be positive.
  if (!(mean.t > 0.0))
    return report(2,
                  "[SUBLIMATION_PRESSURE_MIXTURE error 2] mean triple-point temperature not "
                  "positive; Tm =" +
                      kelvin(mean.t) + '\0',
                  ierr, herr);
  const ComponentConstants& c = component_constants;
  double msum = 0.0;
  for (int i = 1; i <= mean.n; ++i) {
    // There is no clamp as on the melting side: above the mean triple point a component exceeds
    // its own limit and SUBLK returns an error. p serves as scratch here, and SUBLK has already
    // zeroed it when it fails.
    SUBLK(i, t * c.ttpn[i] / mean.t, p, ierr, herr);
    if (ierr > 0) return;
    if (p > 0.0) msum += x[i - 1] * std::log(p / c.triple_point_pressure[i]);
  }
  p = std::exp(mean.log_p) * std::exp(msum);
}

// Finds t on the melting line (mode 1) or the sublimation line (mode 2) by Newton steps on ln p,
// with the slope taken from two pressures dt apart. The logarithm suits lines whose pressure
// changes by orders of magnitude. The target must be positive, which MELTP and SUBLP ensure before
// calling.
void SOLVEM(int mode, double value, const double* x, double& t, int& ierr, ErrorText& herr) {
  if (mode != 1 && mode != 2) {
    t = kFailedTemperature;
    return report(2, "[SOLVEM error 2] illegal mode; mode =" + fortran::i4(mode) + '\0', ierr,
                  herr);
  }
  // A target that is no number has no temperature on either line.
  if (!checks::accept("SOLVEM", {checks::pressure(value, 2, checks::Need::finite)}, x, 2, ierr,
                      herr)) {
    t = kFailedTemperature;
    return;
  }
  const bool melting = mode == 1;
  // The second point lies away from the triple point, upward for melting and downward for
  // sublimation, so that it stays on the side where the line is defined.
  double dt = melting ? 0.001 : -0.001;
  const int pure = PURE_COMPONENT_INDEX(x);
  double tb = 0.0;
  if (pure != 0) {
    tb = component_constants.ttpn[pure];
  } else {
    for (int i = 1; i <= component_count(); ++i) tb += x[i - 1] * component_constants.ttpn[i];
  }
  bool ice_ih = false;
  if (pure != 0 && melting && melting_codes.code[pure] == "MLW") {
    ierr = 0;
    herr.blank();
    tb = kWaterLowestMelting;
    double pb = 0.0;
    MELTING_PRESSURE_MIXTURE(tb, x, pb, ierr, herr);
    if (ierr != 0) {
      t = tb;
      return;
    }
    // At 251.165 K the line gives 208566 kPa, where the two water branches part. A target of
    // 100000 kPa is therefore sought on ice Ih and one of 300000 kPa on the high-pressure curve.
    ice_ih = value < pb;
  }
  constexpr int kMaxIterations = 100;
  // Used only if the first pass finds no usable pressure: t - step / 2 then moves t up by 5 K.
  double step = -10.0;
  t = melting ? tb + 1.0 : tb - 1.0;
  for (int k = 1;; ++k) {
    double p1 = 0.0, p2 = 0.0;
    line_pressure(mode, ice_ih, t, x, p1, ierr, herr);
    line_pressure(mode, ice_ih, t + dt, x, p2, ierr, herr);
    // A line error ends the search with t at the current iterate, not at kFailedTemperature.
    if (ierr != 0) return;
    double next = 0.0;
    // Both logarithms need positive pressures. On ice Ih at 273.1595 K the second point lies past
    // the triple point and gives zero, so t moves down to 273.15925 K and dt is halved. On the
    // other lines half of the last step is undone.
    if (p1 <= 0.0 || p2 <= 0.0) {
      next = ice_ih ? t - (kWaterTriplePoint - t) / 2.0 : t - step / 2.0;
      dt /= 2.0;
    } else {
      // If the target is twice p1 and p2 is 1.0001 times p1, the step is 0.6931 * 0.001 / 0.0001,
      // about 6.9 K.
      step = (std::log(value) - std::log(p1)) * dt / (std::log(p2) - std::log(p1));
      next = t + step;
    }
    // A step past the end of the line is replaced by the midpoint between that end and t. With tb
    // = 100, t = 104 and a melting step to 98, the next value is 102.
    if ((melting && next < tb) || (!melting && next > tb)) next = (tb + t) / 2.0;
    if (ice_ih && next > kWaterTriplePoint) next = (kWaterTriplePoint + t) / 2.0;
    if (next < 0.0) next = t / 2.0;
    // A relative test: the lines span pressures from far below a pascal to gigapascals.
    if (std::abs(value - p1) < 5e-9 * value) {
      // The next step was worked out before the convergence test, so the result includes one more
      // correction than the temperature that passed it.
      t = next;
      ierr = 0;
      herr.blank();
      return;
    }
    if (k + 1 > kMaxIterations) {
      t = kFailedTemperature;
      return report(124, "[SOLVEM error 124] maximum number of iterations exceeded", ierr, herr);
    }
    t = next;
  }
}

void MELTP(double p, const double* x, double& t, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!checks::accept("MELTP", {checks::pressure(p, 3, checks::Need::finite)}, x, 3, ierr, herr)) {
    t = kFailedTemperature;
    return;
  }
  if (const int i = PURE_COMPONENT_INDEX(x); i != 0) {
    const double ttp = component_constants.ttpn[i];
    const double ptp = component_constants.triple_point_pressure[i];
    // Set before the checks so that errors 1 and 2 return the triple-point temperature.
    t = ttp;
    if (no_equation(melting_codes.code[i]))
      return report(1, "[MELTP error 1] melting pressure equation not available", ierr, herr);
    if (ptp > p)
      return report(2,
                    "[MELTP error 2] pressure less than triple point pressure; P =" +
                        megapascal(p) + ", Ptp =" + megapascal(ptp) + "." + '\0',
                    ierr, herr);
  }
  // A pure component with a positive triple-point pressure has already failed above for such a
  // value, so this mainly serves mixtures. SOLVEM takes the logarithm of p.
  if (!(p > 0.0)) {
    t = kFailedTemperature;
    return report(
        3, "[MELTP error 3] pressure less than or equal to zero; P =" + megapascal(p) + "." + '\0',
        ierr, herr);
  }
  SOLVEM(1, p, x, t, ierr, herr);
}

void SUBLP(double p, const double* x, double& t, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  t = 300.0;
  if (!checks::accept("SUBLP", {checks::pressure(p, 3, checks::Need::finite)}, x, 3, ierr, herr)) {
    t = kFailedTemperature;
    return;
  }
  // As in MELTP, a missing equation or a pressure beyond the triple point returns the triple-point
  // temperature with the error. Here the allowed side is at or below the triple-point pressure.
  // Mixtures skip both tests.
  if (const int i = PURE_COMPONENT_INDEX(x); i != 0) {
    const double ptp = component_constants.triple_point_pressure[i];
    if (no_equation(sublimation_codes.code[i])) {
      t = component_constants.ttpn[i];
      return report(1, "[SUBLP error 1] sublimation equation not available", ierr, herr);
    }
    if (p > ptp) {
      t = component_constants.ttpn[i];
      return report(2,
                    "[SUBLP error 2] pressure greater than triple point pressure; P =" +
                        megapascal(p) + ", Ptp =" + megapascal(ptp) + "." + '\0',
                    ierr, herr);
    }
  }
  // The line reaches zero pressure only at zero temperature: no temperature to return.
  if (!(p > 0.0)) {
    t = kFailedTemperature;
    return report(
        3, "[SUBLP error 3] pressure less than or equal to zero; P =" + megapascal(p) + "." + '\0',
        ierr, herr);
  }
  SOLVEM(2, p, x, t, ierr, herr);
}

}  // namespace vapron
