// Refrigerant-side correlations of the exchanger tubes. A design run integrates the two-phase
// pressure gradient and the in-tube coefficients over its solved states and keeps, for each
// exchanger, the ratio of its drop to the correlation's and the non-refrigerant part of its
// resistance ("DPD.dat", "DUA.dat"); a rating run recomputes drops and conductances from the
// same correlations scaled by those references, under-relaxed so repeated calls settle.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/tube_support.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

// The two constants are not multiples of each other: four times this one is 3.1415925, while kPi
// is 3.1415. Flow areas use the first and tube lengths the second, so exchanging them shifts the
// stored references slightly.
constexpr double kQuarterPi = 0.7853981256484985;
constexpr double kPi = 3.1414999961853027;
constexpr double kTenth = 0.10000000149011612;
constexpr double kMoveFraction = 9.999999747378752e-05;
// Moves of 1e-4 of the span: this many cover the whole way from one end state to the other.
constexpr int kMoveLimit = 10000;
constexpr std::int32_t kFrictionCode = 501;
constexpr double kFewestPerCircuit = 50.0;  // kg/(m2 s)
constexpr double kLargestPerCircuit = 1000.0;
// The two weights add up to 1, so a drop that already agrees with the correlation stays put. From
// 10 kPa towards a steady 20 kPa, the calls give 17, then 19.1.
constexpr double kKeep = 0.30000001192092896;  // of the previous drop
constexpr double kTake = 0.699999988079071;
constexpr double kKeepUa = 0.25;
constexpr double kTakeUa = 0.75;

using Composition = std::array<double, kMaxComponents>;

// Volumes are molar (L/mol), enthalpies are in J/mol and q is a molar quality. The correlations
// need mass quality, so each user converts q with the molar mass of the vapour composition y.
struct PointState {
  double t = 0.0, q = 0.0, vl = 0.0, vv = 0.0, hl = 0.0, hv = 0.0;
  Composition x{}, y{};
};

PointState state_ph(double h, double p, const double* z) {
  PointState s;
  REFRIGERANT_STATE_PH(h, p, z, s.t, s.q, s.x.data(), s.y.data(), s.vl, s.vv, s.hl, s.hv);
  return s;
}

// Saturated liquid (0), saturated vapour (1) and a NaN quality all count as not two-phase.
bool strictly_two_phase(double q) { return q > 0.0 && q < 1.0; }

// A gas cooler has no condensation: its correlations are not used.
bool has_condenser() { return cycle_arguments.condenser_basis <= 3; }

double flow_of_condenser(double me, double mc, std::int32_t economizer, std::int32_t intercooled) {
  // In a single-stage cycle the whole evaporator flow passes the condenser, so the mc passed in is
  // ignored.
  return economizer == kCycleFalse && intercooled == kCycleFalse ? me : mc;
}

double circuit_mass_flux(double flow, double d, double circuits) {
  // Example: 0.05 kg/s in 0.01 m tubes gives about 637 kg/(m2 s) in one tube, and about 159 when
  // split over 4 circuits.
  return flow / (kQuarterPi * d * d) / circuits;
}

// This is the length of one circuit, not of all the tubes together: 2 m2 over 4 circuits of 0.01 m
// tube gives about 15.9 m.
double tube_length(double area, double circuits, double d) { return area / circuits / (kPi * d); }

void set_circuit_flags(double g, std::int32_t& too_many, std::int32_t& too_few) {
  // A low flux means the flow is split over too many circuits, a high one over too few. Both flags
  // are written on each call, so old advice is cleared; exactly 50 or 1000 raises neither.
  too_many = g < kFewestPerCircuit ? kCycleTrue : kCycleFalse;
  too_few = g >= kFewestPerCircuit && g > kLargestPerCircuit ? kCycleTrue : kCycleFalse;
}

double evaporator_enhancement(double g) {
  // Constant at about 1.746 up to a flux of 200, then falling linearly: 1.566 at 500, and held at
  // 1 from about 1443, so enhanced tubes never rate below plain ones.
  return std::max(1.0, 1.8660000562667847 - 0.0006000000284984708 * std::max(200.0, g));
}
double condenser_enhancement(double g) {
  // The same shape with a steeper slope: about 1.708 up to 200, 1.468 at 500, and 1 from about
  // 1085.
  return std::max(1.0, 1.8676999807357788 - 0.0007999999797903001 * std::max(200.0, g));
}

