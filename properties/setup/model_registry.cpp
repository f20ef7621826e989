/*
 * Runs the installation step of each model family once per process and can name the first reader
 * that a fluid file may ask for and that is still missing. install_models tests the done flag and
 * comes here only while it is false. run_once then lets the steps fill the shared tables and
 * raises the flag last. missing_model_reader looks at the result through setup_services and
 * changes nothing.
 */
#include "properties/setup/model_registry.h"

#include <array>
#include <mutex>
#include <string>

#include "properties/setup/setup_services.h"

namespace vapron {
namespace {

using Step = void (*)();

// The length is written out: a surplus step fails to compile, but a step removed without lowering
// the 28 would leave a null pointer at the end that run_once would call.
constexpr std::array<Step, 28> kFamilies = {
    install_phase_boundary_lines,  install_ancillary_equations,
    install_collision_integrals,   install_critical_enhancement_sections,
    install_crossover_enhancement, install_fixed_enhancements,
    install_ecs_transport,         install_viscosity_vs0,
    install_viscosity_vs1,         install_viscosity_vs2_vs3,
    install_viscosity_vs4,         install_viscosity_vs5,
    install_conductivity_tc0,      install_conductivity_tc1,
    install_conductivity_tc2,      install_conductivity_tc3,
    install_conductivity_tc5,      install_surface_tension,
    install_dielectric_constant,   install_mixture_setup,
    install_mixture_functions,     install_mixture_bubble_dew,
    install_mixture_two_phase,
    install_phase_envelope,
    install_ecs_equation,
    install_qui_equation,
    install_aga8_model,
    install_peng_robinson,
};

// The first reader a fluid file can ask for that is still empty. The equations of state and
// setup steps of the mixture subsystem are not part of this build and are left out here:
// a file that asks for one of them is refused where it is read.
std::string_view first_missing_reader(const SetupServices& s) {
  struct Entry {
    std::string_view name;
    bool present;
  };
  const std::array<Entry, 15> entries = {{
      {"MLT melting line", s.melting_line != nullptr},
      {"SBL sublimation line", s.sublimation_line != nullptr},
      {"PS vapour pressure", s.ps_ancillary != nullptr},
      {"PL liquid pressure", s.pl_ancillary != nullptr},
      {"DL liquid density", s.dl_ancillary != nullptr},
      {"DV vapour density", s.dv_ancillary != nullptr},
      {"CI1 collision integral", s.ci1 != nullptr},
      {"CI2 collision integral", s.ci2 != nullptr},
      {"TK1 enhancement", s.tk1 != nullptr},
      {"TK3 enhancement", s.tk3 != nullptr},
      {"TK4 enhancement", s.tk4 != nullptr},
      {"TK6 enhancement", s.tk6 != nullptr},
      {"ECS transport", s.ecs_transport != nullptr},
      {"ST1 surface tension", s.st1 != nullptr},
      {"DE dielectric constant", s.dielectric != nullptr},
  }};
  // The search stops at the first gap, so the per-model tables below are looked at only when these
  // fifteen readers are all present.
  for (const Entry& e : entries)
    if (!e.present) return e.name;
  static constexpr std::array<std::string_view, 7> kViscosity = {
      "VS0 viscosity", "VS1 viscosity", "VS2 viscosity", "VS3 viscosity",
      "VS4 viscosity", "VS5 viscosity", "VS6 viscosity"};
  for (std::size_t m = 0; m < kViscosity.size(); ++m)
    if (s.viscosity[m] == nullptr) return kViscosity[m];
  // Position, not the digit in the name, links a name to its reader: TC5 sits at index 4 and must
  // match s.conductivity[4].
  static constexpr std::array<std::string_view, 6> kConductivity = {
      "TC0 conductivity", "TC1 conductivity", "TC2 conductivity",
      "TC3 conductivity", "TC5 conductivity", "TC6 conductivity"};
  for (std::size_t m = 0; m < kConductivity.size(); ++m)
    if (s.conductivity[m] == nullptr) return kConductivity[m];
  return {};
}

}  // namespace

namespace model_installation {

void run_once() {
  // Threads that arrive during the first run wait here until it ends. If a step throws, the flag
  // stays unset and the next call runs the steps again from the first.
  static std::once_flag once;
  std::call_once(once, [] {
    for (Step step : kFamilies) step();
    // Stored after the last step with release order, so a thread whose acquire load sees true also
    // sees the filled tables. During the steps it is still false, so a step that called
    // install_models would re-enter call_once on the same flag and hang.
    done.store(true, std::memory_order_release);
  });
}

}  // namespace model_installation

std::string_view missing_model_reader() { return first_missing_reader(setup_services()); }

}  // namespace vapron
