// The blends of the mixture check tables with their bubble and dew rows, and the calls of the
// mixture bubble/dew solver with plain results, for the tests of that solver.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron::bubble_dew_test {

using Composition = std::array<double, kMaxComponents>;

// The check tables' gas constant; ours is the mole-fraction mean of the components' values, so
// at equal T, densities and compositions our pressures are the table's times r / this.
inline constexpr double kTableGasConstant = 8.31446261815324;

struct AtTemperature {
  double t, p_bubble, p_dew, rho_liquid_bubble, rho_vapour_dew;
};
// One pressure row, kPa and K. The gap between the two temperatures differs widely between blends:
// 273.334 - 267.070 = 6.26 K for R407C at 463.7 kPa, but 0.095 K for R410A at 512.8 kPa.
struct AtPressure {
  double p, t_bubble, t_dew;
};

struct Blend {
  const char* name;
  // Component order matters: set_up passes the names in this order, and x[i] is the fraction of
  // fluids[i].
  std::vector<std::string_view> fluids;
  // Entries past the listed fluids are zero. The fractions are rounded table values, so their sum
  // is 1 only to about 1e-10.
  Composition x;
  std::vector<AtTemperature> at_t;
  // The number of rows varies, two for R407C and three for R410A, so loop over them instead of
  // indexing a fixed row.
  std::vector<AtPressure> at_p;
};