// Mass fluxes per circuit into HxOperation, the circuit advice flags and the refrigerant-side
// areas, as both design routines set them; mc is returned.
double design_exchanger_values(double me, double mc, std::int32_t economizer,
                               std::int32_t intercooled) {
  auto& geo = hx_geometry;
  auto& op = hx_operation;
  auto& flags = pass_flags;
  // The condenser flow must be settled first, because the condenser flux and its advice flags are
  // formed from it.
  mc = flow_of_condenser(me, mc, economizer, intercooled);
  op.evaporator_mass_flux =
      circuit_mass_flux(me, geo.evaporator_tube_diameter, geo.evaporator_circuits);
  set_circuit_flags(op.evaporator_mass_flux, flags.evaporator_circuits_too_many,
                    flags.evaporator_circuits_too_few);
  op.condenser_mass_flux =
      circuit_mass_flux(mc, geo.condenser_tube_diameter, geo.condenser_circuits);
  set_circuit_flags(op.condenser_mass_flux, flags.condenser_circuits_too_many,
                    flags.condenser_circuits_too_few);
  // Tube lengths and heat fluxes are formed from these refrigerant-side areas, so a design routine
  // has to call this function before it builds its paths or coefficients.
  geo.evaporator_refrigerant_area = geo.evaporator_area_ratio * geo.evaporator_area;
  geo.condenser_refrigerant_area = geo.condenser_area_ratio * geo.condenser_area;
  return mc;
}

// Ends this thread's run after a logged failure of a design or rating step.
void fail(std::string_view routine, int number, const std::string& text) {
  tube::log_error(routine, number, text);
  // Raising the flag does not leave the calling routine; each caller must still return by itself
  // after a failure.
  run_abort.aborted = kCycleTrue;
}

// ---- pressure gradient ---------------------------------------------------------------------

enum class LiquidViscosity { engine_logged, phase };

// The separated-flow gradient (Pa/m) at a two-phase point for mass flux g in a tube of
// diameter d; NaN when a phase has no viscosity.
double point_gradient(const PointState& s, double p, double wm, double g, double d, bool enhanced,
                      LiquidViscosity liquid) {
  // The phases of a blend differ in composition, so each gets its own molar mass; the overall wm
  // would give wrong densities.
  const double ml = MIXTURE_MOLAR_MASS(s.x.data());
  const double mv = MIXTURE_MOLAR_MASS(s.y.data());
  const double rho_l = ml / s.vl;
  const double vapour_volume = s.vv / mv;  // m3/kg
  // Molar to mass quality: q = 0.5 with a vapour of 90 g/mol in a mixture of 100 g/mol gives x =
  // 0.45.
  const double x = s.q * mv / wm;
  double eta_l = 0.0, eta_v = 0.0, tcx = 0.0, dl = 0.0, dv = 0.0;
  // The evaporator asks for the liquid viscosity at the known liquid density 1/vl (mol/L) and logs
  // a positive error code. The condenser asks at temperature and pressure, with p / 100 turning
  // kPa into bar. In both cases a useless viscosity is caught by the test below.
  if (liquid == LiquidViscosity::engine_logged) {
    int ierr = 0;
    ErrorText herr;
    TRNPRP(s.t, 1.0 / s.vl, s.x.data(), eta_l, tcx, ierr, herr);
    if (ierr > 0) LOG_ERROR_LINE(ierr, herr.full());
  } else {
    REFRIGERANT_TRANSPORT_TP(p / 100.0, s.t, dl, s.x.data(), eta_l, tcx, 1);
  }
  REFRIGERANT_TRANSPORT_TP(p / 100.0, s.t, dv, s.y.data(), eta_v, tcx, 2);
  // Written as negated comparisons so that NaN fails too. The NaN returned is a signal: the design
  // integration ends the run on it, while rating_drop falls back to the incoming drop.
  if (!(eta_l > 0.0) || !(eta_v > 0.0) || !std::isfinite(eta_l) || !std::isfinite(eta_v) ||
      !(rho_l > 0.0) || !(vapour_volume > 0.0)) {
    return std::nan("");
  }
  // Viscosities arrive in micropascal seconds; the Reynolds numbers need Pa s.
  const double mu_l = eta_l * 1e-6;
  const double mu_v = eta_v * 1e-6;
  // Each friction factor is taken as if the whole flux g flowed as that phase alone; the quality
  // enters only when the two gradients are combined.
  const double fl = TUBE_FRICTION_FACTOR(g * d / mu_l, kFrictionCode);
  const double fv = TUBE_FRICTION_FACTOR(g * d / mu_v, kFrictionCode);
  // Gradients for all-liquid and all-vapour flow. With a factor of 0.005, g = 200 and d = 0.01 m,
  // liquid at 1200 kg/m3 gives about 33 Pa/m and vapour at 0.05 m3/kg gives 2000 Pa/m.
  const double a = 2.0 * fl * g * g / (rho_l * d);
  const double b = 2.0 * fv * g * g * vapour_volume / d;
  double gradient = tube::separated_flow_gradient(a, b, x);
  if (enhanced) gradient *= tube::enhanced_tube_factor(d);
  return gradient;
}

