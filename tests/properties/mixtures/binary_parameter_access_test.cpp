// SETKTV and GETKTV: reading and changing a pair's rule and values after setup.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "properties/api.h"
#include "properties/mixtures/api.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron {
namespace {

using mixture_test::at;
using mixture_test::pairs_file;

struct Got {
  ModelCode rule;
  std::array<double, 6> f{};
  PathText file;
  std::array<FixedText<8>, 6> labels;
  FixedText<255> source, model;
};

Got getktv(int i, int j) {
  Got g;
  g.rule.assign("xxx");
  GETKTV(i, j, g.rule, g.f.data(), g.file, g.labels, g.source, g.model);
  return g;
}

int setktv(int i, int j, const char* rule, std::array<double, 6> f, std::string file = "") {
  PathText name(file.empty() ? pairs_file() : file);
  int ierr = 0;
  ErrorText herr;
  SETKTV(i, j, ModelCode(rule), f.data(), name, ierr, herr);
  return ierr;
}

class Access : public ::testing::Test {
 protected:
  // r32/r134a is given in the file as r134a/r32.
  void SetUp() override {
    ASSERT_EQ(mixture_test::setup({"r32", "r134a"}, pairs_file()).ierr, 0);
  }
};

TEST_F(Access, GetReportsTheFileOrderValues) {
  const Got g = getktv(2, 1);
  EXPECT_EQ(g.rule, "KW0");
  const std::array<double, 6> want = {0.99, 1.02, 0.98, 1.03, 0.0, 0.0};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(g.f[k], want[k]) << k;
  EXPECT_EQ(g.labels[0], "BetaT");
  EXPECT_EQ(g.source.message(), "reverse order");
  EXPECT_EQ(g.model.message(), "KW0  no departure function");
  EXPECT_EQ(g.file.view(), pairs_file());
  // The diagonal has no departure model: only the code comes back.
  const Got d = getktv(1, 1);
  EXPECT_EQ(d.rule, "i=j");
  EXPECT_TRUE(d.source.is_blank());
}

TEST_F(Access, IndicesOutsideTheComponents) {
  for (const auto& [i, j] : {std::pair{0, 1}, std::pair{1, 3}, std::pair{21, 1}, std::pair{-4, 2},
                             std::pair{1, 1000}}) {
    SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
    const Got g = getktv(i, j);
    EXPECT_EQ(g.rule, "   ");
    EXPECT_TRUE(g.file.is_blank());
    EXPECT_EQ(setktv(i, j, "KW0", {1, 1, 1, 1, 0, 0}), -113);
  }
  EXPECT_EQ(setktv(2, 2, "KW0", {1, 1, 1, 1, 0, 0}), -113);
  // Nothing changed.
  EXPECT_EQ(getktv(1, 2).f[0], 0.99);
}

// The critical estimate follows a change of the pair: no estimate of the old values is given
// again.
TEST_F(Access, CriticalEstimateFollowsTheNewValues) {
  const std::array<double, kMaxComponents> x = {0.5, 0.5};
  const auto estimate = [&x] {
    std::array<double, 3> c{};
    int ierr = 0;
    ErrorText herr;
    CRTHMX(x.data(), c[0], c[1], c[2], ierr, herr);
    return c;
  };
  const std::array<double, 3> before = estimate();
  ASSERT_EQ(setktv(1, 2, "KW0", {0.9, 1.1, 0.95, 1.2, 0, 0}), 0);
  const std::array<double, 3> after = estimate();
  // The pair's critical lines give Tc and Dc; the pressure there comes from the new values.
  EXPECT_NE(after[1], before[1]);
  double p = 0.0;
  PRESSURE_TDX(after[0], after[2], x.data(), p);
  EXPECT_EQ(after[1], p);
}

TEST_F(Access, SetKeepsTheFileOrderAndRestores) {
  ASSERT_EQ(setktv(1, 2, "KW0", {0.9, 1.1, 0.95, 1.2, 0, 0}), 0);
  EXPECT_EQ(at(binary_pair_table.pair_parameter, 1, 2)[0], 1.0);
  EXPECT_EQ(at(binary_pair_table.pair_parameter_reverse, 2, 1)[0], 0.9);
  const Got g = getktv(1, 2);
  EXPECT_EQ(g.f[0], 0.9);
  EXPECT_EQ(g.f[2], 0.95);
  EXPECT_EQ(g.f[1], 1.1);
  EXPECT_TRUE(g.source.view().starts_with("The binary parameter(s) for (R32"));

  // A new rule brings its departure function from the file.
  ASSERT_EQ(setktv(1, 2, "LJ6", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}), 0);
  EXPECT_EQ(at(departure_function_table.ordinary_term_count, 2, 1), 2);
  EXPECT_EQ(setktv(1, 2, "KW1", {1, 1, 1, 1, 0, 0}, "/nonexistent/HMX.bnc"), 111);

  EXPECT_EQ(setktv(0, 0, "RST", {}), 0);
  const Got r = getktv(1, 2);
  EXPECT_EQ(r.rule, "KW0");
  EXPECT_EQ(r.f[0], 0.99);
  EXPECT_EQ(at(departure_function_table.ordinary_term_count, 1, 2), 0);
}

}  // namespace
}  // namespace vapron
