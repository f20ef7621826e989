// The composition derivatives of the multi-fluid model against identities and differences of
// n alphar, on R407C from our fluid files and fluids/HMX.bnc.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron::mixture_test {
namespace {

using Composition = std::array<double, kMaxComponents>;

std::string library_pairs() { return std::string(VAPRON_FLUIDS) + "/HMX.bnc"; }

// The table's fractions, normalised: the sums below hold for fractions that sum to 1.
const Composition kR407c = {0.38110942 / 1.0000000001, 0.1795588887 / 1.0000000001,
                            0.4393316914 / 1.0000000001};

struct State {
  const char* phase;
  double t, d;
};
// A liquid, a vapour and a supercritical state of R407C.
constexpr State kStates[] = {{"liquid", 251.42, 15.667}, {"vapour", 395.09, 0.3},
                             {"supercritical", 431.0, 4.0}};

class R407c : public ::testing::Test {
 protected:
  void SetUp() override {
    const Result r = setup({"r32", "r125", "r134a"}, library_pairs());
    ASSERT_EQ(r.ierr, 0) << r.herr;
  }
  static double reduced(int itau, int idel, double t, double d, const double* x) {
    double tr = 0.0, dr = 0.0;
    REDUCING_PARAMETERS_MIXTURE(x, tr, dr);
    return RESIDUAL_HELMHOLTZ_MIXTURE(itau, idel, tr / t, d / dr, x);
  }
  // n alphar of the amounts x + h e_j (one mole of x), in the volume of one mole at d.
  static double n_alphar(double t, double d, const Composition& x, int j, double h) {
    Composition y{};
    for (int k = 0; k < 3; ++k) y[k] = x[k] / (1.0 + h);
    y[j] = (x[j] + h) / (1.0 + h);
    return (1.0 + h) * reduced(0, 0, t, (1.0 + h) * d, y.data());
  }
  // d(n alphar)/dn_i at the amounts x + h e_j.
  static double partial_at(double t, double d, const Composition& x, int i, int j, double h) {
    Composition y{};
    for (int k = 0; k < 3; ++k) y[k] = x[k] / (1.0 + h);
    y[j] = (x[j] + h) / (1.0 + h);
    Composition dadn{}, dnadn{};
    int ierr = 0;
    ErrorText herr;
    PARTIAL_RESIDUAL_HELMHOLTZ_TDX(1, t, (1.0 + h) * d, y.data(), dadn.data(), dnadn.data(),
                                   ierr, herr);
    EXPECT_EQ(ierr, 0) << herr.message();
    return dnadn[i];
  }
};

TEST_F(R407c, FirstOrderTermsAgainstDifferencesAndSums) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.phase);
    Composition dadn{}, dnadn{};
    int ierr = 0;
    ErrorText herr;
    PARTIAL_RESIDUAL_HELMHOLTZ_TDX(1, s.t, s.d, kR407c.data(), dadn.data(), dnadn.data(), ierr,
                                   herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    const double a00 = reduced(0, 0, s.t, s.d, kR407c.data());
    const double a01 = reduced(0, 1, s.t, s.d, kR407c.data());
    double sum_a = 0.0, sum_na = 0.0;
    for (int i = 0; i < 3; ++i) {
      sum_a += kR407c[i] * dadn[i];
      sum_na += kR407c[i] * dnadn[i];
      const double h = 1e-5;
      const double numeric =
          (n_alphar(s.t, s.d, kR407c, i, h) - n_alphar(s.t, s.d, kR407c, i, -h)) / (2 * h);
      EXPECT_NEAR(dnadn[i], numeric, 1e-8 * (1 + std::abs(numeric))) << i;
    }
    EXPECT_NEAR(sum_a, a01, 1e-12 * (1 + std::abs(a01)));
    EXPECT_NEAR(sum_na, a00 + a01, 1e-12 * (1 + std::abs(a00 + a01)));
  }
}

TEST_F(R407c, SecondDerivativesInTheAmountsAgainstDifferences) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.phase);
    Composition dadn{}, dnadn{};
    int ierr = 0;
    ErrorText herr;
    LN_FUGACITY_DERIVATIVES_TDX(2, s.t, s.d, kR407c.data(), dadn.data(), dnadn.data(), ierr,
                                herr);
    ASSERT_EQ(ierr, 0) << herr.message();
    const CompositionDerivativeWork w = composition_derivative_work;  // the differences clear it
    for (int i = 0; i < 3; ++i) {
      double gibbs_duhem = 0.0;
      for (int j = 0; j < 3; ++j) {
        const double h = 1e-5;
        const double numeric = (partial_at(s.t, s.d, kR407c, i, j, h) -
                                partial_at(s.t, s.d, kR407c, i, j, -h)) / (2 * h);
        EXPECT_NEAR(w.n_d2nalphar_dn2[i][j], numeric, 1e-7 * (1 + std::abs(numeric)))
            << i << " " << j;
        EXPECT_NEAR(w.n_d2nalphar_dn2[i][j], w.n_d2nalphar_dn2[j][i], 1e-10);
        EXPECT_NEAR(w.n_dln_phi_dn[i][j], w.n_dln_phi_dn[j][i], 1e-10);
        gibbs_duhem += kR407c[j] * w.n_dln_phi_dn[i][j];
      }
      EXPECT_NEAR(gibbs_duhem, 0.0, 1e-10);
    }
  }
}

}  // namespace
}  // namespace vapron::mixture_test
