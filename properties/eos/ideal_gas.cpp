// Ideal-gas part of every property: the model of each slot chosen by its ideal-gas code, and
// the mole-fraction combination of the component values for a mixture.
#include "properties/eos/ideal_gas.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/file_units.h"
#include "properties/eos/api.h"
#include "properties/eos/ph0_model.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {

namespace ideal_gas {

// Factors cosh y as e^|y| (1 + e^(-2|y|)) / 2, so the only exponential taken decays. At y = 1000
// the result is 1000 - 0.6931 = 999.3069, although cosh(1000) itself overflows a double.
double log_cosh(double y) {
  const double a = std::abs(y);
  return a + std::log1p(std::exp(-2.0 * a)) - std::numbers::ln2;
}

// Uses sinh y = e^y (1 - e^(-2y)) / 2. expm1 keeps the digits that 1 - e^(-2y) would lose to
// cancellation near zero: y = 1e-10 gives ln(2e-10) - ln 2 = ln(1e-10).
double log_sinh(double y) { return y + std::log(-std::expm1(-2.0 * y)) - std::numbers::ln2; }

bool fixed_pair(std::string_view routine, int itau, int idel, double& value) {
  value = 0.0;
  // ln delta and the temperature terms are separate summands, so a derivative in both variables
  // vanishes. The product is nonzero exactly when both orders are.
  if (itau * idel != 0) return true;
  if (itau == 0) {
    // These are delta^n times the nth derivative of ln delta, which makes them independent of
    // density: 1, -1 and 2 for n = 1, 2, 3.
    switch (idel) {
      case 0:
        return false;
      case 1:
        value = 1.0;
        return true;
      case 2:
        value = -1.0;
        return true;
      case 3:
        value = 2.0;
        return true;
      default:
        break;
    }
  } else if (itau >= 1 && itau <= 3) {
    // False tells the caller to evaluate the temperature terms itself; value is still 0 here.
    return false;
  }
  // Reached when one order is 0 and the other lies outside 0 to 3. Returning true afterwards stops
  // the caller from using such an order as an index into its cached derivatives.
  ErrorText herr("[" + std::string(routine) + " warning] invalid input; itau =" +
                 fortran::i4(itau) + "; idel =" + fortran::i4(idel) + message_characters.null_char);
  ERROR_MESSAGE_TIDY(99, herr);
  return true;
}

namespace {

void set_error(std::string_view routine, std::string_view text, int& ierr, ErrorText& herr) {
  ierr = 101;
  herr.assign("[" + std::string(routine) + " error 101] " + std::string(text) +
              message_characters.null_char);
}

}  // namespace

bool counts_fit(std::span<const int> counts, int capacity, std::string_view routine, int& ierr,
                ErrorText& herr) {
  // Summed in a wider type than the counts, so that huge counts from a damaged file cannot wrap
  // round to a total that seems to fit.
  long long total = 0;
  // Tracked apart from the total because a negative count can hide an oversized one: with a
  // capacity of 20, counts of 30 and -15 add up to an acceptable 15.
  bool negative = false;
  std::string list;
  for (int n : counts) {
    total += n;
    negative = negative || n < 0;
    list += fortran::i4(n);
  }
  if (!negative && total <= capacity) return true;
  set_error(routine,
            "illegal term counts" + list + "; at most" + fortran::i4(capacity) + " terms in all",
            ierr, herr);
  return false;
}

bool read_item(int unit, std::span<const fortran::ListItem> items, std::string_view routine,
               std::string_view what, int& ierr, ErrorText& herr) {
  if (platform::read_list(unit, items) == fortran::ReadStatus::ok) return true;
  set_error(routine, "error in file or premature end of file reading " + std::string(what), ierr,
            herr);
  return false;
}

bool term_usable(bool usable, std::string_view routine, std::string_view what, int k,
                 double parameter, int& ierr, ErrorText& herr) {
  if (usable) return true;
  // k is the 0-based table index, while the message counts terms from 1.
  set_error(routine,
            std::string(what) + " of term" + fortran::i4(k + 1) +
                " gives no value at any temperature:" + fortran::g12_5(parameter),
            ierr, herr);
  return false;
}

bool read_limits(int unit, double& tmin, double& tmax, double& pmax, double& dmax,
                 std::string_view routine, int& ierr, ErrorText& herr) {
  const fortran::ListItem items[] = {&tmin, &tmax, &pmax, &dmax};
  static constexpr std::string_view kNames[] = {
      "lower temperature limit", "upper temperature limit", "pressure limit", "density limit"};
  // Reads one item per call so that the error names the limit that failed. Limits read before the
  // failure have already been stored in the caller's variables.
  for (std::size_t k = 0; k < 4; ++k)
    if (!read_item(unit, std::span(&items[k], 1), routine, kNames[k], ierr, herr)) return false;
  return true;
}

void built_in_not_found(std::string_view message, int& ierr, ErrorText& herr) {
  ierr = 1;
  herr.assign(std::string(message) + message_characters.null_char);
}

}  // namespace ideal_gas

