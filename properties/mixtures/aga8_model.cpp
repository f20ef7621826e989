// The AGA8 detail mixture model: its composition-independent tables, the composition step and
// the residual Helmholtz energy with its derivatives, in the reduced variables of the model
// dispatch.
#include "properties/mixtures/aga8_model.h"

#include <cmath>
#include <limits>
#include <string>

#include "properties/eos/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/mixtures/api.h"
#include "properties/setup/api.h"

namespace vapron {
namespace {

using aga8::kComponents;
using aga8::kEquationTerms;
using aga8::kTerms;
using aga8::kVirialTerms;

// The answer for what the model cannot give: no prepared fluid, no composition, an order
// beyond the third.
constexpr double kUnavailable = std::numeric_limits<double>::quiet_NaN();
// density_factor has cases only for orders 1 to 3 and answers 1.0 for anything else, so a higher
// order must be refused before it gets there. Raising this limit needs a new case in that function
// first.
constexpr int kMaxOrder = 3;

// The fluid's substances by CAS text, with the AGA8 component that stands for them.
struct Identification {
  const char* cas;
  // Counted from 1, because aga_number_of keeps 0 for a substance without a row. Users of the
  // number subtract 1 to index the component arrays.
  int aga;
};
constexpr std::array<Identification, 28> kIdentification = {{
    {"74-82-8", 1},    {"7727-37-9", 2},  {"124-38-9", 3},   {"74-84-0", 4},
    {"74-98-6", 5},    {"7732-18-5", 6},  {"7783-06-4", 7},  {"1333-74-0", 8},
    {"1333-74-0p", 8}, {"630-08-0", 9},   {"7782-44-7", 10}, {"75-28-5", 11},
    {"106-97-8", 12},  {"78-78-4", 13},   {"109-66-0", 14},  {"110-54-3", 15},
    {"142-82-5", 16},  {"111-65-9", 17},  {"111-84-2", 18},  {"124-18-5", 19},
    {"7440-59-7", 20}, {"7440-37-1", 21}, {"463-82-1", 13},  {"108-88-3", 16},
    {"71-43-2", 15},   {"74-85-1", 4},    {"115-07-1", 5},   {"106-98-9", 12},
}};

// Scans the whole table, so a later row would win over an earlier one with the same CAS text. A
// result of 0 makes prepare_aga8_model fail.
int aga_number_of(const CasNumber& cas) {
  int found = 0;
  for (const Identification& row : kIdentification)
    if (cas == CasNumber(row.cas)) found = row.aga;
  return found;
}

// Everything computed here depends on constants alone, so one pass serves all fluids and later
// calls return at once. The flag is set last, after every table is filled.
void build_tables() {
  AgaModelTables& t = aga_model_tables;
  if (t.built) return;
  const auto& c = aga8::kComponentParameters;
  // Binary parameters, default 1.
  using Pair = AgaModelTables::PairTable;
  Pair es{}, us{}, ks{}, gs{};
  for (int i = 0; i < kComponents; ++i)
    for (int j = 0; j < kComponents; ++j) es[i][j] = us[i][j] = ks[i][j] = gs[i][j] = 1.0;
  // The parameter rows count components from 1 and give each pair once. Writing both orders keeps
  // the matrices symmetric, so composition_step may look a pair up either way round.
  for (const aga8::PairParameters& p : aga8::kPairParameters) {
    const int i = p.i - 1, j = p.j - 1;
    es[i][j] = es[j][i] = p.e;
    us[i][j] = us[j][i] = p.u;
    ks[i][j] = ks[j][i] = p.k;
    gs[i][j] = gs[j][i] = p.g;
  }
  // The power 5/2 is half of the fifth power that composition_step builds: it squares the
  // mole-fraction sum of these values and later takes the fifth root.
  for (int i = 0; i < kComponents; ++i) {
    t.size_power[i] = std::pow(c[i].k, 2.5);
    t.energy_power[i] = std::pow(c[i].e, 2.5);
  }
  for (int i = 0; i < kComponents; ++i) {
    for (int j = 0; j < kComponents; ++j) {
      if (i == j) {
        t.size_pair[i][j] = t.energy_pair[i][j] = t.orientation_pair[i][j] = 0.0;
      } else {
        // A correction to the squared sum in composition_step, which already holds the pair's
        // cross product twice; hence the factor 2. A pair left at the default parameter 1 gives 1
        // - 1 = 0 and corrects nothing.
        t.size_pair[i][j] = 2.0 * (std::pow(ks[i][j], 5) - 1.0) * t.size_power[i] * t.size_power[j];
        t.energy_pair[i][j] =
            2.0 * (std::pow(us[i][j], 5) - 1.0) * t.energy_power[i] * t.energy_power[j];
        t.orientation_pair[i][j] = (gs[i][j] - 1.0) * (c[i].g + c[j].g);
      }
      const double eij = es[i][j] * std::sqrt(c[i].e * c[j].e);
      const double gij = gs[i][j] * (c[i].g + c[j].g) / 2.0;
      const double kk = std::pow(c[i].k * c[j].k, 1.5);
      // composition_step visits each unordered pair once, so an unlike pair carries its mirror
      // image here, while a like pair counts once.
      const double twice = i == j ? 1.0 : 2.0;
      for (int n = 0; n < kVirialTerms; ++n) {
        const aga8::Term& term = kEquationTerms[n];
        double bs = 1.0;
        // With a flag of 1 the factor reduces to the pair value itself, gij + 1 - 1 = gij; with 0
        // it is left out. The four factors below follow the same pattern.
        if (term.g != 0) bs *= gij + 1.0 - term.g;
        if (term.q != 0) bs *= c[i].q * c[j].q + 1.0 - term.q;
        if (term.f != 0) bs *= std::sqrt(c[i].f) * std::sqrt(c[j].f) + 1.0 - term.f;
        if (term.s != 0) bs *= c[i].s * c[j].s + 1.0 - term.s;
        if (term.w != 0) bs *= c[i].w * c[j].w + 1.0 - term.w;
        t.virial_pair[n][i][j] = twice * kk * std::pow(eij, term.u) * bs;
      }
    }
  }
  t.built = true;
}

// Mole fractions of the fluid's components summed per AGA8 component: two substances that
// the standard describes by one component (ethane and ethylene) count as that component.
struct AgaComposition {
  std::array<double, kComponents> x{};
  std::array<int, kComponents> present{};  // AGA8 indices (0-based) with x > 0
  int n = 0;
};

// The composition step; false (and the state marked invalid) without a usable composition.
bool composition_step(const double* x) {
  AgaMixtureState& st = aga_mixture_state;
  // Cleared before any check, so that each early return leaves the shared state marked invalid
  // even when some of its arrays have already been overwritten.
  st.valid = false;
  const int nc = component_selection.nc;
  if (nc < 1 || nc > kMaxComponents || !aga8_model_prepared()) return false;
  double s = 0.0;
  for (int i = 0; i < nc; ++i) s += x[i];
  // Written as a negated comparison so that a NaN sum is rejected too.
  if (!(s > 0.0) || !std::isfinite(s)) return false;
  AgaComposition a;
  for (int i = 0; i < nc; ++i) {
    // The input need not sum to 1: amounts 2 and 6 become 0.25 and 0.75.
    const double xn = x[i] / s;
    st.x_normalized[i] = xn;
    if (xn < 0.0) return false;
    a.x[aga_component_map.aga_index[i] - 1] += xn;
  }
  for (int k = 0; k < kComponents; ++k)
    if (a.x[k] > 0.0) a.present[a.n++] = k;

  const AgaModelTables& t = aga_model_tables;
  const auto& c = aga8::kComponentParameters;
  double ks = 0.0, us = 0.0, g = 0.0, q = 0.0, f = 0.0;
  for (int m = 0; m < a.n; ++m) {
    const int i = a.present[m];
    const double xi = a.x[i];
    ks += xi * t.size_power[i];
    us += xi * t.energy_power[i];
    g += xi * c[i].g;
    q += xi * c[i].q;
    f += xi * xi * c[i].f;
  }
  // Starts from the squared sums, which contain every pair at its default; the loop below adds the
  // corrections for unlike pairs.
  double k5 = ks * ks, u5 = us * us;
  std::array<double, kVirialTerms> bsum{};
  for (int m = 0; m < a.n; ++m) {
    const int i = a.present[m];
    for (int l = m; l < a.n; ++l) {
      const int j = a.present[l];
      const double xij = a.x[i] * a.x[j];
      if (l != m) {
        k5 += xij * t.size_pair[i][j];
        u5 += xij * t.energy_pair[i][j];
        g += xij * t.orientation_pair[i][j];
      }
      for (int n = 0; n < kVirialTerms; ++n) bsum[n] += xij * t.virial_pair[n][i][j];
    }
  }
  const double k = std::pow(k5, 0.2);
  const double u = std::pow(u5, 0.2);
  if (!(k > 0.0) || !(u > 0.0)) return false;
  st.mixture_size = k;
  const double k3 = k * k * k;
  // Dividing by the cubed size lets the coefficient multiply the reduced density Dr = d K^3
  // instead of d, since B d = (B / K^3) Dr.
  for (int n = 0; n < kVirialTerms; ++n) st.b_coefficients[n] = kEquationTerms[n].a * bsum[n] / k3;
  // Index 12 is term 13. The entries below it are not written, so readers of c_coefficients must
  // start at 12 as well.
  for (int n = 12; n < kTerms; ++n) {
    const aga8::Term& term = kEquationTerms[n];
    double cn = term.a * std::pow(u, term.u);
    if (term.q != 0) cn *= q * q;
    if (term.g != 0) cn *= g;
    if (term.f != 0) cn *= f;
    st.c_coefficients[n] = cn;
  }
  st.valid = true;
  return true;
}

// r^m by repeated squaring, m >= 0.
double integer_power(double r, int m) {
  // For m = 5, binary 101, the result takes r and then r^4, skipping r^2.
  double result = 1.0;
  while (m > 0) {
    if (m & 1) result *= r;
    r *= r;
    m >>= 1;
  }
  return result;
}

// T^(-u) for u a multiple of 1/2, from r = T^(-1/2) and its inverse.
double temperature_power(double r, double inverse_r, double u) {
  // Doubling makes the exponent a whole number: u = 0.5 gives m = 1 and one factor r, while u =
  // -0.5 gives m = -1 and one factor inverse_r.
  const int m = static_cast<int>(std::lround(2.0 * u));
  return m >= 0 ? integer_power(r, m) : integer_power(inverse_r, -m);
}

// tau^n d^n/dtau^n of tau^u: u (u - 1) ... (u - n + 1).
double temperature_factor(double u, int itau) {
  // Order 0 leaves the empty product 1. For u = 2 the third order gives 2 * 1 * 0 = 0, as it
  // should for a square.
  double f = 1.0;
  for (int i = 0; i < itau; ++i) f *= u - i;
  return f;
}

// delta^n d^n/ddelta^n of Dr^b exp(-c Dr^k), divided by the term, with y = c k Dr^k.
double density_factor(int b, int k, double y, int idel) {
  // Each order follows from the one before by the product rule, with delta dy/ddelta = k y; that
  // is where the k y terms come from. With y = 0 and k = 0 the factors reduce to b, b (b - 1) and
  // b (b - 1)(b - 2).
  switch (idel) {
    case 1:
      return b - y;
    case 2:
      return (b - y) * (b - 1 - y) - k * y;
    case 3:
      return (b - y) * (b - 1 - y) * (b - 2 - y) - k * y * (3.0 * b - 3.0 * y - 3.0 + k);
    default:
      return 1.0;
  }
}

}  // namespace

bool prepare_aga8_model(int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  build_tables();
  AgaComponentMap& map = aga_component_map;
  const int nc = component_selection.nc;
  // Zero marks the map as unprepared until every component has been matched, so a failure midway
  // cannot leave a half-filled map that aga8_model_prepared accepts.
  map.nc = 0;
  if (nc < 1 || nc > kMaxComponents) {
    ierr = 1;
    herr.assign("[SETAGA error 1] no fluid is set up" + std::string(1, message_characters.null_char));
    ERROR_MESSAGE_TIDY(ierr, herr);
    return false;
  }
  for (int i = 1; i <= nc; ++i) {
    // The CAS store counts components from 1, the map from 0.
    const CasNumber& cas = component_cas_numbers.cas_number[i];
    map.aga_index[i - 1] = aga_number_of(cas);
    map.cas[i - 1] = cas;
    if (map.aga_index[i - 1] == 0) {
      ierr = 1;
      herr.assign("[SETAGA error 1] Not all requested fluids are available in AGA8, " +
                  std::string(cas.full()) + std::string(1, message_characters.null_char));
      ERROR_MESSAGE_TIDY(ierr, herr);
      return false;
    }
  }
  map.nc = nc;
  return true;
}

// Compares position by position, so a changed component, or the same ones in another order,
// requires prepare_aga8_model again.
bool aga8_model_prepared() {
  const AgaComponentMap& map = aga_component_map;
  const int nc = component_selection.nc;
  if (!aga_model_tables.built || map.nc != nc || nc < 1) return false;
  for (int i = 0; i < nc; ++i)
    if (!(map.cas[i] == component_cas_numbers.cas_number[i + 1])) return false;
  return true;
}

void AGA8_COMPOSITION_PARAMETERS(const double* x, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Tested first because composition_step also returns false for an unprepared model, and the two
  // cases carry different error numbers. Error 1 then covers its other refusals, a negative mole
  // fraction included.
  if (!aga8_model_prepared()) {
    ierr = 2;
    herr.assign("[AGA8 error 2] the AGA8 model is not set up for the fluid in effect" +
                std::string(1, message_characters.null_char));
  } else if (!composition_step(x)) {
    ierr = 1;
    herr.assign("[AGA8 error 1] the mole fractions do not sum to a positive number" +
                std::string(1, message_characters.null_char));
  }
  if (ierr != 0) ERROR_MESSAGE_TIDY(ierr, herr);
}

// Returns the derivative multiplied by tau^itau delta^idel. The composition step is repeated on
// each call, so no earlier call to AGA8_COMPOSITION_PARAMETERS is needed, and the shared state is
// overwritten.
double AGA8_RESIDUAL_HELMHOLTZ(int itau, int idel, double tau, double delta, const double* x) {
  if (itau < 0 || idel < 0 || itau > kMaxOrder || idel > kMaxOrder) return kUnavailable;
  if (!composition_step(x)) return kUnavailable;
  double tred = 0.0, dred = 0.0;
  REDUCING_PARAMETERS_MIXTURE(x, tred, dred);
  // At fixed composition T^(-u) is proportional to tau^u and Dr to delta. The scaled derivatives
  // are therefore the same in either variable, and the factors below need no chain-rule terms.
  const double t = tred / tau;
  const double d = dred * delta;
  // Zero density is accepted; a NaN in either variable fails these comparisons.
  if (!(t > 0.0) || !std::isfinite(t) || !(d >= 0.0)) return kUnavailable;
  const AgaMixtureState& st = aga_mixture_state;
  const double k = st.mixture_size;
  const double dr = d * k * k * k;

  // The array sizes limit the terms: powers of Dr up to 9 and, in decay, exponents k up to 4.
  std::array<double, 10> dr_power{};
  dr_power[0] = 1.0;
  for (std::size_t i = 1; i < dr_power.size(); ++i) dr_power[i] = dr_power[i - 1] * dr;
  std::array<double, 5> decay{};  // exp(-Dr^k)
  decay[0] = 1.0;
  for (int i = 1; i <= 4; ++i) decay[i] = std::exp(-dr_power[i]);
  const double r = 1.0 / std::sqrt(t);
  const double inverse_r = std::sqrt(t);

  double sum = 0.0;
  // The second virial terms and the linear parts of terms 13..18: Dr^1, no exponential.
  for (int n = 0; n < kVirialTerms; ++n) {
    const aga8::Term& term = kEquationTerms[n];
    // Terms 13 to 18 contribute twice: their C coefficient is subtracted here in the part linear
    // in Dr, and enters again with its own power and exponential in the next loop.
    const double coefficient = st.b_coefficients[n] - (n >= 12 ? st.c_coefficients[n] : 0.0);
    sum += coefficient * dr * temperature_power(r, inverse_r, term.u) *
           temperature_factor(term.u, itau) * density_factor(1, 0, 0.0, idel);
  }
  for (int n = 12; n < kTerms; ++n) {
    const aga8::Term& term = kEquationTerms[n];
    double value = st.c_coefficients[n] * temperature_power(r, inverse_r, term.u) *
                   dr_power[static_cast<std::size_t>(term.b)];
    // Without an exponential y stays 0, and density_factor gives the derivatives of the plain
    // power Dr^b.
    double y = 0.0;
    if (term.c != 0) {
      value *= decay[static_cast<std::size_t>(term.k)];
      y = term.k * dr_power[static_cast<std::size_t>(term.k)];
    }
    sum += value * temperature_factor(term.u, itau) * density_factor(term.b, term.k, y, idel);
  }
  return sum;
}

// Stores function pointers only; the residual still answers NaN until the prepare function has
// succeeded for the current fluid.
void install_aga8_model() {
  MixtureModels& m = installed::mixture_models;
  m.aga_residual = AGA8_RESIDUAL_HELMHOLTZ;
  m.aga_prepare = prepare_aga8_model;
}

}  // namespace vapron
