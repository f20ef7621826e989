// PASSCMN: the host reads or overwrites one variable of the engine's storage by name. A write
// stores exactly the value given; what was derived from the old value (zcrit from tcrit, the
// tables of the Helmholtz evaluation from its exponents excepted) stays as it was.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/cpp_model.h"
#include "properties/eos/feq_model.h"
#include "properties/eos/mixture_models.h"
#include "properties/eos/ph0_model.h"
#include "properties/mixtures/pr_data.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr std::string_view kOutOfBounds = "[PASSCMN error] inputs out of bounds";
constexpr std::string_view kUnknownName = "[PASSCMN error] variable name not recognized";

// What a call asks for, once the name is known.
struct Request {
  bool write;
  int icomp;
  int jcomp;
};

// ---- texts, integers and reals ----------------------------------------------------------------

struct IntegerVariable {
  std::string_view name;
  SlotArray<int>* field;
  // Whether `value` fits the tables of slot s; a write that does not is refused.
  bool (*fits)(int s, int value);
  // The Helmholtz term counts decide which terms the exponent tables cover.
  bool rebuilds_exponent_tables;
};

// The sums are taken wide: a host may pass any int, and the largest must not wrap round into
// a count that fits.
bool feq_counts_fit(int ntermf, int ncrt) {
  return ntermf >= 0 && ncrt >= 0 && ncrt <= kMaxFeqSpecialTerms &&
         static_cast<long long>(ntermf) + ncrt <= kMaxFeqTerms;
}

bool cp_counts_fit(int s, int ntermc, int nterme) {
  const IdealGasCpData& d = ideal_gas_cp_data;
  return ntermc >= 0 && nterme >= 0 &&
         static_cast<long long>(ntermc) + nterme + d.ntermcosh[s] + d.ntermsinh[s] <=
             kMaxCpTerms;
}

// The tables of named variables hold the addresses of the records, which are per thread: each
// thread has tables of its own.
VAPRON_LOCAL_TLS thread_local const std::array<IntegerVariable, 4> kIntegers = {{
    {"ntermf", &feq_model_data.ntermf,
     [](int s, int v) { return feq_counts_fit(v, feq_model_data.ncrt[s]); }, true},
    {"ncrt", &feq_model_data.ncrt,
     [](int s, int v) { return feq_counts_fit(feq_model_data.ntermf[s], v); }, true},
    {"ntermc", &ideal_gas_cp_data.ntermc,
     [](int s, int v) { return cp_counts_fit(s, v, ideal_gas_cp_data.nterme[s]); }, false},
    {"nterme", &ideal_gas_cp_data.nterme,
     [](int s, int v) { return cp_counts_fit(s, ideal_gas_cp_data.ntermc[s], v); }, false},
}};

struct RealVariable {
  std::string_view name;
  SlotArray<double>* field;  // null: the gas constant in effect, which has no slot
};

VAPRON_LOCAL_TLS thread_local const std::array<RealVariable, 27> kReals = {{
    {"accen", &component_constants.accen},
    {"dcrit", &component_constants.dcrit},
    {"deos", &component_constants.deos},
    {"dipole", &component_constants.dipole},
    {"pcfeq", &feq_model_data.pcfeq},
    {"pcrit", &component_constants.pcrit},
    {"peos", &component_constants.peos},
    {"r", nullptr},
    {"rho0feq", &feq_model_data.rho0feq},
    {"rhocfeq", &feq_model_data.rhocfeq},
    {"rhoz", &reducing_parameters.rhoz},
    {"t0feq", &feq_model_data.t0feq},
    {"tcfeq", &feq_model_data.tcfeq},
    {"tcrit", &component_constants.tcrit},
    {"tmeos", &component_constants.tmeos},
    {"tnbp", &component_constants.tnbp},
    {"ttpn", &component_constants.ttpn},
    {"txeos", &component_constants.txeos},
    {"tz", &reducing_parameters.tz},
    {"wmas", &component_constants.wmas},
    {"zcrit", &component_constants.zcrit},
    {"pcpr", &pr_component_data.pcpr},
    {"rhocpr", &pr_component_data.rhocpr},
    {"tcpr", &pr_component_data.tcpr},
    {"acnpr", &pr_component_data.acnpr},
    {"tredcp", &ideal_gas_cp_data.tredcp},
    {"credcp", &ideal_gas_cp_data.credcp},
}};

