/*
 * Checks which equation of state answers a call for a residual Helmholtz energy or for reducing
 * parameters, given the model code, the component slot and the composition. A test puts stubs with
 * distinct constants into the table behind mixture_models(), writes codes into global fields,
 * calls the dispatching functions and reads from the result which branch ran. The fixture loads a
 * fluid and clears the table before each test, then puts the saved table back, because these
 * globals outlive a single test.
 */
#include <gtest/gtest.h>

#include <array>

#include "properties/api.h"
#include "properties/eos/bwr_model.h"
#include "properties/eos/mixture_models.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

// Stand-ins for the models of the mixture subsystem: each answers with its own mark.
double qui_residual(int, int, int, double, double) { return 1.0; }
double ecs_residual(int, int, int, double, double) { return 2.0; }
double pr_residual(int, int, int, double, double) { return 3.0; }
double hmx_residual(int, int, double, double, const double*) { return 4.0; }
double aga_residual(int, int, double, double, const double*) { return 5.0; }
double pr_mixture_residual(int, int, double, double, const double*) { return 6.0; }
void hmx_reducing(const double*, double& t, double& d) { t = 200.0, d = 20.0; }
void pr_mixture_reducing(const double*, double& t, double& d) { t = 210.0, d = 21.0; }
void ecs_reducing(int, double& t, double& p, double& d) { t = 220.0, p = 1.0, d = 22.0; }

// Slot 1 holds the one-term equation alphar = 0.5 tau delta with Tred = 300 K and
// Dred = 10 mol/L; slot 2 a BWR equation with critical point 190 K, 10.1 mol/L.
class ModelDispatch : public testing::Test {
 protected:
  void SetUp() override {
    // Saved before the assertion below: TearDown runs even when SetUp fails, and must have the
    // real table to put back.
    installed_ = mixture_models();
    // With every entry empty, a model counts as built only if the test installs it.
    mixture_models() = {};
    setup_test::no_pending_requests();
    ASSERT_EQ(setup_test::setup({setup_test::fixture("plain.fld")}).ierr, 0);
    // Slot 2 gets no coefficients here, so the tests read only its reducing values, not a BWR
    // residual.
    bwr_model_data.tc_bwr[2] = 190.0;
    bwr_model_data.dc_bwr[2] = 10.1;
    // Zero lets the composition decide; a nonzero index would override it.
    component_selection.preset_pure_index = 0;
  }
  void TearDown() override { mixture_models() = installed_; }
  MixtureModels installed_;
  static void code(int slot, const char* c) { eos_model_codes.eos_code[slot].assign(c); }
};

TEST_F(ModelDispatch, ComponentByItsCode) {
  MixtureModels& m = mixture_models();
  m.qui_residual = qui_residual;
  m.ecs_residual = ecs_residual;
  m.pr_residual = pr_residual;
  struct Case {
    const char* code;
    double expected;
  };
  // alphar at tau = 2 and delta = 0.25, which is 0.25 and differs from every stub's mark.
  const double helmholtz = 0.5 * 2.0 * 0.25;
  // "PR " and "PR3" reach the same model, while "QUX" shows that QUI needs its third letter and
  // "fEQ" that case counts. A code without a model gives -9.99e99.
  const Case cases[] = {
      {"FEQ", helmholtz}, {"FEK", helmholtz}, {"FEX", helmholtz}, {"QUI", 1.0},
      {"ECS", 2.0},       {"PR ", 3.0},       {"PR3", 3.0},       {"KDV", -9.99e99},
      {"   ", -9.99e99},  {"QUX", -9.99e99},  {"fEQ", -9.99e99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    code(1, c.code);
    EXPECT_DOUBLE_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, 2.0, 0.25), c.expected);
  }
  // A model that is not built answers as no model.
  m.ecs_residual = nullptr;
  // The same code gave 2.0 in the loop, so the empty entry alone causes the change.
  code(1, "ECS");
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, 2.0, 0.25), -9.99e99);
}

TEST_F(ModelDispatch, ZeroDensityBeforeAnyCode) {
  code(2, "KDV");
  // A delta of 1e-10 still counts as zero density and gives exactly 0, even for a code that has no
  // model.
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(2, 0, 0, 2.0, 1e-10), 0.0);
  const Composition x{1.0};
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, 2.0, 1e-10, x.data()), 0.0);
  // Just above the limit the equation is evaluated. The result is about 1e-10, so the 1e-24
  // tolerance would reject a plain 0.
  EXPECT_NEAR(RESIDUAL_HELMHOLTZ_COMPONENT(1, 0, 0, 2.0, 1.0000001e-10),
              0.5 * 2.0 * 1.0000001e-10, 1e-24);
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_COMPONENT(2, 0, 0, 2.0, 1.0000001e-10), -9.99e99);
}