// One exchanger's design integration: points from a start state by steps, each moved by
// 1e-4 of the span until it is two-phase (towards `to_liquid_end` when it is vapour).
struct DesignPath {
  const char* name;
  double h_start, p_start, dh, dp;  // first point and step
  // The signs matter: the integration adds these for a liquid point and subtracts them for a
  // vapour point, so both must lead towards the vapour end whichever way the path itself runs.
  double move_h, move_p;            // one move towards the vapour end
  int points;
  double g, d, length;
  bool enhanced;
  LiquidViscosity liquid;
};

// The mean drop (kPa) over the tube's length; false, logged, when a point cannot be brought
// into the two-phase region or has no gradient.
bool integrate_design_path(const DesignPath& path, const double* z, double wm, double& mean) {
  constexpr std::string_view kRoutine = "DESIGN_TUBE_PRESSURE_DROP";
  // Moves stay in h and p. The points after a moved one therefore step on from its shifted place
  // and not from the original grid.
  double h = path.h_start;
  double p = path.p_start;
  double sum = 0.0;
  for (int k = 0; k < path.points; ++k) {
    PointState s = state_ph(h, p, z);
    for (int moves = 0; !strictly_two_phase(s.q); ++moves) {
      // With no move to make, the point would never change, so it fails at once and does not
      // repeat the same state up to the limit. The sum in the next test catches an infinite or NaN
      // move in either part.
      const bool still = path.move_h == 0.0 && path.move_p == 0.0;
      if (moves == kMoveLimit || still || !std::isfinite(path.move_h + path.move_p)) {
        fail(kRoutine, 1,
             std::string("the ") + path.name + " point " + std::to_string(k + 1) +
                 " at h = " + fortran::g14_7(h) + " J/mol, P = " + fortran::g14_7(p) +
                 " kPa is not two-phase and cannot be moved into the two-phase region.");
        return false;
      }
      // A liquid point goes towards vapour, any other towards liquid. With a span of 16000 J/mol
      // one move is 1.6 J/mol, so a point slightly outside the dome is shifted no further than
      // needed.
      const double sign = s.q <= 0.0 ? 1.0 : -1.0;
      h += sign * path.move_h;
      p += sign * path.move_p;
      s = state_ph(h, p, z);
    }
    const double gradient = point_gradient(s, p, wm, path.g, path.d, path.enhanced, path.liquid);
    if (!std::isfinite(gradient)) {
      fail(kRoutine, 2,
           std::string("no phase viscosity at the ") + path.name + " point " +
               std::to_string(k + 1) + " (" + fortran::g14_7(s.t) + " K, " + fortran::g14_7(p) +
               " kPa).");
      return false;
    }
    // Each point contributes the drop of the whole tube at its own gradient, in kPa: 3000 Pa/m
    // over 15 m counts as 45. Dividing by the number of points afterwards gives the mean.
    sum += gradient / 1000.0 * path.length;
    h += path.dh;
    p += path.dp;
  }
  mean = sum / path.points;
  return true;
}

// ---- design files ------------------------------------------------------------------------

// One line of values into a design file in the base folder; false, logged, when it cannot
// be written.
bool write_design_file(std::string_view routine, const PathText& path, std::string_view name,
                       std::span<const double> values) {
  const bool ok = tube::write_number_line(path, values);
  if (!ok) {
    fail(routine, 5,
         "the design file " + std::string(name) +
             " could not be written: " + std::string(path.view()));
  }
  return ok;
}

// A design reference that is not a finite number of at least 0 cannot be rated from.
bool reference_usable(std::string_view routine, int number, const char* what, double value) {
  // Zero passes; NaN fails the first comparison and infinity the second.
  if (value >= 0.0 && std::isfinite(value)) return true;
  fail(routine, number,
       std::string(what) + " = " + fortran::g14_7(value) + " is not a finite value of at least 0.");
  return false;
}

