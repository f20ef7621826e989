// A stand-in mixture model for the flash tests while the mixture subsystem is missing: the
// multi-fluid form without departure terms (the components' residual Helmholtz energies at the
// mixture's reduced state, summed by mole fraction, with linear reducing functions), its
// fugacities by differences of n alphar, and a critical point estimated by the same linear
// rules. Installed in the model tables while an IdealMixtureModel lives.
#pragma once

#include <cmath>

#include "properties/api.h"
#include "properties/eos/mixture_models.h"
#include "properties/storage.h"

namespace vapron::flash_test {

namespace ideal_mixture {

inline int count() { return component_selection.nc; }

inline void reducing(const double* x, double& tred, double& dred) {
  double t = 0.0, v = 0.0;
  for (int i = 1; i <= count(); ++i) {
    double ti = 0.0, di = 0.0;
    REDUCING_PARAMETERS_COMPONENT(i, ti, di);
    t += x[i - 1] * ti;
    v += x[i - 1] / di;
  }
  tred = t;
  dred = 1.0 / v;
}

inline double residual(int itau, int idel, double tau, double delta, const double* x) {
  double a = 0.0;
  for (int i = 1; i <= count(); ++i)
    if (x[i - 1] != 0.0) a += x[i - 1] * RESIDUAL_HELMHOLTZ_COMPONENT(i, itau, idel, tau, delta);
  return a;
}

inline void critical_point(const double* x, double& tc, double& pc, double& dc, int& ierr,
                           ErrorText& herr) {
  tc = pc = 0.0;
  double v = 0.0;
  for (int i = 1; i <= count(); ++i) {
    tc += x[i - 1] * component_constants.tcrit[i];
    pc += x[i - 1] * component_constants.pcrit[i];
    v += x[i - 1] / component_constants.dcrit[i];
  }
  dc = 1.0 / v;
  ierr = 0;
  herr.blank();
}

// n alphar of the amounts n (sum not 1) at total volume 1/d of one mole.
inline double total_alphar(double t, double d, const double* n) {
  double x[kMaxComponents] = {};
  double total = 0.0;
  for (int i = 0; i < count(); ++i) total += n[i];
  for (int i = 0; i < count(); ++i) x[i] = n[i] / total;
  double tred = 0.0, dred = 0.0;
  reducing(x, tred, dred);
  return total * residual(0, 0, tred / t, d * total / dred, x);
}

// f_i = x_i d r t exp(d(n alphar)/dn_i) at constant t and volume, by central differences.
inline void fugacities(double t, double d, const double* x, double* f, int& ierr,
                       ErrorText& herr) {
  constexpr double h = 1e-5;
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x, r);
  for (int i = 0; i < count(); ++i) {
    double n[kMaxComponents] = {};
    for (int k = 0; k < count(); ++k) n[k] = x[k];
    n[i] = x[i] + h;
    const double up = total_alphar(t, d, n);
    n[i] = x[i] - h;
    const double down = total_alphar(t, d, n);
    f[i] = x[i] > 0.0 ? x[i] * d * r * t * std::exp((up - down) / (2.0 * h)) : 0.0;
  }
  ierr = 0;
  herr.blank();
}

}  // namespace ideal_mixture

class IdealMixtureModel {
 public:
  IdealMixtureModel() : saved_(mixture_models()) {
    mixture_models().hmx_residual = ideal_mixture::residual;
    mixture_models().hmx_reducing = ideal_mixture::reducing;
    mixture_models().critical_point = ideal_mixture::critical_point;
    mixture_models().fugacities = ideal_mixture::fugacities;
  }
  ~IdealMixtureModel() { mixture_models() = saved_; }
  IdealMixtureModel(const IdealMixtureModel&) = delete;
  IdealMixtureModel& operator=(const IdealMixtureModel&) = delete;

 private:
  MixtureModels saved_;
};

}  // namespace vapron::flash_test
