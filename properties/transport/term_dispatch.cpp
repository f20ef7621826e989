// The term dispatchers: a slot's viscosity or conductivity code selects the term routine of
// its model, and the composite routines add the terms up.
#include <string>

#include "platform/fortran_format.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"

namespace vapron {

namespace {

constexpr int kViscosityError = 49;
constexpr int kConductivityError = 39;
constexpr int kNotFound = -1;
// Positions in the code tables.
constexpr int kVs0 = 0, kVs1 = 1, kVs4 = 4, kVs6 = 6, kTc0 = 0, kTc6 = 5;

std::size_t at(int m) { return static_cast<std::size_t>(m); }

template <std::size_t N>
int index_of(const std::array<std::string_view, N>& codes, const ModelCode& code) {
  for (std::size_t m = 0; m < N; ++m)
    if (code == codes[m]) return static_cast<int>(m);
  return kNotFound;
}

// The dispatchers' failures: the result is 0 and the text names the dispatcher.
double refuse(std::string_view routine, int number, const std::string& text, int& ierr,
              ErrorText& herr) {
  ierr = number;
  herr.assign("[" + std::string(routine) + " error " + std::to_string(number) + "] " + text);
  ERROR_MESSAGE_TIDY(ierr, herr);
  return 0.0;
}
double unknown_viscosity(std::string_view routine, int& ierr, ErrorText& herr) {
  return refuse(routine, kViscosityError,
                std::string("unknown viscosity model specified") + message_characters.null_char,
                ierr, herr);
}
double unknown_conductivity(std::string_view routine, int& ierr, ErrorText& herr) {
  return refuse(routine, kConductivityError,
                std::string("unknown thermal conductivity model specified") +
                    message_characters.null_char,
                ierr, herr);
}
double unimplemented(std::string_view routine, int number, std::string_view code, int& ierr,
                     ErrorText& herr) {
  return refuse(routine, number, "call to unimplemented model (" + std::string(code) + ")",
                ierr, herr);
}

void begin(double& value, int& ierr, ErrorText& herr) {
  value = 0.0;
  ierr = 0;
  herr.blank();
}

double call(TemperatureTerm term, int icomp, double t, int& ierr, ErrorText& herr) {
  return term != nullptr ? term(icomp, t, ierr, herr) : kNoModelValue;
}
double call(StateTerm term, int icomp, double t, double d, int& ierr, ErrorText& herr) {
  return term != nullptr ? term(icomp, t, d, ierr, herr) : kNoModelValue;
}

// The slot's code; a slot outside the tables has none.
const ModelCode* code_of(const ModelCodeTable& table, int icomp) {
  return SlotArray<ModelCode>::valid(icomp) ? &table.code[icomp] : nullptr;
}

// The position of the slot's viscosity model in its table, or kNotFound after the error that
// says why there is none. VS6 is refused where it would have a term.
int viscosity_model(std::string_view routine, int icomp, bool refuse_vs6, int& ierr,
                    ErrorText& herr) {
  const ModelCode* code = code_of(viscosity_codes, icomp);
  const int m = code == nullptr ? kNotFound : index_of(kViscosityModelCodes, *code);
  if (m == kNotFound) {
    unknown_viscosity(routine, ierr, herr);
  } else if (m == kVs6 && refuse_vs6) {
    unimplemented(routine, kViscosityError, "VS6", ierr, herr);
    return kNotFound;
  }
  return m;
}

// The same for the conductivity model; TC6 has no terms at all.
int conductivity_model(std::string_view routine, int icomp, int& ierr, ErrorText& herr) {
  const ModelCode* code = code_of(conductivity_codes, icomp);
  const int m = code == nullptr ? kNotFound : index_of(kConductivityModelCodes, *code);
  if (m == kNotFound) {
    unknown_conductivity(routine, ierr, herr);
  } else if (m == kTc6) {
    unimplemented(routine, kConductivityError, "TC6", ierr, herr);
    return kNotFound;
  }
  return m;
}

// The EC codes and VS0 start from the Lennard-Jones dilute-gas value.
double ecs_dilute(int icomp, double t) { return ECS_DILUTE_VISCOSITY(icomp, t); }

// ---- composites ----

// One term of a sum, with an error pair of its own.
struct Stage {
  double value = 0.0;
  int ierr = 0;
  ErrorText herr;
};

// The error pair of the last stage that failed; blank when none did.
template <std::size_t N>
void last_failure(const std::array<Stage, N>& stages, int& ierr, ErrorText& herr) {
  for (const Stage& s : stages) {
    if (s.ierr == 0) continue;
    ierr = s.ierr;
    herr = s.herr;
  }
}

// A sum with a failed term is no value: the caller gets the error and the marker.
template <std::size_t N>
double sum_or_marker(const std::array<Stage, N>& stages, double sum) {
  for (const Stage& s : stages)
    if (s.value == kNoModelValue) return kNoModelValue;
  for (const Stage& s : stages)
    if (s.ierr > 0) return NotAvailableValues::nth(9);
  return sum;
}

std::array<Stage, 3> viscosity_stages(int icomp, double t, double d) {
  std::array<Stage, 3> s;
  ETAK0(icomp, t, s[0].value, s[0].ierr, s[0].herr);
  ETAK1(icomp, t, s[1].value, s[1].ierr, s[1].herr);
  ETAKR(icomp, t, d, s[2].value, s[2].ierr, s[2].herr);
  return s;
}


void etak0(int icomp, double t, double& eta0, int& ierr, ErrorText& herr) {
  begin(eta0, ierr, herr);
  const ModelCode* code = code_of(viscosity_codes, icomp);
  if (code != nullptr && code->starts_with("EC")) {
    eta0 = ecs_dilute(icomp, t);
    return;
  }
  const int m = viscosity_model("ETAK0", icomp, true, ierr, herr);
  if (m == kNotFound) return;
  eta0 = m == kVs0 ? ecs_dilute(icomp, t)
                   : call(transport_term_table().viscosity[at(m)].dilute, icomp, t, ierr, herr);
}

void etak1(int icomp, double t, double& eta1, int& ierr, ErrorText& herr) {
  begin(eta1, ierr, herr);
  const int m = viscosity_model("ETAK1", icomp, false, ierr, herr);
  // Only VS1 and VS4 have an initial-density term.
  if (m == kVs1 || m == kVs4)
    eta1 = call(transport_term_table().viscosity[at(m)].initial_density, icomp, t, ierr, herr);
}

void etakr(int icomp, double t, double d, double& etar, int& ierr, ErrorText& herr) {
  begin(etar, ierr, herr);
  const int m = viscosity_model("ETAKR", icomp, true, ierr, herr);
  if (m == kNotFound) return;
  if (m == kVs0) {
    // The hard-coded forms give the whole viscosity: the residual is what the dilute term
    // of ETAK0 leaves.
    const double whole = call(transport_term_table().vs0_whole, icomp, t, d, ierr, herr);
    etar = whole == kNoModelValue ? kNoModelValue : whole - ecs_dilute(icomp, t);
    return;
  }
  etar = call(transport_term_table().viscosity[at(m)].residual, icomp, t, d, ierr, herr);
}

void tcxk0(int icomp, double t, double& tcx0, int& ierr, ErrorText& herr) {
  begin(tcx0, ierr, herr);
  const int m = conductivity_model("TCXK0", icomp, ierr, herr);
  // TC0 gives its whole value as the background.
  if (m == kNotFound || m == kTc0) return;
  tcx0 = call(transport_term_table().conductivity[at(m)].dilute, icomp, t, ierr, herr);
}

void tcxkb(int icomp, double t, double d, double& tcxb, int& ierr, ErrorText& herr) {
  begin(tcxb, ierr, herr);
  const int m = conductivity_model("TCXKB", icomp, ierr, herr);
  if (m == kNotFound) return;
  const TransportTermTable& terms = transport_term_table();
  tcxb = m == kTc0 ? call(terms.tc0_whole, icomp, t, d, ierr, herr)
                   : call(terms.conductivity[at(m)].background, icomp, t, d, ierr, herr);
}

void tcxkc(int icomp, double t, double d, double& tcxc, int& ierr, ErrorText& herr) {
  constexpr std::string_view kName = "TCXKC";
  begin(tcxc, ierr, herr);
  const bool valid = SlotArray<ModelCode>::valid(icomp);
  const ModelCode code =
      valid ? transport_model_codes.conductivity_enhancement_code[icomp] : ModelCode::zeros();
  if (code == "NUL") return;
  if (code == "TK6") {
    // The crossover form takes a composition, which names components 1..20 only.
    if (icomp < 1) {
      tcxc = refuse(kName, kConductivityError,
                    "critical enhancement model TK6 needs a component of the setup; icomp =" +
                        fortran::i3(icomp) + message_characters.null_char,
                    ierr, herr);
      return;
    }
    const CompositionTerm crossover = transport_term_table().crossover_enhancement;
    if (crossover == nullptr) {
      tcxc = kNoModelValue;
      return;
    }
    std::array<double, kMaxComponents> z{};
    z[static_cast<std::size_t>(icomp - 1)] = 1.0;
    tcxc = crossover(z.data(), t, d, ierr, herr);
    return;
  }
  const int m = index_of(kEnhancementCodes, code);
  if (m == kNotFound) {
    tcxc = refuse(kName, kConductivityError,
                  "unknown thermal conductivity critical enhancement model specified: " +
                      std::string(code.full()) + message_characters.null_char,
                  ierr, herr);
    return;
  }
  tcxc = call(transport_term_table().enhancement[at(m)], icomp, t, d, ierr, herr);
}

void pure_fluid_viscosity(int icomp, double t, double d, double& eta, int& ierr,
                          ErrorText& herr) {
  begin(eta, ierr, herr);
  const std::array<Stage, 3> s = viscosity_stages(icomp, t, d);
  last_failure(s, ierr, herr);
  eta = sum_or_marker(s, s[0].value * (1.0 + s[1].value * d) + s[2].value);
}

void viscosity_density_part(int icomp, double t, double d, double& eta, int& ierr,
                            ErrorText& herr) {
  begin(eta, ierr, herr);
  const std::array<Stage, 3> s = viscosity_stages(icomp, t, d);
  last_failure(s, ierr, herr);
  eta = sum_or_marker(s, s[0].value * s[1].value * d + s[2].value);
}

void conductivity_sum(int icomp, double t, double d, double& tcx, int& ierr, ErrorText& herr) {
  begin(tcx, ierr, herr);
  std::array<Stage, 3> s;
  TCXK0(icomp, t, s[0].value, s[0].ierr, s[0].herr);
  TCXKB(icomp, t, d, s[1].value, s[1].ierr, s[1].herr);
  TCXKC(icomp, t, d, s[2].value, s[2].ierr, s[2].herr);
  last_failure(s, ierr, herr);
  tcx = sum_or_marker(s, s[0].value + s[1].value + s[2].value);
}


// Each public entry runs its routine above between the checks of every term: a temperature
// above zero and a density not below it, and a result that is a number (a dilute-gas term not
// below zero, a whole viscosity or conductivity above it, unless it is the marker of a model
// that is not built); error 47 otherwise, as the models give for a value that is not finite.
constexpr int kNoValueError = 47;

bool term_inputs(std::string_view routine, double t, double d, double& value, int& ierr,
                 ErrorText& herr) {
  begin(value, ierr, herr);
  return checks::accept(routine,
                        {checks::temperature(t, kNoValueError),
                         checks::density(d, kNoValueError, checks::Need::not_negative)},
                        ierr, herr);
}

// A term that fails gives 0, as on the dispatchers' own errors; a sum the marker of a sum
// with a failed term.
void term_result(std::string_view routine, checks::Need need, double& value, int& ierr,
                 ErrorText& herr, double failed = 0.0) {
  if (value == kNoModelValue) return;
  if (!checks::physical(routine, kNoValueError,
                        {checks::number("value", "value", value, 0, need)}, ierr, herr))
    value = failed;
}

}  // namespace

void ETAK0(int icomp, double t, double& eta0, int& ierr, ErrorText& herr) {
  if (!term_inputs("ETAK0", t, 0.0, eta0, ierr, herr)) return;
  etak0(icomp, t, eta0, ierr, herr);
  term_result("ETAK0", checks::Need::not_negative, eta0, ierr, herr);
}

void ETAK1(int icomp, double t, double& eta1, int& ierr, ErrorText& herr) {
  if (!term_inputs("ETAK1", t, 0.0, eta1, ierr, herr)) return;
  etak1(icomp, t, eta1, ierr, herr);
  term_result("ETAK1", checks::Need::finite, eta1, ierr, herr);
}

void ETAKR(int icomp, double t, double d, double& etar, int& ierr, ErrorText& herr) {
  if (!term_inputs("ETAKR", t, d, etar, ierr, herr)) return;
  etakr(icomp, t, d, etar, ierr, herr);
  term_result("ETAKR", checks::Need::finite, etar, ierr, herr);
}

void TCXK0(int icomp, double t, double& tcx0, int& ierr, ErrorText& herr) {
  if (!term_inputs("TCXK0", t, 0.0, tcx0, ierr, herr)) return;
  tcxk0(icomp, t, tcx0, ierr, herr);
  term_result("TCXK0", checks::Need::not_negative, tcx0, ierr, herr);
}

void TCXKB(int icomp, double t, double d, double& tcxb, int& ierr, ErrorText& herr) {
  if (!term_inputs("TCXKB", t, d, tcxb, ierr, herr)) return;
  tcxkb(icomp, t, d, tcxb, ierr, herr);
  term_result("TCXKB", checks::Need::finite, tcxb, ierr, herr);
}

void TCXKC(int icomp, double t, double d, double& tcxc, int& ierr, ErrorText& herr) {
  if (!term_inputs("TCXKC", t, d, tcxc, ierr, herr)) return;
  tcxkc(icomp, t, d, tcxc, ierr, herr);
  term_result("TCXKC", checks::Need::finite, tcxc, ierr, herr);
}

void PURE_FLUID_VISCOSITY(int icomp, double t, double d, double& eta, int& ierr,
                          ErrorText& herr) {
  if (!term_inputs("PURE_FLUID_VISCOSITY", t, d, eta, ierr, herr)) return;
  pure_fluid_viscosity(icomp, t, d, eta, ierr, herr);
  term_result("PURE_FLUID_VISCOSITY", checks::Need::positive, eta, ierr, herr,
              NotAvailableValues::nth(9));
}

void VISCOSITY_DENSITY_PART(int icomp, double t, double d, double& eta, int& ierr,
                            ErrorText& herr) {
  if (!term_inputs("VISCOSITY_DENSITY_PART", t, d, eta, ierr, herr)) return;
  viscosity_density_part(icomp, t, d, eta, ierr, herr);
  term_result("VISCOSITY_DENSITY_PART", checks::Need::finite, eta, ierr, herr,
              NotAvailableValues::nth(9));
}

void CONDUCTIVITY_SUM(int icomp, double t, double d, double& tcx, int& ierr, ErrorText& herr) {
  if (!term_inputs("CONDUCTIVITY_SUM", t, d, tcx, ierr, herr)) return;
  conductivity_sum(icomp, t, d, tcx, ierr, herr);
  term_result("CONDUCTIVITY_SUM", checks::Need::positive, tcx, ierr, herr,
              NotAvailableValues::nth(9));
}

}  // namespace vapron
