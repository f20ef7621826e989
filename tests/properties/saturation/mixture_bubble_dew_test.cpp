// The mixture bubble/dew solver SATTP at the bubble and dew rows of the mixture check tables,
// directly and through SATT and SATP, its split at given temperature and pressure, the stored
// envelope as a start, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/saturation/mixture_bubble_dew_support.h"

namespace vapron::bubble_dew_test {
namespace {

// Bubble and dew points in the tables' own convention: the tables give 10 digits and close
// their solver to 1e-7 or better.
constexpr double kTableTolerance = 1e-8;
// With our gas constants and the ratio taken out: the aim of the solver.
constexpr double kRatioTolerance = 1e-6;

// The fugacities of the two phases (FUGACITY_TDX, not the solver's derivative record) agree,
// both phases are at the state's pressure, the incipient phase sums to 1 and the bulk phase is
// the composition given.
void expect_equilibrium(const Point& s, const Composition& x, bool bulk_liquid, int nc) {
  std::array<double, kMaxComponents> fl{}, fv{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_TDX(s.t, s.dl, s.xl.data(), fl.data(), ierr, herr);
  ASSERT_EQ(ierr, 0);
  FUGACITY_TDX(s.t, s.dv, s.xv.data(), fv.data(), ierr, herr);
  ASSERT_EQ(ierr, 0);
  double sum = 0.0;
  for (int i = 0; i < nc; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(fv[k] / fl[k], 1.0, 1e-9) << "component " << i + 1;
    sum += bulk_liquid ? s.xv[k] : s.xl[k];
  }
  EXPECT_NEAR(sum, 1.0, 1e-14);
  EXPECT_EQ(bulk_liquid ? s.xl : s.xv, x);
  double pl = 0.0, pv = 0.0;
  PRESSURE_TDX(s.t, s.dl, s.xl.data(), pl);
  PRESSURE_TDX(s.t, s.dv, s.xv.data(), pv);
  EXPECT_NEAR(pl / s.p, 1.0, 1e-8);
  EXPECT_NEAR(pv / s.p, 1.0, 1e-8);
}

// The relative spread of the components' gas constants.
double gas_constant_spread(int nc) {
  double lo = component_constants.gas_constant[1], hi = lo;
  for (int i = 2; i <= nc; ++i) {
    lo = std::min(lo, component_constants.gas_constant[i]);
    hi = std::max(hi, component_constants.gas_constant[i]);
  }
  return (hi - lo) / lo;
}

struct Worst {
  double t = 0.0, p = 0.0, d = 0.0;
};

// Every bubble and dew row of the blend by `solve` (kph, t or p; the point), pressures and
// densities against the table's after dividing by `ratio`.
template <class Solve>
Worst check_rows(const Blend& b, double ratio, const Solve& solve) {
  const int nc = static_cast<int>(b.fluids.size());
  Worst w;
  for (const AtTemperature& row : b.at_t) {
    SCOPED_TRACE("T = " + std::to_string(row.t));
    const Point bubble = solve(1, row.t);
    EXPECT_EQ(bubble.ierr, 0) << bubble.herr;
    w.p = std::max(w.p, relative(bubble.p / ratio, row.p_bubble));
    w.d = std::max(w.d, relative(bubble.dl, row.rho_liquid_bubble));
    expect_equilibrium(bubble, b.x, true, nc);
    const Point dew = solve(2, row.t);
    EXPECT_EQ(dew.ierr, 0) << dew.herr;
    w.p = std::max(w.p, relative(dew.p / ratio, row.p_dew));
    w.d = std::max(w.d, relative(dew.dv, row.rho_vapour_dew));
    expect_equilibrium(dew, b.x, false, nc);
  }
  for (const AtPressure& row : b.at_p) {
    SCOPED_TRACE("p = " + std::to_string(row.p));
    const Point bubble = solve(3, row.p * ratio);
    EXPECT_EQ(bubble.ierr, 0) << bubble.herr;
    w.t = std::max(w.t, relative(bubble.t, row.t_bubble));
    expect_equilibrium(bubble, b.x, true, nc);
    const Point dew = solve(4, row.p * ratio);
    EXPECT_EQ(dew.ierr, 0) << dew.herr;
    w.t = std::max(w.t, relative(dew.t, row.t_dew));
    expect_equilibrium(dew, b.x, false, nc);
  }
  return w;
}

// SATTP itself; kph 1 and 2 at given t, 3 and 4 at given p.
Point direct(const Composition& x, int kph, double given) {
  const Point s = kph <= 2 ? sattp(given, 0.0, x, kph) : sattp(0.0, given, x, kph);
  if (s.ierr == 0) {
    EXPECT_EQ(s.q, kph % 2 == 1 ? 0.0 : 1.0);
    EXPECT_EQ(s.d, kph % 2 == 1 ? s.dl : s.dv);
    EXPECT_EQ(kph <= 2 ? s.t : s.p, given);
  }
  return s;
}

// SATT (kph 1, 2) and SATP (kph 3, 4 as their bubble and dew points), which hand a blend over.
Point through_satt_satp(const Composition& x, int kph, double given) {
  Point s;
  ErrorText herr;
  if (kph <= 2) {
    s.t = given;
    SATT(given, x.data(), kph, s.p, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
  } else {
    s.p = given;
    SATP(given, x.data(), kph - 2, s.t, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
  }
  s.herr = std::string(herr.message());
  return s;
}

void print_worst(const char* what, const Blend& b, const Worst& w) {
  std::printf("[ worst    ] %-8s %-18s p %.1e  rho %.1e  T %.1e\n", what, b.name, w.p, w.d, w.t);
}

TEST(MixtureBubbleDew, CheckTableRowsInTheTablesGasConstant) {
  for (const Blend& b : blends()) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(set_up(b));
    const TableGasConstant fixed;
    // The tables' fractions sum to 1 within 1e-10.
    const double ratio = gas_constant_ratio(b.x);
    ASSERT_NEAR(ratio, 1.0, 2e-10);
    const Worst w = check_rows(b, ratio, [&](int kph, double v) { return direct(b.x, kph, v); });
    EXPECT_LT(w.p, kTableTolerance);
    EXPECT_LT(w.d, kTableTolerance);
    EXPECT_LT(w.t, kTableTolerance);
    print_worst("SATTP", b, w);
  }
}

TEST(MixtureBubbleDew, SattAndSatpOfABlendGiveTheSameRows) {
  for (const Blend& b : blends()) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(set_up(b));
    const TableGasConstant fixed;
    const double ratio = gas_constant_ratio(b.x);
    const Worst w =
        check_rows(b, ratio, [&](int kph, double v) { return through_satt_satp(b.x, kph, v); });
    EXPECT_LT(w.p, kTableTolerance);
    EXPECT_LT(w.d, kTableTolerance);
    EXPECT_LT(w.t, kTableTolerance);
    print_worst("SATT/P", b, w);
  }
}

// Our gas constant of a composition is the mean of the components' values, so the two phases
// of a point differ in it where the components do (methane 8.31451, ethane 8.314472); the
// table's ratio then holds only to about that spread.
TEST(MixtureBubbleDew, CheckTableRowsWithOurGasConstantsAndTheRatioTakenOut) {
  for (const Blend& b : blends()) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(set_up(b));
    const double ratio = gas_constant_ratio(b.x);
    const double bound = kRatioTolerance + gas_constant_spread(static_cast<int>(b.fluids.size()));
    const Worst w = check_rows(b, ratio, [&](int kph, double v) { return direct(b.x, kph, v); });
    EXPECT_LT(w.p, bound);
    EXPECT_LT(w.d, bound);
    EXPECT_LT(w.t, bound);
    print_worst("ratio", b, w);
  }
}

// ../shared/reference/mixtures/<name>.tsv, [two-phase at p, q]: p, q, T, rho.
struct TwoPhaseRow {
  const char* blend;
  double p, q, t, rho;
};
const TwoPhaseRow kTwoPhaseRows[] = {
    {"r410a", 512.8171712, 0.25, 259.9238278, 1.034347122},
    {"r410a", 1538.451513, 0.75, 295.4620589, 1.098278691},
    {"r407c", 463.68829, 0.25, 268.5040748, 0.8919089408},
    {"r407c", 1391.06487, 0.75, 307.9597704, 0.9270637375},
    {"r448a", 459.5392109, 0.75, 268.2698873, 0.3073098842},
    {"r448a", 1378.617633, 0.25, 301.8108274, 2.434893423},
    {"methane-ethane", 465.3800375, 0.25, 139.4779801, 1.671414026},
    {"methane-ethane", 1396.140112, 0.75, 183.1847794, 1.403539467},
    {"propane-isobutane", 1194.831059, 0.25, 323.6008211, 1.905554026},
};

// The split at the table's (T, p): its vapour fraction and overall density (the table's T
// carries 10 digits, and the vapour fraction moves by dq/dT times its rounding), from the
// ideal-solution start where that lies inside the two phases, from a start made as the
// temperature-pressure flash makes one (bubble and dew points mixed by the lever rule), and
// through TPFLSH itself.
TEST(MixtureBubbleDew, SplitAtGivenTemperatureAndPressure) {
  for (const TwoPhaseRow& row : kTwoPhaseRows) {
    SCOPED_TRACE(std::string(row.blend) + " p = " + std::to_string(row.p) +
                 " q = " + std::to_string(row.q));
    const Blend& b = blend(row.blend);
    ASSERT_TRUE(set_up(b));
    const TableGasConstant fixed;
    const int nc = static_cast<int>(b.fluids.size());
    const auto expect_row = [&](const Point& s) {
      ASSERT_EQ(s.ierr, 0) << s.herr;
      EXPECT_NEAR(s.q, row.q, 2e-6);
      EXPECT_LT(relative(s.d, row.rho), 2e-6);
      EXPECT_GT(s.dl, s.dv);
      std::array<double, kMaxComponents> fl{}, fv{};
      int ierr = 0;
      ErrorText herr;
      FUGACITY_TDX(row.t, s.dl, s.xl.data(), fl.data(), ierr, herr);
      FUGACITY_TDX(row.t, s.dv, s.xv.data(), fv.data(), ierr, herr);
      for (int i = 0; i < nc; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_NEAR(fv[k] / fl[k], 1.0, 1e-9);
        // On the tie line through the mixture.
        EXPECT_NEAR((1.0 - s.q) * s.xl[k] + s.q * s.xv[k], b.x[k], 1e-9);
      }
    };
    Composition ideal_l{}, ideal_v{};
    int ierr = 0;
    ErrorText herr;
    IDEAL_SOLUTION_FLASH_ESTIMATE(row.t, row.p, b.x.data(), ideal_l.data(), ideal_v.data(), ierr,
                                  herr);
    bool split = false;
    for (int i = 0; i < nc; ++i)
      split = split || std::abs(ideal_l[static_cast<std::size_t>(i)] -
                                ideal_v[static_cast<std::size_t>(i)]) > 1e-6;
    if (split) {
      SCOPED_TRACE("ideal-solution start");
      expect_row(sattp(row.t, row.p, b.x, 0));
    }
    const Point bubble = direct(b.x, 1, row.t);
    const Point dew = direct(b.x, 2, row.t);
    Point start;
    start.q = 1.0 - (row.p - dew.p) / (bubble.p - dew.p);
    start.dl = bubble.dl;
    start.dv = dew.dv;
    double sum_l = 0.0, sum_v = 0.0;
    for (int i = 0; i < nc; ++i) {
      const auto k = static_cast<std::size_t>(i);
      start.xl[k] = (1.0 - start.q) * b.x[k] + start.q * dew.xl[k];
      start.xv[k] = start.q * b.x[k] + (1.0 - start.q) * bubble.xv[k];
      sum_l += start.xl[k];
      sum_v += start.xv[k];
    }
    for (int i = 0; i < nc; ++i) {
      start.xl[static_cast<std::size_t>(i)] /= sum_l;
      start.xv[static_cast<std::size_t>(i)] /= sum_v;
    }
    {
      SCOPED_TRACE("start of the flash");
      expect_row(sattp(row.t, row.p, b.x, 0, 1, &start));
    }
    Point f;
    f.t = row.t;
    f.p = row.p;
    double e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
    TPFLSH(row.t, row.p, b.x.data(), f.d, f.dl, f.dv, f.xl.data(), f.xv.data(), f.q, e, h, s, cv,
           cp, w, f.ierr, herr);
    f.herr = std::string(herr.message());
    SCOPED_TRACE("TPFLSH");
    expect_row(f);
  }
}

TEST(MixtureBubbleDew, NegativePhaseFlagWorksAsItsAbsoluteValue) {
  const Blend& b = blend("r407c");
  ASSERT_TRUE(set_up(b));
  for (int kph = 1; kph <= 4; ++kph) {
    SCOPED_TRACE(kph);
    const double given = kph <= 2 ? 251.4204431 : 1391.06487;
    const Point plus = direct(b.x, kph, given);
    const Point minus = kph <= 2 ? sattp(given, 0.0, b.x, -kph) : sattp(0.0, given, b.x, -kph);
    ASSERT_EQ(plus.ierr, 0) << plus.herr;
    ASSERT_EQ(minus.ierr, 0) << minus.herr;
    EXPECT_EQ(minus.t, plus.t);
    EXPECT_EQ(minus.p, plus.p);
    EXPECT_EQ(minus.dl, plus.dl);
    EXPECT_EQ(minus.dv, plus.dv);
  }
}

// A dew point from a start of the caller's at three times its pressure: the first Newton step
// drives the pressure below zero, and is halved until the pressure stays above.
TEST(MixtureBubbleDew, DewPointFromFarAboveItsPressure) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  const TableGasConstant fixed;
  const AtTemperature& row = b.at_t[0];
  Point s;
  s.t = row.t;
  s.p = 3.0 * row.p_dew;
  s.xl = {0.6, 0.4};
  s.xv = b.x;
  s.dl = row.rho_liquid_bubble;
  s.dv = row.rho_vapour_dew;
  ErrorText herr;
  // During a trace there is no hand-over: the result is the iteration's own.
  special_mixture_flags->envelope_trace_flag = 1;
  SATTP(s.t, s.p, b.x.data(), 2, 1, s.d, s.dl, s.dv, s.xl.data(), s.xv.data(), s.q, s.ierr, herr);
  special_mixture_flags->envelope_trace_flag = 0;
  ASSERT_EQ(s.ierr, 0) << herr.message();
  EXPECT_LT(relative(s.p, row.p_dew), kTableTolerance);
  EXPECT_LT(relative(s.dv, row.rho_vapour_dew), kTableTolerance);
}

// R134a + propane, 50/50 by mass (an azeotrope), 15 K below its critical estimate: the ideal
// solution puts the dew point 25 % low, where the incipient liquid has no liquid root. Higher
// pressures find it, and the point is solved.
TEST(MixtureBubbleDew, DewPointWhoseStartHasNoIncipientLiquid) {
  const Blend b{"r134a-propane", {"r134a", "propane"}, {}, {}, {}};
  ASSERT_TRUE(set_up(b));
  const double n1 = 0.5 / 102.032, n2 = 0.5 / 44.09562;
  const Composition x = {n1 / (n1 + n2), n2 / (n1 + n2)};
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(x.data(), tc, pc, dc, ierr, herr);
  double t = tc - 15.0, p = 0.0;
  Composition xl{}, xv{};
  WILSON_SATURATION_ESTIMATE(2, t, p, x.data(), xl.data(), xv.data(), ierr, herr);
  const Point dew = direct(x, 2, t);
  ASSERT_EQ(dew.ierr, 0) << dew.herr;
  EXPECT_GT(dew.p, 1.2 * p);
  EXPECT_GT(dew.dl, 2.0 * dew.dv);
  expect_equilibrium(dew, x, false, 2);
  const Point via_satt = through_satt_satp(x, 2, t);
  EXPECT_EQ(via_satt.ierr, 0) << via_satt.herr;
  EXPECT_EQ(via_satt.p, dew.p);
}

// ---- the stored envelope ----------------------------------------------------------------------

// A stand-in for the envelope evaluators: a fixed state for every density, and a count of the
// calls. Installed with an envelope marked as stored for `z` while it lives.
struct StandInEnvelope {
  static inline int calls = 0;
  static inline double slope = -1.0;  // dT/dD (dP/dD) at the root
  static inline Composition incipient{};
  static inline double t = 0.0, p = 0.0, d_incipient = 0.0, d_bulk = 0.0;
  // The bubble-branch extremum: its density, temperature and curvature.
  static inline double d_extremum = 0.0, t_extremum = 0.0, curvature = 0.0;

