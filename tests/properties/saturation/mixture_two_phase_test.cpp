// The general mixture two-phase solver beyond the check-table states: the phase split against
// its formula, the one-phase evaluation against the fugacities, the given entropy and density,
// the envelope start (only for the envelope's own composition) and every error path.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"
#include "tests/properties/saturation/mixture_two_phase_support.h"

namespace vapron::two_phase_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- phase split --------------------------------------------------------------------------------

struct SplitCase {
  const char* name;
  double vf;
  std::array<double, 2> z, lnk;
  std::array<double, 2> k, x, y;  // by hand
};

// K_i = exp(ln K_i) (1e10 above ln K = 20); x_i = z_i / (vf K_i + 1 - vf), y_i = K_i x_i, or
// both z_i where the divisor is at most 1e-10 or at least 1e10; each normalised.
TEST(PhaseSplit, CompositionsByHand) {
  const double ln3 = std::log(3.0);
  const SplitCase cases[] = {
      // d = (2, 2/3): x = (0.25, 0.75), y = (0.75, 0.25), both sums 1.
      {"half split", 0.5, {0.5, 0.5}, {ln3, -ln3}, {3.0, 1.0 / 3.0}, {0.25, 0.75}, {0.75, 0.25}},
      // vf 0: x = z; y = (3 * 0.4, 0.6 / 3) / 1.4.
      {"bubble",
       0.0,
       {0.4, 0.6},
       {ln3, -ln3},
       {3.0, 1.0 / 3.0},
       {0.4, 0.6},
       {1.2 / 1.4, 0.2 / 1.4}},
      // ln K above 20 gives 1e10; at vf 1 the divisor 1e10 is not below 1e10: x = y = z for
      // that component; the other: d = 1, x = 0.5, y = 0.5; sums 1.
      {"K capped", 1.0, {0.5, 0.5}, {25.0, 0.0}, {1e10, 1.0}, {0.5, 0.5}, {0.5, 0.5}},
      // vf 1 and K = 0 (ln K = -800): the divisor vanishes, x = y = z there; the other
      // component: d = 2, x = 0.25, y = 0.5; x sums to 0.75, y to 1.
      {"vanishing divisor",
       1.0,
       {0.5, 0.5},
       {-800.0, std::log(2.0)},
       {0.0, 2.0},
       {0.5 / 0.75, 0.25 / 0.75},
       {0.5, 0.5}},
  };
  component_selection.nc = 2;
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Composition z{}, lnk{}, k{}, x{}, y{};
    z[0] = c.z[0];
    z[1] = c.z[1];
    lnk[0] = c.lnk[0];
    lnk[1] = c.lnk[1];
    PHASE_SPLIT(z.data(), c.vf, lnk.data(), k.data(), x.data(), y.data());
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(k[i], c.k[i], 1e-15 * c.k[i]);
      EXPECT_NEAR(x[i], c.x[i], 1e-15);
      EXPECT_NEAR(y[i], c.y[i], 1e-15);
    }
  }
}

// ---- R410A -------------------------------------------------------------------------------------

// R410A of the check table (50/50 by mass) and its dew point at 278.0823009 K.
class R410a : public ::testing::Test {
 protected:
  static constexpr Composition kZ = {0.6976146994, 0.3023853006};
  static constexpr double kDewT = 278.0823009;

  void SetUp() override {
    const mixture_test::Result set =
        mixture_test::setup({"r32", "r125"}, std::string(VAPRON_FLUIDS) + "/HMX.bnc");
    ASSERT_EQ(set.ierr, 0) << set.herr;
    dew_ = solve(kZ, 1.0, 1, kDewT, 0.0);
    ASSERT_EQ(dew_.ierr, 0) << dew_.herr;
  }

  TwoPhase dew_;
};

// ln(f_i / x_i) in MPa (mode 2) and ln phi_i (mode 1) against FUGACITY_TDX, at both phases of
// the dew point; the hint tells the liquid from the vapour.
TEST_F(R410a, PhaseEvaluationAgainstFugacities) {
  struct Phase {
    const char* name;
    const Composition& x;
    double d;
    int hint;
  };
  const Phase phases[] = {{"liquid", dew_.x, dew_.dl, 1}, {"vapour", dew_.y, dew_.dv, 2}};
  for (const Phase& ph : phases) {
    SCOPED_TRACE(ph.name);
    std::array<double, kMaxComponents> f{};
    int ierr = 0;
    ErrorText herr;
    FUGACITY_TDX(dew_.t, ph.d, ph.x.data(), f.data(), ierr, herr);
    for (int mode = 1; mode <= 2; ++mode) {
      std::array<double, kMaxComponents> lnf{};
      double d = ph.d, p = dew_.p, dpdt = 0.0, dpdd = 0.0, dddt = 0.0, cp = 0.0;
      int hint = 0;
      PHASE_STATE_FUGACITY(mode, hint, dew_.t, d, p, ph.x.data(), lnf.data(), dpdt, dpdd, dddt, cp,
                           ierr, herr);
      ASSERT_EQ(ierr, 0) << herr.message();
      EXPECT_EQ(hint, ph.hint);
      EXPECT_NEAR(d, ph.d, 1e-9 * ph.d);
      for (std::size_t i = 0; i < 2; ++i) {
        const double ln_f_over_x = std::log(f[i] / ph.x[i]);
        const double expected =
            mode == 1 ? ln_f_over_x - std::log(p) : ln_f_over_x - std::log(1000.0);
        EXPECT_NEAR(lnf[i], expected, 1e-12);
      }
    }
  }
}

