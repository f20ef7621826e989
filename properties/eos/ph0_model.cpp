// Helmholtz-form ideal-gas model: reader and the reduced ideal-gas Helmholtz derivatives.
#include "properties/eos/ph0_model.h"

#include <cmath>

#include "platform/fortran_format.h"
#include "properties/api.h"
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

// tau^itau d^itau alpha0 / d tau^itau of the temperature terms, itau = 0..3; the (0,0) value
// includes ln delta.
double tau_derivative(int i, int itau, double tau, double delta) {
  const IdealGasHelmholtzData& data = ideal_gas_helmholtz_data;
  const Ph0Groups g = groups_of(i);
  const auto& a = data.ph0_coefficient[i];
  const auto& b = data.ph0_parameter[i];
  double sum = 0.0;
  switch (itau) {
    case 0:
      sum = std::log(delta);
      for (int k = 0; k < g.log_end; ++k) sum += a[k] * b[k] * std::log(tau);
      for (int k = g.log_end; k < g.power_end; ++k) sum += a[k] * std::pow(tau, b[k]);
      for (int k = g.power_end; k < g.planck_end; ++k)
        sum += a[k] * std::log1p(-std::exp(b[k] * tau));
      // ln cosh and ln sinh are formed without overflow, so no cut-off is needed (a cut-off at
      // y would drop the -ln 2 of their asymptote and make the value jump).
      for (int k = g.planck_end; k < g.cosh_end; ++k) sum += a[k] * ideal_gas::log_cosh(b[k] * tau);
      for (int k = g.cosh_end; k < g.sinh_end; ++k) sum += a[k] * ideal_gas::log_sinh(b[k] * tau);
      return sum;
    case 1:
      for (int k = 0; k < g.log_end; ++k) sum += a[k] * b[k] / tau;
      for (int k = g.log_end; k < g.power_end; ++k) sum += a[k] * b[k] * std::pow(tau, b[k] - 1);
      for (int k = g.power_end; k < g.planck_end; ++k) {
        const double e = std::exp(b[k] * tau);
        sum -= a[k] * b[k] * e / (1.0 - e);
      }
      for (int k = g.planck_end; k < g.cosh_end; ++k) sum += a[k] * b[k] * std::tanh(b[k] * tau);
      for (int k = g.cosh_end; k < g.sinh_end; ++k) sum += a[k] * b[k] / std::tanh(b[k] * tau);
      return tau * sum;
    case 2:
      for (int k = 0; k < g.log_end; ++k) sum -= a[k] * b[k] / (tau * tau);
      for (int k = g.log_end; k < g.power_end; ++k)
        sum += a[k] * b[k] * (b[k] - 1) * std::pow(tau, b[k] - 2);
      for (int k = g.power_end; k < g.planck_end; ++k) {
        const double e = std::exp(b[k] * tau);
        sum -= a[k] * b[k] * b[k] * e / ((1.0 - e) * (1.0 - e));
      }
      for (int k = g.planck_end; k < g.cosh_end; ++k) {
        const double y = b[k] * tau;
        if (y < kHyperbolicLimit) sum += a[k] * b[k] * b[k] / (std::cosh(y) * std::cosh(y));
      }
      for (int k = g.cosh_end; k < g.sinh_end; ++k) {
        const double y = b[k] * tau;
        if (y < kHyperbolicLimit) sum -= a[k] * b[k] * b[k] / (std::sinh(y) * std::sinh(y));
      }
      return tau * tau * sum;
    default:
      for (int k = 0; k < g.log_end; ++k) sum += 2.0 * a[k] * b[k] / (tau * tau * tau);
      for (int k = g.log_end; k < g.power_end; ++k)
        sum += a[k] * b[k] * (b[k] - 1) * (b[k] - 2) * std::pow(tau, b[k] - 3);
      for (int k = g.power_end; k < g.planck_end; ++k) {
        const double e = std::exp(b[k] * tau);
        const double one_minus = 1.0 - e;
        sum -= a[k] * b[k] * b[k] * b[k] *
               (e / (one_minus * one_minus) + 2.0 * e * e / (one_minus * one_minus * one_minus));
      }
      // tanh/cosh^2 and coth/sinh^2 in place of sinh/cosh^3 and cosh/sinh^3: the same values
      // without inf/inf at large arguments.
      for (int k = g.planck_end; k < g.cosh_end; ++k) {
        const double y = b[k] * tau;
        const double c = std::cosh(y);
        sum -= 2.0 * a[k] * b[k] * b[k] * b[k] * std::tanh(y) / (c * c);
      }
      for (int k = g.cosh_end; k < g.sinh_end; ++k) {
        const double y = b[k] * tau;
        const double s = std::sinh(y);
        sum += 2.0 * a[k] * b[k] * b[k] * b[k] / (std::tanh(y) * s * s);
      }
      return tau * tau * tau * sum;
  }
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
  return true;
}

}  // namespace

void SETPH0(int nread, int icomp, const FixedText<12>& /*hcas*/, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  IdealGasHelmholtzData& d = ideal_gas_helmholtz_data;
  d.cached_phi0.fill({});
  d.cached_phi0_temperature.fill({});
  d.cached_phi0_density.fill({});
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

double PH0PH0(int icomp, int itau, int idel, double t, double d) {
  if (!SlotArray<double>::valid(icomp) || t <= 0) return 0.0;
  double value = 0.0;
  if (!ideal_gas::fixed_pair("PH0PH0", itau, idel, value)) {
    const double tau = reducing_parameters.tz[icomp] / t;
    const double delta = d / reducing_parameters.rhoz[icomp];
    if (itau == 3) {
      value = tau_derivative(icomp, itau, tau, delta);
    } else {
      IdealGasHelmholtzData& data = ideal_gas_helmholtz_data;
      const auto k = static_cast<std::size_t>(itau);
      double& cached_t = data.cached_phi0_temperature[icomp][k];
      double& cached_d = data.cached_phi0_density[icomp][k];
      double& cached = data.cached_phi0[icomp][k];
      if (!(std::abs(t - cached_t) < 1e-8 && std::abs(d - cached_d) < 1e-10)) {
        cached = tau_derivative(icomp, itau, tau, delta);
        cached_t = t;
        cached_d = d;
      }
      value = cached;
    }
  }
  if (eos_model_codes.cp0_code[icomp] == "PHG") value *= kPhgFactor;
  return value;
}

}  // namespace vapron
