// HMX_ESTIMATE_PAIR and PR_ESTIMATE_BINARY_PARAMETERS: a pair's mixing parameters from the
// constants of its two fluids, where the mixing-parameter file gives none.
#include "properties/mixtures/pair_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "properties/mixtures/mixing_file.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/mixtures/pr_data.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using mixtures::report;

// Fluids whose mixtures the estimate does not describe.
constexpr std::array<std::string_view, 12> kRefused = {
    "7732-18-5", "7789-20-0", "7664-41-7", "7440-59-7", "1333-74-0",  "7782-39-0",
    "1333-74-0p", "67-56-1",  "64-17-5",   "7782-41-4", "7440-01-9", "7783-54-2"};

bool refused(int i) {
  for (std::string_view cas : kRefused)
    if (component_cas_numbers.cas_number[i] == cas) return true;
  return false;
}

void set_rule(int i, int j, std::string_view code) {
  auto& m = binary_pair_table.mixing_rule;
  m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)].assign(code);
  m[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)].assign(code);
}

MixingRuleValues& values(int i, int j) {
  return binary_pair_table
      .pair_parameter[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
}

void set_source(int p, std::string_view text) {
  if (p >= 1 && p <= kMaxPairs) binary_pair_table.pair_source_text[static_cast<std::size_t>(p - 1)].assign(text);
}

// ---- Peng-Robinson families -----------------------------------------------------------------

int family(int i) {
  const LongText& f = component_header_texts.family_text[i];
  const CasNumber& cas = component_cas_numbers.cas_number[i];
  const bool alkane = f == "br-alkane" || f == "n-alkane";
  if (alkane) return component_constants.wmas[i] < 227.0 ? 1 : 5;
  if (f == "napthene") return 2;
  if (f == "br-alkene" || f == "n-alkene") return 3;
  if (f == "aromatic") return 4;
  if (cas == "124-38-9") return 6;
  if (cas == "7727-37-9") return 7;
  if (cas == "7783-06-4") return 8;
  if (cas == "74-86-2") return 9;
  if (f == "other") return 10;
  return 0;
}

// Coefficient set of a pair of families 1..9 (0: none).
constexpr int kSetOf[9][9] = {
    {1, 1, 2, 3, 4, 5, 7, 8, 10}, {1, 1, 0, 3, 0, 5, 0, 0, 0},  {2, 0, 2, 3, 4, 6, 7, 8, 9},
    {3, 3, 3, 3, 0, 6, 7, 12, 11}, {4, 0, 4, 0, 0, 4, 0, 0, 0}, {5, 5, 6, 6, 4, 0, 12, 13, 0},
    {7, 0, 7, 7, 0, 12, 0, 14, 0}, {8, 0, 8, 12, 0, 13, 14, 0, 0}, {10, 0, 9, 11, 0, 0, 0, 0, 0}};

// The single-precision coefficients c1..c5 of sets 1..14, widened.
constexpr double kSets[14][5] = {
    {1.0410000085830688, 0.10999999940395355, -0.040300000458955765, 0.036699999123811722, 0.0},
    {1.0169999599456787, -0.41699999570846558, -0.012400000356137753, 0.085199996829032898, 0.0},
    {1.0249999761581421, 0.31700000166893005, -0.038499999791383743, -0.025800000876188278, 0.0},
    {0.82300001382827759, 0.0, 0.067299999296665192, 0.0, -0.0051000001840293407},
    {0.88300001621246338, 0.0, 0.0023000000510364771, 0.0, 0.0},
    {0.94800001382827759, 0.0, -0.0083999997004866600, 0.0, 0.0},
    {0.98199999332427979, 0.0, -0.024100000038743019, 0.0, 0.0},
    {0.90700000524520874, 0.0, 0.010900000110268593, 0.0, 0.0},
    {1.0900000333786011, 0.0, -0.14350000023841858, 0.0, 0.0},
    {0.85500001907348633, 0.0, 0.0, 0.0, 0.0},
    {0.96499997377395630, 0.0, 0.0, 0.0, 0.0},
    {1.0160000324249268, 0.0, 0.0, 0.0, 0.0},
    {0.89399999380111694, 0.0, 0.0, 0.0, 0.0},
    {0.84799998998641968, 0.0, 0.0, 0.0, 0.0}};

double& fprk(int i, int j) {
  return pr_binary_parameters
      .fprkij[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)][0];
}

}  // namespace