// ---- arrays -----------------------------------------------------------------------------------

// The values of one array variable for a request: n of them from `values`; null when the
// index or the stored counts lie outside the tables.
struct ArrayPlace {
  double* values = nullptr;
  int n = 0;
};

using ArrayLocator = ArrayPlace (*)(const Request& r);

template <std::size_t N>
ArrayPlace counted(std::array<double, N>& values, int n) {
  if (n > static_cast<int>(N)) return {};
  return {values.data(), n};
}

template <SlotArray<FeqTermValues> FeqModelData::*Field>
ArrayPlace feq_terms(const Request& r) {
  FeqModelData& m = feq_model_data;
  return counted((m.*Field)[r.icomp], m.ntermf[r.icomp] + m.ncrt[r.icomp]);
}

template <CpTermArray IdealGasCpData::*Field>
ArrayPlace cp_terms(const Request& r) {
  IdealGasCpData& d = ideal_gas_cp_data;
  return counted((d.*Field)[r.icomp], d.ntermc[r.icomp] + d.nterme[r.icomp]);
}

ArrayPlace pr_coefficients(const Request& r) {
  if (r.icomp < 0) return {};
  return counted(pr_component_data.prcoef[static_cast<std::size_t>(r.icomp)], kPrCoefficients);
}

ArrayPlace pr_pair(const Request& r) {
  if (r.icomp < 1 || r.jcomp < 1) return {};
  const auto i = static_cast<std::size_t>(r.icomp - 1);
  const auto j = static_cast<std::size_t>(r.jcomp - 1);
  return counted(pr_binary_parameters.fprkij[i][j], kPrBinaryValues);
}

struct ArrayVariable {
  std::string_view name;
  ArrayLocator locate;
  bool rebuilds_exponent_tables;
};

const std::array<ArrayVariable, 8> kArrays = {{
    {"afeq", feq_terms<&FeqModelData::afeq>, false},
    {"tifeq", feq_terms<&FeqModelData::tifeq>, true},
    {"difeq", feq_terms<&FeqModelData::difeq>, true},
    {"dlif", feq_terms<&FeqModelData::dlif>, true},
    {"cpc0", cp_terms<&IdealGasCpData::cpc0>, false},
    {"xkc0", cp_terms<&IdealGasCpData::xkc0>, false},
    {"prcoef", pr_coefficients, false},
    {"fprkij", pr_pair, false},
}};

// ---- the call ---------------------------------------------------------------------------------

// The name as compared: up to a NUL after its first character, blank-padded to 255.
bool name_is(std::string_view hvr, std::string_view candidate) {
  return PathText::fits(hvr) && PathText(hvr) == candidate;
}

std::string_view effective_name(std::string_view hvr) {
  const std::size_t nul = hvr.find('\0', 1);
  return nul == std::string_view::npos ? hvr : hvr.substr(0, nul);
}

// Empties what the ideal-gas models remember for the slot, so that the next evaluation sees
// the new value.
void forget_ideal_gas_values(int icomp) {
  reset_cpp_cache(icomp);
  IdealGasHelmholtzCache& d = *ideal_gas_helmholtz_cache;
  d.cached_phi0[icomp].fill(0.0);
  d.cached_phi0_temperature[icomp].fill(0.0);
  d.cached_phi0_density[icomp].fill(0.0);
}

enum class Outcome { done, refused, unknown, model_refused };

