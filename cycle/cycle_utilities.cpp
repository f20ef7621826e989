// Small routines of the cycle program: report unit conversions, the console's yes/no test,
// composition figures over the cycle's component table, and log pruning.
#include <algorithm>
#include <string>
#include <vector>

#include "cycle/api.h"
#include "cycle/records.h"
#include "platform/file_units.h"

namespace vapron {

namespace {

constexpr double kIceKelvin = 273.1499938964844;
constexpr double kKpaPerPsi = 6.894999980926514;

int table_components() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

double molar_mass_of(const double* x, int n) {
  double m = 0.0;
  for (int i = 0; i < n; ++i) m += x[i] * component_table.molar_mass[static_cast<std::size_t>(i)];
  return m;
}

// A text's first character; an empty text counts as one blank.
char first_char(std::string_view s) { return s.empty() ? ' ' : s.front(); }

}  // namespace

double FAHRENHEIT_TO_KELVIN(double t) { return (t - 32.0) * 5.0 / 9.0 + kIceKelvin; }

double KELVIN_TO_FAHRENHEIT(double t) { return (t - kIceKelvin) * 9.0 / 5.0 + 32.0; }

double KPA_TO_PSI(double p) { return p / kKpaPerPsi; }

int CLASSIFY_YES_NO_ANSWER(std::string_view answer, std::string_view yes1, std::string_view yes2,
                           std::string_view yes3, std::string_view no1, std::string_view no2) {
  const char a = first_char(answer);
  if (a == first_char(yes1) || a == first_char(yes2) || a == first_char(yes3)) return 1;
  if (a == first_char(no1) || a == first_char(no2)) return 0;
  return -1;
}

double MIXTURE_MOLAR_MASS_FROM_TABLE(const double* x) {
  return molar_mass_of(x, table_components());
}

double MASS_QUALITY(double w, const double* x_liq, const double* x_vap) {
  const int n = table_components();
  if (n < 2) return 0.0;
  const double m1 = component_table.molar_mass[0];
  const double m_liq = molar_mass_of(x_liq, n);
  const double m_vap = molar_mass_of(x_vap, n);
  // Phases without mass, or of one mass fraction (an azeotrope), have no mass quality.
  if (!(m_liq > 0.0) || !(m_vap > 0.0)) return 0.0;
  const double w_l = x_liq[0] * m1 / m_liq;
  const double w_v = x_vap[0] * m1 / m_vap;
  if (w_v == w_l) return 0.0;
  return (w - w_l) / (w_v - w_l);
}

void PRUNE_LOG(std::string_view key, int log_unit, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const char k = first_char(key);
  const std::string path = platform::native_path(run_paths.log_path.full());
  // The log is open for writing: close it (which keeps its lines) and read it back by its
  // path. The kept lines stay in memory, so no scratch file can be left behind.
  bool ok = platform::unit_is_open(log_unit) && platform::close(log_unit);
  std::vector<std::string> kept;
  const int reader = platform::first_free_unit();
  ok = ok && platform::open_existing(reader, path);
  std::string line;
  int skip = 0;
  while (ok) {
    const auto status = platform::read_line(reader, line);
    if (status == fortran::ReadStatus::end_of_file) break;
    if (status != fortran::ReadStatus::ok) {
      ok = false;
    } else if (skip > 0) {
      --skip;
    } else if (first_char(line) == k) {
      skip = 3;
    } else {
      kept.push_back(line);
    }
  }
  if (platform::unit_is_open(reader)) platform::close(reader);
  if (ok) ok = platform::open_new(log_unit, path);
  for (std::size_t i = 0; ok && i < kept.size(); ++i) ok = platform::write_line(log_unit, kept[i]);
  if (!ok) {
    ierr = 1;
    herr.assign("[PRUNE_LOG error 1] the log could not be read or written again");
  }
}

}  // namespace vapron