void HMX_ESTIMATE_PAIR(int i, int j, int p, int& ierr, ErrorText& herr) {
  set_rule(i, j, "LJ6");
  if (refused(i) || refused(j)) {
    report(117,
           "[SETUP error 117] Estimation of mixing parameters is not possible for most mixtures "
           "containing water, heavy water, helium, hydrogen, parahydrogen, deuterium, neon, "
           "ammonia, fluorine, methanol, or ethanol.",
           ierr, herr);
    set_source(p, "Estimation of mixing parameters is not possible for this mixture.");
    return;
  }
  const ComponentConstants& c = component_constants;
  const auto ratio = [&](int k) { return c.tcrit[k] / (c.pcrit[k] * c.accen[k]); };
  int a = j, b = i;
  if (std::abs(c.dipole[i] - c.dipole[j]) >= 1e-5) {
    if (c.dipole[i] < c.dipole[j]) a = i, b = j;
  } else if (ratio(i) > ratio(j)) {
    a = i, b = j;
  }
  double tr = c.tcrit[a] / c.tcrit[b];
  const double pr = c.pcrit[a] / c.pcrit[b];
  const double wr = c.accen[a] / c.accen[b];
  double r = tr / pr / wr;
  if (r > 5.0 && std::abs(wr) < 0.1 && tr > 0.75 && tr < 1.25) {
    const double tr_old = tr;
    tr = 1.0 / tr;
    r = (1.0 / tr_old) / (1.0 / pr) / (1.0 / wr);
  }
  const double k = (40.4 - 25.03 * std::pow(2.0, r)) / tr;
  // Zero acentric factors, critical pressures or temperatures leave no ratio to work from.
  if (!std::isfinite(k)) {
    values(i, j).fill(0.0);
    values(j, i).fill(0.0);
    report(117,
           "[SETUP error 117] No mixture data are available for one or more binary pairs in the "
           "specified mixture, and their critical constants and acentric factors do not allow "
           "an estimate.",
           ierr, herr);
    set_source(p, "Estimation of mixing parameters is not possible for this mixture.");
    return;
  }
  report(-117,
         "[SETUP warning -117] No mixture data are available for one or more binary pairs in "
         "the specified mixture. The mixing parameters have been estimated.",
         ierr, herr);
  set_source(p,
             "No mixture data are available for this binary pair. The mixing parameters have "
             "been estimated.");
  const MixingRuleValues v = {k, 0.0, 0.0, 1.0, 1.0, 0.0};
  values(i, j) = v;
  values(j, i) = v;
  if (std::abs(k) > 200.0) {
    values(i, j)[0] = values(j, i)[0] = std::clamp(k, -500.0, 500.0);
    report(117,
           "[SETUP error 117] No mixture data are available for one or more binary pairs in the "
           "specified mixture. The mixture is outside the range of the model and calculations "
           "will not be made.",
           ierr, herr);
  }
}

void PR_ESTIMATE_BINARY_PARAMETERS(int i, int j, int /*p*/, int& ierr, ErrorText& herr) {
  auto& f = pr_binary_parameters.fprkij;
  f[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)].fill(0.0);
  f[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)].fill(0.0);
  ierr = 0;
  if (i != j) {
    const ComponentConstants& c = component_constants;
    const SlotArray<double>& w = pr_component_data.acnpr;
    const int fi = family(i), fj = family(j);
    const int set = fi >= 1 && fi <= 9 && fj >= 1 && fj <= 9 ? kSetOf[fi - 1][fj - 1] : 0;
    double k = 0.0;
    if (set == 0) {
      ierr = -117;
    } else {
      const double* s = kSets[set - 1];
      const double dw = std::abs(w[i] - w[j]);
      double dr = c.dcrit[i] / c.dcrit[j];
      if (dr < 1.0) dr = 1.0 / dr;
      k = 1.0 - (s[0] + s[1] * dw) - (s[2] + s[3] * dw) * dr - s[4] * dr * dr;
    }
    const CasNumber& ci = component_cas_numbers.cas_number[i];
    const CasNumber& cj = component_cas_numbers.cas_number[j];
    if (ci == "1333-74-0" || cj == "1333-74-0") {
      const int o = ci == "1333-74-0" ? j : i;
      const double wo = w[o];
      const double tbr = c.tnbp[o] / c.tcrit[o];
      k = (2.437 * wo + 3.21) * wo + 0.1805 - ((3.5994 * wo + 0.5507) * wo + 0.1323) / tbr;
      ierr = 0;
    }
    const bool water_alkane =
        (ci == "7732-18-5" && component_header_texts.family_text[j] == "n-alkane") ||
        (cj == "7732-18-5" && component_header_texts.family_text[i] == "n-alkane");
    if (water_alkane) {
      const int alkane = ci == "7732-18-5" ? j : i;
      const double m = c.wmas[alkane];
      const int n = m > 0.0 && m < 1e6 ? (static_cast<int>(m) - 2) / 14 : 2;
      k = 0.5 - 0.00834 * (n - 2);
      ierr = 0;
    }
    // Constants that leave no finite value (a zero critical density or temperature): no
    // interaction, as for a pair without coefficients.
    if (!std::isfinite(k)) {
      k = 0.0;
      ierr = -117;
    }
    fprk(i, j) = k;
  }
  fprk(j, i) = fprk(i, j);
  if (ierr == -117)
    herr.assign(std::string("[SETUP error -117] Binary interaction parameters are not presently "
                            "available for this mixture; calculations will be made assuming "
                            "ideal solution behavior. ") +
                message_characters.null_char);
}

}  // namespace vapron
