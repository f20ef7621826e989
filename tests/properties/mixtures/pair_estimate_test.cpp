// Estimates of missing pairs: the mixture model's interaction value from the critical
// constants and acentric factors, and the Peng-Robinson value from the fluid families.
#include "properties/mixtures/pair_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "properties/mixtures/pr_data.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron {
namespace {

using mixture_test::at;

// Drives the two routines that estimate a missing binary pair, one for the mixture model and one
// for Peng-Robinson, with table-driven cases on two component slots. A real two-component setup
// runs before each test, then every case overwrites the shared global component records in place,
// calls the estimator for components 1 and 2, and reads the result back from the global pair
// tables. The records carry over from one case to the next, so a case must write each input that
// its expected number depends on.
struct Fluid {
  const char* cas;
  double tc, pc, w, dipole;
};

// The slot i is the component number, counted from 1, and indexes these records directly; the pair
// tables count from 0. It replaces what the setup read, so it must run before the estimator.
void set_fluid(int i, const Fluid& f) {
  component_cas_numbers.cas_number[i].assign(f.cas);
  component_constants.tcrit[i] = f.tc;
  component_constants.pcrit[i] = f.pc;
  component_constants.accen[i] = f.w;
  component_constants.dipole[i] = f.dipole;
}

// A fatal assertion in SetUp keeps the test body from running, so no case works on records of a
// failed setup.
class Estimate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mixture_test::setup({"r32", "r125"}, mixture_test::pairs_file()).ierr, 0);
  }
};

