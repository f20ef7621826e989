// The one installation of the model families into the hand-off tables through which the lower
// layers reach them (section readers, phase-boundary lines, transport terms). It is a plain
// call, not a static initialiser, so an engine linked from the static library holds every model
// whichever objects the linker keeps: the installation names each family's step, and that
// pulls the family in.
#pragma once

#include <atomic>
#include <string_view>

namespace vapron {

namespace model_installation {
inline constinit std::atomic<bool> done{false};
void run_once();
}  // namespace model_installation

// Fills every table once per process; SETUP calls it, and so does every accessor of a table,
// so an entry that runs before any SETUP finds the tables filled too. After the first call it
// costs one load.
inline void install_models() {
  if (!model_installation::done.load(std::memory_order_acquire)) model_installation::run_once();
}

// The first section reader that the tables lack, as a name for the message ("" when every
// section a fluid file can ask for has its reader).
std::string_view missing_model_reader();

// Each family's step, defined next to its routines. A step writes the tables directly (not
// through their accessors, which would install again).
void install_phase_boundary_lines();
void install_ancillary_equations();
void install_collision_integrals();
void install_critical_enhancement_sections();
void install_crossover_enhancement();
void install_fixed_enhancements();
void install_ecs_transport();
void install_viscosity_vs0();
void install_viscosity_vs1();
void install_viscosity_vs2_vs3();
void install_viscosity_vs4();
void install_viscosity_vs5();
void install_conductivity_tc0();
void install_conductivity_tc1();
void install_conductivity_tc2();
void install_conductivity_tc3();
void install_conductivity_tc5();
void install_surface_tension();
void install_dielectric_constant();
void install_mixture_setup();
void install_mixture_functions();
void install_mixture_bubble_dew();
void install_mixture_two_phase();
void install_phase_envelope();
void install_ecs_equation();
void install_qui_equation();
void install_aga8_model();
void install_peng_robinson();

}  // namespace vapron
