// The liquid-line/suction-line exchanger: counter-flow effectiveness-NTU sizing and rating with
// Dittus-Boelter coefficients on both sides, and its design file "LLSLHX.DAT".
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/llsl_exchanger.h"
#include "cycle/records.h"
#include "cycle/tube_point_properties.h"
#include "cycle/tube_support.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

using tube_point::NamedValue;

// A quarter of pi at single precision, held as a double. side_coefficient turns a diameter into a
// flow area with it.
constexpr double kQuarterPi = 0.7853981256484985;
// Pi cut to 3.1415. A length from size_from_effectiveness therefore differs from one worked with
// full pi by about 3 parts in 100,000, so checks against stored lengths need this same value.
constexpr double kLengthPi = 3.1414999961853027;
// Relaxation weights of LLSL_HX_RATING. The two add up to 1, so a pressure drop that already
// equals its newly computed value is left unchanged.
constexpr double kKeepOld = 0.30000001192092896;
constexpr double kTakeNew = 0.699999988079071;

enum LlslError : int {
  kLlslInput = 1,          // a value no formula can take
  kLlslNoFlow = 2,         // flow, diameters or side factor not set
  kLlslHeatCapacity = 3,   // no heat capacity of a stream
  kLlslTransport = 4,      // no viscosity or conductivity of a side
  kLlslCoefficient = 5,    // a side coefficient of zero
  kLlslEffectiveness = 6,  // an effectiveness counter-flow cannot reach
  kLlslLength = 7,         // no length to refer the design pressure drops to
  kLlslFile = 8,
};

// One side's mean state: mass flux, viscosity (Pa s), mean specific volume (m3/kg).
struct SideFlow {
  double g = 0.0;
  double mu = 0.0;
  double v = 0.0;
};

// What common_steps hands to the sizing and rating: enough to turn an effectiveness into an area
// or back, and both sides' flows for the pressure drops.
struct LlslState {
  double cmin = 0.0;   // kW/K
  double cstar = 0.0;  // Cmin / Cmax
  double u = 0.0;      // kW/(m2 K)
  SideFlow a;          // liquid side
  SideFlow b;          // suction side
};

// Stream A is the liquid and B the suction gas. z is borrowed from the caller and read during the
// call. The struct has no outlet temperatures, because the mean states are found from enthalpy and
// pressure.
struct StreamInputs {
  const double* z;
  double m;
  double ta_in, tb_in, pa_in, pa_out, pb_in, pb_out, ha_in, ha_out, hb_in, hb_out, qb;
};

// Specific volume of a mean state: per phase, and mass-weighted between them.
double mean_specific_volume(const tube_point::PhaseState& s, double m) {
  // Each phase's molar volume is divided by that phase's own molar mass, since the liquid and
  // vapour of a mixture can differ in composition.
  const double vl = s.vl / s.ml;
  const double vv = s.vv / s.mv;
  if (s.q >= 1.0) return vv;
  if (s.q <= 0.0) return vl;
  // Volumes per mass must be weighted by the mass quality, not the molar one. With vl = 0.001, vv
  // = 0.021 and a mass quality of 0.5 the result is 0.011 m3/kg.
  return vl + s.mass_quality(m) * (vv - vl);
}

// Molar cp of a stream's inlet. A wet suction inlet takes its saturated vapour's cp.
bool inlet_heat_capacities(std::string_view routine, const StreamInputs& in, double& cpa,
                           double& cpb, int& ierr, ErrorText& herr) {
  double h = 0.0, s = 0.0, cv = 0.0, w = 0.0;
  double p = in.pa_in;
  REFRIGERANT_PROPERTIES_TP(1, in.ta_in, p, in.z, h, s, cv, cpa, w);
  // A superheated inlet is fixed by temperature and pressure. Inside the two-phase region these
  // two do not fix the state, so the next branch flashes on enthalpy and pressure instead.
  if (in.qb >= 1.0) {
    p = in.pb_in;
    REFRIGERANT_PROPERTIES_TP(2, in.tb_in, p, in.z, h, s, cv, cpb, w);
  } else if (in.qb >= 0.0) {
    cpb = tube_point::vapour_cp(tube_point::flash_ph(in.hb_in, in.pb_in, in.z));
  } else {
    tube_point::set_error(routine, kLlslHeatCapacity,
                          "the suction inlet (quality " + fortran::g14_7(in.qb) +
                              ") is below its bubble point: no vapour heat capacity",
                          ierr, herr);
    return false;
  }
  // Written as a negated "all good" test so that a NaN also ends here. Both values are later
  // divided by one another, so neither may be zero.
  if (!(std::isfinite(cpa) && cpa > 0.0 && std::isfinite(cpb) && cpb > 0.0)) {
    tube_point::set_error(routine, kLlslHeatCapacity,
                          "no heat capacity at an inlet: liquid " + fortran::g14_7(cpa) +
                              ", suction " + fortran::g14_7(cpb) + " J/(mol K)",
                          ierr, herr);
    return false;
  }
  return true;
}

