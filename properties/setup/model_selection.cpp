// Which models the next setup installs: every code back to the fluid file's default (KDV),
// or a mixture-level code and one code per component for one property kind.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "properties/saturation/saturation_cache.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

bool is_kdv(const ModelCode& code) { return code == KDV || code == "kdv"; }

bool either(const ModelCode& k, std::string_view upper, std::string_view lower) {
  return k == upper || k == lower;
}

// reset_requests also overwrites the caller's hcomp with KDV. It is set only when the caller asked
// for the defaults themselves; for a reset that was merely pending, hcomp holds the codes about to
// be installed and must survive.
void reset_to_defaults(bool reset_requests, std::span<ModelCode, kMaxComponents> hcomp) {
  EosModelCodes& m = eos_model_codes;
  const ModelCode kdv(KDV);
  m.heos = kdv;
  m.aux_mixture_code = kdv;
  ModelCodeTable* const defaulted[] = {
      &surface_tension_codes, &dielectric_codes, &melting_codes,      &sublimation_codes,
      &ps_ancillary_codes,    &pl_ancillary_codes, &dl_ancillary_codes, &dv_ancillary_codes};
  for (ModelCodeTable* t : defaulted) {
    t->mixture_code = kdv;
    t->code.fill(kdv);
  }
  viscosity_codes.mixture_code = kdv;
  conductivity_codes.mixture_code = kdv;
  viscosity_codes.code.fill(kdv);
  conductivity_codes.code.fill(kdv);
  m.eos_code.fill(kdv);
  m.cp0_code.fill(kdv);
  if (reset_requests) std::fill(hcomp.begin(), hcomp.end(), kdv);
  // These go to NUL, not KDV: they name auxiliary terms, and the section dispatcher reads a term
  // only when its code here matches.
  TransportModelCodes& t = transport_model_codes;
  for (SlotArray<ModelCode>* codes :
       {&t.viscosity_collision_code, &t.tc2_collision_code, &t.conductivity_enhancement_code,
        &t.viscosity_enhancement_code})
    codes->fill(ModelCode("NUL"));
  // Cleared so that the next SETMOD for another property does not wipe this one: EOS followed by
  // ETA keeps both choices.
  setup_control.setmod_defaults_pending = kFalse;
}

// A property kind's request: the mixture code (the component's own for a pure fluid) and the
// component codes.
void request(ModelCodeTable& table, int nc, const ModelCode& hmix,
             std::span<const ModelCode, kMaxComponents> hcomp) {
  // For nc = 1 with VS1 in hcomp[0], both the mixture code and slot 1 become VS1 and hmix is not
  // used. Slot 0, the reference fluid, is left alone, because hcomp[0] belongs to slot 1.
  table.mixture_code = nc == 1 ? hcomp[0] : hmix;
  for (int i = 1; i <= nc; ++i) table.code[i] = hcomp[static_cast<std::size_t>(i - 1)];
}

}  // namespace

void SETMOD(int nc, const ModelCode& htype, const ModelCode& hmix,
            std::span<ModelCode, kMaxComponents> hcomp, int& ierr, ErrorText& herr) {
  pr_codes.mixture_code.blank();
  message_characters.null_char = '\0';
  UserCalculationData& u = user_calculation_data;
  // Runs before nc is checked, so the bound is capped at the table size. Slot 0 is included: nc =
  // 0 clears that slot alone, and a negative nc clears none.
  for (int s = 0; s <= std::min(nc, kMaxComponents); ++s) {
    u.user_coefficient_count[static_cast<std::size_t>(s)] = 0;
    u.user_calc_enabled[static_cast<std::size_t>(s)] = 0;
  }
  pr_codes.code.fill(ModelCode());
  // Saved saturation results belong to the models in effect before, so they must not answer a call
  // made after the change.
  saturation_call_cache->satt_cache_valid = kFalse;
  saturation_call_cache->satp_cache_valid = kFalse;
  ierr = 0;
  herr.blank();
  // A refused count leaves all model codes except the PR ones as they were, but the user
  // coefficients and saturation caches above are already cleared.
  if (nc < 1 || nc > kMaxComponents) {
    ierr = 113;
    herr.assign("[SETUP error 113] number of components out of bounds");
    ERROR_MESSAGE_TIDY(ierr, herr);
    return;
  }
  setup_control.setmod_nc = nc;
  const bool defaults = is_kdv(htype);
  // The reset has to come before the request is stored, or it would erase the codes just set. With
  // KDV as htype no branch below matches, so the reset is all that happens.
  if (defaults || setup_control.setmod_defaults_pending != kFalse)
    reset_to_defaults(defaults, hcomp);
  EosModelCodes& m = eos_model_codes;
  if (either(htype, "EOS", "eos")) {
    m.heos = nc == 1 ? hcomp[0] : hmix;
    // The whole fluid names a model family; its components keep their exact codes.
    static constexpr std::pair<std::string_view, std::string_view> kFamilies[] = {
        {"FE", "FEQ"}, {"QU", "QUI"}, {"BW", "BWR"}, {"EC", "ECS"}};
    // FEK in a pure fluid gives FEQ for the whole fluid, while eos_code[1] stays FEK. No family
    // name begins with a later prefix, so one replacement cannot trigger another.
    for (const auto& [prefix, family] : kFamilies)
      if (m.heos.starts_with(prefix)) m.heos.assign(family);
    for (int i = 1; i <= nc; ++i) m.eos_code[i] = hcomp[static_cast<std::size_t>(i - 1)];
  } else if (either(htype, "ETA", "eta") || either(htype, "VIS", "vis")) {
    request(viscosity_codes, nc, hmix, hcomp);
  } else if (either(htype, "TCX", "tcx")) {
    request(conductivity_codes, nc, hmix, hcomp);
  } else if (either(htype, "STN", "stn")) {
    // Any other htype ends here with ierr 0 and no request stored.
    request(surface_tension_codes, nc, hmix, hcomp);
  }
}

// Goes through SETMOD as an EOS request, so viscosity, conductivity and the other kinds keep their
// codes unless a reset is pending.
void SELECT_FEK_MODELS(int nc, int iflag, int& ierr, ErrorText& herr) {
  std::array<ModelCode, kMaxComponents> codes;
  codes.fill(ModelCode());
  // The clamp keeps the fill inside the array for any nc; SETMOD gets the unclamped value and
  // reports error 113 for it.
  for (int i = 0; i < std::clamp(nc, 0, kMaxComponents); ++i)
    codes[static_cast<std::size_t>(i)] = ModelCode(iflag == 1 ? "FEK" : KDV);
  SETMOD(nc, ModelCode("EOS"), ModelCode("HMX"), codes, ierr, herr);
  // Stored whatever SETMOD returned, so the flag follows iflag even when nc was refused.
  special_mixture_flags->fek_selection = iflag;
}

}  // namespace vapron
