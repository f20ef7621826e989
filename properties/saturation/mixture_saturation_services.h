// The mixture equilibrium solvers that the saturation routines hand mixtures to, filled by the
// installation (model_registry.h). An entry of a solver that this build does not have stays
// empty: a mixture then fails with its routine's error.
#pragma once

#include "platform/fixed_text.h"
#include "properties/setup/model_registry.h"

namespace vapron {

struct MixtureSaturationServices {
  // SATTP (t, p, x, kph, guess_flag; d, dl, dv, xl, xv, q, ierr, herr): the bubble (kph 1, 3)
  // or dew point (2, 4) at given temperature (1, 2) or pressure (3, 4); ierr 4 at given
  // temperature says that no bubble point exists there.
  void (*bubble_dew_point)(double& t, double& p, const double* x, int kph, int guess_flag,
                           double& d, double& dl, double& dv, double* xl, double* xv, double& q,
                           int& ierr, ErrorText& herr) = nullptr;
  // SATGV (t, p, z, vf, value, iform, ityp, ispline; dl, dv, x, y, ierr, herr): the general
  // two-phase solver, here for a dew point at given temperature.
  void (*two_phase_state)(double& t, double& p, const double* z, double vf, double value,
                          int iform, int ityp, int ispline, double& dl, double& dv, double* x,
                          double* y, int& ierr, ErrorText& herr) = nullptr;
  // SPLNVAL (icol, mode, d; value, ierr, herr) and SPLNROOT (icol, mode, target; d, ierr,
  // herr) on the stored phase envelope; asked only while one is stored.
  void (*envelope_value)(int icol, int mode, double d, double& value, int& ierr,
                         ErrorText& herr) = nullptr;
  void (*envelope_root)(int icol, int mode, double target, double& d, int& ierr,
                        ErrorText& herr) = nullptr;
  // SATSPLN (x; ierr, herr): traces and stores the phase envelope of x.
  void (*trace_envelope)(const double* x, int& ierr, ErrorText& herr) = nullptr;
};

// One table for every thread, filled by the installation and only read after it.
namespace installed {
inline constinit MixtureSaturationServices mixture_saturation_services;
}
inline MixtureSaturationServices& mixture_saturation_services() {
  install_models();
  return installed::mixture_saturation_services;
}

}  // namespace vapron
