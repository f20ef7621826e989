// The composition derivatives of the multi-fluid model: every field of the full set against
// differences of the quantity its definition names, on R407C and two binaries from our fluid
// files and fluids/HMX.bnc, and the refusals and limits of both routines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/eos/composition_derivatives.h"
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron::mixture_test {
namespace {

using Composition = std::array<double, kMaxComponents>;
using Work = CompositionDerivativeWork;

std::string library_pairs() { return std::string(VAPRON_FLUIDS) + "/HMX.bnc"; }

// The table's fractions, normalised: the sums below hold for fractions that sum to 1.
const Composition kR407c = {0.38110942 / 1.0000000001, 0.1795588887 / 1.0000000001,
                            0.4393316914 / 1.0000000001};

struct State {
  const char* phase;
  double t, d;  // K, mol/L
};

struct Case {
  const char* name;
  std::vector<std::string_view> fluids;
  Composition x;
  double t, d;  // K, mol/L
};

// R407C in three phases; R32/R125 and R1234yf/R32 liquids near 2 MPa, each pair with its
// departure function. HMX.bnc gives the second pair as R32/R1234yf with betas other than 1,
// so its reversed order is exercised here.
const Case kCases[] = {
    {"R407C liquid", {"r32", "r125", "r134a"}, kR407c, 251.42, 15.667},
    {"R407C vapour", {"r32", "r125", "r134a"}, kR407c, 395.09, 0.3},
    {"R407C supercritical", {"r32", "r125", "r134a"}, kR407c, 431.0, 4.0},
    {"R32/R125 liquid", {"r32", "r125"}, {0.7, 0.3}, 250.0, 17.41241},
    {"R1234yf/R32 liquid", {"r1234yf", "r32"}, {0.4, 0.6}, 250.0, 15.498526},
};

// ---- the record's fields ------------------------------------------------------------------

struct Field {
  int number;
  Work::Vector Work::*vector;
  Work::Matrix Work::*matrix;
  bool cleared;  // set to 0 on entry by both routines
};

const Field kFields[] = {
    {1, &Work::delta_n_dalphar_delta_dn, nullptr, true},
    {2, nullptr, &Work::n_d2nalphar_dn2, true},
    {3, &Work::delta_d_n_dalphar_dn, nullptr, true},
    {4, &Work::tau_d_n_dalphar_dn, nullptr, true},
    {5, &Work::d_dnalphar_dn_dt, nullptr, false},
    {6, &Work::dalphar_dx_t_rho, nullptr, false},
    {7, &Work::delta_dalphar_delta_dx_t_rho, nullptr, false},
    {8, &Work::n_dtred_dn_rel, nullptr, true},
    {9, &Work::n_ddred_dn_rel, nullptr, true},
    {10, &Work::dalphar_dx, nullptr, true},
    {11, &Work::n_dp_dn, nullptr, true},
    {12, &Work::delta_dalphar_delta_dx, nullptr, true},
    {13, &Work::tau_dalphar_tau_dx, nullptr, true},
    {14, nullptr, &Work::d_n_dalphar_dn_dx, true},
    {15, nullptr, &Work::d_dnalphar_dn_dx_t_rho, false},
    {16, nullptr, &Work::d2alphar_dx2, true},
    {17, nullptr, &Work::dln_phi_dx, false},
    {18, nullptr, &Work::d_n_ddred_dn_dx, true},
    {19, nullptr, &Work::d_n_dtred_dn_dx, true},
    {20, &Work::dp_dx, nullptr, false},
    {21, &Work::ln_x_phi, nullptr, false},
    {22, &Work::dln_phi_dp, nullptr, false},
    {23, &Work::dln_phi_dt, nullptr, false},
    {24, nullptr, &Work::dln_f_dx, false},
    {25, &Work::dln_f_dt_rho, nullptr, false},
    {26, &Work::dln_f_dv, nullptr, false},
    {27, nullptr, &Work::n_dln_phi_dn, false},
    {28, &Work::mu_temperature_term, nullptr, false},
    {29, &Work::n_drho_dn, nullptr, false},
};

double entry(const Work& w, const Field& f, int i, int j) {
  const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
  return f.matrix != nullptr ? (w.*f.matrix)[a][b] : (w.*f.vector)[a];
}
int columns(const Field& f) { return f.matrix != nullptr ? kMaxComponents : 1; }

void fill(Work& w, double v) {
  for (const Field& f : kFields) {
    if (f.matrix != nullptr)
      for (auto& row : w.*f.matrix) row.fill(v);
    else
      (w.*f.vector).fill(v);
  }
}

constexpr double kSentinel = 7.25;

// Entry (i, j) lies in the leading nc x nc block (a vector: i < nc).
bool in_block(const Field& f, int i, int j, int nc) {
  return i < nc && (f.matrix == nullptr || j < nc);
}

// Every entry of the record: 0 where `zero` says so, else still the sentinel.
void expect_cleared_where(const std::function<bool(const Field&, int, int)>& zero) {
  for (const Field& f : kFields)
    for (int i = 0; i < kMaxComponents; ++i)
      for (int j = 0; j < columns(f); ++j)
        EXPECT_EQ(entry(composition_derivative_work, f, i, j), zero(f, i, j) ? 0.0 : kSentinel)
            << "field " << f.number << " (" << i << ", " << j << ")";
}

// ---- the quantities that the differences take ----------------------------------------------

struct Reducing {
  double t = 0.0, d = 0.0;
};
Reducing reducing(const Composition& y) {
  Reducing r;
  REDUCING_PARAMETERS_MIXTURE(y.data(), r.t, r.d);
  return r;
}
// tau^itau delta^idel d(alphar) at T, D.
double alpha(int itau, int idel, double t, double d, const Composition& y) {
  const Reducing r = reducing(y);
  return RESIDUAL_HELMHOLTZ_MIXTURE(itau, idel, r.t / t, d / r.d, y.data());
}

struct Outputs {
  Composition dadn{}, dnadn{};
  int ierr = -1;
  std::string herr;
};
// mode 0: PARTIAL_RESIDUAL_HELMHOLTZ_TDX; else LN_FUGACITY_DERIVATIVES_TDX in that mode. The
// outputs start at the sentinel.
Outputs call(int mode, double t, double d, const Composition& x) {
  Outputs o;
  o.dadn.fill(kSentinel);
  o.dnadn.fill(kSentinel);
  ErrorText herr("left over");
  if (mode == 0)
    PARTIAL_RESIDUAL_HELMHOLTZ_TDX(1, t, d, x.data(), o.dadn.data(), o.dnadn.data(), o.ierr, herr);
  else
    LN_FUGACITY_DERIVATIVES_TDX(mode, t, d, x.data(), o.dadn.data(), o.dnadn.data(), o.ierr, herr);
  o.herr = std::string(herr.view());
  return o;
}
Outputs first_order(double t, double d, const Composition& y) {
  Outputs o = call(0, t, d, y);
  EXPECT_EQ(o.ierr, 0) << o.herr;
  return o;
}

// ln phi_i = d(n alphar)/dn_i - ln Z.
double ln_phi(double t, double d, const Composition& y, int i) {
  return first_order(t, d, y).dnadn[static_cast<std::size_t>(i)] -
         std::log(1.0 + alpha(0, 1, t, d, y));
}

// The density of the branch of d at T, p, with the gas constant r held as the derivatives
// hold it (independent of the composition).
double density(double t, double p, const Composition& y, double r, double d) {
  for (int k = 0; k < 30; ++k) {
    const double a01 = alpha(0, 1, t, d, y), a02 = alpha(0, 2, t, d, y);
    const double step = (d * r * t * (1.0 + a01) - p) / (r * t * (1.0 + 2.0 * a01 + a02));
    d -= step;
    if (std::abs(step) < 1e-14 * d) break;
  }
  return d;
}

// ---- differences ---------------------------------------------------------------------------

// df/ds at s = 0 by the five-point central difference (error of order h^4).
double central(const std::function<double(double)>& f, double h) {
  return (f(-2.0 * h) - 8.0 * f(-h) + 8.0 * f(h) - f(2.0 * h)) / (12.0 * h);
}
// x with x_j alone changed by s (not normalised).
Composition moved(const Composition& x, int j, double s) {
  Composition y = x;
  y[static_cast<std::size_t>(j)] += s;
  return y;
}
// The mole fractions of the amounts x + s e_j (one mole of x); the total volume stays when
// the density becomes (1 + s) d.
Composition amounts(const Composition& x, int j, double s) {
  Composition y{};
  for (std::size_t k = 0; k < y.size(); ++k) y[k] = x[k] / (1.0 + s);
  y[static_cast<std::size_t>(j)] = (x[static_cast<std::size_t>(j)] + s) / (1.0 + s);
  return y;
}

// The x-derivatives of the record treat the mole fractions as independent, with the reducing
// functions in the quadratic form whose derivatives RDXHMX gives. Off the simplex (a sum of x
// other than 1) that form and the linear-plus-excess form that REDUCING_PARAMETERS_MIXTURE
// evaluates differ, so the differences install the quadratic form while they run.
class QuadraticReducing {
 public:
  QuadraticReducing() : saved_(mixture_models().hmx_reducing) {
    mixture_models().hmx_reducing = form;
  }
  ~QuadraticReducing() { mixture_models().hmx_reducing = saved_; }
  QuadraticReducing(const QuadraticReducing&) = delete;
  QuadraticReducing& operator=(const QuadraticReducing&) = delete;

 private:
  static void form(const double* x, double& tr, double& dr) {
    int ierr = 0;
    ErrorText herr;
    RDXHMX(-1, 0, 0, x, tr, dr, ierr, herr);
  }
  MixtureReducing saved_;
};

// Five-point differences with steps of 1e-4 (relative for T, D, p, v; absolute for the amounts
// and fractions of order 0.2 to 0.7) have truncation and round-off errors near 1e-10; the
// nested second differences (fields 16, 18, 19, steps 1e-3) and those through the density
// root a few 1e-9. Every entry must agree to 1e-7 of the field's largest entry: a wrong or
// missing term moves an entry by far more than that.
constexpr double kStep = 1e-4;
constexpr double kNestedStep = 1e-3;
constexpr double kTolerance = 1e-7;

void expect_field(int number, int nc, bool matrix, const std::function<double(int, int)>& value,
                  const std::function<double(int, int)>& difference) {
  SCOPED_TRACE("field " + std::to_string(number));
  std::vector<double> numeric;
  double scale = 0.0;
  for (int i = 0; i < nc; ++i)
    for (int j = 0; j < (matrix ? nc : 1); ++j) {
      numeric.push_back(difference(i, j));
      scale = std::max(scale, std::abs(numeric.back()));
    }
  std::size_t k = 0;
  for (int i = 0; i < nc; ++i)
    for (int j = 0; j < (matrix ? nc : 1); ++j)
      EXPECT_NEAR(value(i, j), numeric[k++], kTolerance * scale) << "(" << i << ", " << j << ")";
}

class CompositionDerivatives : public ::testing::Test {
 protected:
  void TearDown() override { eos_model_codes.heos.assign("HMX"); }
  static void set_up(const std::vector<std::string_view>& fluids) {
    const Result r = setup(fluids, library_pairs());
    ASSERT_EQ(r.ierr, 0) << r.herr;
  }
};

TEST_F(CompositionDerivatives, FirstOrderTermsAgainstDifferencesAndSums) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    set_up(c.fluids);
    const int nc = static_cast<int>(c.fluids.size());
    const Outputs o = first_order(c.t, c.d, c.x);
    const double a00 = alpha(0, 0, c.t, c.d, c.x), a01 = alpha(0, 1, c.t, c.d, c.x);
    double sum_a = 0.0, sum_na = 0.0;
    for (int i = 0; i < nc; ++i) {
      const auto k = static_cast<std::size_t>(i);
      sum_a += c.x[k] * o.dadn[k];
      sum_na += c.x[k] * o.dnadn[k];
      // d(n alphar)/dn_i at constant T and total volume.
      const double numeric = central(
          [&](double s) {
            return (1.0 + s) * alpha(0, 0, c.t, (1.0 + s) * c.d, amounts(c.x, i, s));
          },
          kStep);
      EXPECT_NEAR(o.dnadn[k], numeric, 1e-8 * (1 + std::abs(numeric))) << i;
    }
    EXPECT_NEAR(sum_a, a01, 1e-12 * (1 + std::abs(a01)));
    EXPECT_NEAR(sum_na, a00 + a01, 1e-12 * (1 + std::abs(a00 + a01)));
  }
}

