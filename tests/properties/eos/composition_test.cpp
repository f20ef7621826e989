/*
 * Checks how a composition is turned into a pure-component index, a gas constant, critical
 * parameters and the extremes of a phase envelope. The routines take their inputs from global
 * records, so each test fills those it needs first and resets the preset, the mixture models or
 * the envelope flag it changed. Compositions are 0-based while the component records are 1-based:
 * x[0] belongs to component 1.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

// Fills three gas constants whatever nc is, each different, so that a value taken from the wrong
// component shows. It also clears the preset index.
void components(int nc) {
  component_selection.nc = nc;
  component_selection.preset_pure_index = 0;
  const double r[] = {8.3144, 8.3145, 8.3146};
  for (int i = 1; i <= 3; ++i) component_constants.gas_constant[i] = r[i - 1];
}

TEST(Composition, PureComponentTest) {
  struct Case {
    int nc, preset;
    Composition x;
    int index;
  };
  // An index of 0 means a mixture. The tolerance for a pure component lies between the two
  // near-pure rows: 0.5e-12 short of 1 still counts as pure, 2e-12 does not.
  const Case cases[] = {
      {1, 0, {0.3}, 1},                       // one component is always pure
      {3, 0, {0.0, 1.0, 0.0}, 2},
      {3, 0, {0.0, 1.0 - 2e-12, 2e-12}, 0},
      {3, 0, {0.0, 1.0 - 0.5e-12, 0.0}, 2},
      {3, 0, {0.5, 0.5}, 0},
      {3, 3, {0.5, 0.5}, 3},                  // the preset stands for any composition
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nc << " " << c.x[0] << " " << c.x[1]);
    components(c.nc);
    // Has to follow components(), which sets the preset to 0.
    component_selection.preset_pure_index = c.preset;
    EXPECT_EQ(PURE_COMPONENT_INDEX(c.x.data()), c.index);
  }
  component_selection.preset_pure_index = 0;
}

TEST(Composition, GasConstantRule) {
  struct Case {
    int nc;
    Composition x;
    double r;
  };
  // The three quarters give 6.235875, not the mean 8.3145. A composition of zeros or a component
  // count of 0 falls back to 8.314472.
  const Case cases[] = {
      {1, {0.3}, 8.3144},
      {3, {0.0, 1.0}, 8.3145},
      // Not normalised by the sum of the fractions.
      {3, {0.25, 0.25, 0.25}, 0.25 * (8.3144 + 8.3145 + 8.3146)},
      {3, {0.0, 0.0, 0.0}, 8.314472},
      {0, {1.0}, 8.314472},  // before any setup
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nc);
    components(c.nc);
    // Cleared so that the previous case's value can't pass for this one's.
    current_gas_constant.r = 0.0;
    SET_MIXTURE_GAS_CONSTANT(c.x.data());
    EXPECT_DOUBLE_EQ(current_gas_constant.r, c.r);
    double r = 0.0;
    MIXTURE_GAS_CONSTANT(c.x.data(), r);
    EXPECT_DOUBLE_EQ(r, c.r);
  }
}

// Gives an unusable temperature and density beside a usable pressure and an error, so one call
// shows which values are replaced and which pass through.
void crthmx(const double*, double& tc, double& pc, double& dc, int& ierr, ErrorText& herr) {
  tc = -5.0;
  pc = 4000.0;
  dc = -1.0;
  ierr = -131;
  herr.assign("[CRTHMX error -131] coefficients not available");
}

TEST(Composition, CriticalParameters) {
  components(2);
  // A critical temperature of 0 is answered with 100 K. The error code and text start out
  // non-blank below to show that success clears both.
  component_constants.tcrit[1] = 0.0;
  component_constants.pcrit[1] = 3000.0;
  component_constants.dcrit[1] = 5.0;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = -1;
  ErrorText herr("x");
  CRITICAL_PARAMETERS(Composition{1.0}.data(), tc, pc, dc, ierr, herr);
  EXPECT_EQ(tc, 100.0);
  EXPECT_EQ(pc, 3000.0);
  EXPECT_EQ(dc, 5.0);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(herr.is_blank());
  // A mixture takes the mixture model's point and pair, non-positive values replaced.
  const MixtureModels installed = mixture_models();
  mixture_models().critical_point = crthmx;
  CRITICAL_PARAMETERS(Composition{0.5, 0.5}.data(), tc, pc, dc, ierr, herr);
  EXPECT_EQ(tc, 100.0);
  EXPECT_EQ(pc, 4000.0);
  EXPECT_EQ(dc, 0.0);
  EXPECT_EQ(ierr, -131);
  EXPECT_EQ(herr.view(), "[CRTHMX error -131] coefficients not available");
  // With a default-constructed set of models, a mixture's critical point ends in error 1.
  mixture_models() = {};
  CRITICAL_PARAMETERS(Composition{0.5, 0.5}.data(), tc, pc, dc, ierr, herr);
  EXPECT_EQ(ierr, 1);
  // The EXPECT checks above don't leave the test when they fail, so the saved copy is put back
  // even then.
  mixture_models() = installed;
}

// The envelope extremes: a pure fluid's critical point; for a mixture the traced point of the
// very composition, when located with a density above 0.01 mol/L (single precision).
TEST(Composition, EnvelopeMaxima) {
  components(2);
  component_constants.tcrit[1] = 305.3;
  component_constants.pcrit[1] = 4872.0;
  component_constants.dcrit[1] = 6.87;
  PhaseEnvelopeTable& table = phase_envelope_table;
  PhaseEnvelopeExtremes& e = *phase_envelope_extremes;
  table.envelope_z = {0.4, 0.6};
  e.maxcondenbar = {350.0, 5000.0, 7.0};
  e.maxcondenbar_failed = 0;
  e.maxcondentherm = {360.0, 4500.0, 0.00999};
  e.maxcondentherm_failed = 0;
  struct Case {
    const char* what;
    bool maxt;
    int ready;
    Composition x;
    int ierr;
    double t, p, d;
  };
  // The composition may be off by 5e-7 but not by 2e-6. Without a usable trace the results are
  // 300, 0 and 0, whereas a point that is too thin is still returned, along with the error.
  const Case cases[] = {
      {"pure", true, 0, {1.0}, 0, 305.3, 4872.0, 6.87},
      {"not traced", false, 0, {0.4, 0.6}, 1, 300.0, 0.0, 0.0},
      {"traced", false, 1, {0.4, 0.6}, 0, 350.0, 5000.0, 7.0},
      {"5e-7 away", false, 1, {0.4 + 5e-7, 0.6}, 0, 350.0, 5000.0, 7.0},
      {"2e-6 away", false, 1, {0.4 + 2e-6, 0.6}, 1, 300.0, 0.0, 0.0},
      {"too thin", true, 1, {0.4, 0.6}, 1, 360.0, 4500.0, 0.00999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table.envelope_ready = c.ready;
    double t = 0.0, p = 0.0, d = 0.0;
    int ierr = -1;
    ErrorText herr;
    (c.maxt ? MAXT : MAXP)(c.x.data(), t, p, d, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(p, c.p);
    EXPECT_EQ(d, c.d);
    if (c.ierr != 0) {
      EXPECT_EQ(herr.view(), c.maxt ? "[MAXT error] Maximum temperature not known"
                                    : "[MAXP error] Maximum pressure not known");
    }
  }
  // In single precision 0.01 is about 0.0099999998, so a density of 0.01 in double lies just above
  // the limit and is accepted.
  e.maxcondentherm.d = 0.01;
  double t = 0.0, p = 0.0, d = 0.0;
  int ierr = -1;
  ErrorText herr;
  MAXT(Composition{0.4, 0.6}.data(), t, p, d, ierr, herr);
  EXPECT_EQ(ierr, 0);
  // The failure flag alone is enough to refuse a point that was accepted a moment ago.
  e.maxcondentherm_failed = 1;
  MAXT(Composition{0.4, 0.6}.data(), t, p, d, ierr, herr);
  EXPECT_EQ(ierr, 1);
  // Marks the made-up envelope as not traced, so later tests in the process don't take it for a
  // real one.
  table.envelope_ready = 0;
}

}  // namespace
}  // namespace vapron
