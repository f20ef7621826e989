// Records of the property engine. Setup writes them, every property routine reads them; each
// thread has its own set (thread_local), which keeps its values for as long as the thread runs.
// Nothing here allocates: every table has its fixed size, and every record is initialised
// without code (constinit), so a first access on a new thread costs no set-up call. Records
// that belong to one model live with that model, per thread as well.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/saved_state.h"
#include "platform/thread_state.h"

namespace vapron {

inline constexpr int kMaxComponents = 20;
inline constexpr int kMinSlot = -30;
inline constexpr int kMaxSlot = 20;
inline constexpr int kSlotCount = kMaxSlot - kMinSlot + 1;  // 51

// Logical flags of the records are 32-bit integers.
using Logical = std::int32_t;
inline constexpr Logical kTrue = -1;
inline constexpr Logical kFalse = 0;

// The code that asks for the fluid file's default model of a property.
inline constexpr std::string_view KDV = "KDV";

using CasNumber = FixedText<12>;
using ShortName = FixedText<12>;
using LongText = FixedText<255>;

// Per-component table indexed by ComponentSlot -30..20.
template <class T>
class SlotArray {
 public:
  constexpr SlotArray() = default;
  constexpr explicit SlotArray(const T& value) { values_.fill(value); }

  constexpr T& operator[](int slot) {
    assert(slot >= kMinSlot && slot <= kMaxSlot);
    return values_[static_cast<std::size_t>(slot - kMinSlot)];
  }
  constexpr const T& operator[](int slot) const {
    assert(slot >= kMinSlot && slot <= kMaxSlot);
    return values_[static_cast<std::size_t>(slot - kMinSlot)];
  }
  constexpr void fill(const T& value) { values_.fill(value); }
  // Sets slots first..last (inclusive) to value.
  constexpr void fill(int first, int last, const T& value) {
    for (int s = first; s <= last; ++s) (*this)[s] = value;
  }
  static constexpr bool valid(int slot) { return slot >= kMinSlot && slot <= kMaxSlot; }