// Mean state, transport and coefficient of one side; kph 1 the liquid side, 2 the suction.
bool side_coefficient(std::string_view routine, const double* z, double m, double mdot,
                      double h_in, double h_out, double p_in, double p_out, double d, int kph,
                      SideFlow& flow, double& htc, int& ierr, ErrorText& herr) {
  // One mean state stands for the whole side: the averages of the inlet and outlet pressure and
  // enthalpy, flashed together.
  const double pm = 0.5 * (p_in + p_out);
  const tube_point::PhaseState s = tube_point::flash_ph(0.5 * (h_in + h_out), pm, z);
  const bool liquid = kph == 1;
  // Viscosity, conductivity and heat capacity are those of the side's nominal phase even when the
  // mean state is two-phase. Only the specific volume mixes both phases.
  const tube_point::PhaseTransport tr =
      liquid ? tube_point::liquid_transport(s, pm) : tube_point::vapour_transport(s, pm);
  const double cp = liquid ? tube_point::liquid_cp(s) : tube_point::vapour_cp(s);
  // The molar mass has to be that of the same phase as cp, because it converts cp from molar to
  // mass units below.
  const double mp = liquid ? s.ml : s.mv;
  flow.v = mean_specific_volume(s, m);
  flow.mu = tr.eta * 1e-6;
  // Mass flux over the full circle of diameter d, so for a given flow it rises fourfold when d is
  // halved.
  flow.g = mdot / (kQuarterPi * d * d);
  const char* side = liquid ? "liquid" : "suction";
  if (!(std::isfinite(flow.v) && flow.v > 0.0 && flow.mu > 0.0 && tr.k > 0.0 && cp > 0.0 &&
        mp > 0.0 && std::isfinite(flow.mu + tr.k + cp))) {
    tube_point::set_error(routine, kLlslTransport,
                          std::string("no properties of the ") + side + " side's mean state at " +
                              fortran::g14_7(s.t) + " K, " + fortran::g14_7(pm) + " kPa",
                          ierr, herr);
    return false;
  }
  int e = 0;
  ErrorText he;
  // The factor 1000 / mp takes J/(mol K) to J/(kg K): 120 with 100 g/mol gives 1200. The closing
  // 0.001 takes W to kW, which keeps U in the units of Cmin.
  htc = DITTUS_BOELTER_HTC(flow.g, d, flow.mu, cp * 1000.0 / mp, tr.k, e, he) * 0.001;
  // A zero coefficient would be divided by in common_steps, so it is an error here. The text in he
  // is dropped in favour of a message that names the side.
  if (e != 0 || !(htc > 0.0)) {
    tube_point::set_error(routine, kLlslCoefficient,
                          std::string("the ") + side +
                              " side's coefficient is zero (Nusselt number below 1)",
                          ierr, herr);
    return false;
  }
  return true;
}

