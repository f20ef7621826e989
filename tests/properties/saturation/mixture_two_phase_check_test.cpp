// The general mixture two-phase solver at the states of the mixture check tables: dew and
// bubble points at given temperature or pressure and two-phase states at given pressure and
// vapour fraction, with equal fugacities of every component in both phases and the mass
// balance of the split as identities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/check_table_convention.h"
#include "tests/properties/mixtures/mixture_support.h"
#include "tests/properties/saturation/mixture_two_phase_support.h"

namespace vapron::two_phase_test {
namespace {

using check_table::relative;

// One table row at a given temperature, filled by position from the brace lists in kBlends:
// swapping two fields here still compiles and silently moves numbers to the wrong name. The
// densities belong to the phase that has the blend's composition, liquid at the bubble point and
// vapour at the dew point. The h and s values count from the table's own zero, so they are usable
// as dew minus bubble.
struct AtT {
  double t, p_bubble, p_dew, rho_liquid_bubble, rho_vapour_dew, h_bubble, h_dew, s_bubble, s_dew;
};
// A row at a given pressure. The dew temperature lies above the bubble temperature by the blend's
// glide: R410A at 512.8 kPa has 259.998 K against 259.903 K.
struct AtP {
  double p, t_bubble, t_dew;
};
// A row inside the two-phase region: q is the mole fraction of vapour, and rho the density of
// liquid and vapour taken together, not of either phase.
struct AtPQ {
  double p, q, t, rho, h, s;
};

// One parameter of the suite: a blend and its rows. The order of fluids fixes the component
// numbers in the library, and z must list the mole fractions in that same order.
struct Blend {
  const char* name;
  std::vector<std::string_view> fluids;
  Composition z;  // the table's mole fractions
  std::vector<AtT> at_t;
  std::vector<AtP> at_p;
  std::vector<AtPQ> at_pq;
};

// ../shared/reference/mixtures/<name>.tsv: first line, [bubble-dew at T], [bubble-dew at p]
// and [two-phase at p, q].
const Blend kBlends[] = {
    {"r410a",
     {"r32", "r125"},
     {0.6976146994, 0.3023853006},
     {{{191.1815818, 15.97725863, 15.87619541, 19.8701982, 0.01012081363, 6256.223014, 27841.65274,
        41.68682289, 154.6203273},
       {243.3220132, 272.2160212, 271.2627015, 17.62346374, 0.1463028652, 11441.17455, 29835.81731,
        65.58291128, 141.1952241},
       {278.0823009, 934.287152, 931.2143176, 15.84168691, 0.4930247954, 15153.89441, 30770.76935,
        79.67994349, 135.8512906},
       {312.8425885, 2407.617486, 2400.703971, 13.46318897, 1.409600024, 19378.69408, 30960.37738,
        93.63030505, 130.6600622}}},
     {{{512.8171712, 259.903192, 259.9980546},
       {1538.451513, 295.3774242, 295.4946856},
       {3076.903027, 323.2400044, 323.3495106}}},
     {{{512.8171712, 0.25, 259.9238278, 1.034347122, 17466.55654, 88.93051848},
       {512.8171712, 0.75, 259.9709965, 0.3595715567, 26051.64491, 121.9568776},
       {1538.451513, 0.25, 295.4036413, 2.866407768, 20629.61824, 98.28448428},
       {1538.451513, 0.75, 295.4620589, 1.098278691, 27553.15981, 121.7198002}}}},
    {"r407c",
     {"r32", "r125", "r134a"},
     {0.38110942, 0.1795588887, 0.4393316914},
     {{{197.5446339, 16.24693498, 9.416617978, 17.11872785, 0.005779526282, 8629.474513,
        31649.25243, 57.92850985, 176.8353349},
       {251.4204431, 261.7690879, 199.64629, 15.21094387, 0.1020634584, 14718.14264, 34399.85155,
        85.08581873, 164.4702103},
       {287.3376493, 878.9453898, 736.7527877, 13.71535985, 0.3639185992, 19082.11062, 35928.85097,
        101.1370489, 160.4240179},
       {323.2548554, 2221.329229, 1992.924104, 11.75498191, 1.060817715, 23983.27528, 36803.16597,
        116.8396945, 156.8494815}}},
     {{{463.68829, 267.0695458, 273.3340279}, {1391.06487, 304.0440052, 309.2833401}}},
     {{{463.68829, 0.25, 268.5040748, 0.8919089408, 21193.82243, 109.4463995},
       {463.68829, 0.75, 271.7443862, 0.30645741, 30604.65215, 144.2874118},
       {1391.06487, 0.25, 305.292387, 2.443303275, 25063.27156, 120.8565606},
       {1391.06487, 0.75, 307.9597704, 0.9270637375, 32727.32126, 145.8520237}}}},
    {"r404a",
     {"r125", "r143a", "r134a"},
     {0.357816784, 0.6039192209, 0.03826399504},
     {{{189.5035229, 10.99308126, 10.14716664, 14.52326909, 0.006507144697, 8968.937554,
        30789.76918, 58.76285219, 174.3668877},
       {241.1863018, 191.6037969, 186.3101828, 12.92347697, 0.09995025644, 15217.60696, 33849.17065,
        87.82632846, 165.2117654},
       {275.6414878, 659.6703839, 649.4336436, 11.68420757, 0.3379212576, 19714.51484, 35679.81554,
        105.090821, 163.0764273},
       {310.0966738, 1698.959392, 1684.388773, 10.0639216, 0.9503647099, 24756.54761, 36931.84379,
        121.9752135, 161.2673439}}},
     {{{372.1838393, 258.4179714, 258.9973414},
       {1116.551518, 293.7937619, 294.2170365},
       {2233.103036, 321.6545278, 321.9462454}}},
     {{{372.1838393, 0.25, 258.5057577, 0.7444444132, 21758.45225, 113.3728723},
       {372.1838393, 0.75, 258.7756475, 0.2582365725, 30461.71055, 147.024657},
       {1116.551518, 0.25, 293.8714956, 2.049454075, 25815.33745, 125.9906358},
       {1116.551518, 0.75, 294.0767876, 0.7802484481, 32910.59278, 150.1268389}}}},
    {"r507a",
     {"r125", "r143a"},
     {0.4118397118, 0.5881602882},
     {{{188.7083152, 10.63224326, 10.6176903, 14.46752905, 0.006840605503, 9053.093782, 30798.36675,
        58.26114829, 173.498709},
       {240.1742193, 188.2005546, 188.16432, 12.87625357, 0.1014645915, 15298.89088, 33861.61653,
        87.43433946, 164.7236955},
       {274.484822, 651.1020055, 650.6494776, 11.64365705, 0.340347583, 19793.69174, 35697.98244,
        104.7645278, 162.7093323},
       {308.7954248, 1681.830897, 1680.367935, 10.03204744, 0.9533587055, 24831.86846, 36957.69248,
        121.708548, 160.9794054}}},
     {{{370.2701887, 257.6124048, 257.6254935},
       {1110.810566, 292.7882523, 292.8191323},
       {2221.621132, 320.4875661, 320.5229904}}},
     {{{370.2701887, 0.25, 257.6158788, 0.7429077553, 21861.69895, 113.1574443},
       {370.2701887, 0.75, 257.6224159, 0.2580493119, 30511.91431, 146.7349908},
       {1110.810566, 0.25, 292.7962824, 2.044990954, 25912.15551, 125.8031491},
       {1110.810566, 0.75, 292.8117158, 0.7795435657, 32962.30734, 149.8812157}}}},
    {"r454b",
     {"r32", "r1234yf"},
     {0.8292479218, 0.1707520782},
     {{{194.7487471, 20.00245201, 18.5004123, 20.97647712, 0.01158614595, 5542.454293, 26827.98345,
        35.63050015, 145.3833049},
       {247.8620418, 314.0572391, 297.92155, 18.59823804, 0.1578768513, 10444.02405, 28654.87514,
        57.79445993, 131.5237883},
       {283.2709049, 1045.812215, 1000.535426, 16.69664094, 0.5198509832, 13975.26683, 29475.93259,
        70.94196307, 125.8479945},
       {318.679768, 2637.215085, 2550.205419, 14.17374238, 1.462213125, 18007.21691, 29567.28857,
        83.98704475, 120.3752223}}},
     {{{537.3135269, 262.4105459, 263.8277754},
       {1611.940581, 298.8030866, 300.3175448},
       {3223.881161, 327.5220951, 328.8339567}}},
     {{{537.3135269, 0.25, 262.6031437, 1.070753021, 16161.02177, 79.68138329},
       {537.3135269, 0.75, 263.2370706, 0.3710751742, 24769.272, 112.4271164},
       {1611.940581, 0.25, 299.0479829, 2.957836159, 19162.25705, 88.32618159},
       {1611.940581, 0.75, 299.7632403, 1.12714698, 26162.84861, 111.7103508}}}},
    {"r513a",
     {"r1234yf", "r134a"},
     {0.5324257402, 0.4675742598},
     {{{203.9535805, 11.20040448, 10.93059418, 13.10395001, 0.006505527251, 12673.6978, 36190.92286,
        75.76456816, 191.1829015},
       {259.5772843, 196.6259932, 196.2299977, 11.65877537, 0.09777350492, 20033.03026, 40128.51751,
        107.5492516, 184.9738288},
       {296.6597535, 680.0696421, 680.0445655, 10.51298281, 0.3295851497, 25413.37723, 42549.98134,
        126.7477222, 184.5130537},
       {333.7422226, 1756.803033, 1756.424524, 8.996771678, 0.9300583974, 31462.74588, 44336.16591,
        145.5833462, 184.1569862}}},
     {{{369.9940816, 277.0971908, 277.1143334},
       {1109.982245, 314.6975261, 314.6989709},
       {2219.964489, 344.3052217, 344.3194149}}},
     {{{369.9940816, 0.25, 277.100977, 0.6869292885, 27212.27671, 133.6950186},
       {369.9940816, 0.75, 277.1095113, 0.2387638568, 36612.97019, 167.6196728},
       {1109.982245, 0.25, 314.6978593, 1.885566909, 32068.13409, 148.021111},
       {1109.982245, 0.75, 314.6985804, 0.720534142, 39721.02147, 172.3392954}}}},
    {"r448a",
     {"r32", "r125", "r1234yf", "r134a", "r1234zee"},
     {0.4312182047, 0.1869141326, 0.1513192479, 0.1775866747, 0.0529617401},
     {{{196.4825371, 17.61263124, 10.863612, 16.65580581, 0.006708766926, 8802.94968, 31109.47284,
        61.29480724, 177.1566164},
       {250.0686836, 276.336314, 214.1897007, 14.79076819, 0.1104265374, 14798.32399, 33889.33147,
        88.16624433, 165.6187094},
       {285.7927813, 915.9027884, 769.3869112, 13.3156724, 0.3839248041, 19135.38407, 35446.92128,
        104.1920822, 161.9479194},
       {321.5168789, 2289.630474, 2047.416879, 11.36207166, 1.105178859, 24039.57636, 36345.05509,
        119.968781, 158.6144884}}},
     {{{459.5392109, 263.9636619, 270.0942069},
       {1378.617633, 300.6744085, 306.0758376},
       {2757.235266, 329.886504, 334.0473039}}},
     {{{459.5392109, 0.25, 265.142708, 0.8935265377, 20951.96482, 111.5617618},
       {459.5392109, 0.75, 268.2698873, 0.3073098842, 30134.24645, 146.0000401},
       {1378.617633, 0.25, 301.8108274, 2.434893423, 24799.95487, 123.0512534},
       {1378.617633, 0.75, 304.5450566, 0.9263815169, 32302.65198, 147.8018475}}}},
    {"propane-isobutane",
     {"propane", "isobutane"},
     {0.5686112265, 0.4313887735},
     {{{212.4365471, 26.84707328, 16.08926681, 12.42864457, 0.009196115555, 3255.964325,
        24561.72164, 27.99321252, 130.5256209},
       {270.3737872, 302.0539484, 232.0365995, 11.12187437, 0.1105198885, 9696.315612, 28254.11928,
        54.63960034, 124.3520777},
       {308.9986139, 882.6918545, 741.4984262, 10.08783617, 0.3392476349, 14536.51708, 30640.80885,
        71.16331877, 123.9370417},
       {347.6234406, 2022.757527, 1814.021954, 8.750059674, 0.8769365231, 20077.09085, 32636.01958,
        87.6636885, 124.1561115}}},
     {{{398.2770197, 279.3259195, 286.9479575},
       {1194.831059, 322.0759602, 328.487422},
       {2389.662118, 356.5355944, 361.373516}}},
     {{{398.2770197, 0.25, 281.0667543, 0.7158131379, 15305.67728, 74.70299057},
       {398.2770197, 0.75, 285.0145, 0.2464129792, 24581.30016, 107.4766144},
       {1194.831059, 0.25, 323.6008211, 1.905554026, 20122.04609, 88.49228343},
       {1194.831059, 0.75, 326.8683301, 0.7261068362, 27837.24135, 112.2149372}}}},
    {"methane-ethane",
     {"methane", "ethane"},
     {0.8, 0.2},
     {{{117.4335812, 129.8890109, 1.210971048, 24.90537009, 0.001240877476, -641.4705365,
        9241.755116, -0.3413667581, 114.0622567},
       {149.4609215, 805.0630907, 45.49431568, 22.4243686, 0.03696155147, 1291.588808, 10303.27072,
        13.98176685, 92.00843689},
       {170.8124817, 1835.726872, 223.7103345, 20.46816421, 0.1628257336, 2688.900654, 10939.98646,
        22.41263518, 83.00320253},
       {192.1640419, 3460.283104, 762.766425, 18.02641697, 0.5203201252, 4254.458434, 11428.11932,
        30.57202442, 76.0569657}}},
     {{{465.3800375, 138.0588235, 182.9725125},
       {1396.140112, 163.0576219, 204.5085048},
       {2792.280225, 184.3145833, 219.7169743}}},
     {{{465.3800375, 0.25, 139.4779801, 1.671414026, 2503.543923, 23.00080623},
       {465.3800375, 0.75, 156.9096314, 0.5066068236, 7109.636268, 54.78165486},
       {1396.140112, 0.25, 165.185627, 4.245271568, 3852.487799, 29.68857861},
       {1396.140112, 0.75, 183.1847794, 1.403539467, 8130.29422, 54.57840154}}}},
    {"nitrogen-methane",
     {"nitrogen", "methane"},
     {0.2, 0.8},
     {{{97.72928117, 226.1190715, 33.74689714, 27.2616563, 0.04227272619, -952.5291444, 6775.884195,
        16.8170733, 100.3194667},
       {124.3827215, 934.8690799, 324.5251971, 24.43791268, 0.3399946553, 567.1516861, 7444.422157,
        30.29908195, 88.34211392},
       {142.1516817, 1844.774314, 907.8445922, 22.1622926, 0.9072922519, 1677.972363, 7721.370144,
        38.34508073, 82.83273024},
       {159.9206419, 3200.92815, 2054.386739, 19.16858852, 2.119766407, 2956.574847, 7740.169603,
        46.37071591, 77.58919474}}},
     {{{435.8520468, 108.5877667, 129.014991},
       {1307.556141, 132.657085, 149.6541264},
       {2615.112281, 152.9830606, 165.8279507}}},
     {{{435.8520468, 0.25, 119.7442442, 1.807218793, 1656.807039, 40.14136839},
       {435.8520468, 0.75, 127.769473, 0.5986484686, 5630.092539, 71.98322444},
       {1307.556141, 0.25, 140.8700468, 4.627804552, 2785.439061, 46.61437185},
       {1307.556141, 0.75, 148.1521742, 1.720931954, 6148.074457, 69.77419015}}}},
};

// Relative. The tables print ten significant digits, so their rounding alone can reach 5e-10; the
// limit leaves a factor of 20 above that for the iteration and the arithmetic.
constexpr double kStateTolerance = 1e-8;     // T, p, densities
// Tighter than the state tolerance because no table digits enter: both fugacities come from our
// own model, and the solver has to make them equal.
constexpr double kFugacityTolerance = 1e-9;  // f_i of the two phases, relative
// A sum of a few products near 1 carries rounding of about 1e-16, so this leaves room for rounding
// but not for a loosely closed composition step.
constexpr double kBalanceTolerance = 1e-12;  // z = (1 - q) x + q y

// The worst relative deviation of each kind over one blend's rows.
struct Worst {
  // Running maxima, starting at zero. The fields f and balance are fed by expect_equilibrium, the
  // others by expect_close; hs holds enthalpy and entropy differences together.
  double t = 0.0, p = 0.0, d = 0.0, hs = 0.0, f = 0.0, balance = 0.0;
  // With v not a number, std::max(w, v) returns w, since the comparison is false. A NaN therefore
  // leaves no mark here; it is the EXPECT_LT of the caller that fails on it.
  void state(double& w, double v) { w = std::max(w, v); }
};

// googletest prints the parameter of a failed case through this function, found by
// argument-dependent lookup, so it has to stay in the namespace of Blend. Without it the report
// shows the bytes of the structure.
void PrintTo(const Blend& b, std::ostream* os) { *os << b.name; }

// Sets up one blend per test, swaps the gas constants in the library's global storage for the
// length of that test, and holds the checks the tests share. googletest builds a new fixture
// object for every test, so the maxima, the failure count and the saved constants do not carry
// over between blends.
class TwoPhaseCheckRows : public ::testing::TestWithParam<Blend> {
 protected:
  // The order matters: the blend is set up first, because the loop reads the number of components
  // and their gas constants from global storage, and the constants are replaced last, so that the
  // solver sees them.
  void SetUp() override {
    const Blend& b = GetParam();
    const mixture_test::Result set =
        mixture_test::setup(b.fluids, std::string(VAPRON_FLUIDS) + "/HMX.bnc");
    // A fatal failure in SetUp returns before the constants are touched, and googletest then skips
    // the test body.
    ASSERT_EQ(set.ierr, 0) << set.herr;
    // The tables form every phase with one gas constant. Ours takes the mole-fraction mean of
    // the components' values, which differs between two phases of different composition: no
    // one ratio converts an equilibrium then (methane-ethane, whose components' constants
    // differ by 4.6e-6, would be off by 3.7e-6 in its dew pressures). The components take the
    // tables' constant here, and the states compare directly.
    for (int i = 1; i <= component_selection.nc; ++i) {
      // The library's arrays count components from 1, saved_r_ from 0: component 1 goes to element
      // 0. The value must be saved before the next statement overwrites it, for both TearDown and
      // own_gas_constant need it.
      saved_r_[static_cast<std::size_t>(i - 1)] = component_constants.gas_constant[i];
      component_constants.gas_constant[i] = check_table::kTableGasConstant;
    }
  }

