// The Peng-Robinson data of a component: its fluid-file data block, or its own equation's
// constants when the file has none, and the estimate of the volume translation.
#include <algorithm>
#include <cstddef>

#include "properties/eos/eos_data_block.h"
#include "properties/mixtures/api.h"
#include "properties/mixtures/pr_data.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// Fills the Peng-Robinson slot of one component, either by copying the constants of its own
// equation or by reading a data block, head first and coefficients after it from the same reader.
// The sign of nread decides whether the head also overwrites the component's own constants. The
// volume translation is estimated afterwards, because it needs the critical constants and acentric
// factor stored here and gives way to coefficients that were read.
constexpr int kNoSection = 999;

void copy_own_constants(int s) {
  PrComponentData& p = pr_component_data;
  const ComponentConstants& c = component_constants;
  p.tcpr[s] = c.tcrit[s];
  p.pcpr[s] = c.pcrit[s];
  p.rhocpr[s] = c.dcrit[s];
  p.wmpr[s] = c.wmas[s];
  p.acnpr[s] = c.accen[s];
  p.rpr[s] = c.gas_constant[s];
}

// Lines 1 to 12 of the block; the component's own constants only when it defines the model.
bool read_head(EosBlockReader& in, int s, bool defines, int& ncoef) {
  // Everything is read into locals in block order, so a read that fails partway leaves the slot's
  // earlier constants untouched.
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  double wm = 0.0, acc = 0.0, tc = 0.0, pc = 0.0, dc = 0.0, r = 0.0;
  ModelCode cp0;
  if (!(in.values({&tmin}) && in.values({&tmax}) && in.values({&pmax}) && in.values({&dmax}) &&
        in.code(cp0) && in.values({&wm}) && in.values({&acc}) && in.values({&tc}) &&
        in.values({&pc}) && in.values({&dc}) && in.values({&r}) && in.values({&ncoef})))
    return false;
  PrComponentData& p = pr_component_data;
  p.wmpr[s] = wm;
  p.acnpr[s] = acc;
  p.tcpr[s] = tc;
  p.pcpr[s] = pc;
  p.rhocpr[s] = dc;
  p.rpr[s] = r;
  if (!defines) return true;
  ComponentConstants& c = component_constants;
  c.tmeos[s] = tmin;
  c.txeos[s] = tmax;
  c.peos[s] = pmax;
  // The head has no separate triple-point density, so the maximum density serves as both.
  c.deos[s] = c.triple_point_liquid_density[s] = dmax;
  eos_model_codes.cp0_code[s] = cp0;
  c.wmas[s] = wm;
  c.accen[s] = acc;
  c.tcrit[s] = reducing_parameters.tz[s] = tc;
  c.pcrit[s] = pc;
  c.dcrit[s] = reducing_parameters.rhoz[s] = dc;
  c.gas_constant[s] = r;
  c.triple_point_pressure[s] = c.triple_point_vapour_density[s] = 0.0;
  c.reserved_constant_1[s] = c.reserved_constant_2[s] = 0.0;
  const double rtd = r * tc * dc;
  // Dimensionless, since kPa equals J/L; a zero product gives 0 instead of a division by zero.
  c.zcrit[s] = rtd != 0.0 ? pc / rtd : 0.0;
  if (component_selection.nc == 1 && s == 1) current_gas_constant.r = r;
  return true;
}

}  // namespace

void PR_SETUP_COMPONENT(int nread, int icomp, const FixedText<12>& /*hcas*/, int& ierr,
                        ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // The magnitude of nread selects the input; a negative value reads the same block but leaves the
  // component's own constants alone.
  EosBlockReader in(nread < 0 ? -nread : nread, "PR_SETUP_COMPONENT");
  if (!SlotArray<double>::valid(icomp)) {
    in.report("component slot out of range", ierr, herr);
    return;
  }
  // No section, or the built-in data source, which holds none.
  if (nread == kNoSection || nread == 0) {
    copy_own_constants(icomp);
    return;
  }
  int ncoef = 0;
  if (!read_head(in, icomp, nread >= 1, ncoef)) {
    in.report_failure(ierr, herr);
    return;
  }
  // Negative slots hold constants but have no row in prcoef, so the coefficient lines are left
  // unread.
  if (icomp < 0) return;
  const auto s = static_cast<std::size_t>(icomp);
  auto& coef = pr_component_data.prcoef[s];
  coef[0] = 0.0;
  if (ncoef < 1) return;
  if (ncoef > kPrCoefficients) {
    in.report("more than 20 coefficients in the Peng-Robinson data block", ierr, herr);
    return;
  }
  pr_component_data.nprcoef[s] = 1;
  for (int k = 0; k < ncoef; ++k)
    if (!in.values({&coef[static_cast<std::size_t>(k)]})) {
      in.report_failure(ierr, herr);
      return;
    }
}

void PR_ESTIMATE_COMPONENT_CONSTANT(int icomp) {
  if (icomp < 0 || icomp > kMaxComponents) return;
  PrComponentData& p = pr_component_data;
  const auto s = static_cast<std::size_t>(icomp);
  if (p.nprcoef[s] > 0 || !(p.pcpr[icomp] > 0.0)) return;
  const double w = p.acnpr[icomp];
  // Fourth-degree polynomial in the acentric factor, nested. For w = 0.1 it gives about -0.008504;
  // with R = 8.314, Tc = 300 K and pc = 5000 kPa the translation is 0.49884 * -0.008504, about
  // -0.00424 L/mol.
  const double poly =
      -0.014471 + w * (0.067498 + w * (-0.084852 + w * (0.067298 - 0.017366 * w)));
  p.prcoef[s][0] = current_gas_constant.r * p.tcpr[icomp] / p.pcpr[icomp] * poly;
}

}  // namespace vapron