// Steps both routines share: capacity rates, both sides' flows and the overall coefficient.
bool common_steps(std::string_view routine, const StreamInputs& in, LlslState& st, int& ierr,
                  ErrorText& herr) {
  // Errors are cleared once here, so both public routines start from a clean status and the
  // helpers below need only write on failure.
  ierr = 0;
  herr.blank();
  const LlslHxData& r = llsl_hx_data;
  if (!tube_point::all_finite(routine,
                              {{"T_A,in", in.ta_in}, {"T_B,in", in.tb_in}, {"P_A,in", in.pa_in},
                               {"P_A,out", in.pa_out}, {"P_B,in", in.pb_in},
                               {"P_B,out", in.pb_out}, {"h_A,in", in.ha_in},
                               {"h_A,out", in.ha_out}, {"h_B,in", in.hb_in},
                               {"h_B,out", in.hb_out}, {"q_B", in.qb}},
                              ierr, herr) ||
      !tube_point::all_positive(routine, {{"molar mass", in.m}, {"T_A,in", in.ta_in},
                                          {"T_B,in", in.tb_in}, {"P_A,in", in.pa_in},
                                          {"P_A,out", in.pa_out}, {"P_B,in", in.pb_in},
                                          {"P_B,out", in.pb_out}},
                                ierr, herr)) {
    return false;
  }
  // These four come from the shared record llsl_hx_data, not from the arguments, so the record
  // must be filled before either routine is called.
  for (const NamedValue& v : {NamedValue{"refrigerant flow", r.refrigerant_flow},
                              NamedValue{"liquid tube diameter", r.liquid_tube_diameter},
                              NamedValue{"suction tube diameter", r.suction_tube_diameter},
                              NamedValue{"liquid side factor", r.liquid_side_factor}}) {
    if (std::isfinite(v.value) && v.value > 0.0) continue;
    tube_point::set_error(routine, kLlslNoFlow,
                          std::string("the exchanger's ") + v.name + " is " +
                              fortran::g14_7(v.value) + ": it must be set above zero",
                          ierr, herr);
    return false;
  }
  double cpa = 0.0, cpb = 0.0;
  if (!inlet_heat_capacities(routine, in, cpa, cpb, ierr, herr)) return false;
  // Both sides carry the same molar flow, so the side with the smaller molar cp has the smaller
  // capacity rate. With cp of 120 and 90 J/(mol K), C* is 0.75 whatever the flow.
  st.cmin = std::min(cpa, cpb) * r.refrigerant_flow;
  st.cstar = std::min(cpa, cpb) / std::max(cpa, cpb);

  // Molar flow times molar mass gives the mass flow that both tubes share.
  const double mdot = r.refrigerant_flow * in.m;
  double ha = 0.0, hb = 0.0;
  if (!side_coefficient(routine, in.z, in.m, mdot, in.hb_in, in.hb_out, in.pb_in, in.pb_out,
                        r.suction_tube_diameter, 2, st.b, hb, ierr, herr) ||
      !side_coefficient(routine, in.z, in.m, mdot, in.ha_in, in.ha_out, in.pa_in, in.pa_out,
                        r.liquid_tube_diameter, 1, st.a, ha, ierr, herr)) {
    return false;
  }
  // The side factor is the liquid-side surface per unit of the reference area, so it scales the
  // liquid coefficient before the two resistances are added. With ha = 2, factor 0.5 and hb = 1, U
  // is 1 / (1 + 1) = 0.5.
  ha *= r.liquid_side_factor;
  st.u = 1.0 / (1.0 / ha + 1.0 / hb);
  return true;
}

// G^1.75 mu^0.25 v L / D^1.25: what a pressure-drop coefficient multiplies.
double drop_group(const SideFlow& f, double length, double d) {
  // This is the turbulent friction law with a friction factor falling as Re^-0.25, its constants
  // left out; those end up in the stored coefficient. A zero length makes the group zero.
  return std::pow(f.g, 1.75) * std::pow(f.mu, 0.25) * f.v * length / std::pow(d, 1.25);
}

// The upper end is excluded because COUNTERFLOW_NTU divides by 1 - eps. NaN fails both comparisons
// and is reported too.
bool effectiveness_in_range(std::string_view routine, double eps, int& ierr, ErrorText& herr) {
  if (eps >= 0.0 && eps < 1.0) return true;
  tube_point::set_error(routine, kLlslEffectiveness,
                        "effectiveness " + fortran::g14_7(eps) + " is outside [0, 1)", ierr,
                        herr);
  return false;
}

// Area and length from the effectiveness into the record.
void size_from_effectiveness(const LlslState& st, double eps) {
  LlslHxData& r = llsl_hx_data;
  // Area is NTU times Cmin over U, on the reference area that U was formed with.
  r.area = st.cmin * COUNTERFLOW_NTU(eps, st.cstar) / st.u;
  // Area times side factor is the liquid tube's surface, and dividing by its circumference gives
  // the length. Both results are zero at effectiveness 0, which the design refuses but the rating
  // accepts.
  r.length = r.area * r.liquid_side_factor / (kLengthPi * r.liquid_tube_diameter);
}

