// Heating values: the combustion products' enthalpies against published tables, and the gross
// and net heating values and heats of formation of methane and of a methane-ethane mixture.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/eos/fluid_setup.h"

namespace vapron {
namespace {

using namespace eos_test;

double product_enthalpy(int j, double t1, double t2) {
  double h = -1.0;
  COMBUSTION_PRODUCT_ENTHALPY(j, t1, t2, h);
  return h;
}

enum Species { liquid_water, water_vapour, oxygen, carbon_dioxide, nitrogen, sulfur_dioxide };

struct ProductCase {
  const char* what;
  int j;
  double t1, t2, h, tol;  // J/mol
};

// CODATA key values (H(298.15 K) - H(0)), NIST-JANAF (H(500 K) - H(298.15 K)), IAPWS-95 for
// the liquid water (h'(25 C) = 104.83 kJ/kg, zero at the triple point).
constexpr ProductCase kProducts[] = {
    {"liquid water at its triple point", liquid_water, 273.16, -1, 0.0, 0.01},
    {"liquid water 273.16 K -> 298.15 K", liquid_water, 298.15, 273.16, 1888.5, 1.5},
    {"oxygen above 0 K at 298.15 K", oxygen, 298.15, -1, 8680.0, 0.5},
    {"nitrogen above 0 K at 298.15 K", nitrogen, 298.15, -1, 8670.0, 0.5},
    {"water vapour 298.15 K -> 500 K", water_vapour, 500.0, 298.15, 6925.0, 8.0},
    {"oxygen 298.15 K -> 500 K", oxygen, 500.0, 298.15, 6088.0, 8.0},
    {"carbon dioxide 298.15 K -> 500 K", carbon_dioxide, 500.0, 298.15, 8305.0, 8.0},
    {"nitrogen 298.15 K -> 500 K", nitrogen, 500.0, 298.15, 5912.0, 8.0},
    {"liquid water above its critical point", liquid_water, 650.0, 298.15, 0.0, 0.0},
    {"liquid water from above its critical point", liquid_water, 300.0, 700.0, 0.0, 0.0},
    {"no species 6", 6, 300.0, 298.15, 0.0, 0.0},
    {"no species -1", -1, 300.0, -1, 0.0, 0.0},
};

TEST(HeatingValues, CombustionProductEnthalpies) {
  for (const ProductCase& c : kProducts) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(product_enthalpy(c.j, c.t1, c.t2), c.h, c.tol);
  }
  // The ideal-gas enthalpy of vaporisation of water at 298.15 K from the CODATA formation
  // enthalpies of the gas and the liquid, -241.826 and -285.830 kJ/mol.
  EXPECT_NEAR(
      product_enthalpy(water_vapour, 298.15, -1) - product_enthalpy(liquid_water, 298.15, -1),
      44004.0, 15.0);
  for (int j = liquid_water; j <= sulfur_dioxide; ++j)
    EXPECT_EQ(product_enthalpy(j, 350.0, 350.0), 0.0);
  // Each gas leaves its own gas constant as the current one.
  product_enthalpy(carbon_dioxide, 300.0, 298.15);
  EXPECT_EQ(current_gas_constant.r, 8.31451);
  product_enthalpy(water_vapour, 300.0, 298.15);
  EXPECT_EQ(current_gas_constant.r, 8.314371357587);
}

// Gross heating values at 298.15 K (kJ/mol, ISO 6976): methane 890.63, ethane 1560.69.
constexpr double kMethane = 890.63, kEthane = 1560.69;

struct Heat {
  double hg = 0.0, hn = 0.0, hf = 0.0;
  int ierr = 0, ierr_form = 0;
  std::string herr, herr_form;
};

Heat heat(double t, const double* x) {
  Heat r;
  ErrorText herr("not blank");
  HEAT(t, 0.0, x, r.hg, r.hn, r.ierr, herr);
  r.herr = std::string(herr.message());
  HEATFORM(t, 0.0, x, r.hf, r.ierr_form, herr);
  r.herr_form = std::string(herr.message());
  return r;
}

TEST(HeatingValues, Methane) {
  ASSERT_TRUE(set_up_fluids({"methane"}));
  component_header_texts.heat_of_formation[1] = kMethane;
  const Heat h = heat(298.15, kPure.data());
  ASSERT_EQ(h.ierr + h.ierr_form, 0) << h.herr << h.herr_form;
  // At 298.15 K every sensible enthalpy vanishes.
  EXPECT_EQ(h.hg, 1000.0 * kMethane);
  // Two water molecules leave as vapour: 802.6 kJ/mol, the tabled net value.
  EXPECT_NEAR(h.hn, 1000.0 * kMethane - 2 * 44004.0, 30.0);
  // The formation enthalpies of the products less the heating value: -74.6 kJ/mol published.
  EXPECT_NEAR(h.hf, 1000.0 * (kMethane - 393.511 - 4 * 142.915), 1e-9);
  EXPECT_NEAR(h.hf, -74600.0, 300.0);

  // Kirchhoff: d(hg)/dT = cp(CH4) + 2 cp(O2) - cp(CO2) - 2 cp(H2O, liquid); with the mean
  // heat capacities between 298 K and 350 K (36.8, 29.5, 38.0 and 75.4 J/(mol K)) the gross
  // value falls by 93.0 J/(mol K).
  const Heat warm = heat(350.0, kPure.data());
  EXPECT_NEAR(warm.hg - h.hg, -93.0 * (350.0 - 298.15), 50.0);
  // Above the critical temperature of water the products are counted as vapour only.
  const Heat hot = heat(700.0, kPure.data());
  EXPECT_NEAR(hot.hn - hot.hg, -2 * product_enthalpy(water_vapour, 700.0, -1), 1e-6);
}

TEST(HeatingValues, Mixtures) {
  ASSERT_TRUE(set_up_fluids({"methane", "ethane"}));
  component_header_texts.heat_of_formation[1] = kMethane;
  component_header_texts.heat_of_formation[2] = kEthane;
  const std::array<double, kMaxComponents> x = {0.3, 0.7}, methane = {1.0, 0.0};
  const Heat mix = heat(298.15, x.data());
  ASSERT_EQ(mix.ierr, 0) << mix.herr;
  EXPECT_NEAR(mix.hg, 1000.0 * (0.3 * kMethane + 0.7 * kEthane), 1e-6);
  EXPECT_NEAR(mix.hn, mix.hg - (0.3 * 2 + 0.7 * 3) * 44004.0, 40.0);
  EXPECT_NEAR(mix.hf,
              1000.0 * (0.3 * (kMethane - 393.511 - 4 * 142.915) +
                        0.7 * (kEthane - 2 * 393.511 - 6 * 142.915)),
              1e-6);
  EXPECT_EQ(heat(298.15, methane.data()).hg, 1000.0 * kMethane);
  // The preset component is the whole fluid, whatever the composition and the order.
  for (int preset : {1, 2}) {
    component_selection.preset_pure_index = preset;
    const Heat h = heat(298.15, x.data());
    component_selection.preset_pure_index = 0;
    EXPECT_EQ(h.hg, 1000.0 * (preset == 1 ? kMethane : kEthane)) << preset;
  }

  // A component without a heating value stops both, even at a mole fraction of 0.
  component_header_texts.heat_of_formation[2] = -1.0;
  const Heat missing = heat(298.15, methane.data());
  EXPECT_EQ(missing.ierr, 2);
  EXPECT_EQ(missing.herr,
            "[HEAT error 2] Heating values are not available for all species in the mixture");
  EXPECT_EQ(missing.hg + missing.hn, 0.0);
  EXPECT_EQ(missing.ierr_form, 2);
  EXPECT_EQ(missing.herr_form,
            "[HEATFORM error 2] Heating values are not available for all species in the mixture");
  EXPECT_EQ(missing.hf, 0.0);
}

TEST(HeatingValues, FormulaErrorsPassThrough) {
  ASSERT_TRUE(set_up_fluids({"methane"}));
  component_header_texts.heat_of_formation[1] = kMethane;
  component_header_texts.chemical_formula[1].assign("Xe");
  const Heat h = heat(298.15, kPure.data());
  EXPECT_EQ(h.ierr, 2);
  EXPECT_EQ(h.herr, "[SPECIES error 2] Unknown species in chemical formula");
  EXPECT_EQ(h.ierr_form, 2);
  EXPECT_EQ(h.herr_form, h.herr);
}

}  // namespace
}  // namespace vapron
