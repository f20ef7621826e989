// SETAGA and AGA8_RESTORE_MODEL_STATE: the switch of the fluid in effect to the AGA8 detail
// model, with the standard's gas constant, molar masses, ideal-gas heat capacities and
// reference state, and the way back.
#include <array>
#include <string>

#include "platform/saved_state.h"
#include "properties/eos/cpp_model.h"
#include "properties/mixtures/aga8_model.h"
#include "properties/mixtures/api.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr int kCpTermsSaved = 5;
constexpr double kReferenceTemperature = 298.15;       // K
constexpr double kReferenceDensityTimesT = 12.18652692702276;  // 101.325 kPa / 8.31451
constexpr double kCalorie = 4.184;                     // J/cal

// cp0 = a0 + a1 sh(θ1/T) + a2 ch(θ2/T) + a3 sh(θ3/T) + a4 ch(θ4/T) in cal/(mol K), with
// sh(y) = (y/sinh y)^2 and ch(y) = (y/cosh y)^2; 100 K stands where a coefficient is 0.
struct IdealGasRow {
  double a0, a1, theta1, a2, theta2, a3, theta3, a4, theta4;
};
// clang-format off
constexpr std::array<IdealGasRow, aga8::kComponents> kIdealGas = {{
    {7.95454, 43.9417, 1037.09, 1.56373, 813.205, -24.9027, 1019.98, -10.1601, 1070.14},
    {6.95587, 0.272892, 662.738, -0.291318, -680.562, 1.7898, 1740.06, 0, 100},
    {6.96237, 2.68645, 500.371, -2.56429, -530.443, 3.91921, 500.198, 2.1329, 2197.22},
    {7.98139, 24.3668, 752.32, 3.5399, 272.846, 8.44724, 1020.13, -13.2732, 869.51},
    {8.14319, 37.0629, 735.402, 9.38159, 247.19, 13.4556, 1454.78, -11.7342, 984.518},
    {7.97183, 6.27078, 2572.63, 2.0501, 1156.72, 0, 100, 0, 100},
    {7.9468, -0.0838, 433.801, 2.85539, 843.792, 6.31595, 1481.43, -2.88457, 1102.23},
    {6.66789, 2.33458, 2584.98, 0.749019, 559.656, 0, 100, 0, 100},
    {6.95854, 2.02441, 1541.22, 0.096774, 3674.81, 0, 100, 0, 100},
    {6.96302, 2.40013, 2522.05, 2.21752, 1154.15, 0, 100, 0, 100},
    {17.8143, 58.2062, 1787.39, 40.7621, 808.645, 0, 100, 0, 100},
    {18.6383, 57.4178, 1792.73, 38.6599, 814.151, 0, 100, 0, 100},
    {21.3861, 74.341, 1701.58, 47.0587, 775.899, 0, 100, 0, 100},
    {22.5012, 69.5789, 1719.58, 46.2164, 802.174, 0, 100, 0, 100},
    {26.6225, 80.3819, 1718.49, 55.6598, 802.069, 0, 100, 0, 100},
    {30.4029, 90.6941, 1669.32, 63.2028, 786.001, 0, 100, 0, 100},
    {34.0847, 100.253, 1611.55, 69.7675, 768.847, 0, 100, 0, 100},
    {38.5014, 111.446, 1646.48, 80.5015, 781.588, 0, 100, 0, 100},
    {42.7143, 122.173, 1654.85, 90.2255, 785.564, 0, 100, 0, 100},
    {4.968, 0, 100, 0, 100, 0, 100, 0, 100},
    {4.968, 0, 100, 0, 100, 0, 100, 0, 100},
}};
// clang-format on

using TermRun = std::array<std::array<double, kCpTermsSaved>, kMaxComponents>;

// What SETAGA overwrites, as it was before the first switch.
struct AgaSavedModelState {
  std::array<double, kMaxComponents> saved_gas_constant{}, saved_molar_mass{},
      saved_cp0_tmin{}, saved_cp0_tmax{}, saved_tredcp{}, saved_credcp{},
      saved_ref_temperature{}, saved_ref_density{}, saved_ref_enthalpy{}, saved_ref_entropy{};
  TermRun saved_xkc0{}, saved_cp0_hyp_exponent{}, saved_cp0_hyp_power{}, saved_cpc0{},
      saved_cp0_hyp_argument{};
  double saved_r = 0.0;
  std::array<int, kMaxComponents> saved_ntermc{}, saved_nterme{}, saved_ncosh{}, saved_nsinh{};
  // The ideal-gas model code: SETAGA makes its heat capacities the one in effect.
  std::array<ModelCode, kMaxComponents> saved_cp0_code{};
  ModelCode saved_heos;
  // The fluid the values belong to (nc 0: nothing saved).
  int saved_nc = 0;
  std::array<CasNumber, kMaxComponents> saved_cas{};
};

VAPRON_LOCAL_TLS constinit thread_local AgaSavedModelState saved_state;

