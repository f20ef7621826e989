// Further mean evaporating coefficients of an evaporator's two-phase region: the flow-pattern
// map's coefficient, Jung's superposition, Kandlikar's correlation and a film-flow/nucleate
// cubic sum with the mixture factor.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "cycle/tube_point_properties.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

using tube_point::Composition;
using tube_point::PhaseState;
using tube_point::PhaseTransport;

// Computes mean boiling coefficients in an evaporator by stepping enthalpy and pressure linearly
// between two end states, flashing at each step and averaging the local values. The pattern,
// Kandlikar and film routines evaluate points and let a point outside the two-phase region repeat
// the previous value. The superposition routine instead hands segments between successive
// qualities to a separate segment routine, and skipped segments count as zero. Geometry, critical
// pressure and operating data come from shared records that must be filled beforehand, and some
// routines write to those records too. An error at one step ends the whole mean with a result of
// 0.
constexpr double kCircuitQuarterPi = 0.7853975296020508;
constexpr double kG = 9.8100004196167;

// Error 2: a two-phase point whose phases have no properties.
void no_properties(std::string_view routine, const PhaseState& s, double p, int& ierr,
                   ErrorText& herr) {
  tube_point::set_error(routine, 2,
                        "no phase properties at " + fortran::g14_7(s.t) + " K, " +
                            fortran::g14_7(p) + " kPa",
                        ierr, herr);
}

bool usable(const PhaseTransport& t) {
  // Comparisons with NaN are false, and the sum is infinite if one of its terms is, so one
  // isfinite call covers all three values.
  return t.d > 0.0 && t.eta > 0.0 && t.k > 0.0 && std::isfinite(t.d + t.eta + t.k);
}

double evaporator_diameter_checked(std::string_view routine, int& ierr, ErrorText& herr) {
  const double d = hx_geometry.evaporator_tube_diameter;
  if (!tube_point::all_positive(routine, {{"evaporator tube diameter", d}}, ierr, herr)) {
    // Zero can serve as the failure signal because an accepted diameter is strictly positive. The
    // caller tests for exactly this value.
    return 0.0;
  }
  return d;
}

}  // namespace

// Takes the diameter from hx_geometry and ignores its two unnamed arguments. It samples at 10 %,
// 20 % and so on up to state 10 itself, but not at state 9.
double EVAPORATOR_PATTERN_HTC(const double* z, double wm, double h9, double h10, double p9,
                              double p10, double, double, double g, double heat_flux,
                              int& ierr, ErrorText& herr) {
  constexpr std::string_view kRoutine = "EVAPORATOR_PATTERN_HTC";
  ierr = 0;
  herr.blank();
  const double pc = critical_point_data.critical_pressure;
  if (!tube_point::all_finite(kRoutine, {{"h9", h9}, {"h10", h10}}, ierr, herr) ||
      !tube_point::all_positive(kRoutine,
                                {{"molar mass", wm}, {"P9", p9}, {"P10", p10}, {"mass flux", g},
                                 {"heat flux", heat_flux}, {"critical pressure", pc}},
                                ierr, herr)) {
    return 0.0;
  }
  const double d = evaporator_diameter_checked(kRoutine, ierr, herr);
  if (d == 0.0) return 0.0;
  TwoPhaseTubeData& tube = two_phase_tube_data;
  // These values are not among the arguments of TWO_PHASE_HTC, so they are stored in the shared
  // record before the loop makes its first call.
  tube.molar_mass = wm;
  // Copies kMaxComponents entries whatever the number of components in use, so z must point to an
  // array at least that long.
  std::copy_n(z, kMaxComponents, tube.composition.begin());
  tube.critical_pressure = pc;
  tube.tube_diameter = d;
  // Mass flow of one tube, flux times cross-section: g = 300 and d = 0.008 give about 0.0151 kg/s.
  const double tube_flow = kCircuitQuarterPi * g * d * d;

  double held = 0.0;
  double sum = 0.0;
  for (int k = 1; k <= 10; ++k) {
    const double h = h9 + k * (h10 - h9) / 10.0;
    const double p = p9 - k * (p9 - p10) / 10.0;
    const PhaseState s = tube_point::flash_ph(h, p, z);
    if (s.two_phase()) {
      const PhaseTransport liquid = tube_point::liquid_transport(s, p);
      const PhaseTransport vapour = tube_point::vapour_transport(s, p);
      const double cp_l = tube_point::liquid_cp(s);
      const double cp_v = tube_point::vapour_cp(s);
      // SURFT gets a copy, so the liquid density passed on below stays the one from the transport
      // call.
      double dl = liquid.d;
      double sigma = 0.0;
      int e = 0;
      ErrorText he;
      SURFT(s.t, dl, s.xl.data(), sigma, e, he);
      // A surface tension that stays at its initial 0 is reported here as error 2. The separate e
      // and he keep SURFT's own status out of the caller's ierr and herr.
      if (!usable(liquid) || !usable(vapour) || !(sigma > 0.0)) {
        no_properties(kRoutine, s, p, ierr, herr);
        return 0.0;
      }
      double value = 0.0;
      // Quality goes over on a mass basis, while the enthalpies and heat capacities remain molar
      // and the viscosities keep the unit the transport calls returned.
      TWO_PHASE_HTC(s.mass_quality(wm), p, s.xl.data(), s.xv.data(), tube_flow, heat_flux,
                    s.hl, s.hv, liquid.d, vapour.d, liquid.eta, vapour.eta, liquid.k, vapour.k,
                    cp_l, cp_v, sigma, value, ierr, herr);
      if (ierr != 0) return 0.0;
      held = value;
    }
    // A point outside the two phases adds the held value, which is 0 until the first two-phase
    // point has been evaluated.
    sum += held;
  }
  return sum / 10.0;
}