  static void value(int icol, int mode, double, double& v, int& ierr, ErrorText& herr) {
    ++calls;
    ierr = 0;
    herr.blank();
    const int nc = component_selection.nc;
    if (mode == -2)
      v = 2.0 * d_extremum;
    else if (mode == 1)
      v = slope;
    else if (mode == 2)
      v = curvature;
    else if (icol <= nc)
      v = incipient[static_cast<std::size_t>(icol - 1)];
    else if (icol == nc + 1)
      v = d_extremum > 0.0 ? t_extremum : t;
    else if (icol == nc + 2)
      v = p;
    else
      v = d_incipient;
  }
  static void root(int, int mode, double, double& d, int& ierr, ErrorText& herr) {
    ++calls;
    ierr = 0;
    herr.blank();
    d = mode == 1 ? d_extremum : d_bulk;
  }
};

class EnvelopeStored {
 public:
  explicit EnvelopeStored(const Composition& z)
      : saved_(mixture_saturation_services()), table_(phase_envelope_table) {
    mixture_saturation_services().envelope_value = StandInEnvelope::value;
    mixture_saturation_services().envelope_root = StandInEnvelope::root;
    phase_envelope_table.envelope_ready = 1;
    phase_envelope_table.envelope_z = z;
    StandInEnvelope::calls = 0;
  }
  ~EnvelopeStored() {
    mixture_saturation_services() = saved_;
    phase_envelope_table = table_;
    *phase_envelope_extremes = PhaseEnvelopeExtremes{};
  }
  EnvelopeStored(const EnvelopeStored&) = delete;
  EnvelopeStored& operator=(const EnvelopeStored&) = delete;