 private:
  std::array<T, kSlotCount> values_{};
};

// ---- components -----------------------------------------------------------------------------

struct ComponentSelection {
  int nc = 0;
  int preset_pure_index = 0;
};

struct ComponentConstants {
  SlotArray<double> tmeos, txeos, peos, deos;
  SlotArray<double> tcrit, pcrit, dcrit, zcrit;
  SlotArray<double> ttpn, triple_point_pressure, triple_point_liquid_density,
      triple_point_vapour_density;
  SlotArray<double> tnbp;
  SlotArray<double> reserved_constant_1, reserved_constant_2;
  SlotArray<double> wmas, accen, dipole, gas_constant;
};

struct ReducingParameters {
  SlotArray<double> tz, rhoz;
};

struct CurrentGasConstant {
  double r = 0.0;
};

inline constexpr double kDefaultGasConstant = 8.314472;

// ---- model codes ----------------------------------------------------------------------------

struct ModelCodeTable {
  ModelCode mixture_code = ModelCode::zeros();
  SlotArray<ModelCode> code{ModelCode::zeros()};
};

struct EosModelCodes {
  ModelCode aux_mixture_code = ModelCode::zeros();
  ModelCode heos = ModelCode::zeros();
  SlotArray<ModelCode> eos_code{ModelCode(KDV)};
  SlotArray<ModelCode> cp0_code{ModelCode::zeros()};
};

struct TransportModelCodes {
  SlotArray<ModelCode> viscosity_collision_code{ModelCode::zeros()};
  SlotArray<ModelCode> tc2_collision_code{ModelCode::zeros()};
  SlotArray<ModelCode> viscosity_enhancement_code{ModelCode::zeros()};
  SlotArray<ModelCode> conductivity_enhancement_code{ModelCode::zeros()};
  SlotArray<ModelCode> ecs_enhancement_code{ModelCode::zeros()};
  SlotArray<ModelCode> vs0_fluid_code{ModelCode::zeros()};
  SlotArray<ModelCode> tc0_fluid_code{ModelCode::zeros()};
};

struct ModelLimits {
  SlotArray<double> tmin, tmax, pmax, dmax;
};

// ---- names, header texts, versions ----------------------------------------------------------

struct ComponentCasNumbers {
  SlotArray<CasNumber> cas_number{CasNumber::zeros()};
};

struct ComponentHeaderTexts {
  SlotArray<LongText> family_text{LongText::zeros()};
  SlotArray<LongText> hinpnme{LongText::zeros()};
  SlotArray<LongText> long_name{LongText::zeros()};
  SlotArray<LongText> chemical_formula{LongText::zeros()};
  SlotArray<ShortName> short_name{ShortName::zeros()};
  SlotArray<double> heat_of_formation;
};

struct FluidFileVersions {
  SlotArray<double> file_version;
};

// ---- reference states -----------------------------------------------------------------------

struct ReferenceStates {
  ModelCode last_reference_code = ModelCode::zeros();
  SlotArray<ModelCode> reference_code{ModelCode::zeros()};
  SlotArray<double> ref_temperature, ref_density, ref_enthalpy, ref_entropy;
};

struct UserDefinedReferenceStates {
  SlotArray<double> t0, p0, h0, s0;
};

// ---- user-defined calculation ---------------------------------------------------------------

inline constexpr int kMaxUserCoefficients = 10;

struct UserCalculationData {
  SlotArray<std::array<double, kMaxUserCoefficients + 1>> user_coefficients;
  std::array<int, kMaxComponents + 1> user_coefficient_count{};  // slots 0..20
  std::array<int, kMaxComponents + 1> user_calc_enabled{};       // slots 0..20
};

// ---- model descriptions ---------------------------------------------------------------------

// Section kinds of ModelDescriptions, in table order.
enum class DescriptionKind : int {
  eos, cp0, eta, vsk, tcx, tkk, stn, de, mlt, sbl, ps, pl, dl, dv, count
};

struct ModelDescriptions {
  constexpr ModelDescriptions() {
    for (auto& table : text) table.fill(LongText::zeros());
  }
  std::array<SlotArray<LongText>, static_cast<std::size_t>(DescriptionKind::count)> text;
  SlotArray<LongText>& operator[](DescriptionKind k) {
    return text[static_cast<std::size_t>(k)];
  }
  const SlotArray<LongText>& operator[](DescriptionKind k) const {
    return text[static_cast<std::size_t>(k)];
  }
};

// ---- message characters and flags -----------------------------------------------------------

struct MessageCharacters {
  char tab_char = '\0';
  char null_char = '\0';
};

struct SpecialMixtureFlags {
  int ammonia_water_order = 0;
  int water_index = 0;
  std::array<int, kMaxComponents + 1> pseudo_pure{};  // components 0..20
  int energy_switch = 0;
  int fek_selection = 0;
  int alcohol_index = 0;
  int envelope_trace_flag = 0;

