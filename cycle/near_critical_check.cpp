// Whether the condensing temperature lies close to or above the refrigerant's critical region.
#include "cycle/api.h"
#include "cycle/records.h"
#include "properties/api.h"

namespace vapron {

namespace {

constexpr double kCriticalMargin = 15.0;  // K below Tc where the check's dew point lies

// Failed calls are tidied and logged, and the check goes on with what they left.
void tidy(int ierr, ErrorText& herr) {
  if (ierr == 0) return;
  ERROR_MESSAGE_TIDY(ierr, herr);
  LOG_ERROR_LINE(ierr, herr.full());
}

}  // namespace

void NEAR_CRITICAL_CHECK(const double* x, std::int32_t unit_flag, std::int32_t basis,
                         double condensing_temperature, std::int32_t& result,
                         double& critical_temperature_display) {
  CycleErrorText& work = cycle_error_text;
  int ierr = 0;
  double tc = 0.0;
  double pc = 0.0;
  double dc = 0.0;
  work.herr.blank();
  REFRIGERANT_CRITICAL_POINT(x, tc, pc, dc, ierr, work.herr);
  tidy(ierr, work.herr);

  const double t_dew = tc - kCriticalMargin;
  double p = 0.0;
  double dl = 0.0;
  double dv = 0.0;
  ierr = 0;
  work.herr.blank();
  SATT(t_dew, x, 2, p, dl, dv, work.liquid_composition.data(), work.vapour_composition.data(),
       ierr, work.herr);
  tidy(ierr, work.herr);

  double t_bub = 0.0;
  ierr = 0;
  work.herr.blank();
  SATP(p, x, 1, t_bub, dl, dv, work.liquid_composition.data(), work.vapour_composition.data(),
       ierr, work.herr);
  tidy(ierr, work.herr);

  const double reference =
      basis == 1 ? t_bub : (basis == 2 ? (t_bub + t_dew) * 0.5 : t_dew);
  const double d = condensing_temperature - reference;
  result = d > kCriticalMargin ? 2 : (d > -1e-8 ? 1 : 0);
  critical_temperature_display =
      unit_flag == 0 ? (tc - 273.1499938964844) * 1.8 + 32.0 : tc - 273.15;
}

}  // namespace vapron
