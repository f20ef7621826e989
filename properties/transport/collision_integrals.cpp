// Reduced collision integral Omega(2,2) of the dilute-gas terms, by the collision-integral code
// of the model's section, and the readers of the fitted forms.
#include "properties/setup/model_registry.h"
#include "properties/transport/collision_integrals.h"

#include <algorithm>
#include <cmath>

#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/transport_support.h"

namespace vapron {

namespace {

constexpr double kTiny = 1e-20;
constexpr int kSkippedLines = 4;  // limits that the forms do not use

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Both sections: four lines that the forms do not use, then the term count.
bool term_count(SectionReader& r, int& n) {
  // The chain stops at the first step that fails. The count is held to kCollisionMaxTerms because
  // the callers use it to index arrays of that size.
  return r.usable() && r.skip(kSkippedLines) && r.values(n) &&
         r.count(n, kCollisionMaxTerms, "terms");
}

}  // namespace

// Sums b * u^e over the slot's terms with u = ln(t / epsk) and returns exp(sum), so a slot without
// terms gives exp(0) = 1.
double COLLISION_INTEGRAL_CI1(int icomp, double t, double epsk) {
  if (!SlotArray<int>::valid(icomp)) return 1.0;
  const CollisionIntegralData& c = collision_integral_data;
  // At t = epsk the logarithm is 0, and for t = 0 or a negative ratio it is not finite; the test
  // below turns these cases into kTiny as well.
  double u = std::abs(epsk) > kTiny ? std::log(t / epsk) : kTiny;
  // A negative exponent must never meet 0.
  if (std::abs(u) < kTiny || !std::isfinite(u)) u = kTiny;
  const int n = std::min(c.ci1_term_count[icomp], kCollisionMaxTerms);
  double sum = 0.0;
  // The exponents are integers, so pow stays defined for the negative u of t below epsk.
  for (int k = 0; k < n; ++k)
    sum += c.ci1_coefficients[icomp][at(k)] * std::pow(u, c.ci1_exponents[icomp][at(k)]);
  return std::exp(sum);
}

double COLLISION_INTEGRAL_CI2(int icomp, double t, double epsk) {
  if (!SlotArray<int>::valid(icomp)) return 1.0;
  const CollisionIntegralData& c = collision_integral_data;
  const double tt = t > 0.0 ? std::cbrt(epsk / t) : 1.0;
  const int n = std::min(c.ci2_term_count[icomp], kCollisionMaxTerms);
  double sum = 0.0;
  // The powers fall from 3 through 0 into negative ones. With t = 8 epsk, tt is 0.5 and the first
  // five coefficients are weighted by 0.125, 0.25, 0.5, 1 and 2.
  for (int k = 1; k <= n; ++k) sum += c.ci2_coefficients[icomp][at(k - 1)] * std::pow(tt, 4 - k);
  // The sum is the reciprocal of the integral. An empty sum or a NaN fails the comparison and
  // gives 1.
  return std::abs(sum) > kTiny ? 1.0 / sum : 1.0;
}

double COLLISION_INTEGRAL(int icomp, double t, double epsk, const ModelCode& code) {
  if (code == "CI1") return COLLISION_INTEGRAL_CI1(icomp, t, epsk);
  if (code == "CI2") return COLLISION_INTEGRAL_CI2(icomp, t, epsk);
  if (code == "CI0" && std::abs(epsk) > kTiny) return LJ_COLLISION_INTEGRAL(2, 2, t / epsk);
  return 1.0;
}

void SETCI1(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETCI1", nread, hcasno, ierr, herr);
  int n = 0;
  if (!term_count(r, n)) return;
  // Terms are collected in zeroed locals and stored only after every line was read, so a section
  // that fails midway leaves the slot's earlier fit intact.
  std::array<double, kCollisionMaxTerms> b{};
  std::array<int, kCollisionMaxTerms> e{};
  for (int k = 0; k < n; ++k)
    if (!r.values(b[at(k)], e[at(k)])) return;
  // Tested only after reading, so the section's lines are consumed even when the slot cannot store
  // them.
  if (!SlotArray<int>::valid(icomp)) return;
  CollisionIntegralData& c = collision_integral_data;
  c.ci1_term_count[icomp] = n;
  c.ci1_coefficients[icomp] = b;
  c.ci1_exponents[icomp] = e;
}

void SETCI2(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETCI2", nread, hcasno, ierr, herr);
  int n = 0;
  if (!term_count(r, n)) return;
  std::array<double, kCollisionMaxTerms> a{};
  for (int k = 0; k < n; ++k)
    if (!r.values(a[at(k)])) return;
  if (!SlotArray<int>::valid(icomp)) return;
  CollisionIntegralData& c = collision_integral_data;
  c.ci2_term_count[icomp] = n;
  c.ci2_coefficients[icomp] = a;
  c.ci2_spare[icomp].fill(0.0);
}

void install_collision_integrals() {
  installed::setup_services.ci1 = SETCI1;
  installed::setup_services.ci2 = SETCI2;
}

}  // namespace vapron
