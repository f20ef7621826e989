// The console's fluid table and the refrigerant selection that lists it by critical
// temperature.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "console/api.h"
#include "console/console_io.h"
#include "cycle/records.h"

namespace vapron {

namespace {

using console_io::f;
using console_io::i;
using console_io::say;
using console_io::say_blank;

// An entry number is the 1-based row position here, so inserting or moving a row renumbers those
// after it. Rows 39 to 46 are blank and rows 47 to 50 carry a name with zeros only. Those last
// four must stay behind the 38 full rows: with a critical temperature of 0 they would all take
// rank 1 in the listing and overwrite one another's slot.
constexpr ConsoleFluidEntry kTable[kConsoleFluidEntries] = {
    {"R11", "CFCL3     TRICHLOROFLUOROMETHANE", 137.37, 296.911, 471.2, 4467, 0.247},
    {"R12", "CF2CL2   DICHLORODIFLUOROMETHANE", 120.91, 243.39, 384.95, 4180, 0.217},
    {"R13", "CF3CL   CHLOROTRIFLUOROMETHANE", 104.46, 191.674, 302.01, 3870, 0.181},
    {"Argon", "ARGON", 39.948, 83.806, 150.69, 4863, 0.074588},
    {"R14", "CF4  TETRAFLUOROMETHANE", 88, 145.17, 227.5, 3795, 0.141},
    {"Methane", "METHANE", 16.043, 90.694, 190.56, 4599.2, 0.098629},
    {"R22", "CHF2CL  CHLORODIFLUOROMETHANE", 86.47, 232.288, 369.3, 5054, 0.169},
    {"R23", "CHF3  TRIFLUOROMETHANE", 70.01, 191.12, 299.1, 4900, 0.133},
    {"R32", "CH2F2  DIFLUOROMETHANE", 52.024, 221.4, 351.35, 5795, 0.121835},
    {"R113", "CF2CL-CFCL2 1,1,2-TRICHLOROTRIFLUOROETHANE", 187.38, 320.8, 487.5, 3456, 0.329},
    {"R114", "CF2CL-CF2CL         1,2-DICHLOROTETRAFLUOROETHAN", 170.92, 276.799, 418.8, 3248,
     0.307},
    {"R115", "CF2CL-CF3       CHLOROPENTAFLUOROETHANE", 154.465, 233.98, 353.05, 3153, 0.252},
    {"R123", "CHCL2-CF3         1,1-DICHLORO-2,2,2-TRIFLUOROET", 152.93, 301.02, 456.831, 3662.8,
     0.27805},
    {"Nitrogen", "NITROGEN", 28.013, 63.151, 126.19, 3395.8, 0.089413},
    {"R124", "CHFCL-CF3        1-CHLORO-1,2,2,2-TETRAFLUOROETH", 136.475, 259.96, 395.62, 3637,
     0.243812},
    {"R125", "C2HF5  PENTAFLUOROETHANE", 120.02, 224.58, 339.33, 3629, 0.210086},
    {"Oxygen", "OXYGEN", 31.99, 54.361, 154.58, 5043, 0.073368},
    {"R134a", "CF3-CH2F           1,1,1,2-TETRAFLUOROETHANE", 102.03, 247, 374.3, 4067, 0.199},
    {"R141b", "CFCL2-CH3         1-FLUORO-1,1-DICHLOROETHANE", 116.94, 305.3, 477.3, 4120, 0.217},
    {"R142b", "CF2CL-CH3         1-CHLORO-1,1-DIFLUOROETHANE", 100.49, 264.01, 410.3, 4120, 0.231},
    {"Water", "WATER", 18.015, 273.16, 647.1, 22064, 0.094118},
    {"R143a", "CF3-CH3 1,1,1-TRIFLUOROETHANE", 84.041, 225.8, 346.751, 3832, 0.1942},
    {"R152a", "CHF2-CH3  1,1-DIFLUOROETHANE", 66.051, 248.15, 386.411, 4516.75, 0.179486},
    {"R218", "C3F8  PERFLUOROPROPANE", 188.03, 236.4, 345.1, 2680.05, 0.2994},
    {"Propane", "C3H8   PROPANE", 44.097, 231.068, 369.85, 4247.7, 0.22},
    {"RC318", "C4F8  PERFLUOROCYCLOBUTANE", 200.044, 266.16, 388.37, 2778, 0.3248},
    {"R227ea", "1,1,1,2,3,3,3-HEPTAFLUOROPRO", 170.041, 256.8, 375.02, 2952, 0.287},
    {"R236ea", "1,1,1,2,3,3-HEXAFLUOROPROPAN", 152.049, 279.65, 412.44, 3533, 0.2663},
    {"Butane", "C4H10 N-BUTANE", 58.124, 272.61, 425.16, 3796, 0.255},
    {"Isobutane", "C(CH3)3 ISOBUTANE", 58.124, 261.39, 407.85, 3630.6, 0.256},
    {"CO2", "CO2  CARBON DIOXIDE", 44.01, 217, 304.04, 7380, 0.055947},
    {"Ammonia", "NH3  AMMONIA", 17.03, 239.82, 405.4, 11333.2, 0.0725},
    {"R245ca", "1,1,2,2,3-PENTAFLUOROPROPANE", 134.049, 298.37, 447.57, 3925.23, 0.2562585},
    {"R236fa", "1,1,1,3,3,3-HEXAFLUOROPROPANE", 152.03979, 271.71, 398.07, 3200, 0.2757859},
    {"Propylene", "PROPENE (PROPYLENE)", 42.081, 225.45, 365.55, 4664.6, 0.188324},
    {"R116", "HEXAFLUOROETHANE", 138.02, 194.95, 292.8, 2979, 0.224},
    {"Ethane", "ETHANE", 30.07, 0, 305.33, 4872, 0.14556},
    {"R41", "FLUOROMETHANE", 34.03, 0, 317.28, 5897, 0.10753},
    {"", "", 0, 0, 0, 0, 0},
    {"", "", 0, 0, 0, 0, 0},
    {"", "", 0, 0, 0, 0, 0},
    {"", "", 0, 0, 0, 0, 0},
    {"", "", 0, 0, 0, 0, 0},
    {"", "", 0, 0, 0, 0, 0},
    {"", "", 0, 0, 0, 0, 0},
    {"", "", 0, 0, 0, 0, 0},
    {"R404A", "", 0, 0, 0, 0, 0},
    {"R407C", "", 0, 0, 0, 0, 0},
    {"R410A", "", 0, 0, 0, 0, 0},
    {"R507A", "", 0, 0, 0, 0, 0},
};

// One word per possible component, indexed by k from 0, so the length has to follow the largest
// count the prompt accepts.
constexpr const char* kOrdinals[5] = {"First", "Second", "Third", "Fourth", "Fifth"};
constexpr std::string_view kRoutine = "SELECT_CONSOLE_REFRIGERANT";

// Rank 1 for the lowest critical temperature among the entries given.
template <class Entries>
int rank_of(int entry, const Entries& entries) {
  // Counts the entries that lie lower by more than 1e-6 K, so an entry never counts itself and two
  // equal temperatures share a rank. Among the listed fluids nitrogen (126.19) gets 1, argon
  // (150.69) gets 2 and water (647.1) gets 38.
  int rank = 1;
  const double tc = console_fluid(entry).critical_temperature;
  for (const int other : entries)
    if (console_fluid(other).critical_temperature + 1e-6 < tc) ++rank;
  return rank;
}

// The listed entries: the first 38 non-blank names in table order.
std::array<int, kConsoleListedFluids> listed_entries() {
  std::array<int, kConsoleListedFluids> listed{};
  std::size_t n = 0;
  // The scan stops as soon as the array is full, which happens at row 38, so the named rows at the
  // end of the table are not reached.
  for (int e = 1; e <= kConsoleFluidEntries && n < listed.size(); ++e)
    if (!console_fluid(e).name.is_blank()) listed[n++] = e;
  return listed;
}

// Takes kelvin and is for display only; ranking stays in kelvin. Water's 647.1 K shows as 373.9 or
// 374.0 °C after rounding to one decimal, and as about 705.1 °F.
double shown_temperature(double tc, bool celsius) {
  // The Fahrenheit constants are single-precision values widened to double.
  return celsius ? tc - 273.15 : (tc - 273.1499938964844) * 1.7999999523162842 + 32.0;
}

std::string name9(int entry) { return std::string(console_fluid(entry).name.full().substr(0, 9)); }

void list_fluids(const std::array<int, kConsoleListedFluids + 1>& shown, bool celsius,
                 const std::string& letter) {
  say_blank();
  say("  The available refrigerants in QUENTAR 7.0 are :");
  say("");
  say(" #   Refr.  Tcrit[" + letter + "]  Mol. Weight       #   Refr.  Tcrit[" + letter +
      "]  Mol. Weight");
  // Rounded up so that an odd count still gets a row for its last fluid. For 38 fluids this is 19
  // rows: the first shows numbers 1 and 20, the last 19 and 38.
  constexpr int kRows = (kConsoleListedFluids + 1) / 2;
  for (int row = 1; row <= kRows; ++row) {
    std::string line = " ";
    for (const int number : {row, row + kRows}) {
      // Needed for an odd count: 37 fluids would also give 19 rows, and the last row would then
      // ask for number 38, which has no fluid.
      if (number > kConsoleListedFluids) break;
      const int e = shown[static_cast<std::size_t>(number)];
      line += i(number, 2) + "  " + name9(e) +
              f(shown_temperature(console_fluid(e).critical_temperature, celsius), 7, 1) +
              f(console_fluid(e).molar_mass, 10, 1) + std::string(10, ' ');
    }
    say(line);
  }
}

// The ammonia and water names of the mixing rule that this model lacks.
bool unmixable(int entry) {
  const std::string_view name = console_fluid(entry).name.view();
  return name == "NH3" || name == "R718";
}

}  // namespace

// The number is clamped rather than refused: 0 gives the first row (R11) and 51 the last (R507A).
// A wrong number therefore reads as a real fluid, and callers have to check their ranges first.
// The reference points into the constant table and stays valid for the whole run.
const ConsoleFluidEntry& console_fluid(int entry) {
  return kTable[std::clamp(entry, 1, kConsoleFluidEntries) - 1];
}

// Inverts the ranking: the index is the number the user sees and the value is the table entry.
// shown[1] is 14 (nitrogen) and shown[38] is 21 (water). Slot 0 stays 0 because the numbers start
// at 1. The listed critical temperatures must all differ, since a tie would overwrite one slot and
// leave another at 0.
std::array<int, kConsoleListedFluids + 1> console_display_order() {
  const auto listed = listed_entries();
  std::array<int, kConsoleListedFluids + 1> shown{};
  for (const int e : listed) shown[static_cast<std::size_t>(rank_of(e, listed))] = e;
  return shown;
}

// Asks for units once, then repeats count, components, fractions and summary until the user
// accepts them. The options, file names and output fractions are written only after that. The
// component entries and entered fractions are working storage during the dialogue, so a return
// with an error can leave them partly filled.
void SELECT_CONSOLE_REFRIGERANT(ConsoleOptions& options, std::array<double, 6>& fractions_out,
                                ConsoleFluidFiles& fluid_files,
                                std::array<std::int32_t, 5>& component_entries,
                                std::array<double, 5>& entered_fractions, int& ierr,
                                ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // Preset to the default that the prompt announces, so an answer that keeps the value means SI.
  std::int32_t unit = 1;
  for (bool ok = false; !ok;) {
    say(" Select units, British Thermal or SI (0=BT, 1=SI deg C [default] : ");
    READ_DIGIT_OR_KEEP(1, unit, 0, 1, ok, ierr, herr);
    if (ierr != 0) return;
  }
  const bool celsius = unit == 1;
  const std::string letter = celsius ? "C" : "F";
  // The order depends on neither the units nor the answers, so it is worked out once, and a number
  // keeps its meaning through every repeat of the listing.
  const auto shown = console_display_order();

  int count = 0;
  std::array<int, 5> typed{};
  for (;;) {
    // Step 2: the count.
    for (bool ok = false; !ok || count < 1 || count > 5;) {
      say(" Input number of components in the mixture (1 - 5): ");
      if (!console_io::read_free_integer(count, ok, kRoutine, ierr, herr)) return;
    }
    // Clears what an earlier round left. Going from three components to two would otherwise keep
    // the third entry and its fraction.
    component_entries.fill(0);
    entered_fractions.fill(0.0);
    const auto n = static_cast<std::size_t>(count);

    // Steps 3 to 7: the listing and the components, until the numbers make a selection.
    for (bool chosen = false; !chosen;) {
      list_fluids(shown, celsius, letter);
      say(" Select refrigerant/component by the number shown in the table: ");
      bool again = false;
      for (std::size_t k = 0; k < n && !again; ++k) {
        for (;;) {
          if (count > 1) {
            std::string ordinal = kOrdinals[k];
            ordinal.resize(7, ' ');
            say(" " + ordinal + " component: ");
          }
          bool ok = false;
          // 0 is no valid table number, so a value left unset fails the range check below.
          typed[k] = 0;
          // There are two kinds of failure: a false return leaves the routine with the error pair,
          // while ok staying false only repeats the question.
          if (!console_io::read_free_integer(typed[k], ok, kRoutine, ierr, herr)) return;
          if (ok) break;
          // With one component the loop prints no prompt of its own, so the question has to be
          // repeated here; mixtures get theirs at the top of the loop.
          if (count == 1) say(" Select refrigerant/component by the number shown in the table: ");
        }
        if (count > 1 && typed[k] >= 1 && typed[k] <= kConsoleListedFluids &&
            unmixable(shown[static_cast<std::size_t>(typed[k])])) {
          say(" ");
          say("      NH3 cannot be mixed with other fluids in this model.");
          say("      Make other selection.");
          say("");
          say("");
          std::string enter;
          if (!console_io::next_answer(enter, kRoutine, ierr, herr)) return;
          again = true;
        }
      }
      if (again) continue;
      bool valid = true;
      // Runs after all the numbers are in, and compares each with those before it, so every pair
      // is tested once: 5, 12, 5 fails on the third. One bad number sends the user back to the
      // listing for all of them. The range test also protects the indexing of shown that follows.
      for (std::size_t k = 0; k < n; ++k) {
        valid = valid && typed[k] >= 1 && typed[k] <= kConsoleListedFluids;
        for (std::size_t j = 0; j < k; ++j) valid = valid && typed[j] != typed[k];
      }
      if (!valid) {
        say(" ERROR IN REFRIGERANT SELECTION, TRY AGAIN");
        continue;
      }
      // Turns display numbers into table entries: a typed 2 becomes entry 4, argon. From here on
      // only entries are used.
      for (std::size_t k = 0; k < n; ++k)
        component_entries[k] = shown[static_cast<std::size_t>(typed[k])];
      chosen = true;
    }

    // Step 8: the mass fractions.
    if (count == 1) {
      entered_fractions[0] = 1.0;
    } else {
      // Asks for all fractions but the last, which gets the remainder: 0.5 and 0.3 leave 0.2 for a
      // third component. The sum restarts at 0 on each try, so a rejected set does not count
      // towards the next.
      for (bool summed = false; !summed;) {
        say_blank();
        double sum = 0.0;
        for (std::size_t k = 0; k + 1 < n; ++k) {
          const std::string name12(console_fluid(component_entries[k]).name.full().substr(0, 12));
          for (;;) {
            say(" Enter the mass fraction of the " + name12 + ": ");
            double x = 0.0;
            bool ok = false;
            if (!console_io::read_free_real(x, ok, kRoutine, ierr, herr)) return;
            if (!ok) continue;
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too.
            if (!(x >= 0.0 && x <= 1.0)) {
              say(" The fraction entered must lie between 0 and 1.");
              say("");
              continue;
            }
            entered_fractions[k] = x;
            sum += x;
            break;
          }
        }
        // Fractions that are each in range can still add up to too much, as 0.7 and 0.6 do. A sum
        // of exactly 1 passes and gives the last component 0.
        if (sum > 1.0) {
          say(" The sum of the compositions is greater than 1.  Try again.");
          say("");
          continue;
        }
        entered_fractions[n - 1] = 1.0 - sum;
        summed = true;
      }
      say_blank();
    }

    // Step 9: the summary, by rising critical temperature.
    say(" The selected refrigerants are:");
    say("");
    say(" Refrigerant     Tcrit (" + letter + ")     Weight composition");
    // Limited to the components in use. The unused entries are 0, which console_fluid would read
    // as R11, and that would shift the ranks.
    const std::span<const std::int32_t> selected(component_entries.data(), n);
    // Only the printing follows the rank; the arrays keep the order of entry. With R134a (374.3 K)
    // typed before R32 (351.35 K), R32 is printed first but remains component 2.
    for (int rank = 1; rank <= count; ++rank) {
      for (std::size_t k = 0; k < n; ++k) {
        if (rank_of(component_entries[k], selected) != rank) continue;
        const ConsoleFluidEntry& e = console_fluid(component_entries[k]);
        say(" " + std::string(4, ' ') + name9(component_entries[k]) + std::string(6, ' ') +
            f(shown_temperature(e.critical_temperature, celsius), 7, 1) + std::string(10, ' ') +
            f(entered_fractions[k], 6, 2));
      }
    }
    say_blank();

    say(" Do you wish to change refrigerant selection?  (Y or N)  [default = No] : ");
    std::string answer;
    if (!console_io::next_answer(answer, kRoutine, ierr, herr)) return;
    // Only a leading Y or y starts again, at the component count and with the units kept. The
    // empty test must come first, because answer[0] has no character to look at otherwise.
    if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) break;
  }

  // Step 11: the finish.
  options.unit_system = unit;
  options.component_count = count;
  bool special = false;
  // The outputs have six slots but at most five components, so the sixth is always blank and zero.
  // The count test also keeps k = 5 away from the five-element input arrays.
  for (std::size_t k = 0; k < 6; ++k) {
    if (k < static_cast<std::size_t>(count)) {
      const std::string_view name = console_fluid(component_entries[k]).name.full();
      // The name is cut at its first blank, so "R134a" gives "R134a.fld".
      fluid_files[k].assign(std::string(name.substr(0, name.find(' '))) + ".fld");
      fractions_out[k] = entered_fractions[k];
      special = special || unmixable(component_entries[k]);
    } else {
      fluid_files[k].blank();
      fractions_out[k] = 0.0;
    }
  }
  reference_state_choice.reference_option = special ? 3 : 1;
}

}  // namespace vapron