TEST_F(CompositionDerivatives, EveryFieldOfTheFullSetAgainstDifferences) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    set_up(c.fluids);
    const int nc = static_cast<int>(c.fluids.size());
    const Composition& x = c.x;
    const double t = c.t, d = c.d;
    const Outputs o = call(2, t, d, x);
    ASSERT_EQ(o.ierr, 0) << o.herr;
    const Work w = composition_derivative_work;  // the differences overwrite the record
    double r = 0.0;
    MIXTURE_GAS_CONSTANT(x.data(), r);
    const Reducing red = reducing(x);
    const double tau = red.t / t, delta = d / red.d;
    const double z = 1.0 + alpha(0, 1, t, d, x);
    const double p = d * r * t * z;

    const QuadraticReducing quadratic;
    const Reducing same = reducing(x);
    ASSERT_NEAR(same.t, red.t, 1e-12 * red.t);
    ASSERT_NEAR(same.d, red.d, 1e-12 * red.d);
    const double ht = kStep * t;

    auto vector = [&](int number, const Work::Vector& field,
                      const std::function<double(int)>& difference) {
      expect_field(
          number, nc, false, [&](int i, int) { return field[static_cast<std::size_t>(i)]; },
          [&](int i, int) { return difference(i); });
    };
    auto matrix = [&](int number, const std::function<double(int, int)>& value,
                      const std::function<double(int, int)>& difference) {
      expect_field(number, nc, true, value, difference);
    };
    auto at = [](const Work::Matrix& m, int i, int j) {
      return m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    };

    // n-derivatives at constant T and total volume.
    vector(1, w.delta_n_dalphar_delta_dn, [&](int i) {
      return delta * central(
                         [&](double s) {
                           const Composition y = amounts(x, i, s);
                           const double ds = (1.0 + s) * d;
                           return alpha(0, 1, t, ds, y) / (ds / reducing(y).d);
                         },
                         kStep);
    });
    matrix(
        2, [&](int i, int j) { return at(w.n_d2nalphar_dn2, i, j); },
        [&](int i, int j) {
          return central(
              [&](double s) {
                return first_order(t, (1.0 + s) * d, amounts(x, j, s))
                    .dnadn[static_cast<std::size_t>(i)];
              },
              kStep);
        });
    vector(8, w.n_dtred_dn_rel, [&](int i) {
      return central([&](double s) { return reducing(amounts(x, i, s)).t; }, kStep) / red.t;
    });
    vector(9, w.n_ddred_dn_rel, [&](int i) {
      return -central([&](double s) { return reducing(amounts(x, i, s)).d; }, kStep) / red.d;
    });
    auto n_dp_dn = [&](int i) {
      return central(
          [&](double s) {
            const double ds = (1.0 + s) * d;
            return ds * r * t * (1.0 + alpha(0, 1, t, ds, amounts(x, i, s)));
          },
          kStep);
    };
    vector(11, w.n_dp_dn, n_dp_dn);

    // delta, tau and T at constant composition.
    vector(3, w.delta_d_n_dalphar_dn, [&](int i) {
      return central(
          [&](double s) {
            return first_order(t, d * std::exp(s), x).dadn[static_cast<std::size_t>(i)];
          },
          kStep);
    });
    vector(4, w.tau_d_n_dalphar_dn, [&](int i) {
      return central(
          [&](double s) {
            return first_order(t * std::exp(-s), d, x).dadn[static_cast<std::size_t>(i)];
          },
          kStep);
    });
    auto d_dnalphar_dn_dt = [&](int i) {
      return central(
          [&](double s) { return first_order(t + s, d, x).dnadn[static_cast<std::size_t>(i)]; },
          ht);
    };
    vector(5, w.d_dnalphar_dn_dt, d_dnalphar_dn_dt);

    // Mole fractions one at a time, at constant T, D or at constant tau, delta.
    vector(6, w.dalphar_dx_t_rho, [&](int i) {
      return central([&](double s) { return alpha(0, 0, t, d, moved(x, i, s)); }, kStep);
    });
    vector(7, w.delta_dalphar_delta_dx_t_rho, [&](int i) {
      return delta * central(
                         [&](double s) {
                           const Composition y = moved(x, i, s);
                           return alpha(0, 1, t, d, y) / (d / reducing(y).d);
                         },
                         kStep);
    });
    auto at_reduced = [&](int itau, int idel, int i) {
      return central(
          [&](double s) {
            return RESIDUAL_HELMHOLTZ_MIXTURE(itau, idel, tau, delta, moved(x, i, s).data());
          },
          kStep);
    };
    vector(10, w.dalphar_dx, [&](int i) { return at_reduced(0, 0, i); });
    vector(12, w.delta_dalphar_delta_dx, [&](int i) { return at_reduced(0, 1, i); });
    vector(13, w.tau_dalphar_tau_dx, [&](int i) { return at_reduced(1, 0, i); });
    matrix(
        14, [&](int i, int j) { return at(w.d_n_dalphar_dn_dx, i, j); },
        [&](int i, int j) {
          return central(
              [&](double s) {
                const Composition y = moved(x, j, s);
                const Reducing ry = reducing(y);
                return first_order(ry.t / tau, delta * ry.d, y).dadn[static_cast<std::size_t>(i)];
              },
              kStep);
        });
    // Stored with the varied fraction first.
    matrix(
        15, [&](int i, int j) { return at(w.d_dnalphar_dn_dx_t_rho, j, i); },
        [&](int i, int j) {
          return central(
              [&](double s) {
                return first_order(t, d, moved(x, j, s)).dnadn[static_cast<std::size_t>(i)];
              },
              kStep);
        });
    matrix(
        16, [&](int i, int j) { return at(w.d2alphar_dx2, i, j); },
        [&](int i, int j) {
          return central(
              [&](double s) {
                return central(
                    [&](double u) {
                      return RESIDUAL_HELMHOLTZ_MIXTURE(0, 0, tau, delta,
                                                        moved(moved(x, i, s), j, u).data());
                    },
                    kNestedStep);
              },
              kNestedStep);
        });
    // n dY/dn_i = dY/dx_i - sum of x_k dY/dx_k for the reducing temperature or density.
    auto n_dreducing_dn = [&](const Composition& y, int i, bool temperature) {
      auto dx = [&](int k) {
        return central(
            [&](double s) {
              const Reducing ry = reducing(moved(y, k, s));
              return temperature ? ry.t : ry.d;
            },
            kNestedStep);
      };
      double v = dx(i);
      for (int k = 0; k < nc; ++k) v -= y[static_cast<std::size_t>(k)] * dx(k);
      return v;
    };
    matrix(
        18, [&](int i, int j) { return at(w.d_n_ddred_dn_dx, i, j); },
        [&](int i, int j) {
          return central([&](double s) { return n_dreducing_dn(moved(x, j, s), i, false); },
                         kNestedStep);
        });
    matrix(
        19, [&](int i, int j) { return at(w.d_n_dtred_dn_dx, i, j); },
        [&](int i, int j) {
          return central([&](double s) { return n_dreducing_dn(moved(x, j, s), i, true); },
                         kNestedStep);
        });
    vector(20, w.dp_dx, [&](int i) {
      return central(
          [&](double s) { return d * r * t * (1.0 + alpha(0, 1, t, d, moved(x, i, s))); }, kStep);
    });
    // At constant T and p, through the density root.
    matrix(
        17, [&](int i, int j) { return at(w.dln_phi_dx, i, j); },
        [&](int i, int j) {
          return central(
              [&](double s) {
                const Composition y = moved(x, i, s);
                return ln_phi(t, density(t, p, y, r, d), y, j);
              },
              kStep);
        });
    matrix(
        24, [&](int i, int j) { return at(w.dln_f_dx, i, j); },
        [&](int i, int j) {
          return central(
              [&](double s) {
                const Composition y = moved(x, i, s);
                return std::log(y[static_cast<std::size_t>(j)]) +
                       ln_phi(t, density(t, p, y, r, d), y, j);
              },
              kStep);
        });
    vector(22, w.dln_phi_dp, [&](int i) {
      return central([&](double s) { return ln_phi(t, density(t, p + s, x, r, d), x, i); },
                     kStep * p);
    });
    vector(23, w.dln_phi_dt, [&](int i) {
      return central([&](double s) { return ln_phi(t + s, density(t + s, p, x, r, d), x, i); }, ht);
    });
    matrix(
        27, [&](int i, int j) { return at(w.n_dln_phi_dn, i, j); },
        [&](int i, int j) {
          return central(
              [&](double s) {
                const Composition y = amounts(x, j, s);
                return ln_phi(t, density(t, p, y, r, d), y, i);
              },
              kStep);
        });
    vector(29, w.n_drho_dn, [&](int i) {
      return central([&](double s) { return density(t, p, amounts(x, i, s), r, d); }, kStep);
    });
    const double dv_dt = central([&](double s) { return 1.0 / density(t + s, p, x, r, d); }, ht);
    vector(28, w.mu_temperature_term, [&](int i) {
      return r * o.dnadn[static_cast<std::size_t>(i)] + r * t * d_dnalphar_dn_dt(i) -
             n_dp_dn(i) * dv_dt;
    });

    // The fugacities themselves: ln(x_i phi_i) and their T and v derivatives at constant x.
    auto ln_f = [&](double ts, double ds, int i) {
      Composition f{};
      int ierr = 0;
      ErrorText herr;
      FUGACITY_TDX(ts, ds, x.data(), f.data(), ierr, herr);
      EXPECT_EQ(ierr, 0) << herr.message();
      return std::log(f[static_cast<std::size_t>(i)]);
    };
    vector(21, w.ln_x_phi, [&](int i) { return ln_f(t, d, i) - std::log(d * r * t * z); });
    vector(25, w.dln_f_dt_rho,
           [&](int i) { return central([&](double s) { return ln_f(t + s, d, i); }, ht); });
    vector(26, w.dln_f_dv, [&](int i) {
      return central([&](double s) { return ln_f(t, 1.0 / (1.0 / d + s), i); }, kStep / d);
    });

    // Identities: symmetry, Gibbs-Duhem, and field 24 as field 17 plus 1/x_i on the diagonal.
    for (int j = 0; j < nc; ++j) {
      double gibbs_duhem = 0.0;
      for (int i = 0; i < nc; ++i) {
        SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
        EXPECT_NEAR(at(w.n_d2nalphar_dn2, i, j), at(w.n_d2nalphar_dn2, j, i), 1e-10);
        EXPECT_NEAR(at(w.n_dln_phi_dn, i, j), at(w.n_dln_phi_dn, j, i), 1e-10);
        gibbs_duhem += x[static_cast<std::size_t>(i)] * at(w.n_dln_phi_dn, i, j);
        if (i == j) {
          EXPECT_DOUBLE_EQ(at(w.dln_f_dx, i, j),
                           at(w.dln_phi_dx, i, j) + 1.0 / x[static_cast<std::size_t>(i)]);
        } else {
          EXPECT_EQ(at(w.dln_f_dx, i, j), at(w.dln_phi_dx, i, j));
        }
      }
      EXPECT_NEAR(gibbs_duhem, 0.0, 1e-10);
    }
  }
}