  // The saved-state reset clears the two flags that a call sets for its duration; the others
  // describe the fluid that setup loaded.
  void reset() {
    energy_switch = 0;
    envelope_trace_flag = 0;
  }
};

struct SetupControl {
  Logical setmod_defaults_pending = kTrue;
  Logical models_requested = kFalse;
  Logical setup_first_call = kTrue;
  int setmod_nc = 0;
};

struct IndexConstants {
  static constexpr int slot0 = 0;
  static constexpr int component1 = 1;
  static constexpr int component2 = 2;
};

// Fixed markers written into outputs that have no value.
struct NotAvailableValues {
  static constexpr std::array<double, 9> value = {-9999910.0, -9999920.0, -9999930.0,
                                                  -9999940.0, -9999950.0, -9999960.0,
                                                  -9999970.0, -9999980.0, -9999990.0};
  // value[k - 1] is the k-th marker.
  static constexpr double nth(int k) { return value[static_cast<std::size_t>(k - 1)]; }
};

// The arguments of the setup in effect, by which SETUP decides whether to read again.
struct SetupCache {
  using CodeList = std::array<ModelCode, kMaxComponents + 1>;
  static constexpr CodeList zero_codes() {
    CodeList list;
    list.fill(ModelCode::zeros());
    return list;
  }
  ModelCode saved_aux_code = ModelCode::zeros();
  CodeList saved_eos_codes = zero_codes();
  CodeList saved_viscosity_codes = zero_codes();
  CodeList saved_conductivity_codes = zero_codes();
  CodeList saved_surface_tension_codes = zero_codes();
  CodeList saved_dielectric_codes = zero_codes();
  SlotArray<PathText> saved_file_names{PathText::zeros()};
  PathText saved_mixture_file = PathText::zeros();
  // The component count of the saved setup: callers may set component_selection.nc themselves.
  int saved_nc = 0;
};

struct FluidFolderPath {
  PathText fluid_folder;  // blank: no caller folder
};

// ---- the instances --------------------------------------------------------------------------

VAPRON_LOCAL_TLS inline constinit thread_local ComponentSelection component_selection;
VAPRON_LOCAL_TLS inline constinit thread_local ComponentConstants component_constants;
VAPRON_LOCAL_TLS inline constinit thread_local ReducingParameters reducing_parameters;
VAPRON_LOCAL_TLS inline constinit thread_local CurrentGasConstant current_gas_constant;
VAPRON_LOCAL_TLS inline constinit thread_local EosModelCodes eos_model_codes;

VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable viscosity_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable conductivity_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable surface_tension_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable dielectric_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable sublimation_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable melting_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable dv_ancillary_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable dl_ancillary_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable pl_ancillary_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable ps_ancillary_codes;
VAPRON_LOCAL_TLS inline constinit thread_local ModelCodeTable pr_codes;

VAPRON_LOCAL_TLS inline constinit thread_local TransportModelCodes transport_model_codes;

VAPRON_LOCAL_TLS inline constinit thread_local ModelLimits ecs_transport_limits;
VAPRON_LOCAL_TLS inline constinit thread_local ModelLimits viscosity_limits;
VAPRON_LOCAL_TLS inline constinit thread_local ModelLimits conductivity_limits;
// tmin and tmax only
VAPRON_LOCAL_TLS inline constinit thread_local ModelLimits surface_tension_limits;

VAPRON_LOCAL_TLS inline constinit thread_local ComponentCasNumbers component_cas_numbers;
VAPRON_LOCAL_TLS inline constinit thread_local ComponentHeaderTexts component_header_texts;
VAPRON_LOCAL_TLS inline constinit thread_local FluidFileVersions fluid_file_versions;
VAPRON_LOCAL_TLS inline constinit thread_local ReferenceStates reference_states;
VAPRON_LOCAL_TLS inline constinit thread_local UserDefinedReferenceStates
    user_defined_reference_states;
VAPRON_LOCAL_TLS inline constinit thread_local UserCalculationData user_calculation_data;
VAPRON_LOCAL_TLS inline constinit thread_local ModelDescriptions model_descriptions;
VAPRON_LOCAL_TLS inline constinit thread_local MessageCharacters message_characters;
VAPRON_LOCAL_TLS inline constinit thread_local SavedState<SpecialMixtureFlags>
    special_mixture_flags;
VAPRON_LOCAL_TLS inline constinit thread_local SetupControl setup_control;
VAPRON_LOCAL_TLS inline constinit thread_local SetupCache setup_cache;
VAPRON_LOCAL_TLS inline constinit thread_local FluidFolderPath fluid_folder_path;

// 0: no console output; > 0: errors are printed; < 0: errors and warnings.
VAPRON_LOCAL_TLS inline constinit thread_local int error_print_switch = 0;

}  // namespace vapron