// ---- coefficients ----------------------------------------------------------------------------

// The mean Shah condensing coefficient (kW/(m2 K)) of four points at 20 % to 80 % of the way
// from state 6 to state 5; a point that is not two-phase repeats the previous point's value.
double condensing_htc(const double* z, double wm, double p5, double p6, double h5, double h6,
                      double g, double d) {
  // Points before the first two-phase one add 0. If none is two-phase the mean is 0, which
  // refrigerant_resistance then refuses.
  double held = 0.0;
  double mean = 0.0;
  for (int i = 1; i <= 4; ++i) {
    // With h6 = 24000 and h5 = 42000 J/mol, the points lie at 27600, 31200, 34800 and 38400. The
    // end states are left out because they may lie outside the two-phase region.
    const double p = p6 + 0.2 * i * (p5 - p6);
    const PointState s = state_ph(h6 + 0.2 * i * (h5 - h6), p, z);
    if (strictly_two_phase(s.q)) {
      double h = 0.0, cv = 0.0, cp = 0.0, w = 0.0, dl = 0.0, eta = 0.0, lambda = 0.0;
      REFRIGERANT_PROPERTIES_TV(5, s.t, s.vl, s.x.data(), h, cv, cp, w);
      REFRIGERANT_TRANSPORT_TP(p / 100.0, s.t, dl, s.x.data(), eta, lambda, 1);
      const double ml = MIXTURE_MOLAR_MASS(s.x.data());
      const double mv = MIXTURE_MOLAR_MASS(s.y.data());
      const double mu = eta * 1e-6;
      // From J/(mol K) to J/(kg K): 100 at 80 g/mol becomes 1250, the unit the Prandtl number
      // needs with Pa s and W/(m K).
      const double cp_mass = cp / ml * 1000.0;
      const double x = s.q * mv / wm;
      const double pr = p / critical_point_data.critical_pressure;
      // The liquid Reynolds number uses the full flux; the share of liquid enters through the
      // powers of 1 - x. The absolute values keep a negative base out of the fractional powers,
      // which would give NaN.
      const double re = std::abs(g * d / mu);
      const double prandtl = std::abs(cp_mass * mu / lambda);
      // The bracket multiplies the all-liquid coefficient. At x = 0.5 and a reduced pressure of
      // 0.25 it is 0.574 + 3.696, about 4.27. The last division turns W into kW.
      held = (std::pow(1.0 - x, 0.800000011920929) +
              3.799999952316284 * std::pow(x, 0.7599999904632568) *
                  std::pow(1.0 - x, 0.03999999910593033) / std::pow(pr, 0.3799999952316284)) *
             0.023000000044703484 * std::pow(re, 0.800000011920929) *
             std::pow(prandtl, 0.4000000059604645) * lambda / d / 1000.0;
    }
    mean += 0.25 * held;
  }
  return mean;
}

void set_warning(double value, double low, double high, std::int32_t& code, double& stored) {
  // The limits themselves count as inside. The value is kept only with a warning; otherwise 0 is
  // stored, which also clears the figure of an earlier call.
  code = value < low ? 1 : (value > high ? 2 : 0);
  stored = code == 0 ? 0.0 : value;
}

// The refrigerant side's resistance 1 / (area htc) (K/kW); false, logged, when the
// coefficient is not a positive number.
bool refrigerant_resistance(std::string_view routine, const char* exchanger, double htc,
                            double area, double& resistance) {
  // Example: 2 kW/(m2 K) over 5 m2 gives 0.1 K/kW. The output is written before the test, so after
  // a failure it may hold an infinite or negative number. A zero coefficient gives infinity and is
  // refused below.
  resistance = 1.0 / (area * htc);
  if (htc > 0.0 && std::isfinite(resistance) && resistance > 0.0) return true;
  fail(routine, 3,
       std::string("the ") + exchanger + " refrigerant-side coefficient " + fortran::g14_7(htc) +
           " kW/(m2 K) over " + fortran::g14_7(area) +
           " m2 gives no resistance: no point of its two-phase zone could be evaluated.");
  return false;
}