// Mode 1 is the first-order routine: the same outputs and fields 8 to 10; it clears what both
// routines clear and leaves every other field as it was.
TEST_F(CompositionDerivatives, ModeOneIsTheFirstOrderRoutine) {
  set_up({"r32", "r125", "r134a"});
  for (const Case& c : {kCases[0], kCases[1]}) {
    SCOPED_TRACE(c.name);
    fill(composition_derivative_work, kSentinel);
    const Outputs first = call(0, c.t, c.d, c.x);
    const Work after_first = composition_derivative_work;
    fill(composition_derivative_work, kSentinel);
    const Outputs mode_one = call(1, c.t, c.d, c.x);
    ASSERT_EQ(first.ierr, 0) << first.herr;
    ASSERT_EQ(mode_one.ierr, 0) << mode_one.herr;
    EXPECT_TRUE(mode_one.herr.empty());
    EXPECT_EQ(mode_one.dadn, first.dadn);  // entries past nc keep the sentinel in both
    EXPECT_EQ(mode_one.dnadn, first.dnadn);
    const Work& w = composition_derivative_work;
    EXPECT_EQ(w.n_dtred_dn_rel, after_first.n_dtred_dn_rel);
    EXPECT_EQ(w.n_ddred_dn_rel, after_first.n_ddred_dn_rel);
    EXPECT_EQ(w.dalphar_dx, after_first.dalphar_dx);
    for (const Field& f : kFields)
      for (int i = 0; i < kMaxComponents; ++i)
        for (int j = 0; j < columns(f); ++j) {
          if (f.number >= 8 && f.number <= 10 && i < 3) continue;
          const double want = f.cleared && in_block(f, i, j, 3) ? 0.0 : kSentinel;
          EXPECT_EQ(entry(w, f, i, j), want)
              << "field " << f.number << " (" << i << ", " << j << ")";
          EXPECT_EQ(entry(after_first, f, i, j), want) << "field " << f.number;
        }
  }
}

