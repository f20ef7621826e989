// The Peng-Robinson parameters of the components and of a composition.
#include <algorithm>
#include <cmath>

#include "properties/eos/composition_rules.h"
#include "properties/mixtures/peng_robinson.h"
#include "properties/mixtures/pr_data.h"

namespace vapron::peng_robinson {

Components components(double r) {
  Components k;
  k.nc = std::clamp(component_selection.nc, 0, kMaxComponents);
  const PrComponentData& d = pr_component_data;
  for (int i = 0; i < k.nc; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const int slot = i + 1;
    const double tc = d.tcpr[slot], pc = d.pcpr[slot], w = d.acnpr[slot];
    k.kappa[n] = 0.37464 + 1.54226 * w - 0.26992 * w * w;
    k.m[n] = 1.0 + k.kappa[n];
    // A component without constants adds nothing rather than a division by zero.
    const bool known = tc > 0.0 && pc > 0.0;
    k.s[n] = tc > 0.0 ? k.kappa[n] / std::sqrt(tc) : 0.0;
    k.ac[n] = known ? 0.45724 * r * r * tc * tc / pc : 0.0;
    k.b[n] = known ? 0.0778 * r * tc / pc : 0.0;
    k.c[n] = d.prcoef[static_cast<std::size_t>(slot)][0];
  }
  return k;
}

double pair_factor(const Components& k, int i, int j) {
  const double kij = pr_binary_parameters.fprkij[static_cast<std::size_t>(i)]
                                                [static_cast<std::size_t>(j)][0];
  return std::sqrt(k.ac[static_cast<std::size_t>(i)] * k.ac[static_cast<std::size_t>(j)]) *
         (1.0 - kij);
}

double Attraction::at(double t) const { return a0 - a1 * std::sqrt(t) + a2 * t; }
double Attraction::dt(double t) const { return a2 - a1 / (2.0 * std::sqrt(t)); }
double Attraction::dt2(double t) const { return a1 / (4.0 * t * std::sqrt(t)); }

Attraction attraction(const Components& k, const double* w) {
  Attraction a;
  for (int i = 0; i < k.nc; ++i)
    for (int j = 0; j < k.nc; ++j) {
      const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
      const double f = w[i] * w[j] * pair_factor(k, i, j);
      if (f == 0.0) continue;
      a.a0 += f * k.m[ui] * k.m[uj];
      a.a1 += f * (k.m[ui] * k.s[uj] + k.m[uj] * k.s[ui]);
      a.a2 += f * k.s[ui] * k.s[uj];
    }
  return a;
}

double covolume(const Components& k, const double* w) {
  double b = 0.0;
  for (int i = 0; i < k.nc; ++i) b += w[i] * k.b[static_cast<std::size_t>(i)];
  return b;
}

double translation_sum(const Components& k, const double* w) {
  double c = 0.0;
  for (int i = 0; i < k.nc; ++i) c += w[i] * k.c[static_cast<std::size_t>(i)];
  return c;
}

double translation(const Components& k, const double* x) {
  if (eos_model_codes.heos == "PR3") return 0.0;
  const int pure = pure_component_index(component_selection, x);
  if (pure >= 1 && pure <= k.nc) return k.c[static_cast<std::size_t>(pure - 1)];
  return translation_sum(k, x);
}

double gas_constant(const double* x) {
  return mixture_gas_constant(component_selection, component_constants, x);
}

}  // namespace vapron::peng_robinson