void write_design_file(double dpb, double dpa, int& ierr, ErrorText& herr) {
  const LlslHxData& r = llsl_hx_data;
  PathText path;
  JOIN_PATH(run_paths.base_directory.view(), "LLSLHX.DAT", path, ierr, herr);
  if (ierr != 0) return;
  // The order of these ten values is the file's layout, so anything that reads the line depends on
  // it. Suction values come before liquid ones.
  const double values[] = {r.suction_dp_coefficient, r.liquid_dp_coefficient, dpb, dpa,
                           r.overall_coefficient, r.suction_tube_diameter, r.liquid_tube_diameter,
                           r.length, r.area, r.liquid_side_factor};
  if (!tube::write_number_line(path, values)) {
    tube_point::set_error("LLSL_HX_DESIGN", kLlslFile,
                          "the design file LLSLHX.DAT could not be written: " +
                              std::string(path.view()),
                          ierr, herr);
  }
}

}  // namespace

// With an effectiveness of 0.5 and C* = 0.5, a is 0.5 and the ratio is ln(1.5) / 0.5 = 0.811, so
// NTU is 0.811. The caller must keep the effectiveness below 1.
double COUNTERFLOW_NTU(double effectiveness, double cstar) {
  const double eps = effectiveness;
  const double c = 1.0 - cstar;
  // ln((1 - eps C*) / (1 - eps)) / (1 - C*) as eps/(1-eps) * log1p(a)/a, which goes smoothly
  // to its limit eps/(1-eps) at C* = 1.
  const double a = eps * c / (1.0 - eps);
  // a is zero both at C* = 1 and at zero effectiveness; the limit 1 replaces 0/0. log1p keeps the
  // digits that 1 + a would lose for a small a.
  const double ratio = a == 0.0 ? 1.0 : std::log1p(a) / a;
  return eps / (1.0 - eps) * ratio;
}

double COUNTERFLOW_EFFECTIVENESS(double ntu, double cstar) {
  // (1 - e) / (1 - C* e), e = exp(-NTU (1 - C*)), as g / (1 + C* g) with g = (1 - e)/(1 - C*),
  // which is NTU itself at C* = 1.
  const double b = ntu * (1.0 - cstar);
  const double g = b == 0.0 ? ntu : ntu * (-std::expm1(-b) / b);
  return g / (1.0 + cstar * g);
}

double DITTUS_BOELTER_HTC(double g, double d, double mu, double cp, double k, int& ierr,
                          ErrorText& herr) {
  constexpr std::string_view kRoutine = "DITTUS_BOELTER_HTC";
  ierr = 0;
  herr.blank();
  // Mass flux is checked apart from the others because zero is allowed: it gives a Nusselt number
  // of zero and a coefficient of zero without an error.
  if (!tube_point::all_finite(kRoutine, {{"mass flux", g}}, ierr, herr) ||
      !tube_point::all_positive(kRoutine,
                                {{"diameter", d}, {"viscosity", mu}, {"cp", cp}, {"k", k}},
                                ierr, herr)) {
    return 0.0;
  }
  if (g < 0.0) {
    tube_point::set_error(kRoutine, 1, "mass flux " + fortran::g14_7(g) + " is negative", ierr,
                          herr);
    return 0.0;
  }
  const double re = g * d / mu;
  const double pr = cp * mu / k;
  // The Nusselt number is cut to a whole number, so the coefficient moves in steps. At Re = 10000
  // and Pr = 1 the formula gives 36.45 and 36 is used; anything below 1 becomes 0, which
  // side_coefficient reports.
  const double nu = std::trunc(0.023000000044703484 * std::pow(re, 0.800000011920929) *
                               std::pow(pr, 0.4000000059604645));
  return nu * k / d;
}

