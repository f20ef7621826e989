// Compressor map: capacity (or mass flow) and power polynomials of the suction and discharge
// conditions, the per-pass step that turns them into an efficiency and a capacity, and the
// reader of map files.
#include <array>
#include <cmath>
#include <string>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/console.h"
#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron {

namespace {

// These values are the single-precision forms of 273.15, 1.8 and so on, held as doubles. Retyping
// them as exact decimals would shift results in the trailing digits.
constexpr double kIceKelvin = 273.1499938964844;
constexpr double kFahrenheitPerKelvin = 1.7999999523162842;
constexpr double kKpaPerPsi = 6.89473295211792;
constexpr double kKgPerSecondPerLbPerHour = 0.00012599999899975955;
constexpr double kKjPerBtu = 1.0549999475479126;
constexpr double kVapourQuality = 0.9998999834060669;

// Element (i, j) of the 10 x 5 compressor data, both counted from 1.
constexpr std::size_t data_index(int i, int j) {
  // Row-major and zero-based in storage: element (5, 2) is at 5 * 4 + 1 = 21.
  return static_cast<std::size_t>(5 * (i - 1) + (j - 1));
}

// The map's own form before any unit scaling; t is the suction and u the discharge condition.
double map_form(int type, const std::array<double, 10>& c, double t, double u) {
  // Type 1 uses all ten coefficients, type 2 the first six and type 3 the first nine, matching
  // what the file reader fills. In type 2 a negative pressure makes std::pow return NaN, which the
  // step refuses through its isfinite tests.
  switch (type) {
    case 1:
      return c[0] + c[1] * t + c[2] * u + c[3] * t * t + c[4] * t * u + c[5] * u * u +
             c[6] * t * t * t + c[7] * t * t * u + c[8] * t * u * u + c[9] * u * u * u;
    case 2:
      // Coefficients 1 and 2 multiply u first and then t here, the reverse of type 1.
      return c[0] + c[1] * u + c[2] * t + c[3] * std::pow(u, 0.8999999761581421) +
             c[4] * std::pow(t, 0.8899999856948853) + c[5] * t * u;
    case 3:
      return c[0] + c[1] * u + c[2] * u * u + c[3] * t + c[4] * t * u + c[5] * t * u * u +
             c[6] * t * t + c[7] * t * t * u + c[8] * t * t * u * u;
    default:
      return 0.0;
  }
}

// Row 1 to kg/s or kW, row 2 to kW (type 3 power stays as the map gives it).
double scale_to_cycle_units(int type, int unit_system, int row, double r) {
  if (row == 1) {
    // Type 1 holds a mass flow and the other types a capacity, so row 1 needs two factors: 1000
    // lb/h becomes 0.126 kg/s, while 12000 Btu/h becomes about 3.517 kW. A unit system other than
    // 0 or 1 leaves the value unscaled.
    if (unit_system == 0) return type == 1 ? r * kKgPerSecondPerLbPerHour : r * kKjPerBtu / 3600.0;
    if (unit_system == 1) return type == 1 ? r : r / 1000.0;
    return r;
  }
  return type == 3 ? r : r / 1000.0;
}

// Only records the error; the caller must still return by itself.
void refuse(int number, std::string_view text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign("[COMPRESSOR_MAP_STEP error " + std::to_string(number) + "] " + std::string(text));
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// Enthalpy of a state given by temperature and molar volume.
double enthalpy_tv(double t, double v, const double* x) {
  double h = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  REFRIGERANT_PROPERTIES_TV(1, t, v, x, h, cv, cp, w);
  return h;
}

}  // namespace

// Takes kelvin for types 1 and 3 and kPa for type 2, and converts to the map's own units before
// evaluating. The 0.0 given for a bad row or type is a value the step treats as a refusal.
double MAP_POLYNOMIAL(double x1, double x2, int row) {
  const CompressorMapData& map = compressor_map_data;
  // Only the two rows exist; any other row has no coefficients to evaluate.
  if (row < 1 || row > 2) return 0.0;
  const int type = map.map_type;
  if (type < 1 || type > 3) return 0.0;
  double t = x1;
  double u = x2;
  if (type == 2) {
    if (map.map_unit_system == 0) {
      t /= kKpaPerPsi;
      u /= kKpaPerPsi;
    }
  } else {
    t -= kIceKelvin;
    u -= kIceKelvin;
    if (map.map_unit_system == 0) {
      // The offset from kelvin must come off first: 280 K is 6.85 C, then 44.33 F.
      t = t * kFahrenheitPerKelvin + 32.0;
      u = u * kFahrenheitPerKelvin + 32.0;
    }
  }
  const double r = map_form(type, map.map_coefficients[static_cast<std::size_t>(row - 1)], t, u);
  return scale_to_cycle_units(type, map.map_unit_system, row, r);
}

// Fills states 3 and 4, the temperature of state 9, the capacity and the efficiency. Every refusal
// comes before the first of these writes, so a failed call leaves the caller's states, capacity
// and eta as they were.
void COMPRESSOR_MAP_STEP(double wmm, const double* z, double* p, double* t, double* h, double* v,
                         double* s, double* q, double suction_drop, double discharge_drop,
                         double& capacity, double& eta, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const CompressorMapData& map = compressor_map_data;
  // State k at index k - 1.
  auto at = [](double* a, int k) -> double& { return a[k - 1]; };

  const int type = map.map_type;
  if (type < 1 || type > 3) {
    refuse(1, "compressor map type " + std::to_string(type) + " is not 1, 2 or 3", ierr, herr);
    return;
  }
  // A type 2 map is entered with pressures and ignores both drops; the others use temperatures,
  // lowered on the suction side and raised on the discharge side.
  const double x1 = type == 2 ? at(p, 1) : at(t, 10) - suction_drop;
  const double x2 = type == 2 ? at(p, 3) : at(t, 5) + discharge_drop;
  const double rated = MAP_POLYNOMIAL(x1, x2, 1);
  const double power = MAP_POLYNOMIAL(x1, x2, 2);
  // The flow comes from the first polynomial and the efficiency divides by the second: a zero
  // in either would turn the discharge state into infinities.
  if (!std::isfinite(rated) || rated == 0.0) {
    refuse(2, "compressor map gives no capacity or mass flow at these conditions", ierr, herr);
    return;
  }
  if (!std::isfinite(power) || power == 0.0) {
    refuse(3, "compressor map gives no power at these conditions", ierr, herr);
    return;
  }
  // Written as a negated comparison so that a NaN molar mass is refused too.
  if (type == 1 && !(wmm > 0.0)) {
    refuse(4, "molar mass must be positive for a mass-flow map", ierr, herr);
    return;
  }
  if (at(v, 1) == 0.0) {
    refuse(4, "suction volume is zero", ierr, herr);
    return;
  }

  double dt_sc = map.compressor_data[data_index(5, 1)];
  double dt_sh = map.compressor_data[data_index(5, 2)];
  if (map.map_unit_system == 0) {
    // These are temperature differences, so only the scale applies and not the 32 degree offset:
    // 18 F becomes 10 K.
    dt_sc /= kFahrenheitPerKelvin;
    dt_sh /= kFahrenheitPerKelvin;
  }

  std::array<double, kMaxComponents> x{};
  std::array<double, kMaxComponents> y{};
  double tx = 0.0, qx = 0.0, vl = 0.0, vv = 0.0, a_l = 0.0, a_v = 0.0;
  std::int32_t lerr = kCycleFalse;

  // Rated liquid, and the evaporator inlet after it expands.
  const double t_l = at(t, 6) - dt_sc;
  double v_l = at(v, 6);
  REFRIGERANT_SET_COMPOSITION(z);
  REFRIGERANT_VOLUME_TP(t_l, at(p, 6), v_l, kCycleTrue, lerr);
  const double h_l = enthalpy_tv(t_l, v_l, z);
  REFRIGERANT_STATE_PH(h_l, at(p, 9), z, tx, qx, x.data(), y.data(), vl, vv, a_l, a_v);
  // Saved now because the isentropic call below overwrites tx, and stored only once the checks
  // have passed.
  const double t9 = tx;

  // Rated suction.
  const double t_s = at(t, 10) - suction_drop + dt_sh;
  // Scales the volume of state 10 in proportion to absolute temperature, as for an ideal gas; the
  // test avoids dividing by a zero temperature.
  double v_s = at(t, 10) > 0.0 ? at(v, 10) * t_s / at(t, 10) : 0.0;
  REFRIGERANT_VOLUME_TP(t_s, at(p, 1), v_s, kCycleFalse, lerr);
  const double h_s = enthalpy_tv(t_s, v_s, z);
  if (h_s == h_l) {
    refuse(4, "rated suction and liquid enthalpies are equal", ierr, herr);
    return;
  }
  // Molar flow at the rated suction: mass flow over molar mass, or capacity over the rated
  // enthalpy rise from liquid to suction.
  const double n = type == 1 ? rated / wmm : rated / (h_s - h_l);

  // Isentropic discharge from the rated suction.
  const double s_s = REFRIGERANT_ENTROPY_TV(t_s, v_s, z);
  REFRIGERANT_STATE_PS(s_s, at(p, 3), z, tx, qx, x.data(), y.data(), vl, vv, a_l, a_v);
  double h_is = 0.0;
  // Practically all vapour has the overall composition z. Otherwise each phase is evaluated with
  // its own composition and weighted by quality: 200 and 400 at 0.9 give 380.
  if (qx > kVapourQuality) {
    h_is = enthalpy_tv(tx, vv, z);
  } else {
    const double h_liq = enthalpy_tv(tx, vl, x.data());
    const double h_vap = enthalpy_tv(tx, vv, y.data());
    h_is = h_liq + (h_vap - h_liq) * qx;
  }
  // power / n is the work per mole, so an isentropic rise of 30 against a work of 40 gives 0.75.
  const double efficiency = (h_is - h_s) / (power / n);
  if (!std::isfinite(efficiency) || efficiency == 0.0) {
    refuse(4, "compressor map gives no isentropic efficiency at these conditions", ierr, herr);
    return;
  }
  at(t, 9) = t9;
  eta = efficiency;
  // The map's flow holds at the rated suction volume. Keeping the volume flow constant rescales it
  // to state 1: with v_s 22 and a suction volume of 20, the molar flow grows by 1.1.
  capacity = n * (v_s / at(v, 1)) * (at(h, 11) - at(h, 9));

  // Actual discharge, which becomes state 3 as well.
  const double h4 = at(h, 1) + (at(h, 3) - at(h, 1)) / efficiency;
  double t4 = 0.0, q4 = 0.0;
  REFRIGERANT_STATE_PH(h4, at(p, 4), z, t4, q4, x.data(), y.data(), vl, vv, a_l, a_v);
  double v4 = vv;
  double s4 = 0.0;
  if (q4 < 1.0) {
    s4 = q4 * REFRIGERANT_ENTROPY_TV(t4, vv, y.data()) +
         (1.0 - q4) * REFRIGERANT_ENTROPY_TV(t4, vl, x.data());
    v4 = q4 * vv + (1.0 - q4) * vl;
  } else {
    s4 = REFRIGERANT_ENTROPY_TV(t4, v4, z);
  }
  at(h, 4) = h4;
  at(t, 4) = t4;
  at(v, 4) = v4;
  at(s, 4) = s4;
  at(q, 4) = q4;
  at(h, 3) = h4;
  at(t, 3) = t4;
  at(v, 3) = v4;
  at(s, 3) = s4;
  at(q, 3) = q4;
}

// Loads the shared map that the polynomial and the step read. It is cleared before the file is
// opened, so after a nonzero ierr it may be empty or partly filled and must not be used.
void READ_COMPRESSOR_MAP_FILE(double capacity1, double capacity2, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  CompressorMapData& map = compressor_map_data;
  map.compressor_data.fill(0.0);
  for (auto& row : map.map_coefficients) row.fill(0.0);

  const std::string path = "cmp\\" + std::string(map.map_file_name.full());
  auto fail = [&](int number, const std::string& text) {
    platform::console_write_line(text);
    platform::console_write_line("-- Leaving VAPRONE --");
    ierr = number;
    herr.assign(text);
  };

  const int unit = platform::first_free_unit();
  if (!platform::open_existing(unit, platform::native_path(path))) {
    fail(1, "-- A file with a compressor map, " + path.substr(0, 15) + ", does not exist. --");
    return;
  }

  using fortran::ReadStatus;
  ReadStatus status = ReadStatus::ok;
  std::string line;
  auto next = [&]() {
    // The status is sticky: after the first failure later reads do nothing, so one check at the
    // end covers them all.
    if (status == ReadStatus::ok) status = platform::read_line(unit, line);
    return status == ReadStatus::ok;
  };
  // Fixed-column fields from column `col` on; a short line reads as blanks.
  auto read_reals = [&](int col, int width, int decimals, int count, double* out) {
    for (int k = 0; k < count && status == ReadStatus::ok; ++k)
      status = fortran::read_real_field(fortran::column_text(line, col + k * width, width),
                                        decimals, out[k]);
  };

  // The map type sits on the last line and decides how many coefficients the others hold.
  int type = 0;
  for (int i = 0; i < 10; ++i) next();
  if (status == ReadStatus::ok)
    status = fortran::read_int_field(fortran::column_text(line, 31, 2), type);
  // The second pass starts again from the first line, now that the type is known.
  if (status == ReadStatus::ok && !platform::rewind(unit)) status = ReadStatus::error;

  if (status == ReadStatus::ok) {
    map.map_type = type;
    map.compressor_data[data_index(6, 1)] = static_cast<double>(type);
    // Coefficients beyond the first five, for totals of 10, 6 and 9. An unknown type also takes 4
    // here and is refused later by the step.
    const int tail = type == 1 ? 5 : type == 2 ? 1 : 4;
    auto& power = map.map_coefficients[1];
    auto& cap = map.map_coefficients[0];
    if (next()) map.compressor_description.assign(fortran::column_text(line, 1, 40));
    if (next()) status = fortran::read_int_field(fortran::column_text(line, 32, 1),
                                                 map.map_unit_system);
    // The file lists power before capacity, the reverse of the row order in map_coefficients.
    if (next()) read_reals(32, 16, 6, 5, power.data());
    if (next()) read_reals(32, 16, 6, tail, power.data() + 5);
    if (next()) read_reals(32, 16, 6, 5, cap.data());
    if (next()) read_reals(32, 16, 6, tail, cap.data() + 5);
    // Kept in the file's temperature unit; the step converts it.
    if (next()) read_reals(32, 6, 2, 1, &map.compressor_data[data_index(5, 1)]);
    if (next()) read_reals(32, 6, 2, 1, &map.compressor_data[data_index(5, 2)]);
    next();
  }
  // Closed before the status is examined, so the failure paths release the unit as well.
  platform::close(unit);

  if (status == ReadStatus::end_of_file) {
    fail(2, "-- End of compressor file reached.  Check the file. --");
    return;
  }
  if (status != ReadStatus::ok) {
    fail(3, "-- Error in reading a compressor map file --");
    return;
  }
  // Any selector other than 1 picks capacity2.
  map.capacity = map.capacity_selector == 1 ? capacity1 : capacity2;
}

}  // namespace vapron
