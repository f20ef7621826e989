// The melting, sublimation and ice lines that the range checks test against. They belong to
// the saturation routines, which the installation (model_registry.h) puts here; an empty entry
// means that the line is not available, so the test that needs it is not made.
#pragma once

#include "platform/fixed_text.h"
#include "properties/setup/model_registry.h"

namespace vapron {

struct PhaseBoundaryServices {
  // MELTING_PRESSURE_MIXTURE and SUBLIMATION_PRESSURE_MIXTURE (t, x; p, ierr, herr): the
  // pressure of the line at t for composition x, 0 with ierr > 0 when it cannot be formed.
  void (*melting_pressure_mixture)(double t, const double* x, double& p, int& ierr,
                                   ErrorText& herr) = nullptr;
  void (*sublimation_pressure_mixture)(double t, const double* x, double& p, int& ierr,
                                       ErrorText& herr) = nullptr;
  // MELTK and SUBLK (icomp, t; p, ierr, herr): the same for one slot.
  void (*melting_pressure_component)(int icomp, double t, double& p, int& ierr,
                                     ErrorText& herr) = nullptr;
  void (*sublimation_pressure_component)(int icomp, double t, double& p, int& ierr,
                                         ErrorText& herr) = nullptr;
  // WATER_ICE_MELTING_PRESSURE (t; p_high, p_ih): the melting pressure of the high-pressure
  // ices and of ice Ih at t (each 0 where it has no branch).
  void (*water_ice_melting_pressure)(double t, double& p_high, double& p_ih) = nullptr;
};

// One table for every thread, filled by the installation and only read after it.
namespace installed {
inline constinit PhaseBoundaryServices phase_boundary_services;
}
inline PhaseBoundaryServices& phase_boundary_services() {
  install_models();
  return installed::phase_boundary_services;
}

}  // namespace vapron
