// TRNPRP: viscosity and thermal conductivity of a pure fluid by its own correlations (or by
// extended corresponding states where its file says so), of a mixture by extended
// corresponding states.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_pair_parameters.h"

namespace vapron {

namespace {

// Computes viscosity and thermal conductivity at one temperature and density. TRNPRP checks the
// inputs, sets the gas constant, then hands over to PureFluid for a single component or to mixture
// for a blend. PureFluid runs the viscosity first, because that step leaves the range warning w_
// and a possible ECS conductivity for the conductivity step. A property that could not be obtained
// holds a marker value, and a later report replaces the number and text of an earlier one.
constexpr double kTiny = 1e-20;
constexpr double kWaterFractionLimit = 0.05;
constexpr std::size_t kLimitsLeadIn = 38;  // "one or more inputs are out of range: " + blank
constexpr int kNoModelError = 40;
constexpr int kRefusedMixture = 50;
constexpr int kCriticalPoint = 51;
// Codes of the range check: temperature alone, density alone.
constexpr int kTemperatureCode = 1;
constexpr int kDensityCode = 2;
// The TRNECS code that ecs_mixture_call turns into warning -54.
constexpr int kEcsOutOfRange = 1;

std::string nul() { return std::string(1, message_characters.null_char); }

// number is taken by value, so a caller may pass ierr itself.
void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text + nul());
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// A range warning: its number, `body`, and as much of the range check's findings as the text
// has room for.
void range_warning(int number, const std::string& body, const ErrorText& check, int& ierr,
                   ErrorText& herr) {
  const std::string lead = "[TRNPRP warning" + fortran::i4(number) + "] " + body;
  const std::string_view findings = check.message();
  // One character is held back for the null that report appends. The min keeps the unsigned
  // subtraction from wrapping when lead is longer than the buffer; room is then 0.
  const std::size_t room = ErrorText::size() - 1 - std::min(lead.size(), ErrorText::size() - 1);
  // The size test guards substr, which throws when its start lies beyond the end of the findings.
  const std::string_view tail =
      findings.size() > kLimitsLeadIn ? findings.substr(kLimitsLeadIn, room) : std::string_view{};
  report(number, lead + std::string(tail), ierr, herr);
}

bool no_code(const ModelCode& c) { return c == "NUL" || c.is_blank(); }
// Unlike no_code, this looks for a blank in the first position only. A code with a leading blank
// and text after it counts as present in run() but selects no model here.
bool first_blank_or_nul(const ModelCode& c) { return c[0] == ' ' || c == "NUL"; }

// Sets only eta, because tcx already holds kNotComputedValue from TRNPRP.
void no_transport_model(double& eta, int& ierr, ErrorText& herr) {
  eta = kNotComputedValue;
  report(kNoModelError,
         "[TRNPRP error" + fortran::i3(kNoModelError) +
             "] transport equations are not available for one or more of the fluids",
         ierr, herr);
}

// Markers stay; anything negative or non-finite was not a value.
void value_check(double& v) {
  // Tested first because this marker is itself negative (-9999910.0) and the next line would turn
  // it into kNotComputedValue. A value of zero passes both tests.
  if (v == kNoModelValue) return;
  if (v < 0.0 || !std::isfinite(v)) v = kNotComputedValue;
}

// Works on one component for a single call. The outputs are references to the caller's variables,
// so each step overwrites the same result, code and text.
class PureFluid {
 public:
  PureFluid(int i, double t, double d, const double* x, double& eta, double& tcx, int& ierr,
            ErrorText& herr)
      : i_(i), t_(t), d_(d), x_(x), eta_(eta), tcx_(tcx), ierr_(ierr), herr_(herr) {}

