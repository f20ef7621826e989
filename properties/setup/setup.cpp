// SETUP: makes a pure fluid or a mixture of up to 20 components the fluid of the property
// engine, from its fluid files, the reference fluids its models need, the mixing rules and the
// reference state. A repeated call for the setup in effect returns without reading a file.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/saved_state.h"
#include "platform/thread_state.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/setup/api.h"
#include "properties/setup/fluid_file_reader.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/reference_state.h"
#include "properties/setup/setup_services.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr std::string_view kVersionText = "9.1.1.12";
constexpr int kVersionNumber = 91112;
constexpr std::size_t kSetupLineLength = 10000;

// Kept between calls, read only here.
struct SetupWork {
  FluidFileNames names;
  // SetupCache holds the arguments of a setup that ended without error or warning; a setup
  // that stops part-way leaves nothing that a later call could take for loaded data.
  bool in_effect = false;
  // The first warning of the models and the fluid files; SETREF starts its own pair, so the
  // warning is returned after it, as the mixing rules' pair is.
  int warning = 0;
  ErrorText warning_text;
};

SetupWork& work() {
  VAPRON_LOCAL_TLS thread_local SetupWork w;
  return w;
}

bool is_kdv(const ModelCode& code) { return code == KDV || code == "kdv"; }

bool same_or_default(const ModelCode& saved, const ModelCode& current) {
  return saved == current || saved == KDV;
}

using CodeRow = SetupCache::CodeList;

// The mixture code and components 1..20 of a code table, as SetupCache keeps them.
CodeRow row_of(const ModelCode& mixture, const SlotArray<ModelCode>& codes) {
  CodeRow row;
  row[0] = mixture;
  for (int i = 1; i <= kMaxComponents; ++i) row[static_cast<std::size_t>(i)] = codes[i];
  return row;
}

// The property tables whose codes the change test compares: eos, viscosity, conductivity,
// surface tension (the dielectric row is kept but not compared).
struct ComparedRow {
  const CodeRow& saved;
  CodeRow current;
};