void LLSL_HX_DESIGN(const double* z, double wm, double ta_in, double /*ta_out*/, double tb_in,
                    double /*tb_out*/, double pa_in, double pa_out, double pb_in, double pb_out,
                    double ha_in, double ha_out, double hb_in, double hb_out, double qb,
                    double effectiveness, int& ierr, ErrorText& herr) {
  constexpr std::string_view kRoutine = "LLSL_HX_DESIGN";
  const StreamInputs in{z,      wm,    ta_in, tb_in, pa_in,  pa_out, pb_in,
                        pb_out, ha_in, ha_out, hb_in, hb_out, qb};
  LlslState st;
  if (!common_steps(kRoutine, in, st, ierr, herr)) return;
  if (!effectiveness_in_range(kRoutine, effectiveness, ierr, herr)) return;
  // Zero passes the range check but makes the length, and with it both drop groups, zero. It is
  // stopped before the record is touched.
  if (effectiveness == 0.0) {
    tube_point::set_error(kRoutine, kLlslLength,
                          "effectiveness 0 gives no length: the design pressure drops have "
                          "nothing to be referred to",
                          ierr, herr);
    return;
  }
  LlslHxData& r = llsl_hx_data;
  // A copy of the record, so that a sizing without usable drop groups can be undone whole,
  // including U, area and length.
  const LlslHxData before = r;
  r.overall_coefficient = st.u;
  size_from_effectiveness(st, effectiveness);
  const double dpb = pb_in - pb_out;
  const double dpa = pa_in - pa_out;
  const double group_b = drop_group(st.b, r.length, r.suction_tube_diameter);
  const double group_a = drop_group(st.a, r.length, r.liquid_tube_diameter);
  if (!(group_a > 0.0 && group_b > 0.0 && std::isfinite(group_a + group_b))) {
    r = before;
    tube_point::set_error(kRoutine, kLlslLength,
                          "no pressure-drop group to refer the design drops to", ierr, herr);
    return;
  }
  // Coefficients are chosen so that the same states and length reproduce the design drops.
  // LLSL_HX_RATING multiplies them by the group at its own conditions.
  r.suction_dp_coefficient = dpb / group_b;
  r.liquid_dp_coefficient = dpa / group_a;
  // The record is complete by now, so a failed write sets ierr but leaves the new sizing in place.
  write_design_file(dpb, dpa, ierr, herr);
}

void LLSL_HX_RATING(const double* z, double wm, double ta_in, double /*ta_out*/, double tb_in,
                    double /*tb_out*/, double pa_in, double pa_out, double pb_in, double pb_out,
                    double ha_in, double ha_out, double hb_in, double hb_out, double qb,
                    double& effectiveness, double& suction_drop, double& liquid_drop, int& ierr,
                    ErrorText& herr) {
  constexpr std::string_view kRoutine = "LLSL_HX_RATING";
  const StreamInputs in{z,      wm,    ta_in, tb_in, pa_in,  pa_out, pb_in,
                        pb_out, ha_in, ha_out, hb_in, hb_out, qb};
  LlslState st;
  if (!common_steps(kRoutine, in, st, ierr, herr)) return;
  LlslHxData& r = llsl_hx_data;
  // The two drops are inputs as well as results: the values from the previous call are blended in
  // at the end, so a NaN would stay in them for good.
  if (!tube_point::all_finite(kRoutine,
                              {{"suction drop", suction_drop}, {"liquid drop", liquid_drop}},
                              ierr, herr)) {
    return;
  }
  // Both mode checks run before the first write to the record, so a refused call leaves it as it
  // was.
  if (r.mode == 3 && !effectiveness_in_range(kRoutine, effectiveness, ierr, herr)) return;
  if (r.mode == 2 && !(r.area >= 0.0 && std::isfinite(r.area))) {
    tube_point::set_error(kRoutine, kLlslInput,
                          "stored area " + fortran::g14_7(r.area) + " is not a size", ierr,
                          herr);
    return;
  }
  r.overall_coefficient = st.u;
  // Mode 2 holds the area and finds the effectiveness; mode 3 holds the effectiveness and resizes
  // area and length. In other modes the effectiveness is left alone, and U and the drops are still
  // updated.
  if (r.mode == 2) {
    effectiveness = COUNTERFLOW_EFFECTIVENESS(st.u * r.area / st.cmin, st.cstar);
  } else if (r.mode == 3) {
    size_from_effectiveness(st, effectiveness);
  }
  // The length must be read after the mode 3 sizing, which may just have changed it.
  const double dpb = r.suction_dp_coefficient * drop_group(st.b, r.length, r.suction_tube_diameter);
  const double dpa = r.liquid_dp_coefficient * drop_group(st.a, r.length, r.liquid_tube_diameter);
  // Under-relaxation across calls: an old drop of 10 kPa and a new one of 20 give 3 + 14 = 17.
  // Repeated calls at fixed conditions close in on the new value.
  suction_drop = kKeepOld * suction_drop + kTakeNew * dpb;
  liquid_drop = kKeepOld * liquid_drop + kTakeNew * dpa;
}

}  // namespace vapron