  void run() {
    const ModelCode cv = viscosity_codes.code[i_];
    const ModelCode cc = conductivity_codes.code[i_];
    // Only the lack of both codes is an error. With one code missing, that property becomes
    // kNoModelValue and the other is still computed.
    if (no_code(cv) && no_code(cc)) {
      no_transport_model(eta_, ierr_, herr_);
      return;
    }
    viscosity(cv);
    conductivity(cc);
    critical_point();
    value_check(eta_);
    value_check(tcx_);
  }

 private:
  // The limits returned by the check are discarded and the pressure is passed as 0.0. Only a
  // positive code counts as a failure.
  bool limits_failed(std::string_view key, int& code, ErrorText& text) const {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    CHECK_LIMITS(ModelCode(key), t_, d_, 0.0, x_, tmin, tmax, dmax, pmax, code, text);
    return code > 0;
  }

  void viscosity(const ModelCode& cv) {
    if (first_blank_or_nul(cv)) {
      eta_ = kNoModelValue;
      return;
    }
    if (cv.starts_with("EC")) {
      // One TRNECS call yields both properties. The conductivity is set aside, to be used if its
      // code is EC too or if its own correlation turns out to be out of range.
      double tcx_e = kNotComputedValue;
      TRNECS(t_, d_, x_, eta_, tcx_e, ierr_, herr_);
      ecs_done_ = true;
      tcx_e_ = tcx_e;
      return;
    }
    eta_ = kNotComputedValue;
    int code = 0;
    ErrorText text;
    if (limits_failed("ETA", code, text)) {
      // The correlation is not evaluated outside its range.
      const int number = -(40 + code);
      range_warning(number,
                    "one or more inputs to the viscosity correlation are out of range; "
                    "viscosity not computed; ",
                    text, ierr_, herr_);
      // Remembered so that conductivity_out_of_range can combine both findings in one warning: -41
      // for temperature alone, -42 for density alone.
      w_ = number;
      return;
    }
    PURE_FLUID_VISCOSITY(i_, t_, d_, eta_, ierr_, herr_);
  }

  void conductivity(const ModelCode& cc) {
    if (first_blank_or_nul(cc)) {
      tcx_ = kNoModelValue;
      return;
    }
    if (cc.starts_with("EC")) {
      ecs_conductivity();
      return;
    }
    int code = 0;
    ErrorText text;
    if (limits_failed("TCX", code, text)) {
      conductivity_out_of_range(code, text);
      return;
    }
    // Separate variables keep the code and text left by the viscosity unless the conductivity has
    // a nonzero code of its own.
    int ierr_t = 0;
    ErrorText text_t;
    CONDUCTIVITY_SUM(i_, t_, d_, tcx_, ierr_t, text_t);
    if (ierr_t != 0) {
      ierr_ = ierr_t;
      herr_ = text_t;
    }
  }

  void ecs_conductivity() {
    if (ecs_done_) {
      tcx_ = tcx_e_;
      return;
    }
    // The viscosity from this call is dropped, so eta_ keeps what viscosity() stored.
    double scratch = 0.0;
    int ierr_x = 0;
    ErrorText ecs_text;
    TRNECS(t_, d_, x_, scratch, tcx_, ierr_x, ecs_text);
    if (ierr_x == 0) return;
    report(ierr_,
           "[TRNPRP warning" + fortran::i4(ierr_) +
               "] pure fluid correlation out of range; attempted to use ECS method, it "
               "generated error:  " +
               std::string(ecs_text.message().substr(0, 146)),
           ierr_, herr_);
    ierr_ = ierr_x;
  }

