// One pure fluid through the installed library: SETUP of r134a from a fluid folder, TPFLSH at
// the given temperature and pressure, TRNPRP at the density found. Prints "name value" lines,
// numbers with all their digits.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

// Every public header, so that the consumer build shows they compile from the installed tree.
#include "cycle/api.h"
#include "exports/exports.h"
#include "properties/api.h"

namespace {

void print_error(const char* routine, int ierr, const vapron::ErrorText& herr) {
  std::printf("%s.ierr %d\n%s.herr %.*s\n", routine, ierr, routine,
              static_cast<int>(herr.message().size()), herr.message().data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FLUID_FOLDER T_K P_KPA\n", argc > 0 ? argv[0] : "consumer");
    return 2;
  }
  const std::string folder = argv[1];
  const double t = std::strtod(argv[2], nullptr), p = std::strtod(argv[3], nullptr);
  const std::string fluid = folder + "/r134a.fld", mixing = folder + "/HMX.bnc";
  if (!vapron::PathText::fits(fluid) || !vapron::PathText::fits(mixing)) {
    std::fprintf(stderr, "fluid folder too long: %s\n", folder.c_str());
    return 2;
  }
  std::array<vapron::PathText, 20> files;
  files[0].assign(fluid);
  vapron::ModelCode hrf("IIR");
  int ierr = 0;
  vapron::ErrorText herr;
  vapron::SETUP(1, files, vapron::PathText(mixing), hrf, ierr, herr);
  print_error("setup", ierr, herr);
  if (ierr != 0) return 1;

  const std::array<double, 20> z{1.0};
  std::array<double, 20> x{}, y{};
  double d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  vapron::TPFLSH(t, p, z.data(), d, dl, dv, x.data(), y.data(), q, e, h, s, cv, cp, w, ierr, herr);
  print_error("tpflsh", ierr, herr);
  std::printf("tpflsh.d %.17g\ntpflsh.h %.17g\n", d, h);

  double eta = 0, tcx = 0;
  vapron::TRNPRP(t, d, z.data(), eta, tcx, ierr, herr);
  print_error("trnprp", ierr, herr);
  std::printf("trnprp.eta %.17g\ntrnprp.tcx %.17g\n", eta, tcx);
  return 0;
}