// Given bulk density (ityp 6) and entropy (ityp 5) lead back to the state of given
// temperature or pressure; the density formulation (iform 2) agrees with the pressure one.
TEST_F(R410a, GivenDensityAndEntropy) {
  // Two-phase at the table's 1538.451513 kPa and q = 0.25.
  const double p = 1538.451513, q = 0.25;
  const TwoPhase split = solve(kZ, q, 0, 0.0, p);
  ASSERT_EQ(split.ierr, 0) << split.herr;
  double sl = 0.0, sv = 0.0, s_dew = 0.0;
  ENTROPY_TDX(split.t, split.dl, split.x.data(), sl);
  ENTROPY_TDX(split.t, split.dv, split.y.data(), sv);
  ENTROPY_TDX(dew_.t, dew_.dv, kZ.data(), s_dew);
  // Starts a little off the states.
  TwoPhase dew_start = dew_;
  dew_start.t += 0.5;
  dew_start.p *= 1.02;
  TwoPhase split_start = split;
  split_start.t -= 0.3;
  split_start.p *= 0.98;
  struct Case {
    const char* name;
    double vf, value;
    int iform, ityp;
    const TwoPhase& start;
    const TwoPhase& expected;
  };
  const Case cases[] = {
      {"dew, given density", 1.0, dew_.dv, 1, 6, dew_start, dew_},
      {"dew, given density, iform 2", 1.0, dew_.dv, 2, 6, dew_start, dew_},
      {"dew, given entropy", 1.0, s_dew, 1, 5, dew_start, dew_},
      {"dew, given temperature, iform 2", 1.0, 0.0, 2, 1, dew_start, dew_},
      {"q = 0.25, given entropy", q, (1.0 - q) * sl + q * sv, 1, 5, split_start, split},
      {"q = 0.25, given pressure, iform 2", q, 0.0, 2, 0, split_start, split},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoPhase start = c.start;
    if (c.ityp == 1) start.t = c.expected.t;
    if (c.ityp == 0) start.p = c.expected.p;
    const TwoPhase s = satgv(kZ, c.vf, c.value, c.iform, c.ityp, 0, start);
    ASSERT_EQ(s.ierr, 0) << s.herr;
    EXPECT_NEAR(s.t, c.expected.t, 1e-8 * c.expected.t);
    EXPECT_NEAR(s.p, c.expected.p, 1e-8 * c.expected.p);
    EXPECT_NEAR(s.dl, c.expected.dl, 1e-8 * c.expected.dl);
    EXPECT_NEAR(s.dv, c.expected.dv, 1e-8 * c.expected.dv);
    EXPECT_LT(fugacity_mismatch(s), 1e-9);
    EXPECT_LT(mass_balance(kZ, c.vf, s), 1e-12);
  }
}

// ---- envelope start ---------------------------------------------------------------------------

// An envelope stand-in that holds the dew point of R410A at every bulk density.
struct StandInEnvelope {
  static inline TwoPhase state;
  static inline int calls = 0;
  static void value(int icol, int mode, double, double& v, int& ierr, ErrorText& herr) {
    ++calls;
    ierr = 0;
    herr.blank();
    const int nc = component_selection.nc;
    v = mode == -2                ? 20.0
        : icol >= 1 && icol <= nc ? state.x[static_cast<std::size_t>(icol - 1)]
        : icol == nc + 1          ? state.t
        : icol == nc + 2          ? state.p
        : icol == nc + 3          ? state.dl
                                  : 0.0;
  }
  static void root(int, int, double, double& d, int& ierr, ErrorText& herr) {
    ++calls;
    d = state.dv;
    ierr = 0;
    herr.blank();
  }
};

