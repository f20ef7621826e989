// Surface tension of a saturated fluid: the ST1 fit of each component, the mixture rules (STX
// and STM through the critical point at the liquid's fugacity fractions, STH through a
// density-weighted composition), the entries SURFT and SURTEN, and the STN section reader.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/saturation/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/surface_tension_model.h"
#include "properties/transport/transport_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

// Three markers tell apart why sigma has no value: the calculation failed, the component has no
// ST1 model, or the mixture rule is unknown.
constexpr double kNotComputed = NotAvailableValues::nth(9);
constexpr double kUnknownComponentModel = -999.0;
constexpr double kUnknownMixtureRule = -9999000.0;
// sqrt(R) times this scales the component amplitudes; it cancels in the mixing rules.
constexpr double kAmplitudeFactor = 1.2368114971102104;
// The same power of tau is divided out of each component's value and multiplied back into the
// mixture's.
constexpr double kScalingExponent = 1.26;
constexpr int kCriticalSearchPasses = 20;
constexpr double kCriticalSearchTolerance = 1e-5;
// Lines of the STN section between the limits and the term count, and after the count.
constexpr int kLinesBeforeCount = 2;
constexpr int kLinesBeforeTerms = 1;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

void set_error(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// "[routine error nnn] " and the first `keep` characters of another routine's message.
void pass_on(std::string_view routine, int number, const ErrorText& text, std::size_t keep,
             int& ierr, ErrorText& herr) {
  // The callers pass 237 for SURFT and 236 for SURTEN: the longer name costs one character, so
  // prefix, text and closing null come to 255 in both.
  set_error(number,
            "[" + std::string(routine) + " error" + fortran::i3(number) + "] " +
                std::string(text.full().substr(0, keep)),
            ierr, herr);
}

std::string kelvin(double t) { return fortran::g12_5(t) + " K"; }

// The fugacity fractions f_j / sum f of the composition; false with an error when the mixture
// model has no fugacities or they do not sum to a positive value.
bool fugacity_fractions(double t, double d, const double* z, Composition& phi, int& ierr,
                        ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const auto fugacities = mixture_models().fugacities;
  if (fugacities == nullptr) {
    set_error(1, "[FUGACITY_TDX error 1] fugacities of the mixture are not available", ierr,
              herr);
    return false;
  }
  Composition f{};
  fugacities(t, d, z, f.data(), ierr, herr);
  // Negative codes are warnings and pass; positive ones end the calculation.
  if (ierr > 0) return false;
  double sum = 0.0;
  for (int j = 0; j < component_selection.nc; ++j) sum += f[at(j)];
  // Written as a negation so that a NaN sum is refused as well.
  if (!(sum > 0.0) || !std::isfinite(sum)) {
    set_error(1,
              "[FUGACITY_TDX error 1] fugacities of the mixture do not sum to a positive "
              "value at T =" + kelvin(t),
              ierr, herr);
    return false;
  }
  phi.fill(0.0);
  for (int j = 0; j < component_selection.nc; ++j) phi[at(j)] = f[at(j)] / sum;
  return true;
}

// Unlike envelope_traced, a build without a tracer is no error here, and CRITICAL_PARAMETERS is
// then asked without a traced envelope.
void trace_envelope(const double* z, int& ierr, ErrorText& herr) {
  if (mixture_saturation_services().trace_envelope != nullptr)
    mixture_saturation_services().trace_envelope(z, ierr, herr);
}

// The mixture rules need the critical point of the traced envelope of z: without it the
// critical point is only an estimate from the reducing values, many kelvin off, and the
// surface tension can exceed every component's. False with the error when it cannot be had.
bool envelope_traced(const double* z, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (mixture_saturation_services().trace_envelope == nullptr) {
    set_error(125,
              "[STN error 125] the phase envelope of the mixture cannot be traced in this "
              "build; its critical point is not known",
              ierr, herr);
    return false;
  }
  mixture_saturation_services().trace_envelope(z, ierr, herr);
  return ierr <= 0;
}

// Moves z until its critical point has the fugacity fractions phi. A pass whose fugacities
// fail ends the search with their error: their fractions would steer z nowhere.
void critical_point_at_fractions(const double* phi, double* z, double& tc, double& pc,
                                 double& dc, int& ierr, ErrorText& herr) {
  // Each pass finds the critical point of z, takes the fugacity fractions there, and shifts z by
  // the amount they miss phi. z is both the starting guess and the result, so a caller that needs
  // its composition must pass a copy.
  ierr = 0;
  herr.blank();
  const int nc = component_selection.nc;
  for (int pass = 0; pass < kCriticalSearchPasses; ++pass) {
    trace_envelope(z, ierr, herr);
    CRITICAL_PARAMETERS(z, tc, pc, dc, ierr, herr);
    Composition at_critical{};
    if (!fugacity_fractions(tc, dc, z, at_critical, ierr, herr)) return;
    Composition next{};
    double sum = 0.0, change = 0.0;
    for (int j = 0; j < nc; ++j) {
      // With z = 0.5, a fraction of 0.6 at the critical point and a target of 0.5, the next value
      // is 0.4. The floor at zero keeps a large correction from making a fraction negative.
      next[at(j)] = std::max(0.0, z[j] - at_critical[at(j)] + phi[j]);
      sum += next[at(j)];
      change += std::abs(next[at(j)] - z[j]);
    }
    // Tested before z is replaced, so the tc, pc and dc returned belong to the z returned.
    if (change < kCriticalSearchTolerance) return;
    if (!(sum > 0.0)) break;
    for (int j = 0; j < nc; ++j) z[j] = next[at(j)] / sum;
  }
  // Reached after the last pass, or when no positive fraction was left to normalize.
  set_error(160,
            "[SURFT error 160] CRITF (find critical parameters at a specified fugacity "
            "fraction) did not converge in the surface tension calculation",
            ierr, herr);
}

// The mixture's surface tension by its mixture rule at tau (F = tau^1.26).
void mixture_surface_tension(double t, double tau, double dl, double dv, const double* x,
                             const double* y, double r, double& sigma, int& ierr,
                             ErrorText& herr) {
  // Evaluates each component's fit at the common tau, turns it into an amplitude free of
  // temperature scaling, mixes the amplitudes by the rule's weights w, and scales back with the
  // critical point of z. If one component holds all the weight and z has its critical point, the
  // steps cancel and its own surface tension returns.
  const int nc = component_selection.nc;
  const ComponentConstants& cc = component_constants;
  // A vapour density of zero is allowed; dl must be positive, which also keeps the divisor dl + dv
  // of STH above zero.
  if (!(dl > 0.0) || dv < 0.0) {
    sigma = kNotComputed;
    set_error(123,
              "[STN error 123] phase densities out of range for the mixture rule; Dl =" +
                  fortran::g12_5(dl) + " mol/L, Dv =" + fortran::g12_5(dv) + " mol/L",
              ierr, herr);
    return;
  }
  const double f = std::pow(tau, kScalingExponent);
  const double k = kAmplitudeFactor * std::sqrt(r > 0.0 ? r : kDefaultGasConstant);
  Composition amplitude{};
  for (int j = 1; j <= nc; ++j) {
    double sj = 0.0;
    ST1_SURFACE_TENSION(j, tau, sj, ierr, herr);
    if (ierr != 0) {
      sigma = sj;
      return;
    }
    // The power 1.5 below would turn a negative value into NaN, so the component is named here
    // instead.
    if (sj < 0.0) {
      sigma = kNotComputed;
      set_error(122,
                "[STN error 122] surface tension of component #" + fortran::i3(j) +
                    " is negative at T =" + kelvin(t),
                ierr, herr);
      return;
    }
    // At the critical temperature tau and f are both zero; p = 0 avoids 0/0, and the factor f at
    // the end gives a surface tension of zero.
    const double p = f > 0.0 ? sj / f : 0.0;
    amplitude[at(j - 1)] = std::pow(p, 1.5) / (std::sqrt(cc.tcrit[j]) * k * cc.pcrit[j]);
  }

  const ModelCode& rule = surface_tension_codes.mixture_code;
  const bool scaled = rule == "STX" || rule == "STM";
  Composition w{}, z{};
  double tcm = 0.0, pcm = 0.0, dcm = 0.0;
  if (scaled) {
    if (!fugacity_fractions(t, dl, x, w, ierr, herr)) {
      sigma = kNotComputed;
      return;
    }
    // The search overwrites its composition, so it works on a copy of x. All kMaxComponents
    // entries are read, so x must be a full-length array.
    std::copy_n(x, kMaxComponents, z.begin());
    critical_point_at_fractions(w.data(), z.data(), tcm, pcm, dcm, ierr, herr);
    if (ierr > 0) {
      sigma = kNotComputed;
      return;
    }
  } else if (rule == "STH") {
    // The overall composition of equal volumes of both phases. With dl = 10, dv = 2, x = 0.4 and y
    // = 0.7 it is (4 + 1.4) / 12 = 0.45.
    for (int j = 0; j < nc; ++j) z[at(j)] = (x[j] * dl + y[j] * dv) / (dl + dv);
    double wmix = 0.0;
    // The weights of STH are mass fractions, while the critical point below is still taken at the
    // mole fractions z.
    MOLE_TO_MASS_FRACTIONS(z.data(), w.data(), wmix);
    // STN traced the envelope of x; z is another composition and needs its own before its critical
    // point is asked for.
    if (!envelope_traced(z.data(), ierr, herr)) {
      sigma = kNotComputed;
      return;
    }
    CRITICAL_PARAMETERS(z.data(), tcm, pcm, dcm, ierr, herr);
  } else {
    sigma = kUnknownMixtureRule;
    set_error(99,
              "[STN error 99] unknown surface tension model:  (" + std::string(rule.full()) +
                  ")",
              ierr, herr);
    return;
  }

  double o = 0.0;
  if (rule == "STX") {
    // Two identical components with w = 0.5 each and pcm equal to their pcrit P give 0.5 A from
    // the squares and (P - 0.5 P) A / P = 0.5 A from the pair, together A as for the pure fluid.
    double square_sum = 0.0, pair_sum = 0.0;
    for (int j = 1; j <= nc; ++j) {
      const double wj = w[at(j - 1)];
      o += wj * wj * amplitude[at(j - 1)];
      square_sum += wj * wj * cc.pcrit[j];
      for (int l = j + 1; l <= nc; ++l)
        pair_sum += std::sqrt(amplitude[at(j - 1)] * amplitude[at(l - 1)] /
                              (cc.pcrit[j] * cc.pcrit[l]));
    }
    o += (pcm - square_sum) * pair_sum;
  } else {
    // STM and STH share this linear sum and differ in w: fugacity fractions for STM, mass
    // fractions for STH.
    for (int j = 0; j < nc; ++j) o += w[at(j)] * amplitude[at(j)];
  }
  // The power 2/3 undoes the 1.5 of the amplitudes.
  sigma = std::pow(std::sqrt(tcm) * k * o * pcm, 2.0 / 3.0) * f;
}

}  // namespace