void report(int number, std::string_view text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(std::string(text) + message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void first_call() {
  SetupCache& c = setup_cache;
  const ModelCode nul("NUL");
  c.saved_aux_code = nul;
  for (CodeRow* row : {&c.saved_eos_codes, &c.saved_viscosity_codes, &c.saved_conductivity_codes,
                       &c.saved_surface_tension_codes, &c.saved_dielectric_codes})
    row->fill(nul);
  c.saved_file_names.fill(PathText("NUL"));
  c.saved_mixture_file.assign("NUL");
  reference_states.last_reference_code = nul;
  reference_states.reference_code.fill(nul);
  setup_control.setup_first_call = kFalse;
}

// The change test: true when the setup in effect is the one asked for.
bool setup_stands(int nc, std::span<const PathText, kMaxComponents> hfiles,
                  const PathText& mixture_file, ModelCode& hrf, const double* x0, int& ierr,
                  ErrorText& herr) {
  // A SETMOD call since the last setup asks for other models.
  if (!work().in_effect || setup_control.setmod_defaults_pending == kFalse) return false;
  if (nc < 1 || nc > kMaxComponents) return false;
  const SetupCache& c = setup_cache;
  // The count a caller may have set must be that of the saved setup too, or the file names
  // of slots that setup never used would pass for loaded ones.
  if (reference_states.last_reference_code != hrf || component_selection.nc != nc ||
      c.saved_nc != nc)
    return false;
  const EosModelCodes& m = eos_model_codes;
  const ComparedRow rows[] = {
      {c.saved_eos_codes, row_of(m.heos, m.eos_code)},
      {c.saved_viscosity_codes, row_of(viscosity_codes.mixture_code, viscosity_codes.code)},
      {c.saved_conductivity_codes,
       row_of(conductivity_codes.mixture_code, conductivity_codes.code)},
      {c.saved_surface_tension_codes,
       row_of(surface_tension_codes.mixture_code, surface_tension_codes.code)}};
  for (const ComparedRow& r : rows)
    if (!same_or_default(r.saved[0], r.current[0])) return false;
  if (c.saved_aux_code != m.aux_mixture_code) return false;
  for (int i = 1; i <= nc; ++i) {
    if (hfiles[static_cast<std::size_t>(i - 1)] != c.saved_file_names[i]) return false;
    for (const ComparedRow& r : rows) {
      const auto k = static_cast<std::size_t>(i);
      if (!same_or_default(r.saved[k], r.current[k])) return false;
    }
  }
  // The last reference state was laid on a mixture composition: the default state of the
  // components is applied again.
  if (reference_state_cache->refstate_ixflag == 2) {
    if (hrf != "DEF") return false;
    SETREF(hrf, 1, x0, 0.0, 0.0, 0.0, 0.0, ierr, herr);
    if (setup_services().ammonia_water_reference_state != nullptr)
      setup_services().ammonia_water_reference_state();
  }
  if (c.saved_mixture_file != mixture_file) return false;
  return setup_control.models_requested == kFalse;
}

// The whole-fluid model and the mixture codes of the property kinds.
void choose_mixture_models(int nc, int& ierr, ErrorText& herr) {
  EosModelCodes& m = eos_model_codes;
  if (is_kdv(m.heos)) {
    m.heos.assign(nc == 1 ? m.eos_code[1].full() : "HMX");
  } else if (m.heos != "HMX" && nc >= 2) {
    report(-105,
           "[SETUP warning -105] unknown mixture model specified, the HMX model will be used.",
           ierr, herr);
    m.heos.assign("HMX");
    m.eos_code.fill(1, nc, ModelCode(KDV));
  }
  for (ModelCodeTable* t : {&viscosity_codes, &conductivity_codes}) {
    if (is_kdv(t->mixture_code)) {
      t->mixture_code = nc == 1 ? t->code[1] : ModelCode("ECS");
    } else if (t->mixture_code != "ECS" && nc >= 2) {
      t->mixture_code.assign("ECS");
      t->code.fill(1, nc, ModelCode(KDV));
    }
  }
  const std::pair<ModelCodeTable*, std::string_view> interfacial[] = {
      {&surface_tension_codes, "STH"}, {&dielectric_codes, "DEM"}};
  for (const auto& [t, mixture] : interfacial)
    if (is_kdv(t->mixture_code)) t->mixture_code = nc == 1 ? t->code[1] : ModelCode(mixture);
}

// Names, descriptions and limits of every slot that this setup may read.
void preset_slots(int nc) {
  const LongText no_description(std::string("NUL") + '\0');
  for (int s = kMinSlot; s <= nc; ++s) {
    work().names.name[s].assign("NUL");
    work().names.refused[s] = false;
    component_cas_numbers.cas_number[s].assign("not_defined ");
    component_header_texts.short_name[s].assign("not_defined ");
    for (auto& table : model_descriptions.text) table[s] = no_description;
    for (ModelLimits* l : {&ecs_transport_limits, &viscosity_limits, &conductivity_limits,
                           &surface_tension_limits}) {
      l->tmin[s] = 300.0;
      l->tmax[s] = 300.0;
      l->pmax[s] = 0.0;
      l->dmax[s] = 0.0;
    }
  }
}

void keep_warning(int ierr, const ErrorText& herr) {
  SetupWork& w = work();
  if (ierr >= 0 || w.warning != 0 || herr.is_blank()) return;
  w.warning = ierr;
  w.warning_text = herr;
}

bool read_slot(int s, int& ierr, ErrorText& herr) {
  READ_FLUID_FILE(s, work().names, ierr, herr);
  keep_warning(ierr, herr);
  return ierr <= 0;
}

// The four reference fluids of a mixture, from the folder of the first component's file.
bool read_mixture_reference_fluids(int& ierr, ErrorText& herr) {
  static constexpr std::pair<int, std::string_view> kReferenceFluids[] = {
      {0, "nitrogen.fld"}, {-21, "propane.fld"}, {-22, "c12.fld"}, {-23, "r134a.fld"}};
  FluidFileNames& names = work().names;
  const std::string_view first = names.name[1].full();
  const std::size_t p = first.find_last_of("/:\\");
  const std::string prefix(p == std::string_view::npos ? std::string_view{}
                                                       : first.substr(0, p + 1));
  for (const auto& [slot, file] : kReferenceFluids) {
    const std::string path = prefix + std::string(file);
    names.name[slot].assign(path);
    names.refused[slot] = !PathText::fits(path);
    if (!read_slot(slot, ierr, herr)) return false;
  }
  return true;
}

// Loads every slot: components, the reference fluids their sections name, the mixture's four
// reference fluids. False after an error.
bool read_fluids(int nc, std::span<const PathText, kMaxComponents> hfiles, int& ierr,
                 ErrorText& herr) {
  FluidFileNames& names = work().names;
  for (int i = 1; i <= nc; ++i) names.name[i] = hfiles[static_cast<std::size_t>(i - 1)];
  viscosity_codes.code[0].assign("NUL");
  conductivity_codes.code[0].assign("NUL");
  eos_model_codes.eos_code[0].assign("FEQ");
  for (int i = 1; i <= nc; ++i) {
    if (UPPER_CASE(names.name[i], 255).find("PPF") != std::string_view::npos)
      special_mixture_flags->pseudo_pure[static_cast<std::size_t>(i)] = 1;
    if (!read_slot(i, ierr, herr)) return false;
  }
  for (int s = -kMaxComponents; s <= 0; ++s) {
    if (names.name[s] == "NUL" || (s == 0 && nc > 1)) continue;
    if (!read_slot(s, ierr, herr)) return false;
  }
  return nc <= 1 || read_mixture_reference_fluids(ierr, herr);
}

void save_setup(int nc, std::span<const PathText, kMaxComponents> hfiles,
                const PathText& mixture_file) {
  SetupCache& c = setup_cache;
  const EosModelCodes& m = eos_model_codes;
  c.saved_aux_code = m.aux_mixture_code;
  c.saved_eos_codes = row_of(m.heos, m.eos_code);
  c.saved_viscosity_codes = row_of(viscosity_codes.mixture_code, viscosity_codes.code);
  c.saved_conductivity_codes = row_of(conductivity_codes.mixture_code, conductivity_codes.code);
  c.saved_surface_tension_codes =
      row_of(surface_tension_codes.mixture_code, surface_tension_codes.code);
  c.saved_dielectric_codes = row_of(dielectric_codes.mixture_code, dielectric_codes.code);
  for (int i = 1; i <= kMaxComponents; ++i)
    c.saved_file_names[i] = i <= nc ? hfiles[static_cast<std::size_t>(i - 1)] : PathText("NUL");
  c.saved_mixture_file = mixture_file;
  c.saved_nc = nc;
  work().in_effect = true;
}

}  // namespace

void SETUP(int nc, std::span<const PathText, kMaxComponents> hfiles, const PathText& hfmix,
           ModelCode& hrf, int& ierr, ErrorText& herr) {
  if (nc == -1) {
    ierr = kVersionNumber;
    herr.assign(kVersionText);
    return;
  }
  // Every model family is in the tables before a fluid file is read; a reader missing from
  // this build would otherwise leave its sections unread without a word.
  install_models();
  if (const std::string_view gap = missing_model_reader(); !gap.empty()) {
    report(107, "[SETUP error 107] the reader of " + std::string(gap) +
                    " sections is not installed in this build of the library",
           ierr, herr);
    return;
  }
  SetupControl& control = setup_control;
  if (control.setup_first_call != kFalse) first_call();
  ierr = 0;
  message_characters.tab_char = '\t';
  message_characters.null_char = '\0';
  int mix_ierr = 0;
  ErrorText mix_herr;
  herr.blank();
  const PathText mixture_file = hfmix;
  std::array<double, kMaxComponents> x0{};
  x0[0] = 1.0;

  if (setup_stands(nc, hfiles, mixture_file, hrf, x0.data(), ierr, herr)) return;

  control.models_requested = control.setmod_defaults_pending == kFalse ? kTrue : kFalse;
  work().in_effect = false;
  if (control.setmod_defaults_pending != kFalse) {
    std::array<ModelCode, kMaxComponents> codes;
    for (int i = 1; i <= kMaxComponents; ++i)
      codes[static_cast<std::size_t>(i - 1)] = eos_model_codes.eos_code[i];
    SETMOD(nc, ModelCode(KDV), eos_model_codes.heos, codes, ierr, herr);
  }
  // Whatever the routines remember of calls with the fluid that is being replaced goes; its
  // envelope and its reference state (below) are data of that fluid, which a reset keeps.
  forget_saved_state();
  phase_envelope_table.envelope_ready = 0;
  control.setmod_defaults_pending = kTrue;
  SpecialMixtureFlags& flags = *special_mixture_flags;
  flags.ammonia_water_order = 0;
  flags.water_index = 0;
  flags.alcohol_index = 0;
  flags.pseudo_pure.fill(0);
  if (ierr > 0) return;
  if (nc != control.setmod_nc) {
    report(114, "[SETUP error 114] number of components does not match value sent to SETMOD",
           ierr, herr);
    return;
  }

  reference_state_cache->refstate_done = 0;
  component_selection.nc = nc;
  current_gas_constant.r = kDefaultGasConstant;
  work().warning = 0;
  choose_mixture_models(nc, ierr, herr);
  keep_warning(ierr, herr);
  preset_slots(nc);
  if (!read_fluids(nc, hfiles, ierr, herr)) return;

  if (eos_model_codes.heos == "HMX" && setup_services().mixing_rules != nullptr)
    setup_services().mixing_rules(mixture_file, mix_ierr, mix_herr);
  if (mix_ierr == 0 && work().warning != 0) {
    mix_ierr = work().warning;
    mix_herr = work().warning_text;
  }
  if (hrf.starts_with("OT")) {
    report(-105,
           "[SETUP warning -105] must use routine SETREF for (OTH) reference state choice; "
           "will use default (DEF) choice",
           ierr, herr);
    hrf.assign("DEF");
    if (mix_ierr == 0) {
      mix_ierr = ierr;
      mix_herr = herr;
    }
  }
  SETREF(hrf, 1, x0.data(), 0.0, 0.0, 0.0, 0.0, ierr, herr);
  if (ierr == 0 && mix_ierr != 0) {
    ierr = mix_ierr;
    herr = mix_herr;
  }
  if (ierr == 0) save_setup(nc, hfiles, mixture_file);
  if (setup_services().ammonia_water_reference_state != nullptr)
    setup_services().ammonia_water_reference_state();
  if (setup_services().pr_estimate_component_constant != nullptr)
    for (int i = 1; i <= nc; ++i) setup_services().pr_estimate_component_constant(i);
}

void SETUP0(int nc, std::string_view hfiles_line, const PathText& hfmix, ModelCode& hrf,
            int& ierr, ErrorText& herr) {
  std::array<PathText, kMaxComponents> names;
  const std::string_view line =
      hfiles_line.substr(0, std::min(hfiles_line.size(), kSetupLineLength));
  const auto too_long = [&] {
    ierr = 2;
    herr.assign("[SETUP0 error 2] fluid name longer than 255 characters on input line");
  };
  const auto trimmed = [](std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
  };
  if (nc == 1) {
    const std::string_view name = trimmed(line.substr(0, line.find('|')));
    if (!PathText::fits(name)) return too_long();
    names[0].assign(name);
  } else if (nc >= 2 && nc <= kMaxComponents) {
    std::size_t pos = 0;
    for (int i = 1; i <= nc; ++i) {
      const std::string_view rest = line.substr(std::min(pos, line.size()));
      const std::size_t bar = rest.find('|');
      std::string_view name = rest.substr(0, bar);
      if (bar == std::string_view::npos) {
        name = trimmed(rest);
        if (name.empty() || i != nc) {
          ierr = 1;
          herr.assign("[SETUP0 error 1] not enough fluid names on input line");
          return;
        }
      }
      if (!PathText::fits(name)) return too_long();
      names[static_cast<std::size_t>(i - 1)].assign(name);
      pos += bar == std::string_view::npos ? rest.size() : bar + 1;
    }
  }
  // Any other count is SETUP's to refuse.
  SETUP(nc, names, hfmix, hrf, ierr, herr);
}

}  // namespace vapron