  // component_constants is global and outlives the fixture, so without this a later test in the
  // same process could compute with the tables' constant. googletest also calls it when the test
  // body was ended by a failed ASSERT.
  void TearDown() override {
    for (int i = 1; i <= component_selection.nc; ++i)
      component_constants.gas_constant[i] = saved_r_[static_cast<std::size_t>(i - 1)];
  }

  // A converged state: equal fugacities and the mass balance of vf.
  void expect_equilibrium(const TwoPhase& s, double vf) {
    // The fatal check returns from this helper alone; the calling test goes on and compares the
    // numbers of the failed state, which adds further failures to the report for the same row.
    ASSERT_EQ(s.ierr, 0) << s.herr;
    // The balance is (1 - vf) x + vf y against z. At vf = 0 it demands that the liquid is z
    // itself, at vf = 1 that the vapour is, and between them it ties both phases to the blend.
    const double f = fugacity_mismatch(s), balance = mass_balance(GetParam().z, vf, s);
    EXPECT_LT(f, kFugacityTolerance);
    EXPECT_LT(balance, kBalanceTolerance);
    worst_.state(worst_.f, f);
    worst_.state(worst_.balance, balance);
  }
  // Compares one number and records its deviation. The check is not fatal, so the remaining rows
  // still run, and the maximum is updated after a failed comparison too.
  void expect_close(double& worst, double ours, double table) {
    const double r = relative(ours, table);
    EXPECT_LT(r, kStateTolerance) << ours << " against " << table;
    worst = std::max(worst, r);
  }