// Registers the section reader with the setup services; nothing else in these sources calls
// SETST1.
void install_surface_tension() {
  installed::setup_services.st1 = SETST1;
}

void ST1_SURFACE_TENSION(int icomp, double tau, double& sigma, int& ierr, ErrorText& herr) {
  sigma = 0.0;
  ierr = 0;
  herr.blank();
  if (!checks::accept("STN", {checks::number("reduced temperature", "tau", tau, 124)}, ierr,
                      herr)) {
    sigma = kNotComputed;
    return;
  }
  // Tested before the code table is indexed; the message for a bad slot shows an empty code.
  const bool valid = SlotArray<int>::valid(icomp);
  if (!valid || surface_tension_codes.code[icomp] != "ST1") {
    sigma = kUnknownComponentModel;
    const std::string code = valid ? std::string(surface_tension_codes.code[icomp].full()) : "";
    set_error(99, "[STN error 99] unknown surface tension model:  (" + code + ")", ierr, herr);
    return;
  }
  const SurfaceTensionData& d = surface_tension_data;
  // The bound keeps the loop inside the coefficient arrays. A count of zero gives a surface
  // tension of zero without an error.
  const int n = std::min(d.st1_term_count[icomp], kSurfaceTensionMaxTerms);
  for (int k = 0; k < n; ++k)
    sigma += d.st1_coefficients[icomp][at(k)] * std::pow(tau, d.st1_exponents[icomp][at(k)]);
}