// Inside the spinodal region of the liquid at low density Z = 1 + A01 is negative: the full
// set is refused with a blank message; the first-order terms are still given.
TEST_F(CompositionDerivatives, FullSetRefusedWithoutPositiveCompressibilityFactor) {
  set_up({"r32", "r125", "r134a"});
  const double t = 251.42, d = 3.0;
  ASSERT_LT(1.0 + alpha(0, 1, t, d, kR407c), 0.0);
  fill(composition_derivative_work, kSentinel);
  const Outputs o = call(2, t, d, kR407c);
  EXPECT_EQ(o.ierr, 1);
  EXPECT_TRUE(o.herr.empty()) << o.herr;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o.dadn[static_cast<std::size_t>(i)], 0.0);
    EXPECT_EQ(o.dnadn[static_cast<std::size_t>(i)], 0.0);
  }
  expect_cleared_where(
      [](const Field& f, int i, int j) { return f.cleared && in_block(f, i, j, 3); });
  EXPECT_EQ(call(1, t, d, kR407c).ierr, 0);
  EXPECT_EQ(call(0, t, d, kR407c).ierr, 0);
}

// R32/R134a as R407C with no R125: the absent component gets 0 in its outputs and
// in the rows and columns of the cleared fields, keeps the others' earlier values, and changes
// nothing for the two present ones, which match the binary set up alone.
TEST_F(CompositionDerivatives, AbsentComponentTakesNoPart) {
  const double t = 251.42, d = 17.377882;  // liquid near 2 MPa
  set_up({"r32", "r134a"});
  const Outputs binary = call(2, t, d, {0.6, 0.4});
  ASSERT_EQ(binary.ierr, 0) << binary.herr;
  const Work alone = composition_derivative_work;

  set_up({"r32", "r125", "r134a"});
  fill(composition_derivative_work, kSentinel);
  const Outputs o = call(2, t, d, {0.6, 0.0, 0.4});
  ASSERT_EQ(o.ierr, 0) << o.herr;
  const Work& w = composition_derivative_work;
  const int slot[] = {0, 2};  // binary component -> slot in the three
  for (int a = 0; a < 2; ++a) {
    const auto k = static_cast<std::size_t>(slot[a]), b = static_cast<std::size_t>(a);
    EXPECT_NEAR(o.dadn[k], binary.dadn[b], 1e-13 * std::abs(binary.dadn[b]));
    EXPECT_NEAR(o.dnadn[k], binary.dnadn[b], 1e-13 * std::abs(binary.dnadn[b]));
  }
  EXPECT_EQ(o.dadn[1], 0.0);
  EXPECT_EQ(o.dnadn[1], 0.0);
  for (const Field& f : kFields)
    for (int i = 0; i < kMaxComponents; ++i)
      for (int j = 0; j < columns(f); ++j) {
        SCOPED_TRACE("field " + std::to_string(f.number) + " (" + std::to_string(i) + ", " +
                     std::to_string(j) + ")");
        const double v = entry(w, f, i, j);
        const bool absent = i == 1 || (f.matrix != nullptr && j == 1);
        if (!in_block(f, i, j, 3)) {
          EXPECT_EQ(v, kSentinel);
        } else if (absent) {
          EXPECT_EQ(v, f.cleared ? 0.0 : kSentinel);
        } else {
          const double want = entry(alone, f, i / 2, f.matrix != nullptr ? j / 2 : 0);
          EXPECT_NEAR(v, want, 1e-12 * (1.0 + std::abs(want)));
        }
      }
}