// A start without information (x = y = z, unit densities) is the trivial solution; the
// envelope of z turns it into the dew point, an envelope of another composition (2e-6 off) or
// none is not read.
TEST_F(R410a, EnvelopeStartOnlyForItsComposition) {
  MixtureSaturationServices& m = mixture_saturation_services();
  const auto saved_value = m.envelope_value;
  const auto saved_root = m.envelope_root;
  const PhaseEnvelopeTable saved_table = phase_envelope_table;
  m.envelope_value = StandInEnvelope::value;
  m.envelope_root = StandInEnvelope::root;
  StandInEnvelope::state = dew_;
  struct Case {
    const char* name;
    int ready;
    double shift;
    bool used;
  };
  const Case cases[] = {{"envelope of z", 1, 0.0, true},
                        {"envelope of another composition", 1, 2e-6, false},
                        {"no envelope", 0, 0.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    phase_envelope_table.envelope_ready = c.ready;
    phase_envelope_table.envelope_z = kZ;
    phase_envelope_table.envelope_z[0] += c.shift;
    phase_envelope_table.envelope_z[1] -= c.shift;
    StandInEnvelope::calls = 0;
    TwoPhase start;
    start.t = kDewT;
    start.p = 100.0;
    start.dl = start.dv = 1.0;
    start.x = start.y = kZ;
    const TwoPhase s = satgv(kZ, 1.0, 0.0, 1, 1, 1, start);
    if (c.used) {
      ASSERT_EQ(s.ierr, 0) << s.herr;
      EXPECT_GT(StandInEnvelope::calls, 0);
      EXPECT_NEAR(s.p, dew_.p, 1e-9 * dew_.p);
      EXPECT_NEAR(s.dl, dew_.dl, 1e-9 * dew_.dl);
    } else {
      EXPECT_EQ(StandInEnvelope::calls, 0);
      EXPECT_EQ(s.ierr, 74) << s.herr;
    }
  }
  m.envelope_value = saved_value;
  m.envelope_root = saved_root;
  phase_envelope_table = saved_table;
}

// ---- errors -------------------------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  std::function<void(TwoPhase&, Composition&, double&, double&, int&, int&)> change;
  int ierr;
  std::string_view message;  // the start of herr
};

// Every error path returns its number and message at once or within the 20 iterations, and
// leaves every output as it came.
TEST_F(R410a, ErrorsLeaveTheOutputsAsTheyCame) {
  using S = TwoPhase;
  using Z = Composition;
  const ErrorCase cases[] = {
      {"vf above 1", [](S&, Z&, double& vf, double&, int&, int&) { vf = 1.2; }, 80,
       "[SATGV error 80] vf greater than 1 or less than 0"},
      {"vf not a number", [](S&, Z&, double& vf, double&, int&, int&) { vf = kNaN; }, 80,
       "[SATGV error 80]"},
      {"feed sums to 0.99999", [](S&, Z& z, double&, double&, int&, int&) { z[1] -= 1e-5; }, 81,
       "[SATGV error 81] Sum of feed composition not equal to 1.0"},
      {"feed not a number", [](S&, Z& z, double&, double&, int&, int&) { z[0] = kNaN; }, 81,
       "[SATGV error 81] Feed composition must be mole fractions"},
      {"negative feed",
       [](S&, Z& z, double&, double&, int&, int&) {
         z = {1.1, -0.1};
       },
       81, "[SATGV error 81] Feed composition must be mole fractions"},
      {"ityp 6 between 0 and 1",
       [](S&, Z&, double& vf, double& value, int&, int& ityp) {
         vf = 0.5;
         value = 5.0;
         ityp = 6;
       },
       81, "SATGV not set up for vf>0 and vf<1 with ityp=6"},
      {"liquid density 0", [](S& s, Z&, double&, double&, int&, int&) { s.dl = 0.0; }, 82,
       "[SATGV error 82] Input density less than or equal to 0.0"},
      {"vapour density not a number", [](S& s, Z&, double&, double&, int&, int&) { s.dv = kNaN; },
       82, "[SATGV error 82] Input density is not a finite number"},
      {"given density 0",
       [](S&, Z&, double&, double& value, int&, int& ityp) {
         value = 0.0;
         ityp = 6;
       },
       82, "[SATGV error 82]"},
      {"ityp 3", [](S&, Z&, double&, double&, int&, int& ityp) { ityp = 3; }, 78,
       "[SATGV error 78] SATGV not set up for ityp= 3 with iform=1"},
      {"entropy in iform 2",
       [](S&, Z&, double&, double& value, int& iform, int& ityp) {
         value = 100.0;
         iform = 2;
         ityp = 5;
       },
       78, "[SATGV error 78] SATGV not set up for ityp= 5 with iform=2"},
      {"entropy not a number",
       [](S&, Z&, double&, double& value, int&, int& ityp) {
         value = kNaN;
         ityp = 5;
       },
       78, "[SATGV error 78] the given entropy is not a finite number"},
      {"x = y = z", [](S& s, Z& z, double&, double&, int&, int&) { s.x = s.y = z; }, 74,
       "[SATGV error 74] Trivial solution.  ln(ki) =  0.00E+00  0.00E+00"},
      {"ln K of 161",
       [](S& s, Z&, double&, double&, int&, int&) {
         s.x = {1e-70, 1.0};
       },
       72, "[SATGV error 72] ln( 1) value too high:  0.1608E+03"},
      {"given T of 1 K", [](S& s, Z&, double&, double&, int&, int&) { s.t = 1.0; }, 73,
       "[SATGV error 73] Pressure or Temperature outside bounds.  Pressure =  0.9405E+03 "
       "Temperature =  0.1000E+01"},
      {"start P of 1e7 kPa",
       [](S& s, Z&, double&, double&, int&, int& ityp) {
         s.p = 1e7;
         ityp = 1;
       },
       73, "[SATGV error 73] Pressure or Temperature outside bounds.  Pressure =  0.1000E+08"},
      {"given T of 100 K", [](S& s, Z&, double&, double&, int&, int&) { s.t = 100.0; }, 73,
       "[SATGV error 73] Pressure or Temperature outside bounds."},
      {"liquid start density 150 in iform 2",
       [](S& s, Z&, double&, double&, int& iform, int&) {
         s.dl = 150.0;
         iform = 2;
       },
       77, "[SATGV error 77] Density outside bounds.  Density =  0.1500E+03"},
      {"dew point above the critical pressure",
       [](S& s, Z&, double&, double&, int&, int& ityp) {
         s.p = 6000.0;
         s.t = 357.08;
         ityp = 0;
       },
       71, "[SATGV error 71] Routine did not converge in 20 iterations.  Sum ="},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The dew point at the table's temperature, started from the converged state a little off.
    TwoPhase start = dew_;
    start.p *= 1.01;
    Composition z = kZ;
    double vf = 1.0, value = 0.0;
    int iform = 1, ityp = 1;
    c.change(start, z, vf, value, iform, ityp);
    const TwoPhase s = satgv(z, vf, value, iform, ityp, 0, start);
    EXPECT_EQ(s.ierr, c.ierr) << s.herr;
    EXPECT_EQ(s.herr.substr(0, c.message.size()), c.message) << s.herr;
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(s.t, start.t) && same(s.p, start.p) && same(s.dl, start.dl) &&
                same(s.dv, start.dv));
    EXPECT_EQ(s.x, start.x);
    EXPECT_EQ(s.y, start.y);
  }
}