// The search under its public name: z is overwritten, and after error 160 it holds the last trial,
// not a solution.
void CRITF(const double* phi, double* z, double& tc, double& pc, double& dc, int& ierr,
           ErrorText& herr) {
  critical_point_at_fractions(phi, z, tc, pc, dc, ierr, herr);
}

// Finds the critical temperature of x, turns t into tau, and sends a pure fluid to its ST1 fit and
// a mixture to its rule. Both densities must come from the caller; they matter to the mixture
// rules, while the pure fit uses tau alone.
void STN(double t, double dl, double dv, const double* x, const double* y, double& sigma,
         int& ierr, ErrorText& herr) {
  if (!checks::accept("STN",
                      {checks::temperature(t, 124, checks::Need::finite),
                       checks::density(dl, 123, checks::Need::finite),
                       checks::density(dv, 123, checks::Need::finite)},
                      x, 123, ierr, herr) ||
      !checks::accept("STN", {}, y, 123, ierr, herr)) {
    sigma = kNotComputed;
    return;
  }
  // Saved here, ahead of this routine's own property calls.
  const double r = current_gas_constant.r;  // that of the caller's last property call
  // An index of zero means a mixture; a pure fluid skips the tracing.
  if (PURE_COMPONENT_INDEX(x) == 0 && !envelope_traced(x, ierr, herr)) {
    sigma = kNotComputed;
    return;
  }
  // The critical temperature of the fluid as the property engine has it.
  double tc = 0.0, pc = 0.0, dc = 0.0;
  CRITICAL_PARAMETERS(x, tc, pc, dc, ierr, herr);
  if (ierr > 0) {
    sigma = kNotComputed;
    return;
  }
  // Drops a warning from the critical point so that it is not reported as one of the surface
  // tension.
  ierr = 0;
  herr.blank();
  // Above the critical point sigma is 0 with an error, not the marker. Equality passes and gives
  // tau = 0.
  if (t > tc) {
    sigma = 0.0;
    set_error(121,
              "[STN error 121] temperature input to surface tension routine is greater than "
              "critical temperature; T =" + kelvin(t) + ", Tcrit =" + kelvin(tc) + ".",
              ierr, herr);
    return;
  }
  // At t = 300 and tc = 400 tau is 0.25. For a mixture tc is that of x, whereas the rule's final
  // scaling uses the critical point of its own composition z.
  const double tau = 1.0 - t / tc;
  const int i = PURE_COMPONENT_INDEX(x);
  if (i != 0) {
    ST1_SURFACE_TENSION(i, tau, sigma, ierr, herr);
    if (ierr != 0) return;
  } else {
    mixture_surface_tension(t, tau, dl, dv, x, y, r, sigma, ierr, herr);
    if (ierr > 0) return;
  }
  // Catches, for example, a negative base under the 2/3 power of the mixture rule.
  if (!std::isfinite(sigma)) {
    sigma = kNotComputed;
    set_error(124, "[STN error 124] surface tension is not finite at T =" + kelvin(t) + ".",
              ierr, herr);
  }
}