void expect_refused(int ierr, const std::string& herr, double t, double d, const Composition& x) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const Outputs o = call(mode, t, d, x);
    EXPECT_EQ(o.ierr, ierr);
    if (herr.empty()) {
      EXPECT_FALSE(o.herr.empty());
    } else {
      EXPECT_EQ(o.herr, herr);
    }
    for (int i = 0; i < component_selection.nc; ++i) {
      EXPECT_EQ(o.dadn[static_cast<std::size_t>(i)], 0.0) << i;
      EXPECT_EQ(o.dnadn[static_cast<std::size_t>(i)], 0.0) << i;
    }
  }
}

// A pair whose mixing rule has no reducing-function derivatives: RDXHMX's error, all outputs
// 0; once a component of the pair is absent, the pair plays no part.
TEST_F(CompositionDerivatives, PairWithoutDerivatives) {
  set_up({"r32", "r125", "r134a"});
  const std::array<double, 6> f = {1.02, 0.98, 0.0, 0.0, 0.0, 0.0};
  PathText file(library_pairs());
  int ierr = 0;
  ErrorText herr;
  SETKTV(1, 2, ModelCode("LIN"), f.data(), file, ierr, herr);
  ASSERT_EQ(ierr, 0) << herr.message();
  expect_refused(191, "[RDXHMX error 191] Derivative not available", 395.09, 0.3, kR407c);
  EXPECT_EQ(call(2, 395.09, 0.3, {0.0, 0.5, 0.5}).ierr, 0);
}

