// The composition derivatives of the residual Helmholtz energy that the mixture saturation,
// two-phase and critical-point solvers read after LN_FUGACITY_DERIVATIVES_TDX: one record per
// thread, overwritten by every call of that routine and of PARTIAL_RESIDUAL_HELMHOLTZ_TDX.
// Entry i-1 belongs to component i; only components with a positive mole fraction are ever
// computed. n d/dn_i is at constant T, total volume and the other amounts unless it says T, p.
// d/dx_i varies x_i alone, with the reducing functions in the quadratic form whose derivatives
// RDXHMX gives (off the simplex it differs from the form their values come from).
#pragma once

#include <array>

#include "platform/fixed_text.h"
#include "platform/thread_state.h"
#include "properties/storage.h"

namespace vapron {

struct CompositionDerivativeWork {
  using Vector = std::array<double, kMaxComponents>;
  using Matrix = std::array<Vector, kMaxComponents>;

  Vector delta_n_dalphar_delta_dn{};      // 1: delta n d/dn_i of d(alphar)/d(delta)
  Matrix n_d2nalphar_dn2{};               // 2: (i, j) n d2(n alphar)/dn_i dn_j
  Vector delta_d_n_dalphar_dn{};          // 3: delta d/d(delta) of n d(alphar)/dn_i
  Vector tau_d_n_dalphar_dn{};            // 4: tau d/d(tau) of n d(alphar)/dn_i
  Vector d_dnalphar_dn_dt{};              // 5: d/dT at D, x of d(n alphar)/dn_i (1/K)
  Vector dalphar_dx_t_rho{};              // 6: d(alphar)/dx_i at T, D
  Vector delta_dalphar_delta_dx_t_rho{};  // 7: delta d/dx_i at T, D of d(alphar)/d(delta)
  Vector n_dtred_dn_rel{};                // 8: (1/Tr) n dTr/dn_i
  Vector n_ddred_dn_rel{};                // 9: -(1/Dr) n dDr/dn_i
  Vector dalphar_dx{};                    // 10: d(alphar)/dx_i at tau, delta
  Vector n_dp_dn{};                       // 11: n dp/dn_i at T, V (kPa)
  Vector delta_dalphar_delta_dx{};        // 12: delta d/dx_i at tau, delta of d(alphar)/d(delta)
  Vector tau_dalphar_tau_dx{};            // 13: tau d/dx_i at tau, delta of d(alphar)/d(tau)
  Matrix d_n_dalphar_dn_dx{};             // 14: (i, j) d/dx_j at tau, delta of n d(alphar)/dn_i
  Matrix d_dnalphar_dn_dx_t_rho{};        // 15: (j, i) d/dx_j at T, D of d(n alphar)/dn_i
  Matrix d2alphar_dx2{};                  // 16: (i, j) d2(alphar)/dx_i dx_j at tau, delta
  Matrix dln_phi_dx{};                    // 17: (i, j) d(ln phi_j)/dx_i at T, p
  Matrix d_n_ddred_dn_dx{};               // 18: (i, j) d/dx_j of n dDr/dn_i (mol/L)
  Matrix d_n_dtred_dn_dx{};               // 19: (i, j) d/dx_j of n dTr/dn_i (K)
  Vector dp_dx{};                         // 20: dp/dx_i at T, D (kPa)
  Vector ln_x_phi{};                      // 21: ln(x_i phi_i)
  Vector dln_phi_dp{};                    // 22: d(ln phi_i)/dp at T, x (1/kPa)
  Vector dln_phi_dt{};                    // 23: d(ln phi_i)/dT at p, x (1/K)
  Matrix dln_f_dx{};                      // 24: (i, j) d(ln f_j)/dx_i at T, p
  Vector dln_f_dt_rho{};                  // 25: d(ln f_i)/dT at D, x (1/K)
  Vector dln_f_dv{};                      // 26: d(ln f_i)/dv at T, x (mol/L)
  Matrix n_dln_phi_dn{};                  // 27: (i, j) n d(ln phi_i)/dn_j at T, p
  Vector mu_temperature_term{};           // 28: R N_i + R T (5)_i - (11)_i dv/dT at p
  Vector n_drho_dn{};                     // 29: n dD/dn_i at T, p (mol/L)
};

VAPRON_LOCAL_TLS inline constinit thread_local CompositionDerivativeWork
    composition_derivative_work;

}  // namespace vapron