// Copies every saved field between the engine's records and the saved state, one way or the
// other, for components 1..nc.
template <bool kSave>
void transfer(int nc) {
  AgaSavedModelState& s = saved_state;
  IdealGasCpData& cp = ideal_gas_cp_data;
  auto move = [](auto& engine, auto& saved) {
    if constexpr (kSave)
      saved = engine;
    else
      engine = saved;
  };
  move(current_gas_constant.r, s.saved_r);
  move(eos_model_codes.heos, s.saved_heos);
  for (int i = 1; i <= nc; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    move(component_constants.gas_constant[i], s.saved_gas_constant[k]);
    move(component_constants.wmas[i], s.saved_molar_mass[k]);
    move(cp.tmin[i], s.saved_cp0_tmin[k]);
    move(cp.tmax[i], s.saved_cp0_tmax[k]);
    move(cp.tredcp[i], s.saved_tredcp[k]);
    move(cp.credcp[i], s.saved_credcp[k]);
    move(reference_states.ref_temperature[i], s.saved_ref_temperature[k]);
    move(reference_states.ref_density[i], s.saved_ref_density[k]);
    move(reference_states.ref_enthalpy[i], s.saved_ref_enthalpy[k]);
    move(reference_states.ref_entropy[i], s.saved_ref_entropy[k]);
    move(cp.ntermc[i], s.saved_ntermc[k]);
    move(cp.nterme[i], s.saved_nterme[k]);
    move(cp.ntermcosh[i], s.saved_ncosh[k]);
    move(cp.ntermsinh[i], s.saved_nsinh[k]);
    move(eos_model_codes.cp0_code[i], s.saved_cp0_code[k]);
    for (std::size_t n = 0; n < kCpTermsSaved; ++n) {
      move(cp.xkc0[i][n], s.saved_xkc0[k][n]);
      move(cp.hyperbolic_exponent[i][n], s.saved_cp0_hyp_exponent[k][n]);
      move(cp.hyperbolic_power[i][n], s.saved_cp0_hyp_power[k][n]);
      move(cp.cpc0[i][n], s.saved_cpc0[k][n]);
      move(cp.hyperbolic_multiplier[i][n], s.saved_cp0_hyp_argument[k][n]);
    }
  }
}

// The standard's heat capacity of AGA8 component a (1..21) in the heat-capacity form:
// a polynomial constant, two cosh and two sinh terms c T^-2 f(θ/T)^-2, times 4.184.
void write_ideal_gas(int i, int a) {
  const IdealGasRow& row = kIdealGas[static_cast<std::size_t>(a - 1)];
  IdealGasCpData& cp = ideal_gas_cp_data;
  cp.tmin[i] = 100.0;
  cp.tmax[i] = 1000.0;
  cp.tredcp[i] = 1.0;
  cp.credcp[i] = kCalorie;
  cp.ntermc[i] = 1;
  cp.nterme[i] = 0;
  cp.ntermcosh[i] = 2;
  cp.ntermsinh[i] = 2;
  cp.cpc0[i][0] = row.a0;
  cp.xkc0[i][0] = 0.0;
  const std::array<std::array<double, 2>, 4> hyperbolic = {{{row.a2, row.theta2},
                                                            {row.a4, row.theta4},
                                                            {row.a1, row.theta1},
                                                            {row.a3, row.theta3}}};
  for (std::size_t n = 0; n < hyperbolic.size(); ++n) {
    const double c = hyperbolic[n][0], theta = hyperbolic[n][1];
    cp.cpc0[i][n + 1] = c * theta * theta;
    cp.hyperbolic_multiplier[i][n + 1] = theta;
    cp.xkc0[i][n + 1] = -2.0;
    cp.hyperbolic_exponent[i][n + 1] = -1.0;
    cp.hyperbolic_power[i][n + 1] = -2.0;
  }
  eos_model_codes.cp0_code[i].assign("CPP");
  reset_cpp_cache(i);
}

bool saved_for_current_fluid() {
  const int nc = component_selection.nc;
  if (saved_state.saved_nc != nc || nc < 1) return false;
  for (int i = 1; i <= nc; ++i)
    if (!(saved_state.saved_cas[static_cast<std::size_t>(i - 1)] ==
          component_cas_numbers.cas_number[i]))
      return false;
  return true;
}

// Saves the values SETAGA overwrites. A code already "AGA" came from a named-variable write,
// which prepares the model but changes no data: the fluid's own model is then the multi-fluid
// one.
void save_model_state(int nc) {
  transfer<true>(nc);
  if (saved_state.saved_heos == "AGA") saved_state.saved_heos.assign("HMX");
  saved_state.saved_nc = nc;
  for (int i = 1; i <= nc; ++i)
    saved_state.saved_cas[static_cast<std::size_t>(i - 1)] = component_cas_numbers.cas_number[i];
}

}  // namespace

void SETAGA(int& ierr, ErrorText& herr) {
  if (!prepare_aga8_model(ierr, herr)) return;
  const int nc = component_selection.nc;
  if (!(eos_model_codes.heos == "AGA") || !saved_for_current_fluid()) save_model_state(nc);
  eos_model_codes.heos.assign("AGA");
  current_gas_constant.r = aga8::kGasConstant;
  for (int i = 1; i <= nc; ++i) {
    const int a = aga_component_map.aga_index[static_cast<std::size_t>(i - 1)];
    component_constants.gas_constant[i] = aga8::kGasConstant;
    component_constants.wmas[i] = aga8::kComponentParameters[static_cast<std::size_t>(a - 1)].molar_mass;
    reference_states.ref_temperature[i] = kReferenceTemperature;
    reference_states.ref_density[i] = kReferenceDensityTimesT / kReferenceTemperature;
    reference_states.ref_enthalpy[i] = 0.0;
    reference_states.ref_entropy[i] = 0.0;
    write_ideal_gas(i, a);
  }
  // What the property routines remember was computed with the model before the switch.
  forget_saved_state();
}

void AGA8_RESTORE_MODEL_STATE() {
  RESET_SAVED_STATE_ALL();
  if (!(eos_model_codes.heos == "AGA") || !saved_for_current_fluid()) return;
  const int nc = component_selection.nc;
  transfer<false>(nc);
  for (int i = 1; i <= nc; ++i) reset_cpp_cache(i);
}

}  // namespace vapron