// Mixture models without composition derivatives are refused, never answered from the
// multi-fluid pieces; a pure composition needs none and is answered in every mode.
TEST_F(CompositionDerivatives, MixtureModelsWithoutDerivatives) {
  set_up({"r32", "r125", "r134a"});
  for (const char* heos : {"AGA", "XYZ"}) {
    SCOPED_TRACE(heos);
    eos_model_codes.heos.assign(heos);
    expect_refused(191, "", 395.09, 0.3, kR407c);
  }
  eos_model_codes.heos.assign("AGA");
  const Composition pure = {1.0};
  const double a01 = alpha(0, 1, 395.09, 0.3, pure);
  for (int mode : {0, 1, 2}) {
    const Outputs o = call(mode, 395.09, 0.3, pure);
    EXPECT_EQ(o.ierr, 0) << o.herr;
    EXPECT_NEAR(o.dadn[0], a01, 1e-14);
  }
}

// A pure composition: dalphar_dn = A01 and dnalphar_dn = A00 + A01 for its component, 0 for
// the others; a fluid of one component is that component whatever its fraction says.
TEST_F(CompositionDerivatives, PureCompositions) {
  struct Pure {
    std::vector<std::string_view> fluids;
    Composition x;
    int k;  // the component, 0-based
  };
  const Pure cases[] = {{{"r32", "r125", "r134a"}, {1.0, 0.0, 0.0}, 0},
                        {{"r32", "r125", "r134a"}, {0.0, 0.0, 1.0}, 2},
                        {{"r32"}, {1.0}, 0},
                        {{"r32"}, {0.5}, 0}};
  for (const Pure& c : cases) {
    set_up(c.fluids);
    for (const State s : {State{"liquid", 251.42, 15.667}, State{"vapour", 395.09, 0.3}}) {
      const double a00 = alpha(0, 0, s.t, s.d, c.x), a01 = alpha(0, 1, s.t, s.d, c.x);
      ASSERT_GT(1.0 + a01, 0.0);
      for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(c.fluids.size()) +
                     " fluids, x_k = " + std::to_string(c.x[static_cast<std::size_t>(c.k)]) + ", " +
                     s.phase + ", mode " + std::to_string(mode));
        const Outputs o = call(mode, s.t, s.d, c.x);
        ASSERT_EQ(o.ierr, 0) << o.herr;
        for (int i = 0; i < static_cast<int>(c.fluids.size()); ++i) {
          const auto k = static_cast<std::size_t>(i);
          EXPECT_NEAR(o.dadn[k], i == c.k ? a01 : 0.0, 1e-13 * (1.0 + std::abs(a01))) << i;
          EXPECT_NEAR(o.dnadn[k], i == c.k ? a00 + a01 : 0.0, 1e-13 * (1.0 + std::abs(a00)));
        }
      }
    }
  }
}