// Prepares the AGA8 model for the fluid in effect; false, with the reason, when it cannot.
bool prepares_aga8(int& ierr, ErrorText& herr) {
  const auto prepare = mixture_models().aga_prepare;
  if (prepare != nullptr) return prepare(ierr, herr);
  ierr = 1;
  herr.assign(std::string("the AGA8 model is not part of this build") +
              message_characters.null_char);
  return false;
}

// A write copies the host's value into the variable, a read the other way.
template <class T>
void pass(bool write, T& variable, T& host) {
  if (write)
    variable = host;
  else
    host = variable;
}

Outcome access(std::string_view name, const Request& r, PathText& hstr, int& ilng, double& dbl,
               std::span<double> arr) {
  const int s = r.icomp;
  if (name_is(name, "heos")) {
    ModelCode& heos = eos_model_codes.heos;
    if (!r.write) {
      hstr.assign(heos.full());
      return Outcome::done;
    }
    const ModelCode code(hstr.full().substr(0, ModelCode::size()));
    // The AGA8 model needs its tables and an AGA8 component for every component.
    int ierr = 0;
    ErrorText herr;
    if (code == "AGA" && !prepares_aga8(ierr, herr)) return Outcome::model_refused;
    heos = code;
    return Outcome::done;
  }
  if (name_is(name, "hinpnme")) {
    pass(r.write, component_header_texts.hinpnme[s], hstr);
    return Outcome::done;
  }
  for (const IntegerVariable& v : kIntegers) {
    if (!name_is(name, v.name)) continue;
    if (!r.write) {
      ilng = (*v.field)[s];
      return Outcome::done;
    }
    if (!v.fits(s, ilng)) return Outcome::refused;
    (*v.field)[s] = ilng;
    if (v.rebuilds_exponent_tables) BUILD_FEQ_EXPONENT_TABLES(s);
    return Outcome::done;
  }
  for (const RealVariable& v : kReals) {
    if (!name_is(name, v.name)) continue;
    pass(r.write, v.field == nullptr ? current_gas_constant.r : (*v.field)[s], dbl);
    return Outcome::done;
  }
  for (const ArrayVariable& v : kArrays) {
    if (!name_is(name, v.name)) continue;
    const ArrayPlace place = v.locate(r);
    if (place.values == nullptr) return Outcome::refused;
    if (place.n < 1) return Outcome::done;
    const auto n = static_cast<std::size_t>(place.n);
    if (arr.size() < n) return Outcome::refused;
    const std::span<double> values(place.values, n);
    if (r.write) {
      std::copy(arr.begin(), arr.begin() + place.n, values.begin());
      if (v.rebuilds_exponent_tables) BUILD_FEQ_EXPONENT_TABLES(s);
    } else {
      std::copy(values.begin(), values.end(), arr.begin());
    }
    return Outcome::done;
  }
  return Outcome::unknown;
}

}  // namespace

void PASSCMN(std::string_view hvr, int iset, int icomp, int jcomp, PathText& hstr, int& ilng,
             double& dbl, std::span<double> arr, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const auto beyond = [](int i) { return i < -kMaxComponents || i > kMaxComponents; };
  if (beyond(icomp) || beyond(jcomp)) {
    ierr = 2;
    herr.assign(kOutOfBounds);
    return;
  }
  const Request request{iset == 1, icomp, jcomp};
  if (!request.write) {
    hstr.blank();
    ilng = 0;
    dbl = 0.0;
  }
  const Outcome outcome = access(effective_name(hvr), request, hstr, ilng, dbl, arr);
  if (outcome == Outcome::refused) {
    ierr = 2;
    herr.assign(kOutOfBounds);
    return;
  }
  if (outcome == Outcome::model_refused) {
    prepares_aga8(ierr, herr);
    ierr = 3;
    return;
  }
  if (request.write) {
    forget_ideal_gas_values(icomp);
    RESET_SAVED_STATE_ALL();
  }
  if (outcome == Outcome::unknown) {
    ierr = 1;
    herr.assign(kUnknownName);
  }
}

}  // namespace vapron