// UA := 0.25 UA + 0.75 / (reference + resistance); false, logged, when the sum is not positive.
bool relax_ua(const char* exchanger, double reference, double resistance, double& ua) {
  // Example: a reference of 0.06 and a resistance of 0.04 K/kW make a new UA of 10 kW/K; an old UA
  // of 8 then moves to 2 + 7.5 = 9.5. On failure the old UA stays as it was.
  const double total = reference + resistance;
  if (!(total > 0.0) || !std::isfinite(total)) {
    fail("RATING_UA", 4,
         std::string("the ") + exchanger + " UA reference " + fortran::g14_7(reference) +
             " K/kW and refrigerant-side resistance " + fortran::g14_7(resistance) +
             " K/kW give no positive total resistance.");
    return false;
  }
  ua = kKeepUa * ua + kTakeUa / total;
  return true;
}

// The rating drop of one exchanger: the mean over its points of the referenced correlation's
// drop, a point outside the two-phase region counting as the incoming drop.
struct RatingPath {
  double h_start, p_start, dh, dp;
  // Indexes count steps from the start state, so first = 1 skips the start state itself.
  int first, points;
  double g, d, length, reference;
  bool enhanced;
  LiquidViscosity liquid;
};

double rating_drop(const RatingPath& path, const double* z, double wm, double drop_in) {
  double sum = 0.0;
  for (int k = path.first; k < path.first + path.points; ++k) {
    // Points are placed from the start state by index and are never moved, unlike in the design
    // integration, so one point outside the region does not shift the others.
    const double p = path.p_start + k * path.dp;
    const PointState s = state_ph(path.h_start + k * path.dh, p, z);
    double contribution = drop_in;
    // Here the saturated ends are accepted, and a NaN quality takes the incoming drop.
    if (s.q >= 0.0 && s.q <= 1.0) {
      const double gradient = point_gradient(s, p, wm, path.g, path.d, path.enhanced, path.liquid);
      if (std::isfinite(gradient)) contribution = path.reference * path.length * gradient / 1000.0;
    }
    sum += contribution;
  }
  // With 10 kPa coming in, two of ten points outside and the rest at 20 kPa, the mean is 18 and
  // the result 3 + 12.6 = 15.6. If no point can be evaluated, the drop stays as it came in.
  return kKeep * drop_in + kTake * (sum / path.points);
}

}  // namespace

void DESIGN_TUBE_PRESSURE_DROP(const double* x, double wm, double p4, double p5, double p6,
                               double p9, double p10, double p11, double h5, double h6, double h9,
                               double h10, double me, double mc, std::int32_t economizer,
                               std::int32_t intercooled) {
  constexpr std::string_view kRoutine = "DESIGN_TUBE_PRESSURE_DROP";
  auto& geo = hx_geometry;
  const auto& op = hx_operation;
  // Must run first: the paths below read the mass fluxes and refrigerant areas it stores. The
  // returned condenser flow is not needed, since its flux is already stored.
  design_exchanger_values(me, mc, economizer, intercooled);
  const double de = geo.evaporator_tube_diameter;
  const double dc = geo.condenser_tube_diameter;
  // Ten points from the inlet, at 0 to 90 % of the way from state 9 to state 10, with pressure
  // falling as enthalpy rises.
  const DesignPath evaporator{
      "evaporator",
      h9,
      p9,
      kTenth * (h10 - h9),
      -kTenth * (p9 - p10),
      kMoveFraction * (h10 - h9),
      -kMoveFraction * (p9 - p10),
      10,
      op.evaporator_mass_flux,
      de,
      tube_length(geo.evaporator_refrigerant_area, geo.evaporator_circuits, de),
      op.evaporator_tubes_enhanced != kCycleFalse,
      LiquidViscosity::engine_logged};
  double mean = 0.0;
  if (!integrate_design_path(evaporator, x, wm, mean)) return;
  // The known drop runs on to state 11, beyond the integrated path, so the ratio also carries what
  // lies after state 10. A drop of 30 kPa over a mean of 24 gives 1.25.
  geo.evaporator_dp_reference = (p9 - p11) / mean;
  if (!reference_usable(kRoutine, 4, "the evaporator drop ratio", geo.evaporator_dp_reference)) {
    return;
  }
  // A gas cooler keeps this 0, so the file holds a defined value in that place and not one from an
  // earlier design.
  geo.condenser_dp_reference = 0.0;
  if (has_condenser()) {
    // Nine points at 10 to 90 % of the way from state 5 to state 6. The steps lead towards liquid,
    // while the moves have the opposite sign because they must lead towards vapour.
    const DesignPath condenser{
        "condenser",
        h5 - kTenth * (h5 - h6),
        p5 - kTenth * (p5 - p6),
        -kTenth * (h5 - h6),
        -kTenth * (p5 - p6),
        kMoveFraction * (h5 - h6),
        kMoveFraction * (p5 - p6),
        9,
        op.condenser_mass_flux,
        dc,
        tube_length(geo.condenser_refrigerant_area, geo.condenser_circuits, dc),
        op.condenser_tubes_enhanced != kCycleFalse,
        LiquidViscosity::phase};
    if (!integrate_design_path(condenser, x, wm, mean)) return;
    geo.condenser_dp_reference = (p4 - p6) / mean;
    if (!reference_usable(kRoutine, 4, "the condenser drop ratio", geo.condenser_dp_reference)) {
      return;
    }
  }
  // The values are told apart only by their position on the line, so their order is the file's
  // format. Any failure above returns before this, and the file is then not written.
  const std::array<double, 12> values{geo.evaporator_dp_reference,
                                      geo.condenser_dp_reference,
                                      geo.evaporator_refrigerant_area,
                                      geo.condenser_refrigerant_area,
                                      geo.evaporator_circuits,
                                      geo.condenser_circuits,
                                      p9 - p11,
                                      p4 - p6,
                                      de,
                                      dc,
                                      op.evaporator_mass_flux,
                                      op.condenser_mass_flux};
  write_design_file(kRoutine, run_paths.dpd_path, "DPD.dat", values);
}