double EVAPORATOR_SUPERPOSITION_HTC(const double* z, double wm, double h9, double h10,
                                    double p9, double p10, double, double, double g, int& ierr,
                                    ErrorText& herr) {
  constexpr std::string_view kRoutine = "EVAPORATOR_SUPERPOSITION_HTC";
  ierr = 0;
  herr.blank();
  const HxGeometry& geo = hx_geometry;
  if (!tube_point::all_finite(kRoutine, {{"h9", h9}, {"h10", h10}}, ierr, herr) ||
      !tube_point::all_positive(kRoutine,
                                {{"molar mass", wm}, {"P9", p9}, {"P10", p10}, {"mass flux", g},
                                 {"evaporator tube diameter", geo.evaporator_tube_diameter},
                                 {"evaporator refrigerant area", geo.evaporator_refrigerant_area},
                                 {"evaporator circuits", geo.evaporator_circuits}},
                                ierr, herr)) {
    return 0.0;
  }
  two_phase_tube_data.molar_mass = wm;
  two_phase_tube_data.critical_pressure = critical_point_data.critical_pressure;
  const double d = geo.evaporator_tube_diameter;
  // Tube length of one circuit, from area = pi * d * length * circuits. An area of 1.2 m2 over 4
  // circuits of 0.008 m tube gives about 11.9 m, so each of the ten segments is 1.19 m long.
  const double length = geo.evaporator_refrigerant_area /
                        (3.141590118408203 * geo.evaporator_circuits * d);
  const double tube_flow = kCircuitQuarterPi * g * d * d;
  // Code 2 makes SUPERPOSITION_BOILING_HTC apply its enhanced-surface factor, while 1 leaves the
  // plain-tube result.
  const std::int32_t surface = hx_operation.evaporator_tubes_enhanced != kCycleFalse ? 2 : 1;
  // Each segment runs from the previous point's quality to its own, within the two phases.
  const auto quality = [wm](const PhaseState& s) {
    // Clamping lets a segment cross the edge of the region. Qualities of 0.95 and 1.1 become 0.95
    // and 1, so the segment still counts with a mean of 0.975.
    return std::clamp(s.mass_quality(wm), 0.0, 1.0);
  };
  double x1 = quality(tube_point::flash_ph(h9, p9, z));
  double sum = 0.0;
  for (int k = 1; k <= 10; ++k) {
    const double p = p9 - k * (p9 - p10) / 10.0;
    const PhaseState s = tube_point::flash_ph(h9 + k * (h10 - h9) / 10.0, p, z);
    const double x2 = quality(s);
    const double mean = 0.5 * (x1 + x2);
    // A segment wholly in liquid or wholly in vapour has a clamped mean of exactly 0 or 1. It is
    // skipped because the segment routine rejects such a mean as an error.
    if (mean > 0.0 && mean < 1.0) {
      double xtt = 0.0;
      double h = 0.0;
      SUPERPOSITION_BOILING_HTC(z, s.t, p, x1, x2, tube_flow, d, length / 10.0, xtt, surface, h,
                                ierr, herr);
      if (ierr != 0) return 0.0;
      sum += h;
    }
    // The quality advances even after a skipped segment, so the next one starts where this one
    // ended.
    x1 = x2;
  }
  // The divisor stays 10 even when segments were skipped, so a partly dry span lowers the mean.
  return sum / 10.0;
}

