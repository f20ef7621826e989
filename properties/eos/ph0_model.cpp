// Helmholtz-form ideal-gas model: reader and the reduced ideal-gas Helmholtz derivatives.
#include "properties/eos/ph0_model.h"

#include <cmath>

#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/ideal_gas.h"

namespace vapron {
namespace {

constexpr std::string_view kReader = "SETPH0";

// "PHG" data were fitted with the older gas constant 8.31451.
constexpr double kPhgFactor = 8.31451 / 8.314472;

// Beyond this b tau the cosh and sinh terms are replaced by their asymptotic forms.
constexpr double kHyperbolicLimit = 500.0;

struct Ph0Groups {
  int log_end, power_end, planck_end, cosh_end, sinh_end;
};

Ph0Groups groups_of(int i) {
  const IdealGasHelmholtzData& d = ideal_gas_helmholtz_data;
  const auto e = ideal_gas::group_ends<5>(
      {d.n_log[i], d.n_power[i], d.n_planck[i], d.n_cosh[i], d.n_sinh[i]}, kMaxPh0Terms);
  return {e[0], e[1], e[2], e[3], e[4]};
}

// Constant and linear terms are common, and pow gives exactly these values for them.
double power(double tau, double b) {
  if (b == 0.0) return 1.0;
  if (b == 1.0) return tau;
  return std::pow(tau, b);
}

using Ph0Pairs = std::array<double, kPh0CachedPairs>;

// Adds a term a ln f(y), y = b tau, f = cosh or sinh, given ln f, g = f'/f and h = dg/dy: its
// scaled derivatives are a ln f, a y g, a y^2 h and -2 a y^3 g h. ln f is formed without
// overflow, so (0,0) needs no cut-off (one at y would drop the -ln 2 of the asymptote and make
// the value jump); where cosh or sinh overflows, h is 0 and so are the higher derivatives.
void add_log_hyperbolic(double a, double y, double ln_f, double g, double h, Ph0Pairs& s) {
  const double ay = a * y;
  s[0] += a * ln_f;
  s[1] += ay * g;
  if (y < kHyperbolicLimit) s[2] += ay * y * h;
  s[3] -= 2.0 * ay * y * y * g * h;
}

// tau^itau d^itau alpha0 / d tau^itau for itau = 0..3 in one pass over the terms, each term's
// transcendental functions taken once; the (0,0) value includes ln delta.
Ph0Pairs tau_derivatives(int i, double tau, double delta) {
  const IdealGasHelmholtzData& data = ideal_gas_helmholtz_data;
  const Ph0Groups g = groups_of(i);
  const auto& a = data.ph0_coefficient[i];
  const auto& b = data.ph0_parameter[i];
  Ph0Pairs s = {std::log(delta), 0.0, 0.0, 0.0};
  if (g.log_end > 0) {
    const double ln_tau = std::log(tau);
    for (int k = 0; k < g.log_end; ++k) {
      const double ab = a[k] * b[k];
      s[0] += ab * ln_tau;
      s[1] += ab;
      s[2] -= ab;
      s[3] += 2.0 * ab;
    }
  }
  for (int k = g.log_end; k < g.power_end; ++k) {
    const double ap = a[k] * power(tau, b[k]);
    const double d1 = b[k] * ap;
    const double d2 = (b[k] - 1.0) * d1;
    s[0] += ap;
    s[1] += d1;
    s[2] += d2;
    s[3] += (b[k] - 2.0) * d2;
  }
  for (int k = g.power_end; k < g.planck_end; ++k) {
    const double y = b[k] * tau;
    const double e = std::exp(y);
    const double w = 1.0 / (1.0 - e);
    const double q = e * w;  // e / (1 - e)
    const double ay = a[k] * y;
    s[0] += a[k] * std::log1p(-e);
    s[1] -= ay * q;
    s[2] -= ay * y * q * w;
    s[3] -= ay * y * y * q * w * (1.0 + 2.0 * q);
  }
  for (int k = g.planck_end; k < g.cosh_end; ++k) {
    const double y = b[k] * tau;
    const double c = std::cosh(y);
    add_log_hyperbolic(a[k], y, ideal_gas::log_cosh(y), std::tanh(y), 1.0 / (c * c), s);
  }
  for (int k = g.cosh_end; k < g.sinh_end; ++k) {
    const double y = b[k] * tau;
    const double sh = std::sinh(y);
    add_log_hyperbolic(a[k], y, ideal_gas::log_sinh(y), 1.0 / std::tanh(y), -1.0 / (sh * sh), s);
  }
  return s;
}

bool read_section(int nread, int icomp, int& ierr, ErrorText& herr) {
  IdealGasHelmholtzData& d = ideal_gas_helmholtz_data;
  if (!ideal_gas::read_limits(nread, d.tmin[icomp], d.tmax[icomp], d.pmax[icomp], d.dmax[icomp],
                              kReader, ierr, herr))
    return false;

  // Counts are checked before any is stored, so the record never claims terms past the table.
  std::array<int, 8> n{};
  const bool new_layout = fluid_file_versions.file_version[icomp] >= 8.0;
  const std::size_t read_count = new_layout ? 8 : 3;
  std::array<fortran::ListItem, 8> count_items;
  for (std::size_t k = 0; k < read_count; ++k) count_items[k] = &n[k];
  if (!ideal_gas::read_item(nread, std::span(count_items.data(), read_count), kReader,
                            "term counts", ierr, herr) ||
      !ideal_gas::counts_fit(n, kMaxPh0Terms, kReader, ierr, herr))
    return false;
  SlotArray<int>* const fields[] = {&d.n_log,  &d.n_power,   &d.n_planck,  &d.n_cosh,
                                    &d.n_sinh, &d.n_spare_1, &d.n_spare_2, &d.n_spare_3};
  int total = 0;
  for (std::size_t k = 0; k < n.size(); ++k) {
    (*fields[k])[icomp] = n[k];
    total += n[k];
  }

  for (int k = 0; k < total; ++k) {
    const auto index = static_cast<std::size_t>(k);
    const fortran::ListItem term[] = {&d.ph0_coefficient[icomp][index],
                                      &d.ph0_parameter[icomp][index]};
    if (!ideal_gas::read_item(nread, term, kReader, "term" + fortran::i4(k + 1), ierr, herr))
      return false;
  }
  // ln(1 - exp(b tau)) needs b < 0 and ln sinh(b tau) b > 0 at every tau > 0.
  const Ph0Groups g = groups_of(icomp);
  const auto& b = d.ph0_parameter[icomp];
  for (int k = g.power_end; k < g.planck_end; ++k)
    if (!ideal_gas::term_usable(b[k] < 0.0, kReader, "Planck-Einstein exponent", k, b[k], ierr,
                                herr))
      return false;
  for (int k = g.cosh_end; k < g.sinh_end; ++k)
    if (!ideal_gas::term_usable(b[k] > 0.0, kReader, "sinh parameter", k, b[k], ierr, herr))
      return false;
  return true;
}

}  // namespace

void SETPH0(int nread, int icomp, const FixedText<12>& /*hcas*/, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  IdealGasHelmholtzData& d = ideal_gas_helmholtz_data;
  *ideal_gas_helmholtz_cache = IdealGasHelmholtzCache{};
  if (!SlotArray<double>::valid(icomp)) {
    ierr = 101;
    herr.assign("[SETPH0 error 101] component slot" + fortran::i4(icomp) + " out of range" +
                message_characters.null_char);
    return;
  }
  if (nread <= 0) {
    ideal_gas::built_in_not_found("[SETPH0 error] Input fluid (block data) not found", ierr, herr);
    return;
  }
  if (!read_section(nread, icomp, ierr, herr)) {
    // A half-read section evaluates as no terms at all.
    for (SlotArray<int>* n : {&d.n_log, &d.n_power, &d.n_planck, &d.n_cosh, &d.n_sinh, &d.n_spare_1,
                              &d.n_spare_2, &d.n_spare_3})
      (*n)[icomp] = 0;
  }
}

namespace {

// PH0PH0 of a valid slot at t > 0, on the records given.
double ph0_value(IdealGasHelmholtzCache& data, const ReducingParameters& reducing, bool phg,
                 int icomp, int itau, int idel, double t, double d) {
  double value = 0.0;
  if (!ideal_gas::fixed_pair("PH0PH0", itau, idel, value)) {
    // A property asks for several of these pairs at one state: a miss computes them all.
    const auto k = static_cast<std::size_t>(itau);
    // The density enters through ln(delta): relative, so that two dilute states never share
    // a logarithm.
    const double cached_d = data.cached_phi0_density[icomp][k];
    if (!(std::abs(t - data.cached_phi0_temperature[icomp][k]) < 1e-8 &&
          std::abs(d - cached_d) <= 1e-10 * std::abs(cached_d))) {
      data.cached_phi0[icomp] =
          tau_derivatives(icomp, reducing.tz[icomp] / t, d / reducing.rhoz[icomp]);
      data.cached_phi0_temperature[icomp].fill(t);
      data.cached_phi0_density[icomp].fill(d);
    }
    value = data.cached_phi0[icomp][k];
  }
  if (phg) value *= kPhgFactor;
  return value;
}

}  // namespace

double PH0PH0(int icomp, int itau, int idel, double t, double d) {
  if (!SlotArray<double>::valid(icomp) || t <= 0) return 0.0;
  IdealGasHelmholtzCache& data = thread_record(ideal_gas_helmholtz_cache).get();
  const ReducingParameters& reducing = thread_record(reducing_parameters);
  const bool phg = thread_record(eos_model_codes).cp0_code[icomp] == "PHG";
  return ph0_value(data, reducing, phg, icomp, itau, idel, t, d);
}

void ph0_pairs(int icomp, double t, double d, double d00, const int* itau, const int* idel,
               int n, double* out) {
  if (!SlotArray<double>::valid(icomp) || t <= 0) {
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    return;
  }
  IdealGasHelmholtzCache& data = thread_record(ideal_gas_helmholtz_cache).get();
  const ReducingParameters& reducing = thread_record(reducing_parameters);
  const bool phg = thread_record(eos_model_codes).cp0_code[icomp] == "PHG";
  for (int i = 0; i < n; ++i) {
    const double di = itau[i] == 0 && idel[i] == 0 ? d00 : d;
    out[i] = ph0_value(data, reducing, phg, icomp, itau[i], idel[i], t, di);
  }
}

}  // namespace vapron
