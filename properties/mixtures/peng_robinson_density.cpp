// PR_DENSITY_ESTIMATE: the liquid-like and vapour-like density roots of the Peng-Robinson
// cubic in the compressibility factor at (t, p, x).
#include <array>
#include <cmath>
#include <span>

#include "properties/mixtures/api.h"
#include "properties/mixtures/peng_robinson.h"
#include "properties/numerics/api.h"

namespace vapron {
namespace {

constexpr double kNoRoot = 1e10;  // above the density solver's ceiling: no density

double density_of(double z, double rt_over_p, double c) {
  const double d = 1.0 / (rt_over_p * z - c);
  return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

}  // namespace

void PR_DENSITY_ESTIMATE(double t, double p, const double* x, double& dliq, double& dvap) {
  dliq = dvap = 0.0;
  if (!(t > 0.0) || !(p > 0.0) || !std::isfinite(t) || !std::isfinite(p)) {
    dliq = dvap = kNoRoot;
    return;
  }
  const double r = peng_robinson::gas_constant(x);
  const peng_robinson::Components k = peng_robinson::components(r);
  const double a = peng_robinson::attraction(k, x).at(t);
  const double b = peng_robinson::covolume(k, x);
  const double c = peng_robinson::translation(k, x);
  const double rt = r * t;
  const double aa = a * p / (rt * rt), bb = b * p / rt;
  const std::array<double, 3> coef = {bb * bb * bb + bb * bb - aa * bb,
                                      aa - 3.0 * bb * bb - 2.0 * bb, bb - 1.0};
  std::array<double, 3> z{};
  CUBIC_ROOTS(coef, z);
  dliq = density_of(z[0], rt / p, c);
  dvap = density_of(z[1], rt / p, c);
  // A root that the translation makes unphysical gives way to the other one.
  if (dliq == 0.0) dliq = dvap;
  if (dvap == 0.0) dvap = dliq;
  if (dliq == 0.0) dliq = dvap = kNoRoot;
}

}  // namespace vapron
