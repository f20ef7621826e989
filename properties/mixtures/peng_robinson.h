// The Peng-Robinson cubic's parameters, shared by its Helmholtz-energy, density and
// composition-derivative routines: per component ac_i, kappa_i, m_i = 1 + kappa_i,
// s_i = kappa_i / sqrt(Tc_i) and b_i; the attraction of a composition written as
// a(T) = a0 - a1 sqrt(T) + a2 T, so that every temperature derivative is exact; and the
// volume translation in effect.
#pragma once

#include <array>

#include "properties/storage.h"

namespace vapron::peng_robinson {

using Vector = std::array<double, kMaxComponents>;

struct Components {
  int nc = 0;
  Vector ac{}, kappa{}, m{}, s{}, b{}, c{};  // index i - 1 for slot i
};

// Slots 1..nc with gas constant r; c holds each slot's translation coefficient.
Components components(double r);

// sqrt(ac_i ac_j) (1 - k_ij), 0-based indices.
double pair_factor(const Components& k, int i, int j);

// The attraction a_ij(T) = pair_factor (m_i - s_i u)(m_j - s_j u), u = sqrt(T), summed with
// weights w_i w_j: a = a0 - a1 u + a2 u^2.
struct Attraction {
  double a0 = 0.0, a1 = 0.0, a2 = 0.0;
  double at(double t) const;     // a(T)
  double dt(double t) const;     // da/dT
  double dt2(double t) const;    // d2a/dT2
};
Attraction attraction(const Components& k, const double* w);

// sum w_i b_i and sum w_i c_i.
double covolume(const Components& k, const double* w);
double translation_sum(const Components& k, const double* w);

// The translation c_m of composition x that the model applies: none with heos "PR3", the
// pure component's coefficient for a pure composition, else the mole-fraction average.
double translation(const Components& k, const double* x);

// The gas constant of composition x, as the mixture routines use it.
double gas_constant(const double* x);

}  // namespace vapron::peng_robinson