// Needs just t and the liquid composition: SATT supplies both densities and the vapour
// composition, and dl is handed back to the caller. When a check or the saturation call fails,
// sigma stays 0, where SURTEN's input checks give the marker.
void SURFT(double t, double& dl, const double* x, double& sigma, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  sigma = 0.0;
  if (!checks::accept("SURFT", {checks::temperature(t, 1, checks::Need::finite)}, x, 8, ierr,
                      herr))
    return;
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int check = 0;
  ErrorText text;
  CHECK_LIMITS(ModelCode("STN"), t, 0.0, 0.0, x, tmin, tmax, dmax, pmax, check, text);
  // The limits check may report a low temperature by no more than a warning, or not at all; it is
  // an error here.
  if (t < tmin && check <= 0) {
    set_error(1, "[SURFT error 1] t<tmin", ierr, herr);
    return;
  }
  if (check > 0) {
    pass_on("SURFT", check, text, 237, ierr, herr);
    return;
  }
  double p = 0.0, dv = 0.0;
  Composition xl{}, y{};
  int saturation = 0;
  SATT(t, x, 1, p, dl, dv, xl.data(), y.data(), saturation, text);
  if (saturation > 0) {
    pass_on("SURFT", saturation, text, 237, ierr, herr);
    return;
  }
  STN(t, dl, dv, x, y.data(), sigma, ierr, herr);
}