TEST_F(Estimate, MixtureModelPair) {
  struct Case {
    const char* what;
    Fluid a, b;
    // A code of -117 comes with a usable estimate and a warning; 117 is an error, where k is 0 for
    // a refused pair or the limit -500 for one outside the range.
    int ierr;
    double k;
    const char* message;
  };
  // These are only the beginnings of the messages, compared with starts_with; they must stay long
  // enough to tell one kind of error 117 from another.
  const char* estimated = "[SETUP warning -117] No mixture data are available";
  const char* outside = "[SETUP error 117] No mixture data are available for one or more binary "
                        "pairs in the specified mixture. The mixture is outside the range";
  const char* refused = "[SETUP error 117] Estimation of mixing parameters is not possible";
  const Case cases[] = {
      // tr = pr = wr = 1: k = 40.4 - 2 x 25.03.
      {"identical fluids", {"1-1-1", 350, 5000, 0.2, 1}, {"2-2-2", 350, 5000, 0.2, 1}, -117,
       -9.66, estimated},
      // The smaller dipole moment is fluid A: tr = 400/300, r = 4/3,
      // k = (40.4 - 25.03 x 2^(4/3)) x 3/4.
      {"dipoles decide", {"1-1-1", 300, 5000, 0.2, 2}, {"2-2-2", 400, 5000, 0.2, 0}, -117,
       -17.003735818303017, estimated},
      // wr = 1/6, r = 6: k = 40.4 - 25.03 x 64, limited to -500.
      {"out of range", {"1-1-1", 350, 5000, 0.05, 1}, {"2-2-2", 350, 5000, 0.3, 1}, 117, -500,
       outside},
      {"water", {"7732-18-5", 647, 22064, 0.34, 1.8}, {"2-2-2", 350, 5000, 0.2, 1}, 117, 0,
       refused},
      {"helium", {"1-1-1", 350, 5000, 0.2, 1}, {"7440-59-7", 5.2, 228, -0.38, 0}, 117, 0, refused},
      {"parahydrogen", {"1333-74-0p", 32.9, 1286, -0.22, 0}, {"2-2-2", 350, 5000, 0.2, 1}, 117,
       0, refused},
      // 0/0 acentric factors: no estimate, not a NaN.
      {"zero acentric factors", {"1-1-1", 350, 5000, 0, 1}, {"2-2-2", 300, 4000, 0, 1}, 117, 0,
       "[SETUP error 117] No mixture data are available for one or more binary pairs in the "
       "specified mixture, and their critical constants"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_fluid(1, c.a);
    set_fluid(2, c.b);
    // Clears both orders of the pair, so that values from the setup or the previous case cannot
    // pass for this result. Indices 0 and 1 here are the components 1 and 2 that at() takes below.
    binary_pair_table.pair_parameter[0][1].fill(0.0);
    binary_pair_table.pair_parameter[1][0].fill(0.0);
    int ierr = 0;
    ErrorText herr;
    HMX_ESTIMATE_PAIR(1, 2, 1, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_TRUE(std::string(herr.message()).starts_with(c.message)) << herr.view();
    for (const auto& [i, j] : {std::pair{1, 2}, std::pair{2, 1}}) {
      EXPECT_EQ(at(binary_pair_table.mixing_rule, i, j), "LJ6");
      const MixingRuleValues& v = at(binary_pair_table.pair_parameter, i, j);
      EXPECT_NEAR(v[0], c.k, 1e-12);
      // Covers the whole parameter set, since a 0/0 ratio could leave a NaN beyond the first
      // value.
      for (double x : v) EXPECT_TRUE(std::isfinite(x));
      // Both entries were zeroed above, so a 1 here must have been written by the estimate.
      if (c.ierr == -117) {
        EXPECT_EQ(v[3], 1.0);
        EXPECT_EQ(v[4], 1.0);
      }
    }
  }
}

TEST_F(Estimate, PengRobinsonPair) {
  struct Side {
    const char* cas;
    const char* family;
    double wmas, dcrit;
  };
  struct Case {
    const char* what;
    Side a, b;
    int ierr;
    double k;
  };
  // The hydrocarbon's molar mass gives N, and the rule uses N - 2: methane has N = (16 - 2) / 14 =
  // 1, so k = 0.5 + 0.00834 = 0.50834, with water as the second component instead of the first.
  // The nitrogen case takes dr = 11.2 / 5.6 = 2 from the critical densities.
  const Case cases[] = {
      // N = (86 - 2) / 14 = 6: k = 0.5 - 0.00834 x 4.
      {"water + n-hexane", {"7732-18-5", "other", 18.0, 17.9}, {"110-54-3", "n-alkane", 86.18, 2.7},
       0, 0.46664},
      {"methane + water", {"74-82-8", "n-alkane", 16.04, 10.1}, {"7732-18-5", "other", 18.0, 17.9},
       0, 0.50834},
      // Set 7 with dr = 2 and equal acentric factors: 1 - 0.982 + 0.0241 x 2 (single precision).
      {"light alkane + nitrogen", {"74-84-0", "n-alkane", 30.07, 5.6}, {"7727-37-9", "other", 28.0, 11.2},
       0, 0.06620000675320625},
      {"water + branched alkane", {"7732-18-5", "other", 18.0, 17.9},
       {"75-28-5", "br-alkane", 58.1, 3.9}, -117, 0.0},
      {"two refrigerants", {"75-10-5", "other", 52.0, 8.2}, {"354-33-6", "other", 120.0, 4.8}, -117,
       0.0},
      {"zero critical density", {"74-84-0", "n-alkane", 30.07, 0.0}, {"7727-37-9", "other", 28.0, 11.2},
       -117, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [slot, s] : {std::pair{1, c.a}, std::pair{2, c.b}}) {
      component_cas_numbers.cas_number[slot].assign(s.cas);
      component_header_texts.family_text[slot].assign(s.family);
      component_constants.wmas[slot] = s.wmas;
      component_constants.dcrit[slot] = s.dcrit;
      // The same value in both slots leaves the nitrogen case with its constant and density terms
      // alone.
      pr_component_data.acnpr[slot] = 0.1;
    }
    // Starts from a value no case expects, so a routine that leaves ierr unset on success fails
    // the check.
    int ierr = 5;
    ErrorText herr;
    PR_ESTIMATE_BINARY_PARAMETERS(1, 2, 1, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    const auto& f = pr_binary_parameters.fprkij;
    // The table is not cleared between cases: the first pair without an estimate follows one that
    // stored 0.0662, so its expected 0 has to be written by the routine.
    EXPECT_NEAR(f[0][1][0], c.k, 1e-12);
    EXPECT_EQ(f[1][0][0], f[0][1][0]);
    if (c.ierr == -117) {
      EXPECT_TRUE(std::string(herr.message()).starts_with(
          "[SETUP error -117] Binary interaction parameters are not presently available"));
    }
  }
}

}  // namespace
}  // namespace vapron