 private:
  MixtureSaturationServices saved_;
  PhaseEnvelopeTable table_;
};

// The envelope of x starts the dew point from its state (here one 2 % off in pressure and
// composition); an envelope of another composition is not asked at all.
TEST(MixtureBubbleDew, EnvelopeStartsOnlyTheCompositionItWasTracedFor) {
  const Blend& b = blend("r407c");
  ASSERT_TRUE(set_up(b));
  const TableGasConstant fixed;
  const AtTemperature& row = b.at_t[2];
  StandInEnvelope::slope = -1.0;
  StandInEnvelope::d_extremum = 0.0;
  StandInEnvelope::p = 1.02 * row.p_dew;
  StandInEnvelope::d_bulk = row.rho_vapour_dew;
  StandInEnvelope::d_incipient = 12.0;
  StandInEnvelope::incipient = {0.2, 0.2, 0.6};
  const Point reference = direct(b.x, 2, row.t);
  ASSERT_EQ(reference.ierr, 0);
  {
    const EnvelopeStored stored(b.x);
    const Point s = direct(b.x, 2, row.t);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_GT(StandInEnvelope::calls, 0);
    // Another start, so not the same last digits.
    EXPECT_NEAR(s.p / reference.p, 1.0, 1e-9);
    EXPECT_NEAR(s.xl[0], reference.xl[0], 1e-9);
  }
  Composition other = b.x;
  other[0] += 2e-6;
  other[2] -= 2e-6;
  {
    const EnvelopeStored stored(other);
    const Point s = direct(b.x, 2, row.t);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_EQ(StandInEnvelope::calls, 0);
    EXPECT_EQ(s.p, reference.p);
  }
  // Within 1e-6 it is the same composition.
  other = b.x;
  other[0] += 5e-7;
  other[2] -= 5e-7;
  {
    const EnvelopeStored stored(other);
    direct(b.x, 2, row.t);
    EXPECT_GT(StandInEnvelope::calls, 0);
  }
}

// A bubble-point root where the temperature rises with the bulk density lies on the other side
// of the envelope: the solver's own start is taken instead.
TEST(MixtureBubbleDew, BubbleRootOfRisingTemperatureIsNotAStart) {
  const Blend& b = blend("r407c");
  ASSERT_TRUE(set_up(b));
  const AtTemperature& row = b.at_t[1];
  const Point reference = direct(b.x, 1, row.t);
  ASSERT_EQ(reference.ierr, 0);
  const EnvelopeStored stored(b.x);
  StandInEnvelope::slope = 1.0;
  StandInEnvelope::d_extremum = 0.0;
  StandInEnvelope::p = 1e6;  // would fail if taken
  StandInEnvelope::incipient = {0.0, 0.0, 1.0};
  const Point s = direct(b.x, 1, row.t);
  ASSERT_EQ(s.ierr, 0) << s.herr;
  EXPECT_EQ(s.p, reference.p);
}

// The envelope's highest temperature and pressure bound the points: 1.5 K (15 kPa) above them
// is refused with nothing written, 0.5 K (5 kPa) above is still solved.
TEST(MixtureBubbleDew, AboveTheEnvelopeExtremesOfTheComposition) {
  const Blend& b = blend("r407c");
  ASSERT_TRUE(set_up(b));
  const AtTemperature& at_t = b.at_t[2];
  const AtPressure& at_p = b.at_p[1];
  const Point dew_t = direct(b.x, 2, at_t.t);
  const Point dew_p = direct(b.x, 4, at_p.p);
  ASSERT_EQ(dew_t.ierr, 0);
  ASSERT_EQ(dew_p.ierr, 0);
  // An envelope without spline evaluators: only its extremes are known.
  MixtureSaturationServices& m = mixture_saturation_services();
  const MixtureSaturationServices services = m;
  m.envelope_value = nullptr;
  m.envelope_root = nullptr;
  PhaseEnvelopeTable saved = phase_envelope_table;
  phase_envelope_table.envelope_ready = 1;
  phase_envelope_table.envelope_z = b.x;
  PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  e.maxcondentherm = {at_t.t - 0.5, 3000.0, 5.0};
  e.maxcondenbar = {330.0, at_p.p - 5.0, 5.0};
  const Point near_t = direct(b.x, 2, at_t.t);
  EXPECT_EQ(near_t.ierr, 0) << near_t.herr;
  EXPECT_EQ(near_t.p, dew_t.p);
  const Point near_p = direct(b.x, 4, at_p.p);
  EXPECT_EQ(near_p.ierr, 0) << near_p.herr;
  EXPECT_EQ(near_p.t, dew_p.t);
  e.maxcondentherm.t = at_t.t - 1.5;
  e.maxcondenbar.p = at_p.p - 15.0;
  Point untouched;
  untouched.p = 123.0;
  untouched.dl = untouched.dv = untouched.d = untouched.q = -1.0;
  const Point above_t = sattp(at_t.t, 123.0, b.x, 2, 0, &untouched);
  EXPECT_EQ(above_t.ierr, 125);
  EXPECT_EQ(above_t.herr,
            "[SATTP error 125] temperature greater than maxcondentherm "
            "temperature; T =  287.34 K, Tmax =  285.84 K");
  EXPECT_EQ(above_t.p, 123.0);
  EXPECT_EQ(above_t.dl, -1.0);
  EXPECT_EQ(above_t.xl, Composition{});
  const Point above_p = sattp(0.0, at_p.p, b.x, 4, 0, &untouched);
  EXPECT_EQ(above_p.ierr, 145);
  EXPECT_EQ(above_p.herr,
            "[SATTP error 145] pressure greater than maxcondenbar pressure; P =  "
            "1.3911 MPa, Pmax =  1.3761 MPa");
  EXPECT_EQ(above_p.dv, -1.0);
  // The extremes of another composition bound nothing.
  Composition other = b.x;
  other[1] += 1e-3;
  other[2] -= 1e-3;
  phase_envelope_table.envelope_z = other;
  EXPECT_EQ(direct(b.x, 2, at_t.t).ierr, 0);
  phase_envelope_table = saved;
  e = PhaseEnvelopeExtremes{};
  m = services;
}

// ---- failures ---------------------------------------------------------------------------------

TEST(MixtureBubbleDew, BadInputIsRefusedBeforeAnyWork) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Composition with_nan = b.x;
  with_nan[1] = nan;
  const Composition negative = {1.2, -0.2};
  const Composition none{};
  struct Case {
    const char* what;
    double t, p;
    Composition x;
    int kph;
    int ierr;
    std::string herr;
  };
  const Case cases[] = {
      {"kph 5", 250.0, 500.0, b.x, 5, 5,
       "[SATTP error   5] phase flag out of range (-4 to 4); kph =  5"},
      {"kph -7", 250.0, 500.0, b.x, -7, 5,
       "[SATTP error   5] phase flag out of range (-4 to 4); kph = -7"},
      {"kph lowest", 250.0, 500.0, b.x, std::numeric_limits<int>::min(), 5,
       "[SATTP error   5] phase flag out of range (-4 to 4); kph =***"},
      {"T not a number", nan, 500.0, b.x, 1, 6,
       "[SATTP error   6] temperature must be a finite number above zero; T ="},
      {"T zero", 0.0, 500.0, b.x, 2, 6,
       "[SATTP error   6] temperature must be a finite number above zero; T ="},
      {"split at no pressure", 250.0, 0.0, b.x, 0, 7,
       "[SATTP error   7] pressure must be a finite number above zero; P ="},
      {"p negative", 250.0, -1.0, b.x, 3, 7,
       "[SATTP error   7] pressure must be a finite number above zero; P ="},
      {"x not a number", 250.0, 500.0, with_nan, 1, 8,
       "[SATTP error   8] composition must be finite mole fractions; x(  2) ="},
      {"x negative", 250.0, 500.0, negative, 4, 8,
       "[SATTP error   8] mole fractions must not be negative; x(  2) ="},
      {"x empty", 250.0, 500.0, none, 1, 8,
       "[SATTP error   8] the composition has no positive mole fraction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Point start;
    start.dl = start.dv = -1.0;
    const Point s = sattp(c.t, c.p, c.x, c.kph, 0, &start);
    EXPECT_EQ(s.ierr, c.ierr);
    EXPECT_EQ(s.herr.substr(0, c.herr.size()), c.herr);
    EXPECT_EQ(s.dl, -1.0);
    EXPECT_EQ(s.dv, -1.0);
  }
}

// Above the mixture's highest temperature (no envelope known) there is no dew point: the
// Newton steps fail, SATT takes the point over and its own iteration finds no two phases above
// the critical temperature (121), and the guard is down again.
// During an envelope trace the solver's own failure comes back without a hand-over.
TEST(MixtureBubbleDew, NoPointEndsInAnErrorWithTheGuardsDown) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  for (int kph : {1, 2}) {
    SCOPED_TRACE(kph);
    const Point s = direct(b.x, kph, 360.0);
    EXPECT_GT(s.ierr, 0);
    EXPECT_EQ(s.herr.substr(0, 16), "[SATT error 121]");
    EXPECT_EQ(saturation_call_cache->saturation_nested, 0);
    const Point via_satt = through_satt_satp(b.x, kph, 360.0);
    EXPECT_EQ(via_satt.ierr, 121);
    special_mixture_flags->envelope_trace_flag = 1;
    const Point traced = direct(b.x, kph, 360.0);
    special_mixture_flags->envelope_trace_flag = 0;
    EXPECT_GT(traced.ierr, 0);
    EXPECT_NE(traced.herr.substr(0, 5), "[SATT") << traced.herr;
  }
  // Above the highest pressure: no bubble or dew temperature.
  for (int kph : {3, 4}) {
    SCOPED_TRACE(kph);
    const Point s = direct(b.x, kph, 8000.0);
    EXPECT_GT(s.ierr, 0);
    EXPECT_EQ(s.herr.substr(0, 16), "[SATP error 148]");
    EXPECT_EQ(saturation_call_cache->saturation_nested, 0);
  }
}

