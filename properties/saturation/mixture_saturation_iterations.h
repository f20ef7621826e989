// The mixture iterations that SATT and SATP run of their own: successive substitution on the
// composition of the incipient phase inside a secant iteration on the pressure (at given
// temperature) or on the temperature (at given pressure). They answer where the bubble/dew
// solver fails or hands its point over, mostly near the critical point of the blend.
#pragma once

#include "platform/fixed_text.h"
#include "properties/saturation/saturation_support.h"

namespace vapron::saturation {

// The bubble (kph 1) or dew point (kph 2) of x at t, c the critical point of x. With
// start_mode, p, dl, dv and the incipient composition (xv for a bubble point, xl for a dew
// point) hold start values; otherwise a Raoult's-law estimate starts. On success ierr 0;
// 128 (121 at or above Tc) when the phases do not separate or the iteration fails, with the
// critical values in p, dl and dv.
void mixture_saturation_at_temperature(double t, const double* x, int kph, bool start_mode,
                                       const CriticalPoint& c, double& p, double& dl, double& dv,
                                       double* xl, double* xv, int& ierr, ErrorText& herr);

// The bubble (kph 1) or dew point (kph 2) of x at p, from a Raoult's-law estimate; c the
// critical point of x and dmax the highest density of the equation of state. On success
// ierr 0; 148 when the iteration fails or the result is not two separate phases.
void mixture_saturation_at_pressure(double p, const double* x, int kph, const CriticalPoint& c,
                                    double dmax, double& t, double& dl, double& dv, double* xl,
                                    double* xv, int& ierr, ErrorText& herr);

}  // namespace vapron::saturation
