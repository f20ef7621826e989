/*
 * Writes the component count, molar masses, names and constants straight into the global storage,
 * with no fluid setup, and checks what the constant, name, composition and quality routines make
 * of them. A test calls components() first and then overwrites the further slots it needs. Nothing
 * is put back afterwards, so a new test has to write what it reads. Storage slots count from 1,
 * with slot -1 as an extra one, whereas a Composition counts from 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "properties/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

// Two components of 32 and 16 g/mol, or the molar masses given.
void components(std::initializer_list<double> molar_masses) {
  // Filling starts at slot 1, so slot -1 keeps what it had, and so do slots above a shorter list:
  // after {32, 16}, a call with {44.01} leaves 16 in slot 2. Only nc tells which slots count.
  component_selection.nc = static_cast<int>(molar_masses.size());
  component_selection.preset_pure_index = 0;
  int i = 1;
  for (double m : molar_masses) component_constants.wmas[i++] = m;
}

TEST(ComponentConstants, OfASlotOrZerosBeyondTheSetup) {
  components({32.0, 16.0});
  ComponentConstants& c = component_constants;
  c.wmas[-1] = 102.032;
  c.ttpn[-1] = 169.85;
  c.tnbp[-1] = 247.076;
  c.tcrit[-1] = 374.21;
  c.pcrit[-1] = 4059.28;
  c.dcrit[-1] = 5.017053;
  c.zcrit[-1] = 0.26;
  c.accen[-1] = 0.32684;
  c.dipole[-1] = 2.058;
  // Differs from the constant in effect in the last digit only, so the exact comparison of v[9]
  // shows which of the two came back.
  c.gas_constant[-1] = 8.314471;
  current_gas_constant.r = 8.314472;
  double v[10];
  COMPONENT_CONSTANTS(-1, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
  const double expected[10] = {102.032, 169.85, 247.076, 374.21, 4059.28,
                               5.017053, 0.26, 0.32684, 2.058, 8.314472};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(v[k], expected[k]) << k;
  // v still holds the values of slot -1 here, so the nine zeros must have been written by this
  // call.
  COMPONENT_CONSTANTS(3, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(v[k], 0.0) << k;
  // The gas constant in effect, not the slot's.
  EXPECT_EQ(v[9], 8.314472);
}

TEST(ComponentNames, OfComponentsAndReferenceFluids) {
  components({32.0, 16.0});
  component_header_texts.short_name[1].assign("R32");
  // Ten characters more than hn80 can hold, so the first case also checks that a long name is cut
  // to its first 80.
  component_header_texts.long_name[1].assign(std::string(90, 'd'));
  component_cas_numbers.cas_number[1].assign("75-10-5");
  // Filled so that the empty hcasn expected for slot -1 cannot come from an empty store.
  component_cas_numbers.cas_number[-1].assign("811-97-2");
  struct Case {
    int icomp;
    std::string hinpnme;  // of component 1
    std::string hnam, hn80, hcasn;
  };
  // Both kinds of path separator are covered, as is a name without one, which comes back whole up
  // to 80 characters. The hinpnme column matters to the slot -1 cases alone.
  const Case cases[] = {
      {1, "", "R32", std::string(80, 'd'), "75-10-5"},
      {3, "", "not defined", "not defined", "not defined"},
      {-3, "", "not defined", "not defined", "not defined"},
      // Slot -1 answers with the bare file name of component 1.
      {-1, "C:\\data\\fluids\\r134a.fld", "", "r134a.fld", ""},
      {-1, "/data/fluids/r134a.fld", "", "r134a.fld", ""},
      {-1, "r134a.fld", "", "r134a.fld", ""},
      {-1, std::string(100, 'e'), "", std::string(80, 'e'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hinpnme);
    if (c.icomp == -1) {
      component_header_texts.hinpnme[1].assign(c.hinpnme);
      // A decoy: the file name must come from slot 1 although slot -1 is the one asked for.
      component_header_texts.hinpnme[-1].assign("not this one");
    }
    FixedText<12> hnam, hcasn;
    FixedText<80> hn80;
    COMPONENT_NAMES(c.icomp, hnam, hn80, hcasn);
    EXPECT_EQ(hnam.view(), c.hnam);
    EXPECT_EQ(hn80.view(), c.hn80);
    EXPECT_EQ(hcasn.view(), c.hcasn);
  }
}

TEST(CompositionConversions, MoleAndMassFractions) {
  components({32.0, 16.0});
  struct Case {
    const char* what;
    bool to_mass;
    Composition from, to;
    double wmix;
  };
  // For the first pair, 0.5 * 32 + 0.5 * 16 = 24 g/mol and 16 / 24 = 2/3 by mass. Backwards, the
  // molar mass is 1 / ((2/3) / 32 + (1/3) / 16) = 24.
  const Case cases[] = {
      {"half and half", true, {0.5, 0.5}, {2.0 / 3.0, 1.0 / 3.0}, 24.0},
      {"and back", false, {2.0 / 3.0, 1.0 / 3.0}, {0.5, 0.5}, 24.0},
      // Within 1e-12 of a pure component: exactly that component.
      {"nearly pure moles", true, {1.0 - 1e-13, 1e-13}, {1.0, 0.0}, 32.0},
      {"nearly pure masses", false, {1e-13, 1.0 - 1e-13}, {0.0, 1.0}, 16.0},
      // Nothing to normalise: zeros, and a molar mass of zero.
      {"all zero", true, {0.0, 0.0}, {0.0, 0.0}, 0.0},
      {"all zero back", false, {0.0, 0.0}, {0.0, 0.0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Composition to{};
    to[2] = 7.0;  // beyond nc: untouched
    // Starts at a value no case expects, so the zero molar mass of the all-zero cases has to be
    // written by the routine.
    double wmix = -1.0;
    if (c.to_mass)
      MOLE_TO_MASS_FRACTIONS(c.from.data(), to.data(), wmix);
    else
      MASS_TO_MOLE_FRACTIONS(c.from.data(), to.data(), wmix);
    // Tight enough to tell the nearly pure cases from an ordinary conversion, which would leave
    // 5e-14 by mass of the second component for 1e-13 by mole.
    EXPECT_NEAR(to[0], c.to[0], 1e-15);
    EXPECT_NEAR(to[1], c.to[1], 1e-15);
    EXPECT_EQ(to[2], 7.0);
    EXPECT_NEAR(wmix, c.wmix, 1e-13);
  }
  EXPECT_DOUBLE_EQ(MIXTURE_MOLAR_MASS(Composition{0.5, 0.5}.data()), 24.0);
  // Not normalised.
  EXPECT_DOUBLE_EQ(MIXTURE_MOLAR_MASS(Composition{0.25, 0.25}.data()), 12.0);
  // A plain weighted sum would fall short of 32 by 16e-13, which the exact comparison would catch.
  EXPECT_EQ(MIXTURE_MOLAR_MASS(Composition{1.0 - 1e-13, 1e-13}.data()), 32.0);
}

TEST(CompositionConversions, OneComponentIsAlwaysPure) {
  components({44.01});
  Composition w{};
  double wmix = 0.0;
  MOLE_TO_MASS_FRACTIONS(Composition{0.3}.data(), w.data(), wmix);
  EXPECT_EQ(w[0], 1.0);
  EXPECT_EQ(wmix, 44.01);
  EXPECT_EQ(MIXTURE_MOLAR_MASS(Composition{0.3}.data()), 44.01);
}

// Liquid of pure component 1 (20 g/mol); vapour half and half with component 2 (100 g/mol),
// so 60 g/mol with mass fractions 1/6 and 5/6: a molar quality of 0.5 is a mass quality of
// 60 * 0.5 / (20 * 0.5 + 60 * 0.5) = 0.75.
TEST(QualityConversions, MolarAndMassBasis) {
  components({20.0, 100.0});
  const Composition xl{1.0, 0.0}, xv{0.5, 0.5};
  Composition xlkg{}, xvkg{}, xl2{}, xv2{};
  double qkg = 0.0, qmol = 0.0, wliq = 0.0, wvap = 0.0;
  // Error number and text start out dirty, so a successful call is seen to clear both.
  int ierr = -1;
  ErrorText herr("x");
  QMASS(0.5, xl.data(), xv.data(), qkg, xlkg.data(), xvkg.data(), wliq, wvap, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(herr.is_blank());
  EXPECT_DOUBLE_EQ(qkg, 0.75);
  EXPECT_DOUBLE_EQ(wliq, 20.0);
  EXPECT_DOUBLE_EQ(wvap, 60.0);
  EXPECT_DOUBLE_EQ(xvkg[0], 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(xvkg[1], 5.0 / 6.0);
  // Takes the mass fractions just produced by QMASS, which closes the round trip: 0.75 / 60 and
  // 0.25 / 20 are both 0.0125 mol, hence a molar quality of 0.5.
  QMOLE(0.75, xlkg.data(), xvkg.data(), qmol, xl2.data(), xv2.data(), wliq, wvap, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_DOUBLE_EQ(qmol, 0.5);
  EXPECT_DOUBLE_EQ(xv2[0], 0.5);
  EXPECT_DOUBLE_EQ(wvap, 60.0);
}

TEST(QualityConversions, QualityOutOfRange) {
  components({20.0, 100.0});
  const Composition xl{1.0, 0.0}, xv{0.5, 0.5};
  struct Case {
    double q;
    int ierr;
  };
  // The tolerance is the same at both ends: 1e-8 outside 0 to 1 is accepted without a warning,
  // 1e-7 outside is not.
  const Case cases[] = {{1.00000001, 0}, {-1e-8, 0}, {1.0000001, -19}, {-1e-7, -19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    Composition xlkg{}, xvkg{}, x1{}, x2{};
    double q = 0.0, wliq = 0.0, wvap = 0.0;
    int ierr = 0;
    ErrorText herr;
    QMASS(c.q, xl.data(), xv.data(), q, xlkg.data(), xvkg.data(), wliq, wvap, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    // The compositions convert either way.
    EXPECT_DOUBLE_EQ(xvkg[1], 5.0 / 6.0);
    if (c.ierr != 0) {
      EXPECT_EQ(q, c.q);
      EXPECT_EQ(herr.message(), "[QMASS warning 19] input quality out of range");
    }
    // Fed with the compositions QMASS returned, so in the warning cases this check also relies on
    // their having been converted.
    QMOLE(c.q, xlkg.data(), xvkg.data(), q, x1.data(), x2.data(), wliq, wvap, ierr, herr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_DOUBLE_EQ(x2[1], 0.5);
    if (c.ierr != 0) {
      EXPECT_EQ(q, c.q);
      EXPECT_EQ(herr.message(), "[QMOLE warning 19] input quality out of range");
    }
  }
}

}  // namespace
}  // namespace vapron
