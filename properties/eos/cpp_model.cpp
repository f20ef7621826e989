// Heat-capacity ideal-gas model: reader, cp0, its two integrals and the Helmholtz derivatives.
#include "properties/eos/cpp_model.h"

#include <cmath>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/ideal_gas.h"

namespace vapron {
namespace {

constexpr std::string_view kReader = "SETCPP";

// From these arguments on a term no longer adds to cp0; its exponentials would soon overflow.
constexpr double kPlanckLimit = 200.0;
// cosh(700) is about 5e303 and still a finite double; the exponentials behind cosh and sinh
// overflow from about 710.
constexpr double kHyperbolicLimit = 700.0;

// Index ranges of the four groups of a slot.
struct CpGroups {
  // Ends are cumulative and exclusive, and each group starts where the one before it ends: counts
  // of 2, 3, 1 and 1 give 2, 5, 6 and 7.
  int poly_end, planck_end, cosh_end, sinh_end;
};

CpGroups groups_of(int i) {
  const IdealGasCpData& d = ideal_gas_cp_data;
  const auto e = ideal_gas::group_ends<4>(
      {d.ntermc[i], d.nterme[i], d.ntermcosh[i], d.ntermsinh[i]}, kMaxCpTerms);
  return {e[0], e[1], e[2], e[3]};
}

// The slot's data needed for one evaluation at T.
struct CpTerms {
  // Indexes the slot without checking it, so callers test the slot first. The arrays are held by
  // reference into the thread's record; Tr, Cred and T0 are copied.
  explicit CpTerms(int i)
      : d(ideal_gas_cp_data),
        g(groups_of(i)),
        c(d.cpc0[i]),
        t(d.xkc0[i]),
        dk(d.hyperbolic_multiplier[i]),
        ek(d.hyperbolic_exponent[i]),
        pk(d.hyperbolic_power[i]),
        tr(d.tredcp[i]),
        cred(d.credcp[i]),
        t0(reference_states.ref_temperature[i]) {}
  // Must stay the first member: members are initialised in declaration order, and the references
  // below are bound through d.
  const IdealGasCpData& d;
  CpGroups g;
  const std::array<double, kMaxCpTerms>& c;
  const std::array<double, kMaxCpTerms>& t;
  const std::array<double, kMaxCpTerms>& dk;
  const std::array<double, kMaxCpTerms>& ek;
  const std::array<double, kMaxCpTerms>& pk;
  double tr, cred, t0;
};

// A temperature that is not a number fails t > 0 too, so the evaluation routines answer 0 for it.
bool usable(int icomp, double t) { return SlotArray<double>::valid(icomp) && t > 0; }

// c x^t f(z)^p with z = d x^e, f = cosh or sinh, summed over [first, last).
double hyperbolic_cp(const CpTerms& s, int first, int last, double x, double (*f)(double)) {
  double sum = 0.0;
  for (int k = first; k < last; ++k) {
    const double z = s.dk[k] * std::pow(x, s.ek[k]);
    // The files give negative powers: beyond the limit the term has vanished.
    if (z < kHyperbolicLimit) sum += s.c[k] * std::pow(x, s.t[k]) * std::pow(f(z), s.pk[k]);
  }
  return sum;
}

// Integral from T0 to T of the polynomial terms times T^q, q = 0 (enthalpy) or -1 (entropy):
// c (T^m - T0^m) / (m Tr^t) with m = t + 1 + q, and c Tr^(1+q) ln(T/T0) when m is about 0.
double polynomial_integral(const CpTerms& s, double temp, int q) {
  // For a constant term (t = 0) with c = 4, T0 = 300 and T = 400, q = 0 has m = 1 and gives 4 *
  // 100 = 400, while q = -1 has m = 0 and gives 4 ln(400/300) = 1.151.
  double sum = 0.0;
  for (int k = 0; k < s.g.poly_end; ++k) {
    const double m = s.t[k] + 1.0 + q;
    // At m = 0 the power form is 0/0, so its limit, the logarithm, is used in a narrow band around
    // it.
    if (std::abs(m) < 1e-6)
      sum += s.c[k] * (q == 0 ? s.tr : 1.0) * std::log(temp / s.t0);
    else
      sum += s.c[k] * (std::pow(temp, m) - std::pow(s.t0, m)) / (m * std::pow(s.tr, s.t[k]));
  }
  return sum;
}

// T d(term)/dT of the heat-capacity terms, in units of Cred.
double log_derivative_sum(const CpTerms& s, double temp) {
  const double x = temp / s.tr;
  double sum = 0.0;
  for (int k = 0; k < s.g.poly_end; ++k)
    if (std::abs(s.t[k]) > 1e-10) sum += s.c[k] * s.t[k] * std::pow(x, s.t[k]);
  for (int k = s.g.poly_end; k < s.g.planck_end; ++k) {
    const double u = s.t[k] / temp;
    if (u >= kPlanckLimit) continue;
    const double eu = std::exp(u);
    // With f = u^2 e^u / (1 - e^u)^2 and u = theta/T, T df/dT equals -u df/du. The inner 2 e^u /
    // (1 - e^u) comes from differentiating the squared denominator.
    const double one_minus = 1.0 - eu;
    sum += -s.c[k] * u * eu * (2.0 * u + u * u * (1.0 + 2.0 * eu / one_minus)) /
           (one_minus * one_minus);
  }
  for (int k = s.g.planck_end; k < s.g.cosh_end; ++k) {
    // As T dz/dT = e z, the logarithmic derivative of x^t cosh(z)^p is t + p e z tanh(z). No
    // cut-off is needed for negative powers: an overflowed cosh raised to p gives 0 while tanh
    // stays at 1.
    const double z = s.dk[k] * std::pow(x, s.ek[k]);
    sum += s.c[k] * std::pow(x, s.t[k]) * std::pow(std::cosh(z), s.pk[k]) *
           (s.t[k] + s.pk[k] * s.ek[k] * z * std::tanh(z));
  }
  for (int k = s.g.cosh_end; k < s.g.sinh_end; ++k) {
    // Same derivation as for cosh, but the logarithmic derivative of sinh is 1/tanh, hence the
    // division.
    const double z = s.dk[k] * std::pow(x, s.ek[k]);
    sum += s.c[k] * std::pow(x, s.t[k]) * std::pow(std::sinh(z), s.pk[k]) *
           (s.t[k] + s.pk[k] * s.ek[k] * z / std::tanh(z));
  }
  return sum;
}

// Reads one item per term, its values going to the arrays in the order given, so that order is the
// column order of the file. A failure stops at once and leaves the terms already read in place.
bool read_terms(int unit, int first, int last, std::span<CpTermArray* const> arrays, int icomp,
                std::string_view kind, int& ierr, ErrorText& herr) {
  // Five is the longest term, a hyperbolic one; a longer list of arrays would overrun this buffer.
  std::array<fortran::ListItem, 5> items;
  for (int k = first; k < last; ++k) {
    for (std::size_t a = 0; a < arrays.size(); ++a)
      items[a] = &(*arrays[a])[icomp][static_cast<std::size_t>(k)];
    // The number counts through the whole slot, not within the group: after two polynomial terms
    // the first Planck-Einstein term is reported as term 3.
    const std::string what = std::string(kind) + " term" + fortran::i4(k + 1);
    if (!ideal_gas::read_item(unit, std::span(items.data(), arrays.size()), kReader, what, ierr,
                              herr))
      return false;
  }
  return true;
}

bool terms_usable(int icomp, const CpGroups& g, int& ierr, ErrorText& herr);

// The reads consume the unit in sequence, so their order is the layout of the section: limits,
// reducing values, counts, then the terms group by group. A false return leaves the slot partly
// filled, and SETCPP then clears its term counts.
bool read_section(int nread, int icomp, int& ierr, ErrorText& herr) {
  IdealGasCpData& d = ideal_gas_cp_data;
  if (!ideal_gas::read_limits(nread, d.tmin[icomp], d.tmax[icomp], d.pmax[icomp], d.dmax[icomp],
                              kReader, ierr, herr))
    return false;
  const fortran::ListItem reducing[] = {&d.tredcp[icomp], &d.credcp[icomp]};
  if (!ideal_gas::read_item(nread, reducing, kReader, "reducing parameters", ierr, herr))
    return false;

  // Counts are checked before any is stored, so the record never claims terms past the table.
  std::array<int, 7> n{};
  // Files below 6.099 give only the polynomial and Planck-Einstein counts; the other five keep the
  // zeros of n.
  const bool new_layout = fluid_file_versions.file_version[icomp] >= 6.099;
  const std::span<int> read_counts(n.data(), new_layout ? 7 : 2);
  std::array<fortran::ListItem, 7> count_items;
  for (std::size_t k = 0; k < read_counts.size(); ++k) count_items[k] = &read_counts[k];
  if (!ideal_gas::read_item(nread, std::span(count_items.data(), read_counts.size()), kReader,
                            "term counts", ierr, herr) ||
      !ideal_gas::counts_fit(std::span(n.data(), 4), kMaxCpTerms, kReader, ierr, herr))
    return false;
  d.ntermc[icomp] = n[0];
  d.nterme[icomp] = n[1];
  d.ntermcosh[icomp] = n[2];
  d.ntermsinh[icomp] = n[3];
  d.ntermx1[icomp] = n[4];
  d.ntermx2[icomp] = n[5];
  d.ntermx3[icomp] = n[6];

  // Has to follow the stores above, since groups_of takes the counts from the record.
  const CpGroups g = groups_of(icomp);
  CpTermArray* const pair[] = {&d.cpc0, &d.xkc0};
  CpTermArray* const hyperbolic[] = {&d.cpc0, &d.xkc0, &d.hyperbolic_multiplier,
                                     &d.hyperbolic_exponent, &d.hyperbolic_power};
  return read_terms(nread, 0, g.poly_end, pair, icomp, "polynomial", ierr, herr) &&
         read_terms(nread, g.poly_end, g.planck_end, pair, icomp, "Planck-Einstein", ierr, herr) &&
         read_terms(nread, g.planck_end, g.cosh_end, hyperbolic, icomp, "cosh", ierr, herr) &&
         read_terms(nread, g.cosh_end, g.sinh_end, hyperbolic, icomp, "sinh", ierr, herr) &&
         terms_usable(icomp, g, ierr, herr);
}

// Every term divides by its temperature parameter somewhere: a zero one gives no number.
bool terms_usable(int icomp, const CpGroups& g, int& ierr, ErrorText& herr) {
  const IdealGasCpData& d = ideal_gas_cp_data;
  // Planck-Einstein terms use theta/T without Tr, so a slot holding nothing else may have Tr = 0;
  // the T/Tr formed in the evaluations is then never used.
  if (g.poly_end > 0 || g.sinh_end > g.planck_end)
    if (!ideal_gas::term_usable(d.tredcp[icomp] != 0.0, kReader, "reducing temperature", 0,
                                d.tredcp[icomp], ierr, herr))
      return false;
  // A zero temperature would make u = 0 and the cp0 term 0/0.
  for (int k = g.poly_end; k < g.planck_end; ++k)
    if (!ideal_gas::term_usable(d.xkc0[icomp][k] != 0.0, kReader,
                                "Planck-Einstein temperature", k, d.xkc0[icomp][k], ierr, herr))
      return false;
  // The integrals of both hyperbolic groups divide by this multiplier.
  for (int k = g.planck_end; k < g.sinh_end; ++k)
    if (!ideal_gas::term_usable(d.hyperbolic_multiplier[icomp][k] != 0.0, kReader,
                                "hyperbolic parameter", k, d.hyperbolic_multiplier[icomp][k],
                                ierr, herr))
      return false;
  return true;
}

}  // namespace

void reset_cpp_cache(int icomp) {
  if (!SlotArray<double>::valid(icomp)) return;
  IdealGasCpCache& d = *ideal_gas_cp_cache;
  d.cached_cp0[icomp] = 0.0;
  d.cached_cp0_integral[icomp] = 0.0;
  d.cached_cp0_over_t_integral[icomp] = 0.0;
  d.cached_cp_temperature[icomp] = 0.0;
}

void reset_cpp_cache_all() {
  for (int s = kMinSlot; s <= kMaxSlot; ++s) reset_cpp_cache(s);
}

void SETCPP(int nread, int icomp, const FixedText<12>& /*hcas*/, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Comes before the checks, so even a call that fails leaves no sums from earlier coefficients.
  reset_cpp_cache_all();
  if (!SlotArray<double>::valid(icomp)) {
    ierr = 101;
    herr.assign("[SETCPP error 101] component slot" + fortran::i4(icomp) + " out of range" +
                message_characters.null_char);
    return;
  }
  // Cleared first so that a fluid with fewer terms keeps no coefficients of the one before it.
  IdealGasCpData& d = ideal_gas_cp_data;
  for (CpTermArray* a :
       {&d.cpc0, &d.xkc0, &d.hyperbolic_multiplier, &d.hyperbolic_exponent, &d.hyperbolic_power})
    (*a)[icomp].fill(0.0);
  if (nread <= 0) {
    ideal_gas::built_in_not_found("[SETCPP error] Fluid input not found", ierr, herr);
    return;
  }
  if (!read_section(nread, icomp, ierr, herr)) {
    // A half-read section evaluates as no terms at all.
    for (SlotArray<int>* n : {&d.ntermc, &d.nterme, &d.ntermcosh, &d.ntermsinh}) (*n)[icomp] = 0;
  }
}

double CPP_CP0(int icomp, double t) {
  if (!usable(icomp, t)) return 0.0;
  const CpTerms s(icomp);
  const double x = t / s.tr;
  double sum = 0.0;
  for (int k = 0; k < s.g.poly_end; ++k) sum += s.c[k] * std::pow(x, s.t[k]);
  for (int k = s.g.poly_end; k < s.g.planck_end; ++k) {
    const double u = s.t[k] / t;
    // At the limit the term is already down to about 5e-83 c.
    if (u >= kPlanckLimit) continue;
    const double eu = std::exp(u);
    // At T = theta, u = 1 and the term is 2.718 / 1.718^2 = 0.921 c; for T far above theta it
    // tends to c.
    sum += s.c[k] * u * u * eu / ((1.0 - eu) * (1.0 - eu));
  }
  sum += hyperbolic_cp(s, s.g.planck_end, s.g.cosh_end, x, [](double z) { return std::cosh(z); });
  sum += hyperbolic_cp(s, s.g.cosh_end, s.g.sinh_end, x, [](double z) { return std::sinh(z); });
  return s.cred * sum;
}

double CPP_CP0_INTEGRAL(int icomp, double t) {
  if (!usable(icomp, t)) return 0.0;
  const CpTerms s(icomp);
  double sum = polynomial_integral(s, t, 0);
  for (int k = s.g.poly_end; k < s.g.planck_end; ++k) {
    const double theta = s.t[k];
    if (theta / t >= kPlanckLimit) continue;
    const double e = std::exp(theta / t);
    const double e0 = std::exp(theta / s.t0);
    // -(1 + e) / (2 (1 - e)) equals 1/(e - 1) + 1/2, and the halves cancel between T and T0. What
    // remains is c theta (1/(e - 1) - 1/(e0 - 1)).
    sum += -0.5 * s.c[k] * theta * ((1.0 + e) / (1.0 - e) - (1.0 + e0) / (1.0 - e0));
  }
  // The hyperbolic integrals are those of c T^-2 cosh(d/T)^-2 and c T^-2 sinh(d/T)^-2.
  for (int k = s.g.planck_end; k < s.g.cosh_end; ++k) {
    const double dk = s.dk[k];
    // The derivative of tanh(d/T) is -d T^-2 cosh(d/T)^-2; the minus sign puts the T0 value first.
    sum += (s.c[k] / dk) * (std::tanh(dk / s.t0) - std::tanh(dk / t));
  }
  for (int k = s.g.cosh_end; k < s.g.sinh_end; ++k) {
    const double dk = s.dk[k];
    // 1/tanh(d/T) rises with T, so here the value at T comes first.
    sum += (s.c[k] / dk) * (1.0 / std::tanh(dk / t) - 1.0 / std::tanh(dk / s.t0));
  }
  return s.cred * sum;
}

double CPP_CP0_OVER_T_INTEGRAL(int icomp, double t) {
  if (!usable(icomp, t)) return 0.0;
  const CpTerms s(icomp);
  double sum = polynomial_integral(s, t, -1);
  for (int k = s.g.poly_end; k < s.g.planck_end; ++k) {
    const double u = s.t[k] / t;
    if (u >= kPlanckLimit) continue;
    const double u0 = s.t[k] / s.t0;
    const double eu = std::exp(u);
    const double eu0 = std::exp(u0);
    // For positive theta both 1 - eu0 and 1 - eu are negative, so their ratio is positive and the
    // logarithm exists.
    sum += s.c[k] *
           (std::log((1.0 - eu0) / (1.0 - eu)) + u * eu / (eu - 1.0) - u0 * eu0 / (eu0 - 1.0));
  }
  // Written with overflow-free logarithms, these hold at any d/T: for large d/T the terms
  // tend to the finite integral from T0 down to 0 K.
  for (int k = s.g.planck_end; k < s.g.cosh_end; ++k) {
    const double dk = s.dk[k];
    const double y = dk / t;
    const double y0 = dk / s.t0;
    // Dividing cp0 by T leaves c T^-3 cosh(d/T)^-2. With y = d/T its integral is (c/d^2) (ln cosh
    // y - y tanh y), and y/d^2 = 1/(d T) gives the factors of the tanh terms.
    sum += (s.c[k] / (dk * dk)) * (ideal_gas::log_cosh(y) - ideal_gas::log_cosh(y0)) -
           (s.c[k] / (dk * t)) * std::tanh(y) + (s.c[k] / (dk * s.t0)) * std::tanh(y0);
  }
  for (int k = s.g.cosh_end; k < s.g.sinh_end; ++k) {
    const double dk = s.dk[k];
    const double y = dk / t;
    const double y0 = dk / s.t0;
    sum += (s.c[k] / (dk * t)) / std::tanh(y) - (s.c[k] / (dk * s.t0)) / std::tanh(y0) -
           (s.c[k] / (dk * dk)) * (ideal_gas::log_sinh(y) - ideal_gas::log_sinh(y0));
  }
  return s.cred * sum;
}

double PH0CPP(int icomp, int itau, int idel, double t, double d) {
  if (!usable(icomp, t)) return 0.0;
  IdealGasCpCache& data = *ideal_gas_cp_cache;
  // The negated test also refreshes when the cached temperature is not a number. All three sums
  // are renewed together, so they belong to one temperature.
  if (!(std::abs(t - data.cached_cp_temperature[icomp]) < 1e-8)) {
    data.cached_cp0[icomp] = CPP_CP0(icomp, t);
    data.cached_cp0_integral[icomp] = CPP_CP0_INTEGRAL(icomp, t);
    data.cached_cp0_over_t_integral[icomp] = CPP_CP0_OVER_T_INTEGRAL(icomp, t);
    data.cached_cp_temperature[icomp] = t;
  }
  double value = 0.0;
  if (ideal_gas::fixed_pair("PH0CPP", itau, idel, value)) return value;

  const double a = data.cached_cp0[icomp];
  const double b = data.cached_cp0_integral[icomp];
  // The cached sums hold no gas constant; dividing by R at each call means a change of R needs no
  // cache reset.
  const double r = current_gas_constant.r;
  switch (itau) {
    case 0: {
      // Only this case takes the logarithm of the density, so the others ignore d.
      if (d <= 0) return 0.0;
      const double t0 = reference_states.ref_temperature[icomp];
      const double d0 = reference_states.ref_density[icomp];
      // This is h/(RT) - 1 - s/R with both integrals taken from T0; at T = T0 and d = d0 it gives
      // -1.
      return b / (r * t) - 1.0 - data.cached_cp0_over_t_integral[icomp] / r +
             std::log(t * d / (t0 * d0));
    }
    case 1:
      return b / (r * t) - 1.0;
    case 2:
      // Equals -cv/R: cp0 = 2.5 R gives -1.5.
      return 1.0 - a / r;
    default: {
      const CpTerms s(icomp);
      // Follows from applying tau d/dtau = -T d/dT to 1 - cp0/R and subtracting twice that value.
      // A constant cp0 = 2.5 R gives 2 * 1.5 = 3. The slope sum is not cached and is formed anew
      // on each call.
      return 2.0 * (a / r - 1.0) + (s.cred / r) * log_derivative_sum(s, t);
    }
  }
}

}  // namespace vapron