// Evaluates one segment at its mean quality and the given pressure. The argument t is only
// checked, since the properties use the temperature found by the flash. On an error return htc is
// left untouched, so callers should initialise it and test ierr.
void SUPERPOSITION_BOILING_HTC(const double* z, double t, double p, double x1, double x2,
                               double tube_mass_flow, double d, double length, double& xtt,
                               std::int32_t surface_code, double& htc, int& ierr,
                               ErrorText& herr) {
  constexpr std::string_view kRoutine = "SUPERPOSITION_BOILING_HTC";
  ierr = 0;
  herr.blank();
  if (!tube_point::all_positive(kRoutine,
                                {{"temperature", t}, {"pressure", p},
                                 {"tube mass flow", tube_mass_flow}, {"diameter", d},
                                 {"length", length}},
                                ierr, herr) ||
      !tube_point::all_finite(kRoutine, {{"x1", x1}, {"x2", x2}}, ierr, herr)) {
    return;
  }
  const double xm = 0.5 * (x1 + x2);
  // The open interval is needed because (1 - xm) / xm is later raised to a power and then
  // inverted.
  if (!(xm > 0.0 && xm < 1.0)) {
    tube_point::set_error(kRoutine, 1,
                          "mean quality " + fortran::g14_7(xm) + " is outside (0, 1)", ierr,
                          herr);
    return;
  }
  Composition xl{}, xv{};
  double tf = 0.0, dm = 0.0, dl = 0.0, dv = 0.0, e = 0.0, hm = 0.0, sm = 0.0, cvm = 0.0,
         cpm = 0.0, wm = 0.0;
  // The code 2 selects quality on a mass basis, matching the mass qualities that make up xm.
  PQFLSH(p, xm, z, 2, tf, dm, dl, dv, xl.data(), xv.data(), e, hm, sm, cvm, cpm, wm, ierr, herr);
  if (ierr != 0) return;
  double pl = 0.0, el = 0.0, hl = 0.0, sl = 0.0, cvl = 0.0, cpl = 0.0, wl = 0.0, jl = 0.0;
  double pv = 0.0, ev = 0.0, hv = 0.0, sv = 0.0, cvv = 0.0, cpv = 0.0, wv = 0.0, jv = 0.0;
  // The phases at the flash's own temperature, the state of their densities.
  PROPERTIES_TDX(tf, dl, xl.data(), pl, el, hl, sl, cvl, cpl, wl, jl);
  PROPERTIES_TDX(tf, dv, xv.data(), pv, ev, hv, sv, cvv, cpv, wv, jv);
  const double ml = MIXTURE_MOLAR_MASS(xl.data());
  const double mv = MIXTURE_MOLAR_MASS(xv.data());
  const double rho_l = dl * ml;
  const double rho_v = dv * mv;
  // Each phase is divided by its own molar mass, because the compositions of liquid and vapour
  // differ in a blend. At 100 g/mol for both, a molar difference of 18000 J/mol gives 180000 J/kg.
  const double h_lv = (hv / mv - hl / ml) * 1000.0;  // J/kg
  const double cp = cpl / ml * 1000.0;               // J/(kg K)

  PhaseTransport liquid, vapour;
  // The transport routine is given pressure in bar, so kPa is divided by 100. The last argument is
  // 1 for liquid and 2 for vapour.
  REFRIGERANT_TRANSPORT_TP(p / 100.0, tf, liquid.d, xl.data(), liquid.eta, liquid.k, 1);
  REFRIGERANT_TRANSPORT_TP(p / 100.0, tf, vapour.d, xv.data(), vapour.eta, vapour.k, 2);
  // Only the viscosity of the vapour enters the formulas below, so its conductivity is not tested.
  // The densities must differ for the bubble size to exist.
  if (!usable(liquid) || !(vapour.eta > 0.0) || !(rho_l > rho_v && rho_v > 0.0) ||
      !(cp > 0.0)) {
    tube_point::set_error(kRoutine, 2,
                          "no phase properties at " + fortran::g14_7(tf) + " K, " +
                              fortran::g14_7(p) + " kPa",
                          ierr, herr);
    return;
  }
  const double mu_l = liquid.eta * 1e-6;
  const double mu_v = vapour.eta * 1e-6;
  const double k_l = liquid.k;
  const double prl = mu_l * cp / k_l;
  const double g = tube_mass_flow / (0.25 * 3.1415927410125732 * d * d);
  const double dx = std::abs(x2 - x1);
  // Boiling number from the heat balance of the segment, in which flux and latent heat cancel out.
  // With d = 0.008, dx = 0.08 and length = 1.2 it is 0.00064 / 4.8, about 1.33e-4.
  const double bo = d * dx / (4.0 * length);
  xtt = std::pow((1.0 - xm) / xm, 0.8999999761581421) *
        std::pow(mu_l / mu_v, 0.10000000149011612) * std::sqrt(rho_v / rho_l);
  double h = 0.0;
  // With almost no quality change the wall heat flux vanishes, so a purely convective form is used
  // that needs neither surface tension nor latent heat. At dx = 0 the other branch could multiply
  // an infinite suppression term by a zero nucleate term and yield NaN.
  if (dx < 0.0010000000474974513) {
    h = 3.2200000286102295 * 0.023000000044703484 * (k_l / d) *
        std::pow(g * d / mu_l, 0.800000011920929) * std::pow(prl, 0.4000000059604645) /
        std::pow(xtt, 0.30000001192092896);
  } else {
    double dls = liquid.d;
    double sigma = 0.0;
    int e2 = 0;
    ErrorText he;
    SURFT(tf, dls, xl.data(), sigma, e2, he);
    if (!(sigma > 0.0) || !(h_lv > 0.0)) {
      tube_point::set_error(kRoutine, 2,
                            "no surface tension or latent heat at " + fortran::g14_7(tf) +
                                " K, " + fortran::g14_7(p) + " kPa",
                            ierr, herr);
      return;
    }
    // Bubble departure diameter in metres, the length scale of the nucleate term. A surface
    // tension of 0.008 N/m and a density difference of 1200 kg/m3 give about 0.0006 m.
    const double db =
        0.5110000120475888 * std::sqrt(2.0 * sigma / (9.8100004196167 * (rho_l - rho_v)));
    // Wall heat flux in W/m2, the latent heat taken up in the segment over its inner wall area. A
    // flow of 0.015 kg/s, 180000 J/kg, dx = 0.08, d = 0.008 and length = 1.2 give about 7160.
    const double qf = tube_mass_flow * h_lv * dx / (3.1415927410125732 * d * length);
    const double hnb = 207.0 * (k_l / db) *
                       std::pow(qf * db / (k_l * tf), 0.7450000047683716) *
                       std::pow(rho_v / rho_l, 0.5809999704360962) *
                       std::pow(prl, 0.5329999923706055);
    // The factor on nucleate boiling changes its formula at xtt = 1. With bo = 1.33e-4 it is about
    // 0.073 at xtt = 0.5 and 0.435 at xtt = 2, so nucleate boiling counts for less at high
    // quality.
    const double s = xtt < 1.0 ? 4048.0 * std::pow(xtt, 1.2200000286102295) *
                                     std::pow(bo, 1.1299999952316284)
                               : 2.0 - 0.1 * std::pow(xtt, -0.2800000011920929) *
                                           std::pow(bo, -0.33000001311302185);
    const double f = 2.369999885559082 * std::pow(1.0 / xtt + 0.28999999165534973,
                                                  0.8500000238418579);
    const double hl0 = 0.023000000044703484 * (k_l / d) *
                       std::pow((1.0 - xm) * g * d / mu_l, 0.800000011920929) *
                       std::pow(prl, 0.4000000059604645);
    // hl0 uses only the liquid's share of the flux, and f raises it for the faster two-phase flow
    // as xtt falls.
    h = f * hl0 + s * hnb;
  }
  // Applies to both branches above. The factor is 1.9 at g = 350 and drops to about 1.52 at g =
  // 700.
  if (surface_code == 2) h *= 1.899999976158142 * std::pow(g / 350.0, -0.3199999928474426);
  htc = h / 1000.0;
}