// A bubble point below the temperature minimum of the envelope's bubble branch does not exist:
// error 4 without asking SATT, which then returns it as it is. The envelope of another
// composition does not decide it.
TEST(MixtureBubbleDew, BelowTheBubbleBranchOfTheEnvelope) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(b.x.data(), tc, pc, dc, ierr, herr);
  const double t = 360.0;        // no point: the Newton steps fail and hand over
  StandInEnvelope::slope = 1.0;  // no start from the envelope
  StandInEnvelope::d_extremum = 2.0 * dc;
  StandInEnvelope::t_extremum = t + 10.0;
  StandInEnvelope::curvature = 1.0;
  {
    const EnvelopeStored stored(b.x);
    phase_envelope_extremes->maxcondentherm_failed = 1;
    const Point s = direct(b.x, 1, t);
    EXPECT_EQ(s.ierr, 4);
    EXPECT_EQ(s.herr, "SATTP:  Error in iteration");
    EXPECT_EQ(saturation_call_cache->saturation_nested, 0);
    const Point via_satt = through_satt_satp(b.x, 1, t);
    EXPECT_EQ(via_satt.ierr, 4);
    EXPECT_EQ(via_satt.herr, "SATTP:  Error in iteration");
  }
  Composition other = b.x;
  other[0] += 0.01;
  other[1] -= 0.01;
  {
    const EnvelopeStored stored(other);
    EXPECT_EQ(direct(b.x, 1, t).ierr, 121);
  }
}