// The Peng-Robinson model has no density-formulation derivatives: error 99 before any step.
TEST_F(R410a, DensityFormulationRefusedForPengRobinson) {
  const ModelCode saved = eos_model_codes.heos;
  eos_model_codes.heos.assign("PR");
  const TwoPhase s = satgv(kZ, 1.0, 0.0, 2, 1, 0, dew_);
  eos_model_codes.heos = saved;
  EXPECT_EQ(s.ierr, 99);
  EXPECT_EQ(s.herr, "Derivatives not yet available for PR");
}

// The one-phase evaluation refuses what it cannot evaluate.
TEST_F(R410a, PhaseEvaluationErrors) {
  struct Case {
    const char* name;
    int mode;
    double t, d, p;
    int ierr;
    std::string_view message;
  };
  const Case cases[] = {
      {"mode 0", 0, 278.0, 1.0, 900.0, 2,
       "[PHASE_STATE_FUGACITY error   2] mode must be 1, 2 or 3"},
      {"mode 4", 4, 278.0, 1.0, 900.0, 2, "[PHASE_STATE_FUGACITY error   2]"},
      {"T not a number", 2, kNaN, 1.0, 900.0, 3,
       "[PHASE_STATE_FUGACITY error   3] temperature must be a finite number above zero"},
      {"P of 0", 2, 278.0, 1.0, 0.0, 3,
       "[PHASE_STATE_FUGACITY error   3] pressure must be a finite number above zero"},
      {"given density below 0", 3, 278.0, -1.0, 900.0, 3,
       "[PHASE_STATE_FUGACITY error   3] density must be a finite number above zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<double, kMaxComponents> lnf{};
    double d = c.d, p = c.p, dpdt = 0.0, dpdd = 0.0, dddt = 0.0, cp = 0.0;
    int hint = 0, ierr = 0;
    ErrorText herr;
    PHASE_STATE_FUGACITY(c.mode, hint, c.t, d, p, kZ.data(), lnf.data(), dpdt, dpdd, dddt, cp, ierr,
                         herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(std::string(herr.message()).substr(0, c.message.size()), c.message) << herr.message();
  }
}

}  // namespace
}  // namespace vapron::two_phase_test