double EVAPORATOR_BOILING_HTC(const double* z, double wm, double h9, double h10, double p9,
                              double p10, double mass_flux, double heat_flux) {
  const double de = hx_geometry.evaporator_tube_diameter;
  auto& tube = two_phase_tube_data;
  // These values hold for the whole tube, so they are stored once, before the points are
  // evaluated.
  tube.molar_mass = wm;
  std::copy_n(z, kMaxComponents, tube.composition.begin());
  tube.critical_pressure = critical_point_data.critical_pressure;
  tube.tube_diameter = de;
  auto& flags = pass_flags;
  // Values outside these ranges, in kg/(m2 s) and kW/m2, are only reported; the coefficient is
  // still computed from them.
  set_warning(mass_flux, 70.0, 700.0, flags.evaporation_mass_flux_warning,
              flags.evaporation_mass_flux);
  set_warning(heat_flux, 2.0, 57.5, flags.evaporation_heat_flux_warning,
              flags.evaporation_heat_flux);

  // Mass flow of one circuit in kg/s: 0.01 m at 200 kg/(m2 s) gives about 0.0157.
  const double tube_flow = 0.7853975296020508 * de * de * mass_flux;
  double held = 0.0;
  double sum = 0.0;
  for (int k = 0; k < 10; ++k) {
    const double p = p9 - k * (p9 - p10) / 10.0;
    const PointState s = state_ph(h9 + k * (h10 - h9) / 10.0, p, z);
    // A point outside the two-phase region keeps the coefficient of the point before it, or 0 if
    // there was none.
    if (strictly_two_phase(s.q)) {
      double h = 0.0, cv = 0.0, cp_l = 0.0, cp_v = 0.0, w = 0.0, entropy = 0.0;
      REFRIGERANT_PROPERTIES_TV(5, s.t, s.vl, s.x.data(), h, cv, cp_l, w);
      // Each phase at its own composition: a blend's vapour is not the overall mixture.
      double p_vapour = p;
      REFRIGERANT_PROPERTIES_TP(2, s.t, p_vapour, s.y.data(), h, entropy, cv, cp_v, w);
      double dl = 0.0, dv = 0.0, eta_l = 0.0, eta_v = 0.0, k_l = 0.0, k_v = 0.0;
      // These calls also deliver the phase densities, so they must come before the surface
      // tension, which takes dl and dv.
      REFRIGERANT_TRANSPORT_TP(p / 100.0, s.t, dl, s.x.data(), eta_l, k_l, 1);
      REFRIGERANT_TRANSPORT_TP(p / 100.0, s.t, dv, s.y.data(), eta_v, k_v, 2);
      double sigma = 0.0;
      int ierr = 0;
      ErrorText herr;
      // The point state is constant, so the surface tension routine gets copies of the
      // compositions that it may write to.
      Composition xl = s.x, xv = s.y;
      SURTEN(s.t, dl, dv, xl.data(), xv.data(), sigma, ierr, herr);
      if (ierr != 0 && ierr != -131) LOG_ERROR_LINE(ierr, herr.full());
      const double mass_quality = s.q * MIXTURE_MOLAR_MASS(s.y.data()) / wm;
      // The result goes into held, from where it also serves later points that are not two-phase.
      FLOW_BOILING_HTC(mass_quality, p, s.x.data(), s.y.data(), tube_flow, heat_flux, s.hl, s.hv,
                       dl, dv, eta_l, eta_v, k_l, k_v, cp_l, cp_v, sigma, held);
    }
    sum += held;
  }
  return sum / 10.0;
}

