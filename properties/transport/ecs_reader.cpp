// SETTRN: the TRN section of a fluid file (transport by extended corresponding states): limits,
// the reference fluid and its model codes, Lennard-Jones values, f_int, psi and chi terms.
#include <algorithm>
#include <string>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/ecs_model.h"
#include "properties/transport/transport_support.h"

namespace vapron {
namespace {

// The lowest file version whose TRN section carries an f_int block.
constexpr double kFintVersion = 6.0009;
// A section without its Lennard-Jones flag or f_int terms: the fluid then has no viscosity or
// conductivity model.
constexpr int kNoTransportModel = 999;

void no_transport_model(int icomp, int& ierr, ErrorText& herr) {
  for (ModelCodeTable* t : {&viscosity_codes, &conductivity_codes}) {
    t->mixture_code.assign("NUL");
    t->code[icomp].assign("NUL");
  }
  ierr = kNoTransportModel;
  herr.blank();
}

// Rows first.. of a table, four values a line.
bool read_terms(SectionReader& r, int first, int count, EcsTermTable& table) {
  for (int k = first; k < first + count; ++k) {
    auto& row = table[static_cast<std::size_t>(k)];
    if (!r.values(row[0], row[1], row[2], row[3])) return false;
  }
  return true;
}

// The three counts of psi or chi, then the main set and the second set. The counts are stored
// only with their terms.
bool read_term_set(SectionReader& r, std::string_view what, EcsTermCounts& counts,
                   EcsTermTable& table) {
  EcsTermCounts n{};
  counts = {};
  if (!r.values(n[0], n[1], n[2])) return false;
  const int terms = std::max(n[0], 0) + std::max(n[1], 0);
  if (!r.count(terms, kEcsMaxTerms, what) || !read_terms(r, 0, terms, table)) return false;
  counts = n;
  return true;
}

}  // namespace

void SETTRN(int nread, int icomp, const CasNumber& hcas, PathText& href, ModelCode& hrefeos,
            ModelCode& hrefeta, ModelCode& hreftcx, int& ierr, ErrorText& herr) {
  SectionReader r("SETTRN", nread, hcas, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  double tmin = 0.0, tmax = 0.0, pmax = 0.0, dmax = 0.0;
  if (!r.limits(tmin, tmax, pmax, dmax)) return;
  store_limits(ecs_transport_limits, icomp, tmin, tmax, pmax, dmax);

  std::string line;
  if (platform::read_line(nread, line) != fortran::ReadStatus::ok) {
    r.fail(kReaderBadLine, "error in file or premature end of file");
    return;
  }
  hrefeos.assign(fortran::column_text(line, 1, 3));
  href.assign(fortran::column_text(line, 5, 255));
  if (!r.code(hrefeta) || !r.code(hreftcx)) return;

  EcsTransportData& e = ecs_transport_data;
  {
    int ignored = 0;
    ErrorText quiet;
    SectionReader flag("SETTRN", nread, hcas, ignored, quiet);
    if (!flag.values(e.lj_flag[icomp])) return no_transport_model(icomp, ierr, herr);
  }
  if (!r.values(e.lj_sigma[icomp]) || !r.values(e.lj_epsilon_k[icomp])) return;

  e.fint_count[icomp] = 0;
  if (fluid_file_versions.file_version[icomp] >= kFintVersion) {
    int n = 0;
    if (!r.values(n) || !r.count(n, kEcsMaxTerms, "f_int terms")) return;
    int ignored = 0;
    ErrorText quiet;
    SectionReader terms("SETTRN", nread, hcas, ignored, quiet);
    if (!read_terms(terms, 0, n, e.fint_coefficients[icomp]))
      return no_transport_model(icomp, ierr, herr);
    e.fint_count[icomp] = n;
  }
  if (!read_term_set(r, "psi terms", e.psi_counts[icomp], e.psi_coefficients[icomp]) ||
      !read_term_set(r, "chi terms", e.chi_counts[icomp], e.chi_coefficients[icomp]))
    return;
  r.code(transport_model_codes.ecs_enhancement_code[icomp]);
}

void install_ecs_transport() {
  installed::setup_services.ecs_transport = SETTRN;
}

}  // namespace vapron
