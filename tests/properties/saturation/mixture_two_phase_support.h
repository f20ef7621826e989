// Calls of the mixture two-phase solver with start values from Raoult's law, and the
// identities its states must meet: equal fugacities of every component and the mass balance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"

namespace vapron::two_phase_test {

using Composition = std::array<double, kMaxComponents>;

struct TwoPhase {
  double t = 0.0, p = 0.0, dl = 0.0, dv = 0.0;
  Composition x{}, y{};
  int ierr = 0;
  std::string herr;  // up to its NUL, without trailing blanks
};

inline int components() { return component_selection.nc; }

// SATGV from the given start.
inline TwoPhase satgv(const Composition& z, double vf, double value, int iform, int ityp,
                      int ispline, TwoPhase start) {
  TwoPhase s = start;
  ErrorText herr;
  SATGV(s.t, s.p, z.data(), vf, value, iform, ityp, ispline, s.dl, s.dv, s.x.data(), s.y.data(),
        s.ierr, herr);
  s.herr = std::string(herr.message());
  return s;
}

// Start values at the given temperature (ityp 1) or pressure (ityp 0): the Raoult's-law bubble
// point (vf below 1: x = z) or dew point (vf 1: y = z), with the phase densities at that state.
inline TwoPhase raoult_start(const Composition& z, double vf, int ityp, double t, double p) {
  TwoPhase s;
  s.t = t;
  s.p = p;
  const int kph = vf == 1.0 ? 2 : 1;
  Composition incipient{};
  int ierr = 0;
  ErrorText herr;
  if (ityp == 1)
    RAOULT_SATURATION_PRESSURE(t, z.data(), kph, s.p, incipient.data(), ierr, herr);
  else
    RAOULT_SATURATION_TEMPERATURE(p, z.data(), kph, s.t, incipient.data(), ierr, herr);
  EXPECT_LE(ierr, 0) << herr.message();
  s.x = kph == 1 ? z : incipient;
  s.y = kph == 1 ? incipient : z;
  TPRHO(s.t, s.p, s.x.data(), 1, 0, s.dl, ierr, herr);
  TPRHO(s.t, s.p, s.y.data(), 2, 0, s.dv, ierr, herr);
  return s;
}

inline TwoPhase solve(const Composition& z, double vf, int ityp, double t, double p,
                      int iform = 1) {
  return satgv(z, vf, 0.0, iform, ityp, 0, raoult_start(z, vf, ityp, t, p));
}

// The largest relative difference of the component fugacities of the two phases.
inline double fugacity_mismatch(const TwoPhase& s) {
  std::array<double, kMaxComponents> fl{}, fv{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_TDX(s.t, s.dl, s.x.data(), fl.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  FUGACITY_TDX(s.t, s.dv, s.y.data(), fv.data(), ierr, herr);
  EXPECT_EQ(ierr, 0) << herr.message();
  double worst = 0.0;
  for (int i = 0; i < components(); ++i)
    worst = std::max(
        worst, std::abs(fv[static_cast<std::size_t>(i)] / fl[static_cast<std::size_t>(i)] - 1.0));
  return worst;
}

// The largest |z_i - (1 - vf) x_i - vf y_i|, z taken as mole fractions that sum to 1 (the
// phase compositions do).
inline double mass_balance(const Composition& z, double vf, const TwoPhase& s) {
  double sum = 0.0, worst = 0.0;
  for (int i = 0; i < components(); ++i) sum += z[static_cast<std::size_t>(i)];
  for (int i = 0; i < components(); ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    worst = std::max(worst, std::abs(z[k] / sum - (1.0 - vf) * s.x[k] - vf * s.y[k]));
  }
  return worst;
}

}  // namespace vapron::two_phase_test