void DESIGN_UA(const double* x, double wm, double p5, double p6, double p9, double p10, double h5,
               double h6, double h9, double h10, double me, double mc, std::int32_t economizer,
               std::int32_t intercooled) {
  constexpr std::string_view kRoutine = "DESIGN_UA";
  auto& geo = hx_geometry;
  auto& op = hx_operation;
  mc = design_exchanger_values(me, mc, economizer, intercooled);

  const double ae = geo.evaporator_refrigerant_area;
  // Heat flux in kW/m2: 16000 J/mol at 80 g/mol is 200 kJ/kg, which at 0.05 kg/s over 2.5 m2 gives
  // 4.
  const double qe = (h10 - h9) / wm * me / ae;
  double htc_e = EVAPORATOR_BOILING_HTC(x, wm, h9, h10, p9, p10, op.evaporator_mass_flux, qe);
  // Applied before the resistance is formed, as RATING_UA does too; the reference is only valid if
  // both use the same correction.
  if (op.evaporator_tubes_enhanced != kCycleFalse) {
    htc_e *= evaporator_enhancement(op.evaporator_mass_flux);
  }
  if (!refrigerant_resistance(kRoutine, "evaporator", htc_e, ae,
                              geo.evaporator_thermal_resistance)) {
    return;
  }
  // What remains of the total resistance after the refrigerant side: a UA of 10 kW/K is 0.1 K/kW
  // in all, and with 0.04 on the refrigerant side 0.06 is left. A negative remainder means the
  // refrigerant side alone exceeds the total, and the design is refused.
  geo.evaporator_ua_reference = 1.0 / op.evaporator_ua - geo.evaporator_thermal_resistance;
  if (!reference_usable(kRoutine, 6,
                        "the evaporator's 1/UA less its refrigerant-side resistance (K/kW)",
                        geo.evaporator_ua_reference)) {
    return;
  }

  // Cleared before the basis is tested, so a gas cooler writes zeros and not the figures of an
  // earlier condenser.
  geo.condenser_thermal_resistance = 0.0;
  geo.condenser_ua_reference = 0.0;
  if (has_condenser()) {
    const double ac = geo.condenser_refrigerant_area;
    double htc_c =
        condensing_htc(x, wm, p5, p6, h5, h6, op.condenser_mass_flux, geo.condenser_tube_diameter);
    if (op.condenser_tubes_enhanced != kCycleFalse) {
      htc_c *= condenser_enhancement(op.condenser_mass_flux);
    }
    if (!refrigerant_resistance(kRoutine, "condenser", htc_c, ac,
                                geo.condenser_thermal_resistance)) {
      return;
    }
    geo.condenser_ua_reference = 1.0 / op.condenser_ua - geo.condenser_thermal_resistance;
    if (!reference_usable(kRoutine, 6,
                          "the condenser's 1/UA less its refrigerant-side resistance (K/kW)",
                          geo.condenser_ua_reference)) {
      return;
    }
  }
  const std::array<double, 14> values{geo.evaporator_ua_reference,
                                      geo.condenser_ua_reference,
                                      geo.evaporator_refrigerant_area,
                                      geo.condenser_refrigerant_area,
                                      geo.evaporator_circuits,
                                      geo.condenser_circuits,
                                      op.evaporator_ua,
                                      op.condenser_ua,
                                      geo.evaporator_tube_diameter,
                                      geo.condenser_tube_diameter,
                                      op.evaporator_mass_flux,
                                      op.condenser_mass_flux,
                                      op.evaporator_lmtd,
                                      op.condenser_lmtd};
  write_design_file(kRoutine, run_paths.dua_path, "DUA.dat", values);
}