namespace {

enum class IdealGasModel { heat_capacity, helmholtz, none };

// Matches on the first two characters, so "PHG" selects the Helmholtz form just as any other "PH"
// code does. The slot is checked before it indexes the code table.
IdealGasModel model_of(int i) {
  if (!SlotArray<ModelCode>::valid(i)) return IdealGasModel::none;
  const ModelCode& code = eos_model_codes.cp0_code[i];
  if (code.starts_with("CP")) return IdealGasModel::heat_capacity;
  if (code.starts_with("PH")) return IdealGasModel::helmholtz;
  return IdealGasModel::none;
}

// Whether a mole fraction takes part in the mixture's Helmholtz energy.
bool taken(double xi) { return xi > 1e-10 && xi <= 1.0000000001; }

// Capped at the table size, which bounds every loop here that walks x and the component slots.
int component_count() { return std::min(component_selection.nc, kMaxComponents); }

// Only heat-capacity slots have these integrals; a slot of another kind adds 0 to the mixture sum.
double integral_of(int i, double t, double (*integral)(int, double)) {
  return model_of(i) == IdealGasModel::heat_capacity ? integral(i, t) : 0.0;
}

// The pure component's value alone, or the mole-fraction sum over the components.
template <class Component>
double composition_sum(const double* x, Component component) {
  // A nonzero index bypasses the weighting, so the component's value is returned as it is, not
  // multiplied by its mole fraction.
  const int pure = PURE_COMPONENT_INDEX(x);
  if (pure != 0) return component(pure);
  double sum = 0.0;
  for (int i = 1; i <= component_count(); ++i) sum += x[i - 1] * component(i);
  return sum;
}

}  // namespace

double IDEAL_GAS_CP_COMPONENT(int icomp, double t) {
  switch (model_of(icomp)) {
    case IdealGasModel::heat_capacity:
      return CPP_CP0(icomp, t);
    case IdealGasModel::helmholtz:
      // cp0/R = 1 - tau^2 alpha0_tautau, and PH0PH0 already returns the scaled derivative: -2.5
      // gives cp0 = 3.5 R. The zero density enters only the (0,0) value through ln delta, so it
      // has no effect on this pair. R is the gas constant in effect at the time of the call.
      return current_gas_constant.r * (1.0 - PH0PH0(icomp, 2, 0, t, 0.0));
    case IdealGasModel::none:
      break;
  }
  return 0.0;
}

double IDEAL_GAS_CP_MIXTURE(double t, const double* x) {
  return composition_sum(x, [t](int i) { return IDEAL_GAS_CP_COMPONENT(i, t); });
}

double IDEAL_GAS_CP_INTEGRAL_MIXTURE(double t, const double* x) {
  return composition_sum(x, [t](int i) { return integral_of(i, t, CPP_CP0_INTEGRAL); });
}

double IDEAL_GAS_CP_OVER_T_INTEGRAL_MIXTURE(double t, const double* x) {
  return composition_sum(x, [t](int i) { return integral_of(i, t, CPP_CP0_OVER_T_INTEGRAL); });
}

void ideal_gas::component_pairs(int icomp, double t, double d, double d00, const int* itau,
                                const int* idel, int n, double* out) {
  // The Helmholtz form looks up its records once for the whole list. Other slots go through the
  // single-pair function, which repeats the model test for each pair.
  if (model_of(icomp) == IdealGasModel::helmholtz)
    return ph0_pairs(icomp, t, d, d00, itau, idel, n, out);
  for (int i = 0; i < n; ++i)
    out[i] = IDEAL_HELMHOLTZ_COMPONENT(icomp, itau[i], idel[i], t,
                                       itau[i] == 0 && idel[i] == 0 ? d00 : d);
}

double IDEAL_HELMHOLTZ_COMPONENT(int icomp, int itau, int idel, double t, double d) {
  switch (model_of(icomp)) {
    case IdealGasModel::heat_capacity:
      return PH0CPP(icomp, itau, idel, t, d);
    case IdealGasModel::helmholtz:
      return PH0PH0(icomp, itau, idel, t, d);
    case IdealGasModel::none:
      break;
  }
  // A slot without an ideal-gas model contributes nothing, unlike the residual dispatch, which
  // returns a huge negative marker for an unknown code.
  return 0.0;
}

double IDEAL_HELMHOLTZ_MIXTURE(int itau, int idel, double t, double d, const double* x) {
  const int pure = PURE_COMPONENT_INDEX(x);
  if (pure != 0) return IDEAL_HELMHOLTZ_COMPONENT(pure, itau, idel, t, d);
  double sum = 0.0;
  for (int i = 1; i <= component_count(); ++i) {
    const double xi = x[i - 1];
    // Besides dropping traces, this bound keeps zero fractions away from the logarithm below,
    // where 0 times ln 0 would turn the sum into NaN.
    if (!taken(xi)) continue;
    sum += xi * IDEAL_HELMHOLTZ_COMPONENT(i, itau, idel, t, d);
  }
  // Ideal mixing: constant in tau and delta, so part of no derivative.
  if (itau == 0 && idel == 0) {
    // Adds the sum of x ln x over the same components as above. An equimolar binary gets 2 * 0.5 *
    // ln 0.5 = -0.693.
    for (int i = 1; i <= component_count(); ++i)
      if (taken(x[i - 1])) sum += x[i - 1] * std::log(x[i - 1]);
  }
  return sum;
}

}  // namespace vapron