  // The mole-fraction mean of the components' own gas constants for z.
  double own_gas_constant() const {
    // Reads saved_r_ and not component_constants, which holds the tables' constant during the
    // test. From there the mean would come out as the tables' constant again, and the entropy term
    // built on it would vanish.
    double r = 0.0;
    for (int i = 0; i < component_selection.nc; ++i)
      r += GetParam().z[static_cast<std::size_t>(i)] * saved_r_[static_cast<std::size_t>(i)];
    return r;
  }

  Worst worst_;
  // Counts the solves of the density formulation that ended in one of its accepted errors; the
  // test limits the number per blend.
  int failures_ = 0;
  // The components' own gas constants, element 0 for component 1, filled in SetUp before they are
  // replaced.
  Composition saved_r_{};
};

// Bubble (vf 0) and dew (vf 1) points at the table's temperatures: p, the bulk-phase density
// of each, and the differences of h and s between them.
TEST_P(TwoPhaseCheckRows, BubbleAndDewPointsAtGivenTemperature) {
  const Blend& b = GetParam();
  for (const AtT& row : b.at_t) {
    // The helpers report the same source position for every row, so the trace is what names the
    // row in a failure.
    SCOPED_TRACE("T = " + std::to_string(row.t));
    // The third argument tells which quantity is given: 1 for the temperature, 0 for the pressure.
    // The 0.0 in the pressure's place stands for the unknown.
    const TwoPhase bubble = solve(b.z, 0.0, 1, row.t, 0.0);
    expect_equilibrium(bubble, 0.0);
    // Exact on purpose: the given temperature must come back untouched, not merely close.
    EXPECT_EQ(bubble.t, row.t);
    expect_close(worst_.p, bubble.p, row.p_bubble);
    // At the bubble point the table lists the liquid density, at the dew point the vapour density.
    // The density of the other, just forming phase has no table value and is covered by the equal
    // fugacities.
    expect_close(worst_.d, bubble.dl, row.rho_liquid_bubble);
    const TwoPhase dew = solve(b.z, 1.0, 1, row.t, 0.0);
    expect_equilibrium(dew, 1.0);
    expect_close(worst_.p, dew.p, row.p_dew);
    expect_close(worst_.d, dew.dv, row.rho_vapour_dew);
    // Both bulk phases have the composition z at one temperature: the ideal-gas parts and
    // the reference states drop out of the differences, except the density term of the
    // entropy, -R ln D, which the tables take with each component's own constant.
    double hb = 0.0, hd = 0.0, sb = 0.0, sd = 0.0;
    // Each property is taken at the bulk phase's density with the composition z: dl for the bubble
    // point, dv for the dew point. The forming phase has another composition, and its values would
    // not compare with the table.
    ENTHALPY_TDX(row.t, bubble.dl, b.z.data(), hb);
    ENTHALPY_TDX(row.t, dew.dv, b.z.data(), hd);
    ENTROPY_TDX(row.t, bubble.dl, b.z.data(), sb);
    ENTROPY_TDX(row.t, dew.dv, b.z.data(), sd);
    // Our entropy difference holds -R ln(dv/dl) with the tables' R, theirs holds it with the mean
    // of the components' own constants, so adding (R table - R own) ln(dv/dl) turns ours into
    // theirs. For R410A at 191.18 K the logarithm is ln(0.010121/19.870) = -7.58 and the entropy
    // step 112.93; 1e-8 of that is 1.1e-6, so constants differing by as little as 1.5e-7 would
    // already exceed the tolerance.
    const double ideal_density_term =
        (check_table::kTableGasConstant - own_gas_constant()) * std::log(dew.dv / bubble.dl);
    // The tolerance applies to the difference, not to the single values: for R410A at 191.18 K the
    // step is 27841.65274 - 6256.223014 = 21585.43, which must agree within about 2.2e-4.
    expect_close(worst_.hs, hd - hb, row.h_dew - row.h_bubble);
    expect_close(worst_.hs, sd - sb + ideal_density_term, row.s_dew - row.s_bubble);
  }
}

// The density formulation from the same starts: the table's state, or (where the start is too
// far off for its step check, at the dew points of the wide-glide blends near 10 kPa) one of
// its errors, never another state.
TEST_P(TwoPhaseCheckRows, DensityFormulationAtGivenTemperature) {
  const Blend& b = GetParam();
  for (const AtT& row : b.at_t) {
    // Both values are exact in binary and are passed on unchanged, so the comparisons vf == 0.0
    // below choose the bubble or dew column reliably.
    for (const double vf : {0.0, 1.0}) {
      SCOPED_TRACE("T = " + std::to_string(row.t) + ", vf = " + std::to_string(vf));
      // The last argument, 2, selects the density formulation; the other tests leave it at its
      // default.
      const TwoPhase s = solve(b.z, vf, 1, row.t, 0.0, 2);
      if (s.ierr != 0) {
        // An error code outside 71 to 77 fails the test. An accepted one is counted and the row
        // skipped, since there is no converged state to compare.
        EXPECT_TRUE(s.ierr >= 71 && s.ierr <= 77) << s.herr;
        ++failures_;
        continue;
      }
      expect_equilibrium(s, vf);
      expect_close(worst_.p, s.p, vf == 0.0 ? row.p_bubble : row.p_dew);
      expect_close(worst_.d, vf == 0.0 ? s.dl : s.dv,
                   vf == 0.0 ? row.rho_liquid_bubble : row.rho_vapour_dew);
    }
  }
  // Each blend has four temperatures and two values of vf, thus eight solves; at least seven have
  // to reach the table's state. The limit keeps the accepted errors from hiding a formulation that
  // fails everywhere.
  EXPECT_LE(failures_, 1);
}

// Bubble and dew points at the table's pressures.
TEST_P(TwoPhaseCheckRows, BubbleAndDewPointsAtGivenPressure) {
  const Blend& b = GetParam();
  for (const AtP& row : b.at_p) {
    SCOPED_TRACE("p = " + std::to_string(row.p));
    // Now the pressure is given and the temperature is the unknown, hence the 0 as third argument
    // and 0.0 in the temperature's place.
    const TwoPhase bubble = solve(b.z, 0.0, 0, 0.0, row.p);
    expect_equilibrium(bubble, 0.0);
    EXPECT_EQ(bubble.p, row.p);
    // The tolerance is fine enough to tell the two lines apart even in a blend with hardly any
    // glide: R513A at 1110 kPa has 314.6975 K and 314.6990 K, 1.4e-3 K apart, against an allowed
    // 3e-6 K.
    expect_close(worst_.t, bubble.t, row.t_bubble);
    const TwoPhase dew = solve(b.z, 1.0, 0, 0.0, row.p);
    expect_equilibrium(dew, 1.0);
    expect_close(worst_.t, dew.t, row.t_dew);
  }
}

// Two-phase states at given pressure and vapour fraction: T and the overall density.
TEST_P(TwoPhaseCheckRows, TwoPhaseStatesAtGivenPressureAndVapourFraction) {
  const Blend& b = GetParam();
  for (const AtPQ& row : b.at_pq) {
    SCOPED_TRACE("p = " + std::to_string(row.p) + ", q = " + std::to_string(row.q));
    // With q between 0 and 1 neither phase has the composition z, so both compositions are
    // unknowns and the mass balance checks the split itself.
    const TwoPhase s = solve(b.z, row.q, 0, 0.0, row.p);
    expect_equilibrium(s, row.q);
    expect_close(worst_.t, s.t, row.t);
    // Volumes add, densities do not: one mole takes (1 - q)/dl + q/dv, and the overall density is
    // its inverse. With dl = 16, dv = 0.25 and q = 0.25 that is 0.047 + 1 = 1.047, a density of
    // 0.955, while averaging the densities would give 12.06. The small dv dominates, so this
    // checks mainly the vapour density.
    expect_close(worst_.d, 1.0 / ((1.0 - row.q) / s.dl + row.q / s.dv), row.rho);
  }
}

// Runs the four tests above for each of the ten blends, 40 cases. A blend added to kBlends joins
// all of them without further code.
INSTANTIATE_TEST_SUITE_P(CheckTables, TwoPhaseCheckRows, ::testing::ValuesIn(kBlends),
                         [](const ::testing::TestParamInfo<Blend>& param) {
                           // A copy, so that the hyphen stays in the blend's own name, which
                           // PrintTo shows.
                           std::string name = param.param.name;
                           // googletest accepts letters, digits and underscores in a parameter
                           // name, so methane-ethane becomes methane_ethane. The results must also
                           // differ from each other, hence two blends may not have names that
                           // differ just in hyphen and underscore.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace vapron::two_phase_test