TEST_F(ModelDispatch, ReducingValuesOfAComponent) {
  mixture_models().ecs_reducing = ecs_reducing;
  struct Case {
    int slot;
    const char* code;
    double tred, dred;
  };
  const Case cases[] = {{1, "FEK", 300.0, 10.0},
                        {2, "BWR", 190.0, 10.1},
                        {2, "ECS", 220.0, 22.0},
                        {2, "PR ", 9.99e99, 9.99e99},  // not built
                        {2, "KDV", 9.99e99, 9.99e99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    code(c.slot, c.code);
    // Starting from 0 proves that the 9.99e99 of a missing model is really written to both
    // outputs.
    double t = 0.0, d = 0.0;
    REDUCING_PARAMETERS_COMPONENT(c.slot, t, d);
    EXPECT_EQ(t, c.tred);
    EXPECT_EQ(d, c.dred);
  }
}

TEST_F(ModelDispatch, PureCompositionsGoToTheirComponent) {
  component_selection.nc = 3;
  code(1, "FEQ");
  code(2, "BWR");
  code(3, "KDV");
  eos_model_codes.heos.assign("HMX");
  mixture_models().hmx_residual = hmx_residual;
  const double helmholtz = 0.5 * 2.0 * 0.25;
  EXPECT_DOUBLE_EQ(RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, 2.0, 0.25, Composition{1.0}.data()),
                   helmholtz);
  // Slot 3 has no usable model, so the failure value proves the call went to that component; the
  // mixture model would have given 4.0.
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, 2.0, 0.25, Composition{0, 0, 1.0}.data()), -9.99e99);
  EXPECT_EQ(RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, 2.0, 0.25, Composition{0.5, 0.5}.data()), 4.0);
  double t = 0.0, d = 0.0;
  REDUCING_PARAMETERS_MIXTURE(Composition{0.0, 1.0}.data(), t, d);
  EXPECT_EQ(t, 190.0);
  EXPECT_EQ(d, 10.1);
  // A preset pure component stands for every composition.
  component_selection.preset_pure_index = 1;
  // This half-and-half composition gave 4.0 above and now gives slot 1's 0.25.
  EXPECT_DOUBLE_EQ(RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, 2.0, 0.25, Composition{0.5, 0.5}.data()),
                   helmholtz);
}

TEST_F(ModelDispatch, MixtureByTheWholeFluidModel) {
  component_selection.nc = 2;
  MixtureModels& m = mixture_models();
  m.hmx_residual = hmx_residual;
  m.aga_residual = aga_residual;
  m.pr_mixture_residual = pr_mixture_residual;
  m.hmx_reducing = hmx_reducing;
  m.pr_mixture_reducing = pr_mixture_reducing;
  struct Case {
    const char* heos;
    double residual, tred, dred;  // -1: the caller's values stay
  };
  // AGA has its own residual but takes its reducing values from the HMX function. BWR and FEQ
  // serve components only: as mixture codes they give a residual of 0.0, not the failure value.
  const Case cases[] = {{"HMX", 4.0, 200.0, 20.0},
                        {"AGA", 5.0, 200.0, 20.0},
                        {"PR ", 6.0, 210.0, 21.0},
                        {"PR1", 6.0, 210.0, 21.0},
                        {"BWR", 0.0, -1.0, -1.0},
                        {"FEQ", 0.0, -1.0, -1.0}};
  // Both fractions are nonzero, which keeps the call off the pure-component path.
  const Composition x{0.4, 0.6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heos);
    eos_model_codes.heos.assign(c.heos);
    EXPECT_EQ(RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, 2.0, 0.25, x.data()), c.residual);
    // No stub returns -1, so finding it afterwards means the outputs were left untouched.
    double t = -1.0, d = -1.0;
    REDUCING_PARAMETERS_MIXTURE(x.data(), t, d);
    EXPECT_EQ(t, c.tred);
    EXPECT_EQ(d, c.dred);
  }
}

}  // namespace
}  // namespace vapron