  // Neither correlation gives a value outside its range; a conductivity that came with the
  // viscosity from extended corresponding states is kept.
  void conductivity_out_of_range(int code, const ErrorText& text) {
    // The viscosity left no range warning, so code 1 gives -31 and code 2 gives -32. An ECS value
    // can exist only in this branch, since the EC path of viscosity() returns before w_ is set.
    if (w_ == 0) {
      const int number = -(30 + code);
      range_warning(number,
                    std::string("one or more inputs to the thermal conductivity correlation "
                                "are out of range; ") +
                        (ecs_done_ ? "the ECS value is returned; "
                                   : "thermal conductivity not computed; "),
                    text, ierr_, herr_);
    } else if (w_ == -(40 + kTemperatureCode)) {
      // Temperature alone out of range for both correlations gives -51.
      const int number = -(50 + code);
      range_warning(number,
                    "one or more inputs to the thermal conductivity and viscosity correlations "
                    "are out of range; neither is computed; ",
                    text, ierr_, herr_);
    } else if (w_ == -(40 + kDensityCode) && code == kDensityCode) {
      report(-52,
             "[TRNPRP warning -52] the density input to the thermal conductivity and viscosity "
             "correlations are out of range; neither is computed.",
             ierr_, herr_);
    } else {
      // Takes the remaining combinations, for example density alone for the viscosity (-42) with
      // temperature alone for the conductivity (code 1).
      report(-53,
             "[TRNPRP warning -53] temperature and/or density input to the thermal "
             "conductivity and/or viscosity correlations are out of range; neither is "
             "computed.",
             ierr_, herr_);
    }
    // Without an ECS value, tcx_ still holds the kNotComputedValue set by TRNPRP.
    if (ecs_done_) tcx_ = tcx_e_;
  }

  void critical_point() {
    const ComponentConstants& c = component_constants;
    // At ordinary temperatures 1e-20 is far below the spacing of doubles, so T in effect has to
    // equal the critical value exactly.
    if (std::abs(t_ - c.tcrit[i_]) >= kTiny || std::abs(d_ - c.dcrit[i_]) >= kTiny) return;
    report(kCriticalPoint,
           "[TRNPRP warning " + fortran::i3(kCriticalPoint) +
               "] pure fluid property is infinite at exactly Tc, rhoc",
           ierr_, herr_);
    // Runs after both properties, so it overrides a computed conductivity; eta_ is left alone.
    tcx_ = kNotComputedValue;
  }