double KANDLIKAR_BOILING_HTC(const double* z, double wm, double ha, double hb, double pa,
                             double pb, double, double d, double g, double heat_flux,
                             int& ierr, ErrorText& herr) {
  constexpr std::string_view kRoutine = "KANDLIKAR_BOILING_HTC";
  ierr = 0;
  herr.blank();
  if (!tube_point::all_finite(kRoutine, {{"ha", ha}, {"hb", hb}}, ierr, herr) ||
      !tube_point::all_positive(kRoutine,
                                {{"molar mass", wm}, {"Pa", pa}, {"Pb", pb}, {"diameter", d},
                                 {"mass flux", g}, {"heat flux", heat_flux}},
                                ierr, herr)) {
    return 0.0;
  }
  // 80 % of the total resistance where no reference is set.
  HxGeometry& geo = hx_geometry;
  // Besides its result, this routine fills empty reference resistances in the shared geometry
  // record. A UA of 4 sets 0.2, and a reference at or above the threshold is kept. The UA test
  // prevents a division by zero.
  if (geo.evaporator_ua_reference < 9.999999747378752e-06 && hx_operation.evaporator_ua > 0.0) {
    geo.evaporator_ua_reference = 0.800000011920929 / hx_operation.evaporator_ua;
  }
  if (geo.condenser_ua_reference < 9.999999747378752e-06 && hx_operation.condenser_ua > 0.0) {
    geo.condenser_ua_reference = 0.800000011920929 / hx_operation.condenser_ua;
  }
  double held = 0.0;
  double sum = 0.0;
  // Sampling starts at state a itself and stops at 90 % of the way, so state b is not evaluated.
  for (int k = 0; k <= 9; ++k) {
    const double p = pa - k * (pa - pb) / 10.0;
    const PhaseState s = tube_point::flash_ph(ha + k * (hb - ha) / 10.0, p, z);
    if (s.two_phase()) {
      const PhaseTransport liquid = tube_point::liquid_transport(s, p);
      const double cp = tube_point::liquid_cp(s) * 1000.0 / s.ml;
      const double mu = liquid.eta * 1e-6;
      const double x = s.mass_quality(wm);
      const double rho_l = s.liquid_mass_density();
      const double rho_v = s.vapour_mass_density();
      if (!usable(liquid) || !(cp > 0.0 && rho_v > 0.0 && rho_l > rho_v)) {
        no_properties(kRoutine, s, p, ierr, herr);
        return 0.0;
      }
      const double hlo = 0.023000000044703484 *
                         std::pow(g * (1.0 - x) * d / mu, 0.800000011920929) *
                         std::pow(mu * cp / liquid.k, 0.4000000059604645) * liquid.k / d;
      const double co = std::pow((1.0 - x) / x, 0.800000011920929) * std::sqrt(rho_v / rho_l);
      // The molar enthalpy difference over wm is in kJ/kg and is not scaled further, so heat_flux
      // must be in kW/m2 for a dimensionless number. A flux of 10 with g = 300 and 180 kJ/kg gives
      // 1.85e-4.
      const double bo = heat_flux / (g * (s.hv - s.hl) / wm);
      const double fr = g * g / (kG * rho_l * rho_l * d);
      // Low Froude numbers reduce the convective parts, for example to 0.66 at fr = 0.01. The
      // switch is continuous, since 25 * 0.04 = 1.
      const double f = fr <= 0.03999999910593033 ? std::pow(25.0 * fr, 0.30000001192092896) : 1.0;
      const double h_conv = hlo * (1.1360000371932983 * std::pow(co, -0.8999999761581421) * f +
                                   1467.840026855469 * std::pow(bo, 0.699999988079071));
      const double h_nucl = hlo * (0.6682999730110168 * std::pow(co, -0.20000000298023224) * f +
                                   2327.6000000000004 * std::pow(bo, 0.699999988079071));
      // The larger of the two regimes is taken. If either value is NaN, neither comparison holds
      // and the previous point's value stays in held.
      if (h_conv >= h_nucl) {
        held = h_conv;
      } else if (h_nucl >= h_conv) {
        held = h_nucl;
      }
    }
    sum += held;
  }
  return sum / 10.0 / 1000.0;
}