// A pure composition goes to SATT, SATP or TPFLSH at once. The split of a pure fluid asked by
// the flash itself (which keeps the hand-over to TPFLSH off) has no result: an error, not the
// start values as a success.
TEST(MixtureBubbleDew, PureCompositionIsHandedOver) {
  const Blend& b = blend("r410a");
  ASSERT_TRUE(set_up(b));
  const Composition r32 = {1.0, 0.0};
  Point satt;
  ErrorText herr;
  SATT(243.3220132, r32.data(), 1, satt.p, satt.dl, satt.dv, satt.xl.data(), satt.xv.data(),
       satt.ierr, herr);
  ASSERT_EQ(satt.ierr, 0);
  const Point s = direct(r32, 1, 243.3220132);
  ASSERT_EQ(s.ierr, 0) << s.herr;
  EXPECT_EQ(s.p, satt.p);
  EXPECT_EQ(s.dl, satt.dl);
  EXPECT_EQ(s.xv, r32);
  saturation_call_cache->flash_nested = 1;
  Point start;
  start.dl = 10.0;
  start.dv = 0.1;
  start.q = 0.5;
  const Point split = sattp(243.3220132, 300.0, r32, 0, 1, &start);
  saturation_call_cache->flash_nested = 0;
  EXPECT_EQ(split.ierr, 1);
  EXPECT_EQ(split.herr, "SATTP:  Iteration failed");
}

}  // namespace
}  // namespace vapron::bubble_dew_test
