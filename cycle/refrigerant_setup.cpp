// Refrigerant set-up of a run: the fluid paths under the base folder, the engine's SETUP and
// reference state, the mole fractions and the critical point that the cycle code reads.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/storage.h"

namespace vapron {
namespace {

struct Designation {
  std::string_view lead;
  std::size_t compared;
  std::string_view file;
};

// Order matters: a later test sees what an earlier one wrote.
constexpr std::array<Designation, 9> kDesignations{{{"R50.", 4, "METHANE.FLD"},
                                                    {"R717.", 5, "AMMONIA.FLD"},
                                                    {"R718.", 5, "water.FLD"},
                                                    {"R600.", 5, "BUTANE.FLD"},
                                                    {"R600a.", 6, "ISOBUTAN.FLD"},
                                                    {"R170.", 5, "ETHANE.FLD"},
                                                    {"R290.", 5, "PROPANE.FLD"},
                                                    {"R1270.", 6, "PROPYLEN.FLD"},
                                                    {"R744.", 5, "CO2.FLD"}}};

void keep_pair(int ierr, const ErrorText& herr) {
  input_staging.ierr = ierr;
  input_staging.herr = herr;
}

// A run that cannot load its fluid must not find the previous fluid's critical point.
int refuse(int ierr, const ErrorText& herr) {
  critical_point_data = CriticalPointData{};
  keep_pair(ierr, herr);
  return 0;
}

}  // namespace

void TRANSLATE_REFRIGERANT_DESIGNATIONS(int nc, CycleName12* names_in, CycleName12* names_out) {
  const int n = std::clamp(nc, 0, kMaxComponents);
  for (int i = 0; i < n; ++i) {
    if (names_in[i].full().front() == 'r') {
      std::string fixed(names_in[i].full());
      fixed.front() = 'R';
      names_in[i].assign(fixed);
    }
    names_out[i] = names_in[i];
  }
  for (int i = 0; i < n; ++i) {
    for (const Designation& d : kDesignations) {
      if (names_out[i].full().substr(0, d.compared) == d.lead.substr(0, d.compared)) {
        names_out[i].assign(d.file);
      }
    }
  }
}

int LOAD_REFRIGERANT(CycleArguments& args, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const int nc = component_selection.nc;
  if (nc < 1 || nc > kCycleComponents) {
    ierr = 1;
    herr.assign("[LOAD_REFRIGERANT error 1] number of components (" + std::to_string(nc) +
                ") is outside 1 to 5.");
    return refuse(ierr, herr);
  }
  TRANSLATE_REFRIGERANT_DESIGNATIONS(nc, input_staging.short_names.data(),
                                     input_staging.translated_names.data());

  // The used part of the base folder without its padding; no folder means "fluids" here.
  PathText fluids_folder;
  JOIN_PATH(USED_TEXT(run_paths.base_directory.view(), run_paths.base_directory_length),
            "fluids", fluids_folder, ierr, herr);
  if (ierr != 0) return refuse(ierr, herr);
  const std::string fluids(fluids_folder.view());
  std::array<PathText, kMaxComponents> hfiles;
  for (int i = 0; i < nc; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The host's names, not the translated ones, name the files.
    JOIN_PATH(fluids,
              USED_TEXT(input_staging.component_names[k].full(),
                        input_staging.component_name_lengths[k]),
              input_staging.fluid_paths[k], ierr, herr);
    if (ierr != 0) return refuse(ierr, herr);
    hfiles[k] = input_staging.fluid_paths[k];
  }
  JOIN_PATH(fluids, "HMX.bnc", input_staging.mixing_path, ierr, herr);
  if (ierr != 0) return refuse(ierr, herr);

  SETUP(nc, hfiles, input_staging.mixing_path, input_staging.reference_state_code, ierr, herr);
  if (ierr > 0) return refuse(ierr, herr);

  MASS_TO_MOLE_FRACTIONS(input_staging.mass_fractions.data(), input_staging.mole_fractions.data(),
                         input_staging.molar_mass);
  args.mole_fractions = input_staging.mole_fractions;
  args.molar_mass = input_staging.molar_mass;

  // 24 and 25: SETUP has already fallen back to the default reference state.
  if (ierr != 24 && ierr != 25) {
    SETREF(input_staging.reference_state_code, 2, input_staging.mole_fractions.data(), 0.0, 0.0,
           0.0, 0.0, ierr, herr);
    ERROR_MESSAGE_TIDY(ierr, herr);
  }
  // A failed reference state leaves that of SETUP: the run goes on, the caller logs the pair.
  keep_pair(ierr, herr);
  return 1;
}

void STORE_CRITICAL_POINT(int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const double* x = input_staging.mole_fractions.data();
  FILL_COMPONENT_TABLE(component_selection.nc, input_staging.component_index.data(),
                       input_staging.short_names.data());
  // The envelope matters only for a mixture; its result is not examined.
  if (PURE_COMPONENT_INDEX(x) == 0 && mixture_saturation_services().trace_envelope != nullptr) {
    mixture_saturation_services().trace_envelope(x, ierr, herr);
  }
  CriticalPointData& c = critical_point_data;
  REFRIGERANT_CRITICAL_POINT(x, c.critical_temperature, c.critical_pressure, c.critical_density,
                             ierr, herr);
  // The critical point's errors are not the run's: no message remains.
  ierr = 0;
  herr.blank();
  c.critical_volume = c.critical_density > 0.0 ? 1.0 / c.critical_density : 0.0;
  keep_pair(ierr, herr);
}

}  // namespace vapron