double FILM_NUCLEATE_BOILING_HTC(const double* z, double wm, double ha, double hb, double pa,
                                 double pb, double xa, double d, double g, double area,
                                 double circuit_count, int& ierr, ErrorText& herr) {
  constexpr std::string_view kRoutine = "FILM_NUCLEATE_BOILING_HTC";
  ierr = 0;
  herr.blank();
  const double pc = critical_point_data.critical_pressure;
  if (!tube_point::all_finite(kRoutine, {{"ha", ha}, {"hb", hb}, {"xa", xa}}, ierr, herr) ||
      !tube_point::all_positive(kRoutine,
                                {{"molar mass", wm}, {"Pa", pa}, {"Pb", pb}, {"diameter", d},
                                 {"mass flux", g}, {"area", area}, {"circuits", circuit_count},
                                 {"critical pressure", pc}, {"enthalpy rise", hb - ha}},
                                ierr, herr)) {
    return 0.0;
  }
  // The span runs from xa to a quality of 0.8, short of dryout.
  if (xa > 0.8) {
    tube_point::set_error(kRoutine, 1,
                          "start quality " + fortran::g14_7(xa) + " lies above 0.8: no span "
                          "short of dryout",
                          ierr, herr);
    return 0.0;
  }
  // Share of the enthalpy rise that lies below quality 0.8, taking quality as linear up to 1 at
  // hb. For xa = 0.2 it is 1 - 0.2 / 0.8 = 0.75.
  const double span = 1.0 - 0.20000000298023224 / (1.0 - xa);
  // The four points lie at 0.5, 1.5, 2.5 and 3.5 steps, so dividing by 3.5 puts the last one
  // exactly at the end of the span.
  const double dh = (hb - ha) * span / 3.5;
  const double dp = (pa - pb) * span / 3.5;
  // The whole duty of one circuit over the area of one circuit, W/m2.
  const double qw = (hb - ha) * 1000.0 / wm * 0.7853749990463257 * g * d * d /
                    (area / circuit_count);
  const bool blend = component_selection.nc > 1;
  double held = 0.0;
  double sum = 0.0;
  for (int i = 1; i <= 4; ++i) {
    const double p = pa - (i - 0.5) * dp;
    const PhaseState s = tube_point::flash_ph(ha + (i - 0.5) * dh, p, z);
    if (s.two_phase()) {
      const PhaseTransport liquid = tube_point::liquid_transport(s, p);
      const double mu = liquid.eta * 1e-6;
      const double cp = tube_point::liquid_cp(s) * 1000.0 / s.ml;
      const double rho_l = s.liquid_mass_density();
      const double rho_v = s.vapour_mass_density();
      const double x = s.mass_quality(wm);
      double dl = liquid.d;
      double sigma = 0.0;
      int e = 0;
      ErrorText he;
      SURFT(s.t, dl, s.xl.data(), sigma, e, he);
      const double pr = p / pc;
      // The reduced pressure must stay below 1, because the nucleate term raises -log10(pr) to a
      // fractional power and divides by it.
      if (!usable(liquid) || !(cp > 0.0 && rho_v > 0.0 && rho_l > rho_v && sigma > 0.0) ||
          !(pr < 1.0)) {
        no_properties(kRoutine, s, p, ierr, herr);
        return 0.0;
      }
      // Void fraction with a drift term for vapour outrunning the liquid. With x = 0.5, densities
      // 1100 and 50, surface tension 0.008 and g = 300 it is about 0.89.
      const double eps =
          (x / rho_v) /
          ((1.0 + 0.11999999731779099 * (1.0 - x)) * (x / rho_v + (1.0 - x) / rho_l) +
           1.1799999475479126 * (1.0 - x) *
               std::pow(9.806650161743164 * sigma * (rho_l - rho_v), 0.25) /
               (g * std::sqrt(rho_l)));
      // Film thickness if the liquid were spread evenly around the wall, its cross-section over
      // the perimeter. A void fraction of 0.89 in a 0.008 m tube gives about 0.22 mm.
      const double delta = 0.25 * (1.0 - eps) * d;
      // The factor 1 - eps inside delta cancels the one below, leaving g * (1 - x) * d / mu. The
      // void fraction therefore acts on hcb only through the length delta.
      const double re = 4.0 * g * (1.0 - x) * delta / ((1.0 - eps) * mu);
      const double prl = cp * mu / liquid.k;
      const double hcb = 0.013299999758601189 * std::pow(re, 0.6899999976158142) *
                         std::pow(prl, 0.4000000059604645) * liquid.k / delta;
      // Cooper's pool boiling form, which takes qw in W/m2 and the molar mass in g/mol.
      const double hnb = 55.0 * std::pow(pr, 0.11999999731779099) *
                         std::pow(qw, 0.6700000166893005) /
                         (std::pow(-std::log10(pr), 0.550000011920929) * std::sqrt(wm));
      double fm = 1.0;
      if (blend) {
        Composition zb{}, other{};
        std::copy_n(z, kMaxComponents, zb.begin());
        Composition zd = zb;
        double tb = 0.0, td = 0.0, vl = 0.0, vv = 0.0;
        std::int32_t lerr = 0;
        // The first call treats z as the liquid and gives tb, the second treats it as the vapour
        // and gives td. Their difference is the temperature glide at this pressure, and other only
        // receives the opposite phase.
        REFRIGERANT_SAT_P(p, zb.data(), other.data(), tb, vl, vv, kCycleTrue, lerr);
        REFRIGERANT_SAT_P(p, other.data(), zd.data(), td, vl, vv, kCycleFalse, lerr);
        // Glide weakens nucleate boiling, and without glide fm is 1. With qw = 8042, liquid
        // density 1100, 160 kJ/kg, a 5 K glide and hnb = 4000, the bracket is 0.141 and fm about
        // 0.74.
        fm = 1.0 / (1.0 + (1.0 - std::exp(-qw / (0.3000000142492354 * rho_l *
                                                   (s.hv - s.hl) / wm))) *
                              (td - tb) * hnb / qw);
      }
      // The cubic sum lets the stronger mechanism dominate: 3000 and 2000 W/(m2 K) combine to
      // about 3271, or 3.27 in the returned kW/(m2 K).
      const double value =
          std::pow(hcb * hcb * hcb + std::pow(fm * hnb, 3.0), 0.3333333432674408) *
          0.0010000000474974513;
      if (!std::isfinite(value)) {
        no_properties(kRoutine, s, p, ierr, herr);
        return 0.0;
      }
      held = value;
    }
    sum += 0.25 * held;
  }
  return sum;
}

}  // namespace vapron