void RATING_TUBE_PRESSURE_DROP(const double* x, double wm, double p5, double p6, double p9,
                               double p10, double h5, double h6, double h9, double h10,
                               double& evaporator_drop, double& condenser_drop, double me,
                               double mc, std::int32_t economizer, std::int32_t intercooled) {
  const auto& geo = hx_geometry;
  const auto& op = hx_operation;
  mc = flow_of_condenser(me, mc, economizer, intercooled);
  const double de = geo.evaporator_tube_diameter;
  const double ne = geo.evaporator_circuits;
  // These must be the same points as in the design integration. At design conditions the
  // correlation then gives the design mean, and the reference turns it back into the design drop:
  // 1.25 times 24 is 30 kPa.
  const RatingPath evaporator{h9,
                              p9,
                              kTenth * (h10 - h9),
                              -kTenth * (p9 - p10),
                              0,
                              10,
                              circuit_mass_flux(me, de, ne),
                              de,
                              tube_length(geo.evaporator_refrigerant_area, ne, de),
                              geo.evaporator_dp_reference,
                              op.evaporator_tubes_enhanced != kCycleFalse,
                              LiquidViscosity::engine_logged};
  const double evaporator_in = evaporator_drop;
  const double condenser_in = condenser_drop;
  evaporator_drop = rating_drop(evaporator, x, wm, evaporator_in);
  // With a gas cooler the condenser drop is returned exactly as it came in.
  if (!has_condenser()) return;
  const double dc = geo.condenser_tube_diameter;
  const double nc = geo.condenser_circuits;
  // Starting at state 5 with index 1 gives the 10 to 90 % points that the design path reaches by
  // shifting its start state.
  const RatingPath condenser{h5,
                             p5,
                             -kTenth * (h5 - h6),
                             -kTenth * (p5 - p6),
                             1,
                             9,
                             circuit_mass_flux(mc, dc, nc),
                             dc,
                             tube_length(geo.condenser_refrigerant_area, nc, dc),
                             geo.condenser_dp_reference,
                             op.condenser_tubes_enhanced != kCycleFalse,
                             LiquidViscosity::phase};
  condenser_drop = rating_drop(condenser, x, wm, condenser_in);
}

void RATING_UA(const double* x, double wm, double p5, double p6, double p9, double p10, double h5,
               double h6, double h9, double h10, double me, double mc, std::int32_t economizer,
               std::int32_t intercooled, std::int32_t evaporator, int pass_index) {
  constexpr std::string_view kRoutine = "RATING_UA";
  auto& geo = hx_geometry;
  auto& op = hx_operation;
  mc = flow_of_condenser(me, mc, economizer, intercooled);
  // The evaporator flag selects the work: kCycleFalse rates the condenser alone. kCycleTrue rates
  // the evaporator, and the condenser as well only when pass_index is 1.
  bool condenser = evaporator == kCycleFalse;
  if (evaporator == kCycleTrue) {
    const double ge = circuit_mass_flux(me, geo.evaporator_tube_diameter, geo.evaporator_circuits);
    const double ae = geo.evaporator_refrigerant_area;
    const double qe = (h10 - h9) * me / wm / ae;
    double htc = EVAPORATOR_BOILING_HTC(x, wm, h9, h10, p9, p10, ge, qe);
    if (op.evaporator_tubes_enhanced != kCycleFalse) htc *= evaporator_enhancement(ge);
    // A local value, so that a refused resistance does not overwrite the stored one.
    double resistance = 0.0;
    if (!refrigerant_resistance(kRoutine, "evaporator", htc, ae, resistance)) return;
    geo.evaporator_thermal_resistance = resistance;
    // A failure here also skips the condenser, since the run has already been marked as aborted.
    if (!relax_ua("evaporator", geo.evaporator_ua_reference, resistance, op.evaporator_ua)) {
      return;
    }
    condenser = pass_index == 1;
  }
  if (!condenser || !has_condenser()) return;
  const double gc = circuit_mass_flux(mc, geo.condenser_tube_diameter, geo.condenser_circuits);
  double htc = condensing_htc(x, wm, p5, p6, h5, h6, gc, geo.condenser_tube_diameter);
  if (op.condenser_tubes_enhanced != kCycleFalse) htc *= condenser_enhancement(gc);
  double resistance = 0.0;
  if (!refrigerant_resistance(kRoutine, "condenser", htc, geo.condenser_refrigerant_area,
                              resistance)) {
    return;
  }
  geo.condenser_thermal_resistance = resistance;
  // The result needs no test: nothing follows, and a failure has already been logged and flagged.
  relax_ua("condenser", geo.condenser_ua_reference, resistance, op.condenser_ua);
}

}  // namespace vapron
