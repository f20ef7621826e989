// Golden-section search along an isotherm for the density at which the enthalpy, the internal
// energy or the entropy is largest or smallest.
#include "properties/eos/api.h"

namespace vapron {

void ISOTHERM_EXTREMUM_SEARCH(double d1, double d2, int nsteps, bool lmax, const double* x,
                              double t, double, double, char kind, double& dopt, double& fopt,
                              int& ierr) {
  ierr = 0;
  const double sign = lmax ? 1.0 : -1.0;
  // sign times the property, so that the search is always for a maximum.
  auto f = [&](double d) {
    double v = 0.0;
    switch (kind) {
      case 'H':
        ENTHALPY_TDX(t, d, x, v);
        break;
      case 'E':
        INTERNAL_ENERGY_TDX(t, d, x, v);
        break;
      case 'S':
        ENTROPY_TDX(t, d, x, v);
        break;
      default:
        break;
    }
    return sign * v;
  };
  double a = d1, b = d2;
  double best_d = a + 0.61803398875 * (b - a);
  double best = f(best_d);
  for (int k = 0; k < nsteps; ++k) {
    // The best point stays 0.618 of the interval from a, whichever way the interval points.
    const double q = a + 0.38196601124999996 * (b - a);
    const double fq = f(q);
    if (fq > best) {
      b = best_d;
      best_d = q;
      best = fq;
    } else {
      a = b;
      b = q;
    }
  }
  dopt = 0.5 * (a + b);
  fopt = sign * best;
}

}  // namespace vapron