  int i_;
  double t_, d_;
  const double* x_;
  double& eta_;
  double& tcx_;
  int& ierr_;
  ErrorText& herr_;
  int w_ = 0;  // the viscosity's range warning
  // tcx_e_ holds an ECS result only while this is true.
  bool ecs_done_ = false;
  double tcx_e_ = kNotComputedValue;
};

// The clamp keeps loops over components inside the pair tables.
int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// Components count from 1 and x from 0, while the model code arrays take the component number
// directly.
double fraction(const double* x, int k) { return x[k - 1]; }

// Whether the present components have transport data for their pairs: the product over each
// present component of the number of pair values set with the present components after it.
bool pairs_have_data(const double* x) {
  const TransportPairParameters& p = transport_pair_parameters;
  const int nc = component_count();
  // With three components present, a value for pair 1-2 but none for 2-3 gives sums of 1 and 0,
  // hence false. Reducing the product to 0 or 1 at each step also keeps it from overflowing.
  long long product = 1;
  for (int k = 1; k < nc; ++k) {
    if (fraction(x, k) <= 0.0) continue;
    long long sum = 0;
    for (int j = k + 1; j <= nc; ++j) {
      if (fraction(x, j) <= 0.0) continue;
      const std::size_t a = static_cast<std::size_t>(k - 1), b = static_cast<std::size_t>(j - 1);
      // Five of the nine tables are counted; a pair with values only in the other four has no data
      // here.
      for (const TransportPairTable* table :
           {&p.sigma_kij, &p.epsilon_kij, &p.visc_f_kij, &p.cond_f_kij, &p.cond_h_lij})
        if (std::abs((*table)[a][b]) > kTiny) ++sum;
    }
    product = product == 0 || sum == 0 ? 0 : 1;  // only whether it is zero matters
  }
  return product != 0;
}

// The mixtures for which no transport model exists, when their pairs carry no data.
std::string_view refused_mixture(const double* x) {
  // The first match decides the wording, and an empty result lets the mixture through.
  const SpecialMixtureFlags& f = *special_mixture_flags;
  if (f.ammonia_water_order == 1) return "the ammonia/water mixture";
  if (f.alcohol_index != 0) return "mixtures with alcohols";
  // The index range is tested before the fraction is read, which keeps the access within the
  // component slots. A fraction of exactly 0.05 is accepted.
  if (f.water_index >= 1 && f.water_index <= kMaxComponents &&
      fraction(x, f.water_index) > kWaterFractionLimit)
    return "mixtures with water at molar concentrations greater than 5%";
  return {};
}

// Code 1 becomes -54 with the values kept; other codes and their texts pass through unchanged.
void ecs_mixture_call(double t, double d, const double* x, double& eta, double& tcx, int& ierr,
                      ErrorText& herr) {
  TRNECS(t, d, x, eta, tcx, ierr, herr);
  if (ierr == kEcsOutOfRange)
    report(-54,
           "[TRNPRP warning -54] temperature and/or density input to the thermal conductivity "
           "and/or viscosity ecs mixture model are out of range; results may be in error.",
           ierr, herr);
}

void mixture(double t, double d, const double* x, double& eta, double& tcx, int& ierr,
             ErrorText& herr) {
  // Absent components are skipped, and either code is enough for a present one.
  for (int k = 1; k <= component_count(); ++k) {
    if (fraction(x, k) > 0.0 && no_code(viscosity_codes.code[k]) &&
        no_code(conductivity_codes.code[k])) {
      no_transport_model(eta, ierr, herr);
      return;
    }
  }
  // Missing pair data alone does not stop the calculation; the mixture must also be of a refused
  // kind.
  if (!pairs_have_data(x)) {
    const std::string_view ending = refused_mixture(x);
    if (!ending.empty()) {
      eta = kNotComputedValue;
      report(kRefusedMixture,
             "[TRNPRP error" + fortran::i3(kRefusedMixture) +
                 "] transport equations are not available for " + std::string(ending),
             ierr, herr);
      return;
    }
  }
  // Stays in place when the mixture's viscosity code is not an EC one.
  eta = kNotComputedValue;
  double tcx_e = kNotComputedValue;
  const bool viscosity_by_ecs = viscosity_codes.mixture_code.starts_with("EC");
  if (viscosity_by_ecs) ecs_mixture_call(t, d, x, eta, tcx_e, ierr, herr);
  if (conductivity_codes.mixture_code.starts_with("EC")) {
    if (viscosity_by_ecs) {
      tcx = tcx_e;
    } else {
      // Only the conductivity is wanted here, so the viscosity goes to a scratch variable and eta
      // keeps its marker.
      double scratch = 0.0;
      ecs_mixture_call(t, d, x, scratch, tcx, ierr, herr);
    }
  }
  value_check(eta);
  value_check(tcx);
}

}  // namespace

void TRNPRP(double t, double d, const double* x, double& eta, double& tcx, int& ierr,
            ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Set before any exit, since the error paths below assign only eta.
  tcx = kNotComputedValue;
  // Inputs out of a correlation's range are warnings -(40 + code), both values then not
  // computed; inputs that are no number are errors 40 + code.
  if (!checks::accept("TRNPRP",
                      {checks::temperature(t, 41, checks::Need::finite),
                       checks::density(d, 42, checks::Need::finite)},
                      x, 48, ierr, herr)) {
    eta = kNotComputedValue;
    return;
  }
  // The correlations read the gas constant of this composition, not of the last call's.
  SET_MIXTURE_GAS_CONSTANT(x);
  // Zero selects the mixture path; any other result is used as the component number.
  const int i = PURE_COMPONENT_INDEX(x);
  if (i == 0)
    mixture(t, d, x, eta, tcx, ierr, herr);
  else
    PureFluid(i, t, d, x, eta, tcx, ierr, herr).run();
}

}  // namespace vapron