// ../shared/reference/mixtures/<name>.tsv: the mole fractions of the first line, the rows of
// [bubble-dew at T] (without h and s) and of [bubble-dew at p].
inline const std::vector<Blend>& blends() {
  // Built on the first call and kept to the end of the program, so references handed out by
  // blends() and blend() stay valid.
  static const std::vector<Blend> b = {
      {"r410a",
       {"r32", "r125"},
       {0.6976146994, 0.3023853006},
       {{191.1815818, 15.97725863, 15.87619541, 19.8701982, 0.01012081363},
        {243.3220132, 272.2160212, 271.2627015, 17.62346374, 0.1463028652},
        {278.0823009, 934.287152, 931.2143176, 15.84168691, 0.4930247954},
        {312.8425885, 2407.617486, 2400.703971, 13.46318897, 1.409600024}},
       {{512.8171712, 259.903192, 259.9980546},
        {1538.451513, 295.3774242, 295.4946856},
        {3076.903027, 323.2400044, 323.3495106}}},
      {"r407c",
       {"r32", "r125", "r134a"},
       {0.38110942, 0.1795588887, 0.4393316914},
       {{197.5446339, 16.24693498, 9.416617978, 17.11872785, 0.005779526282},
        {251.4204431, 261.7690879, 199.64629, 15.21094387, 0.1020634584},
        {287.3376493, 878.9453898, 736.7527877, 13.71535985, 0.3639185992},
        {323.2548554, 2221.329229, 1992.924104, 11.75498191, 1.060817715}},
       {{463.68829, 267.0695458, 273.3340279}, {1391.06487, 304.0440052, 309.2833401}}},
      {"r404a",
       {"r125", "r143a", "r134a"},
       {0.357816784, 0.6039192209, 0.03826399504},
       {{189.5035229, 10.99308126, 10.14716664, 14.52326909, 0.006507144697},
        {241.1863018, 191.6037969, 186.3101828, 12.92347697, 0.09995025644},
        {275.6414878, 659.6703839, 649.4336436, 11.68420757, 0.3379212576},
        {310.0966738, 1698.959392, 1684.388773, 10.0639216, 0.9503647099}},
       {{372.1838393, 258.4179714, 258.9973414},
        {1116.551518, 293.7937619, 294.2170365},
        {2233.103036, 321.6545278, 321.9462454}}},
      {"r507a",
       {"r125", "r143a"},
       {0.4118397118, 0.5881602882},
       {{188.7083152, 10.63224326, 10.6176903, 14.46752905, 0.006840605503},
        {240.1742193, 188.2005546, 188.16432, 12.87625357, 0.1014645915},
        {274.484822, 651.1020055, 650.6494776, 11.64365705, 0.340347583},
        {308.7954248, 1681.830897, 1680.367935, 10.03204744, 0.9533587055}},
       {{370.2701887, 257.6124048, 257.6254935},
        {1110.810566, 292.7882523, 292.8191323},
        {2221.621132, 320.4875661, 320.5229904}}},
      {"r454b",
       {"r32", "r1234yf"},
       {0.8292479218, 0.1707520782},
       {{194.7487471, 20.00245201, 18.5004123, 20.97647712, 0.01158614595},
        {247.8620418, 314.0572391, 297.92155, 18.59823804, 0.1578768513},
        {283.2709049, 1045.812215, 1000.535426, 16.69664094, 0.5198509832},
        {318.679768, 2637.215085, 2550.205419, 14.17374238, 1.462213125}},
       {{537.3135269, 262.4105459, 263.8277754},
        {1611.940581, 298.8030866, 300.3175448},
        {3223.881161, 327.5220951, 328.8339567}}},
      {"r513a",
       {"r1234yf", "r134a"},
       {0.5324257402, 0.4675742598},
       {{203.9535805, 11.20040448, 10.93059418, 13.10395001, 0.006505527251},
        {259.5772843, 196.6259932, 196.2299977, 11.65877537, 0.09777350492},
        {296.6597535, 680.0696421, 680.0445655, 10.51298281, 0.3295851497},
        {333.7422226, 1756.803033, 1756.424524, 8.996771678, 0.9300583974}},
       {{369.9940816, 277.0971908, 277.1143334},
        {1109.982245, 314.6975261, 314.6989709},
        {2219.964489, 344.3052217, 344.3194149}}},
      {"r448a",
       {"r32", "r125", "r1234yf", "r134a", "r1234zee"},
       {0.4312182047, 0.1869141326, 0.1513192479, 0.1775866747, 0.0529617401},
       {{196.4825371, 17.61263124, 10.863612, 16.65580581, 0.006708766926},
        {250.0686836, 276.336314, 214.1897007, 14.79076819, 0.1104265374},
        {285.7927813, 915.9027884, 769.3869112, 13.3156724, 0.3839248041},
        {321.5168789, 2289.630474, 2047.416879, 11.36207166, 1.105178859}},
       {{459.5392109, 263.9636619, 270.0942069},
        {1378.617633, 300.6744085, 306.0758376},
        {2757.235266, 329.886504, 334.0473039}}},
      {"propane-isobutane",
       {"propane", "isobutane"},
       {0.5686112265, 0.4313887735},
       {{212.4365471, 26.84707328, 16.08926681, 12.42864457, 0.009196115555},
        {270.3737872, 302.0539484, 232.0365995, 11.12187437, 0.1105198885},
        {308.9986139, 882.6918545, 741.4984262, 10.08783617, 0.3392476349},
        {347.6234406, 2022.757527, 1814.021954, 8.750059674, 0.8769365231}},
       {{398.2770197, 279.3259195, 286.9479575},
        {1194.831059, 322.0759602, 328.487422},
        {2389.662118, 356.5355944, 361.373516}}},
      {"methane-ethane",
       {"methane", "ethane"},
       {0.8, 0.2},
       {{117.4335812, 129.8890109, 1.210971048, 24.90537009, 0.001240877476},
        {149.4609215, 805.0630907, 45.49431568, 22.4243686, 0.03696155147},
        {170.8124817, 1835.726872, 223.7103345, 20.46816421, 0.1628257336},
        {192.1640419, 3460.283104, 762.766425, 18.02641697, 0.5203201252}},
       {{465.3800375, 138.0588235, 182.9725125},
        {1396.140112, 163.0576219, 204.5085048},
        {2792.280225, 184.3145833, 219.7169743}}},
      {"nitrogen-methane",
       {"nitrogen", "methane"},
       {0.2, 0.8},
       {{97.72928117, 226.1190715, 33.74689714, 27.2616563, 0.04227272619},
        {124.3827215, 934.8690799, 324.5251971, 24.43791268, 0.3399946553},
        {142.1516817, 1844.774314, 907.8445922, 22.1622926, 0.9072922519},
        {159.9206419, 3200.92815, 2054.386739, 19.16858852, 2.119766407}},
       {{435.8520468, 108.5877667, 129.014991},
        {1307.556141, 132.657085, 149.6541264},
        {2615.112281, 152.9830606, 165.8279507}}},
  };
  return b;
}

