// The sums of hard-sphere viscosity that HS_VISCOSITY_DEVIATION combines.
#pragma once

namespace vapron {

// Reduced viscosity sums of n hard spheres (pair diameters sigma[i + j*20], 0-based) and of one.
// False (result untouched) for a zero divisor or a sum that is not finite.
bool HS_MIXTURE_SUM(int n, double rho, const double* sigma, const double* m, const double* y,
                    double& result);
bool HS_SINGLE_SUM(double sigma, double rho, double m, double y, double& result);

}  // namespace vapron