// Works on a saturation state the caller already has. A density that is not positive asks for
// SATT, which then fills in dl, dv and y.
void SURTEN(double t, double& dl, double& dv, const double* x, double* y, double& sigma,
            int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // The codes of the range check: 1 temperature, 2 density, 8 composition.
  if (!checks::accept("SURTEN",
                      {checks::temperature(t, 1, checks::Need::finite),
                       checks::density(dl, 2, checks::Need::finite),
                       checks::density(dv, 2, checks::Need::finite)},
                      x, 8, ierr, herr) ||
      (dv > 0.0 && !checks::accept("SURTEN", {}, y, 8, ierr, herr))) {
    sigma = kNotComputed;
    return;
  }
  double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
  int liquid = 0, vapour = 0;
  ErrorText liquid_text, vapour_text;
  CHECK_LIMITS(ModelCode("STN"), t, 0.0, 0.0, x, tmin, tmax, dmax, pmax, liquid, liquid_text);
  vapour_text.assign(std::string(1, message_characters.null_char));
  // Without a vapour density y is an output still to be filled, so its contents are not examined.
  if (dv > 0.0)
    CHECK_LIMITS(ModelCode("STN"), t, 0.0, 0.0, y, tmin, tmax, dmax, pmax, vapour, vapour_text);
  if (liquid > 0 || vapour > 0) {
    // The larger error number is reported, and a tie goes to the vapour: liquid 1 with vapour 8
    // gives the vapour's text.
    const bool by_vapour = vapour >= liquid;
    pass_on("SURTEN", by_vapour ? vapour : liquid, by_vapour ? vapour_text : liquid_text, 236,
            ierr, herr);
    sigma = kNotComputed;
    return;
  }
  // One missing density is enough to replace both, so the two always come from the same saturation
  // call.
  if (dl <= 0.0 || dv <= 0.0) {
    double p = 0.0;
    Composition xl{};
    int saturation = 0;
    ErrorText text;
    SATT(t, x, 1, p, dl, dv, xl.data(), y, saturation, text);
    if (saturation > 0) {
      pass_on("SURTEN", saturation, text, 236, ierr, herr);
      sigma = 0.0;
      return;
    }
  }
  STN(t, dl, dv, x, y, sigma, ierr, herr);
}

// The whole section is read into locals and stored at the end, so a read that fails leaves the
// slot's earlier model as it was.
void SETST1(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("SETST1", nread, hcasno, ierr, herr);
  double tmin = 0.0, tmax = 0.0;
  int n = 0;
  // The short-circuit order is the order of the lines in the section: limits, skipped lines,
  // count, skipped line. The count must be accepted before it bounds the loop over the terms.
  if (!r.usable() || !r.values(tmin) || !r.values(tmax) || !r.skip(kLinesBeforeCount) ||
      !r.values(n) || !r.count(n, kSurfaceTensionMaxTerms, "terms") ||
      !r.skip(kLinesBeforeTerms))
    return;
  // Terms beyond n stay zero and replace whatever an earlier model left in the slot.
  std::array<double, kSurfaceTensionMaxTerms> s{}, e{};
  for (int k = 0; k < n; ++k)
    if (!r.values(s[at(k)], e[at(k)])) return;
  // A bad slot is dropped without an error of its own, after the section has been read through.
  if (!SlotArray<int>::valid(icomp)) return;
  surface_tension_limits.tmin[icomp] = tmin;
  surface_tension_limits.tmax[icomp] = tmax;
  SurfaceTensionData& d = surface_tension_data;
  d.st1_term_count[icomp] = n;
  d.st1_coefficients[icomp] = s;
  d.st1_exponents[icomp] = e;
}

}  // namespace vapron
