/*
 * Checks which process-wide records the saved-state resets set back to zero and which they must
 * leave alone. Each reset test first fills the records with non-zero marks, then calls a reset,
 * then reads the marks back through one shared check. The preset pure component is compared in the
 * tests themselves, because its result depends on the routine and its argument. A last test shows
 * that changing the component count leaves a remembered saturation state valid.
 */
#include <gtest/gtest.h>

#include "properties/api.h"
#include "properties/eos/cpp_model.h"
#include "properties/eos/feq_model.h"
#include "properties/eos/ph0_model.h"
#include "properties/saturation/phase_envelope.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/spinodal_table.h"
#include "properties/setup/reference_state.h"
#include "properties/storage.h"
#include "properties/transport/ecs_model.h"

namespace vapron {
namespace {

// Fills every remembered value that the resets clear, and data next to them that they must
// leave.
void remember_everything() {
  SaturationCallCache& s = *saturation_call_cache;
  s.satt_cache_valid = kTrue;
  s.satp_cache_valid = kTrue;
  s.saturation_nested = 1;
  s.flash_nested = 1;
  s.satt_last.t = 250.0;
  // Index 19 is the last of the 20 composition places, so a reset that stops short of the end
  // shows up here.
  s.satt_last.z[19] = 1.0;
  s.satp_last.pure_index = 2;
  s.satd_reference_liquid_density = 1.0;
  s.satd_reference_vapour_density = 1.0;
  s.sath_hmax_temperature = 1.0;
  s.sath_vapour_e_low = 1.0;
  s.sats_smelt_temperature = 1.0;
  special_mixture_flags->energy_switch = 1;
  special_mixture_flags->envelope_trace_flag = 1;
  phase_envelope_extremes->critical_point_known = 1;
  // Slots run from -30 to 20; marking the lowest slot here and the highest one below catches a
  // clear that covers only the positive slots.
  feq_evaluation_cache->last_tau[-30] = 1.5;
  feq_evaluation_cache->last_delta[20] = 0.5;
  reference_state_cache->refstate_composition.fill(0.5);
  reference_state_cache->refstate_done = 1;
  ideal_gas_cp_cache->cached_cp_temperature[-21] = 300.0;
  ideal_gas_helmholtz_cache->cached_phi0_temperature[3].fill(300.0);
  spinodal_table->liquid_count = 5;
  ecs_transport_state->last_viscosity = 12.0;
  // From here on the marks must survive a reset, though they sit in the same records as values
  // that are cleared.
  ecs_transport_state->tc = 374.0;
  special_mixture_flags->water_index = 2;
  phase_envelope_extremes->maxcondentherm.t = 350.0;
  component_constants.tcrit[1] = 400.0;
}

// Means something only after remember_everything(): a record already at zero would pass with no
// reset at all. The checks are non-fatal, so one run reports each value that was missed.
void expect_cleared() {
  const SaturationCallCache& s = *saturation_call_cache;
  EXPECT_EQ(s.satt_cache_valid, kFalse);
  EXPECT_EQ(s.satp_cache_valid, kFalse);
  EXPECT_EQ(s.saturation_nested, 0);
  EXPECT_EQ(s.flash_nested, 0);
  EXPECT_EQ(s.satt_last.t, 0.0);
  EXPECT_EQ(s.satt_last.z[19], 0.0);
  EXPECT_EQ(s.satp_last.pure_index, 0);
  EXPECT_EQ(s.satd_reference_vapour_density, 0.0);
  EXPECT_EQ(s.sath_hmax_temperature, 0.0);
  EXPECT_EQ(s.sath_vapour_e_low, 0.0);
  EXPECT_EQ(s.sats_smelt_temperature, 0.0);
  EXPECT_EQ(special_mixture_flags->energy_switch, 0);
  EXPECT_EQ(special_mixture_flags->envelope_trace_flag, 0);
  EXPECT_EQ(phase_envelope_extremes->critical_point_known, 0);
  EXPECT_EQ(feq_evaluation_cache->last_tau[-30], 0.0);
  EXPECT_EQ(feq_evaluation_cache->last_delta[20], 0.0);
  EXPECT_EQ(reference_state_cache->refstate_composition[19], 0.0);
  EXPECT_EQ(ideal_gas_cp_cache->cached_cp_temperature[-21], 0.0);
  EXPECT_EQ(ideal_gas_helmholtz_cache->cached_phi0_temperature[3][0], 0.0);
  EXPECT_EQ(spinodal_table->liquid_count, 0);
  EXPECT_EQ(ecs_transport_state->last_viscosity, 0.0);
  // Fluid data, the completed reference state and what each call finds again stay.
  EXPECT_EQ(reference_state_cache->refstate_done, 1);
  EXPECT_EQ(ecs_transport_state->tc, 374.0);
  EXPECT_EQ(special_mixture_flags->water_index, 2);
  EXPECT_EQ(phase_envelope_extremes->maxcondentherm.t, 350.0);
  EXPECT_EQ(component_constants.tcrit[1], 400.0);
}

TEST(SavedStateReset, AllClearsThePresetPureComponent) {
  remember_everything();
  component_selection.preset_pure_index = 3;
  RESET_SAVED_STATE_ALL();
  expect_cleared();
  EXPECT_EQ(component_selection.preset_pure_index, 0);
}

TEST(SavedStateReset, OneComponentBecomesThePresetPureComponent) {
  // Only 1 to 20 name a component and are kept as the preset; 20 stays 20, while 21 falls back to
  // 0, as zero and negative numbers do.
  const struct {
    int icomp, preset;
  } cases[] = {{1, 1}, {20, 20}, {0, 0}, {21, 0}, {25, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icomp);
    // The previous case cleared the records, so they need filling again before each reset.
    remember_everything();
    // No case expects 7, so a reset that leaves the old preset in place fails for each argument.
    component_selection.preset_pure_index = 7;
    RESET_SAVED_STATE(c.icomp);
    expect_cleared();
    EXPECT_EQ(component_selection.preset_pure_index, c.preset);
  }
}

TEST(SavedStateReset, ComponentCountAlone) {
  remember_everything();
  EXPECT_TRUE(SET_COMPONENT_COUNT(3));
  EXPECT_EQ(component_selection.nc, 3);
  EXPECT_EQ(saturation_call_cache->satt_cache_valid, kTrue);
  // Every composition loop runs over 20 places: a larger count is refused.
  for (int n : {0, 21, -1}) {
    EXPECT_FALSE(SET_COMPONENT_COUNT(n));
    // A refused count must leave the accepted 3 in force.
    EXPECT_EQ(component_selection.nc, 3);
  }
}

}  // namespace
}  // namespace vapron