// States and compositions without meaning get an error, never zeros or NaN as a success.
TEST_F(CompositionDerivatives, IllegalInput) {
  set_up({"r32", "r125", "r134a"});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Bad {
    const char* what;
    double t, d;
    Composition x;
  };
  const Bad cases[] = {{"T = 0", 0.0, 15.667, kR407c},
                       {"T < 0", -5.0, 15.667, kR407c},
                       {"T NaN", nan, 15.667, kR407c},
                       {"D = 0", 251.42, 0.0, kR407c},
                       {"D < 0", 251.42, -1.0, kR407c},
                       {"D infinite", 251.42, inf, kR407c},
                       {"x NaN", 251.42, 15.667, {0.5, nan, 0.5}},
                       {"x < 0", 251.42, 15.667, {0.5, -0.1, 0.6}},
                       {"x infinite", 251.42, 15.667, {inf, 0.5, 0.5}},
                       {"no component", 251.42, 15.667, {0.0, 0.0, 0.0}}};
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    expect_refused(193, "", c.t, c.d, c.x);
    EXPECT_NE(call(2, c.t, c.d, c.x).herr.find("error 193] illegal input"), std::string::npos);
  }
}

// Two fractions of 1e-160, whose product is subnormal: every field stays finite and at its
// value for small fractions (fields 21 and 24 hold ln x_i and 1/x_i besides).
TEST_F(CompositionDerivatives, TraceComponentsStayFinite) {
  set_up({"r32", "r125", "r134a"});
  const double t = 395.09, d = 0.3;
  ASSERT_EQ(call(2, t, d, {1e-20, 1e-20, 1.0 - 1e-10}).ierr, 0);
  const Work limit = composition_derivative_work;
  ASSERT_EQ(call(2, t, d, {1e-160, 1e-160, 1.0 - 1e-10}).ierr, 0);
  for (const Field& f : kFields)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < std::min(columns(f), 3); ++j) {
        SCOPED_TRACE("field " + std::to_string(f.number) + " (" + std::to_string(i) + ", " +
                     std::to_string(j) + ")");
        const double v = entry(composition_derivative_work, f, i, j), want = entry(limit, f, i, j);
        EXPECT_TRUE(std::isfinite(v));
        if (f.number != 21 && f.number != 24) {
          EXPECT_NEAR(v, want, 1e-12 * (1.0 + std::abs(want)));
        }
      }
}

}  // namespace
}  // namespace vapron::mixture_test