// Compares the text of the names exactly, lower case and hyphens included. A name that is not in
// the table yields the first entry, R410A.
inline const Blend& blend(std::string_view name) {
  for (const Blend& b : blends())
    if (name == b.name) return b;
  return blends().front();
}

// SETUP of the blend through our mixing-parameter file.
inline bool set_up(const Blend& b) {
  const mixture_test::Result r =
      mixture_test::setup(b.fluids, std::string(VAPRON_FLUIDS) + "/HMX.bnc");
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. The failure
  // is recorded here with the solver's message, and the returned bool lets the caller stop with
  // ASSERT_TRUE(set_up(b)).
  EXPECT_EQ(r.ierr, 0) << b.name << ": " << r.herr;
  return r.ierr == 0;
}

// Our gas constant of x over the tables'.
inline double gas_constant_ratio(const Composition& x) {
  // x carries no component names, so the result belongs to whichever blend is set up at the
  // moment; call set_up for the same blend first.
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x.data(), r);
  // A factor for the table pressures. With a mixture value of 8.314472, for example, it would be
  // about 1 + 1.1e-6, which matters once a tolerance gets that tight.
  return r / kTableGasConstant;
}

// Every component takes the tables' gas constant while it lives: then our mixture is the
// tables' model itself, whatever the phase compositions.
class TableGasConstant {
 public:
  // Create this after set_up, since it changes the slots of the components selected at that
  // moment.
  TableGasConstant() {
    for (int i = 1; i <= component_selection.nc; ++i) {
      // The component slots count from 1, saved_ from 0.
      saved_[static_cast<std::size_t>(i - 1)] = component_constants.gas_constant[i];
      component_constants.gas_constant[i] = kTableGasConstant;
    }
  }
  // nc is read again here, so the selection must not change during the object's life. Had nc grown
  // from 2 to 3, slot 3 would receive the 0.0 that saved_ starts with, and slots 1 and 2 the
  // constants of the earlier fluids.
  ~TableGasConstant() {
    for (int i = 1; i <= component_selection.nc; ++i)
      component_constants.gas_constant[i] = saved_[static_cast<std::size_t>(i - 1)];
  }
  // A copy would restore the constants a second time when it dies, perhaps over values set since.
  TableGasConstant(const TableGasConstant&) = delete;
  TableGasConstant& operator=(const TableGasConstant&) = delete;

 private:
  std::array<double, kMaxComponents> saved_{};
};

// Everything starts at zero, so a call without start values hands the solver zeros and not
// leftovers of an earlier call.
struct Point {
  double t = 0.0, p = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  std::string herr;  // up to its NUL, without trailing blanks
};

// SATTP at given t (kph 1, 2, 0) or p (kph 3, 4, 0); with guess the start values of `start`.
inline Point sattp(double t, double p, const Composition& x, int kph, int guess_flag = 0,
                   const Point* start = nullptr) {
  Point s;
  // Copies the whole point, but does not itself ask the solver to use it: pass guess_flag as well
  // to have the values taken as a start.
  if (start != nullptr) s = *start;
  // Set after the copy so that the arguments win over the t and p of start. The one that kph
  // leaves unknown is overwritten by the solver and read back from the same field.
  s.t = t;
  s.p = p;
  ErrorText herr;
  SATTP(s.t, s.p, x.data(), kph, guess_flag, s.d, s.dl, s.dv, s.xl.data(), s.xv.data(), s.q, s.ierr,
        herr);
  s.herr = std::string(herr.message());
  return s;
}

// Deviation relative to the table value, without sign: 272.5 against 272.216 kPa gives 1.04e-3.
// The table value must not be zero. A result that is not a number stays so, and then fails a
// comparison such as EXPECT_LT.
inline double relative(double ours, double table) { return std::abs(ours / table - 1.0); }

}  // namespace vapron::bubble_dew_test
