// The fluid-file reader: the fixed header of a fluid file into the component records, then its
// model sections, each opened by a marker line ("#" default, "@" alternative) and handed to
// the reader of its model when the slot asks for it.
#include "properties/setup/fluid_file_reader.h"

#include <array>
#include <string>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/mixtures/pr_data.h"
#include "properties/setup/api.h"
#include "properties/setup/file_location.h"
#include "properties/setup/model_sections.h"
#include "properties/setup/setup_services.h"

namespace vapron {

void set_reference_fluid_name(FluidFileNames& names, int slot, const PathText& component_path,
                              const PathText& raw) {
  PathText name = raw;
  const bool usable =
      file_reference_is_safe(raw.full()) && PREFIX_COMPONENT_FOLDER(component_path, name);
  names.name[slot] = usable ? name : raw;
  names.refused[slot] = !usable;
}

namespace {

using fortran::ReadStatus;

constexpr std::size_t npos = std::string::npos;
constexpr int kFluidFileKind = 1;
constexpr int kMaxCommentLines = 1000;
constexpr int kNoPengRobinsonSection = 999;
constexpr std::string_view kFailureWord = "Error";

bool is_built_in(const PathText& name) {
  return name.starts_with("BDATA") || name.starts_with("bdata");
}

// ".fld" goes after a name without extension. False when the name has no room left for it.
bool add_extension(PathText& name) {
  const std::string_view full = name.full();
  if (full.find('.') != npos) return true;
  const std::size_t p = full.find(' ');
  if (p != npos && full.find_first_not_of(' ', p) != npos) return true;  // an inner blank
  if (p == npos || p + 4 > full.size()) return false;
  name.assign(std::string(full.substr(0, p)) + ".fld");
  return true;
}

// The ideal-gas sections found: none, the default heat-capacity section, the requested one.
enum class IdealGasRead { none, default_section, requested };

// The phase-boundary and ancillary sections, read from "#" sections only.
struct BoundaryKind {
  std::string_view upper, lower;
  ModelCodeTable* codes;
  DescriptionKind description;
  BoundarySectionReader SetupServices::*reader;
};

// Per thread: the table holds the addresses of the calling thread's records.
const std::array<BoundaryKind, 6>& boundary_kinds() {
  VAPRON_LOCAL_TLS thread_local const std::array<BoundaryKind, 6> kinds = {{
      {"MLT", "mlt", &melting_codes, DescriptionKind::mlt, &SetupServices::melting_line},
      {"SBL", "sbl", &sublimation_codes, DescriptionKind::sbl, &SetupServices::sublimation_line},
      {"PS ", "ps ", &ps_ancillary_codes, DescriptionKind::ps, &SetupServices::ps_ancillary},
      {"PL ", "pl ", &pl_ancillary_codes, DescriptionKind::pl, &SetupServices::pl_ancillary},
      {"DL ", "dl ", &dl_ancillary_codes, DescriptionKind::dl, &SetupServices::dl_ancillary},
      {"DV ", "dv ", &dv_ancillary_codes, DescriptionKind::dv, &SetupServices::dv_ancillary},
  }};
  return kinds;
}

enum class Outcome { done, read_again };

// One pass through the file of slot i. Nothing of it survives the call.
class FluidFileRead {
 public:
  FluidFileRead(int icomp, FluidFileNames& names, int& ierr, ErrorText& herr)
      : i_(icomp), names_(names), ierr_(ierr), herr_(herr) {
    private_herr_[0] = '\0';
  }

  Outcome run() {
    start();
    if (is_built_in(names_.name[i_])) {
      built_in();
      return Outcome::done;
    }
    if (!open()) return Outcome::done;
    if (!read_header()) {
      premature_end();
      return Outcome::done;
    }
    return read_sections();
  }

 private:
  // ---- reading ----

  bool next_line(std::string& line) {
    return platform::read_line(unit_, line) == ReadStatus::ok;
  }
  template <class T>
  bool read_value(T& value) {
    const fortran::ListItem items[] = {&value};
    return platform::read_list(unit_, items) == ReadStatus::ok;
  }

  // ---- messages ----

  void report(int number, const std::string& text) {
    ierr_ = number;
    herr_.assign(text + message_characters.null_char);
    ERROR_MESSAGE_TIDY(ierr_, herr_);
  }
  std::string slot_text() const { return fortran::i3(i_); }

  void cannot_open() {
    report(101, "[SETUP error 101] error in opening file for component #" + slot_text() +
                    "; filename = (" + std::string(names_.name[i_].full().substr(0, 80)) + ").");
  }
  void premature_end() {
    report(102, "[SETUP error 102] error in file or premature end of file for component #" +
                    slot_text() + ".");
    platform::close(unit_);
    transport_fallback();
  }
  void no_reader(const ModelCode& code) {
    no_reader_ = true;
    report(107, "[SETUP error 107] the reader of " + std::string(code.view()) +
                    " equation-of-state sections is not installed in this build of the "
                    "library (component #" + slot_text() + ").");
  }
  void reader_failed(const ModelCode& named) {
    report_section_failure(kFailureWord, named, i_, private_herr_, ierr_, herr_);
  }
  void private_failure(const std::string& text) {
    private_ierr_ = 1;
    private_herr_.assign(text + message_characters.null_char);
  }

  // ---- steps ----

  void start() {
    herr_.blank();
    if (i_ >= 0) user_calculation_data.user_calc_enabled[static_cast<std::size_t>(i_)] = 0;
    component_header_texts.family_text[i_].blank();
    component_header_texts.heat_of_formation[i_] = -1.0;
    // The Peng-Robinson coefficients come from this file or are estimated afresh.
    if (i_ >= 0) {
      pr_component_data.prcoef[static_cast<std::size_t>(i_)].fill(0.0);
      pr_component_data.nprcoef[static_cast<std::size_t>(i_)] = 0;
    }
  }

  // Built-in data: the records that a file would hold, without a file. The built-in data set
  // holds no fluid, so the readers refuse them.
  void built_in() {
    component_cas_numbers.cas_number[i_].assign(
        fortran::column_text(names_.name[i_].full(), 7, 12));
    unit_ = 0;
    dispatch({'#', ModelCode("EOS"), eos_model_codes.heos, {}});
    dispatch({'#', ModelCode("AUX"), eos_model_codes.cp0_code[i_], {}});
    dispatch({'#', ModelCode("TRN"), ModelCode("ECS"), {}});
    // A slot that no equation-of-state reader even looked at has no data.
    if (!eos_read_ && ierr_ <= 0) eos_not_found();
  }

  bool open() {
    PathText& name = names_.name[i_];
    bool opened = false;
    if (add_extension(name) && !names_.refused[i_]) {
      int oerr = 0;
      ErrorText oherr;
      unit_ = platform::kFirstFreeUnit;
      open_input_file(unit_, name, kFluidFileKind, NameOrigin::host, oerr, oherr);
      opened = oerr == 0;
    }
    component_header_texts.hinpnme[i_] = name;
    if (!opened) cannot_open();
    return opened;
  }

  bool read_header() {
    ComponentConstants& c = component_constants;
    ComponentHeaderTexts& h = component_header_texts;
    std::string line;
    if (!next_line(line)) return false;
    std::string first = fortran::column_text(line, 1, 60);
    const std::size_t bang = first.find('!');
    if (bang != npos) first.replace(bang, npos, first.size() - bang, ' ');
    h.short_name[i_].assign(first.substr(0, 12));
    if (!next_line(line)) return false;
    component_cas_numbers.cas_number[i_].assign(fortran::column_text(line, 1, 12));
    if (!next_line(line)) return false;
    h.long_name[i_].assign(fortran::column_text(line, 1, 255));
    if (!next_line(line)) return false;
    h.chemical_formula[i_].assign(fortran::column_text(line, 1, 255));
    if (!next_line(line)) return false;  // a further name, not kept
    for (double* v : {&c.wmas[i_], &c.ttpn[i_], &c.tnbp[i_], &c.tcrit[i_], &c.pcrit[i_],
                      &c.dcrit[i_], &c.accen[i_], &c.dipole[i_]})
      if (!read_value(*v)) return false;
    if (!next_line(line)) return false;
    ModelCode& code = reference_states.reference_code[i_];
    code.assign(fortran::column_text(line, 1, 3));
    if (code.starts_with("OT")) {
      UserDefinedReferenceStates& u = user_defined_reference_states;
      const fortran::ListItem items[] = {&u.t0[i_], &u.p0[i_], &u.h0[i_], &u.s0[i_]};
      if (platform::read_list(unit_, items) != ReadStatus::ok) return false;
    }
    if (!read_value(fluid_file_versions.file_version[i_])) return false;
    // Free lines up to the first blank one; a file that ends here fails at its first record.
    while (next_line(line)) {
      const std::string text = fortran::column_text(line, 1, 255);
      if (text.find_first_not_of(' ') == npos) break;
      if (!read_tag(text)) return false;
    }
    return true;
  }

  // "text !fa" names the family, "value !he" gives the heat of formation.
  bool read_tag(const std::string& text) {
    const std::size_t k = text.find('!');
    if (k == npos) return true;
    const std::string_view tag = std::string_view(text).substr(k, 3);
    const std::string_view before = std::string_view(text).substr(0, k);
    if (tag == "!fa") component_header_texts.family_text[i_].assign(before);
    if (tag == "!he") {
      const fortran::ListItem items[] = {&component_header_texts.heat_of_formation[i_]};
      return fortran::read_list(before, items) == ReadStatus::ok;
    }
    return true;
  }

  Outcome read_sections() {
    SectionRecord r;
    for (;;) {
      std::string line;
      if (!next_line(line)) {
        premature_end();
        return Outcome::done;
      }
      r.marker = line.empty() ? ' ' : line[0];
      r.keyword.assign(fortran::column_text(line, 2, 3));
      if (r.marker == '!') continue;
      if (r.marker == '#' || r.marker == '@') read_model_line(r);
      dispatch(r);
      if (r.keyword == "END") return finish();
    }
  }

  // The model line and the comment block after a marker. The first line that is no comment
  // closes the block and is not data. A file that ends here has an empty model line.
  void read_model_line(SectionRecord& r) {
    std::string line;
    next_line(line);
    r.model_code.assign(fortran::column_text(line, 1, 3));
    r.description.assign(fortran::column_text(line, 4, 251));
    for (int n = 0; n < kMaxCommentLines; ++n)
      if (!next_line(line) || !line.starts_with('?')) break;
  }

  void dispatch(const SectionRecord& r) {
    if (r.keyword == "EOS" || r.keyword == "eos") equation_of_state(r);
    if (r.keyword == "AUX") auxiliary(r);
    component_models(r);
    if (r.marker == '#') boundary(r);
  }

  void describe(DescriptionKind kind, const SectionRecord& r) {
    model_descriptions[kind][i_] = description_entry(r.model_code, r.description);
  }

  const CasNumber& cas() const { return component_cas_numbers.cas_number[i_]; }

  // ---- equation of state ----

  void equation_of_state(const SectionRecord& r) {
    EosModelCodes& m = eos_model_codes;
    const ModelCode& code = r.model_code;
    const SetupServices& s = setup_services();
    const bool bwr = code.starts_with("BW"), feq = code.starts_with("FE");
    const bool qui = code.starts_with("QU"), ecs = code.starts_with("EC");
    const bool pr = code.starts_with("PR");
    // An equation of the mixture subsystem, which this build does not have: a slot that asks
    // for it is refused; for the others it is a section they did not ask for.
    if ((qui && s.qui_eos == nullptr) || (ecs && s.ecs_eos == nullptr) ||
        (pr && s.peng_robinson == nullptr)) {
      const ModelCode& slot = m.eos_code[i_];
      const bool takes_default = r.marker == '#' && (i_ >= 1 || i_ < -20) && slot == KDV;
      if (!eos_read_ && (takes_default || (pr ? slot.starts_with("PR") : slot == code)))
        no_reader(code);
      return;
    }
    if (r.marker == '#') {
      if (component_selection.nc == 1 && m.heos == KDV) m.heos = code;
      if ((i_ >= 1 || i_ < -20) && m.eos_code[i_] == KDV) m.eos_code[i_] = code;
    }
    private_ierr_ = 0;
    if (bwr || feq || qui || ecs) {
      if (m.eos_code[i_] != code || eos_read_) return;
      // A Helmholtz slot keeps its own code: "FEQ", "FEK" or "FEX".
      if (bwr) install(r, "BWR", "BW", "BWR");
      if (feq) install(r, code.full(), "FE", "FEQ");
      if (qui) install(r, "QUI", "QU", "QUI");
      if (ecs) install(r, "ECS", "EC", "ECS");
      if (bwr) SETBWR(unit_, i_, cas(), private_ierr_, private_herr_);
      if (feq) SETFEQ(unit_, i_, cas(), private_ierr_, private_herr_);
      if (qui) s.qui_eos(unit_, i_, cas(), private_ierr_, private_herr_);
      if (ecs) ecs_reference(s.ecs_eos);
    } else if (pr) {
      if (m.eos_code[i_].starts_with("PR")) {
        // The untranslated form asked for stays in effect.
        install(r, "PR ", "PR", m.heos == "PR3" ? "PR3" : "PR ");
        s.peng_robinson(unit_, i_, cas(), private_ierr_, private_herr_);
      } else {
        s.peng_robinson(-unit_, i_, cas(), private_ierr_, private_herr_);
      }
      pr_read_ = true;
    } else {
      report_unknown_model(code, i_, ierr_, herr_);
    }
    if (private_ierr_ != 0) reader_failed(m.eos_code[i_]);
  }

  // The section becomes the slot's equation of state, and the whole fluid's when that asks
  // for the same family.
  void install(const SectionRecord& r, std::string_view slot_code, std::string_view family,
               std::string_view fluid_code) {
    EosModelCodes& m = eos_model_codes;
    m.eos_code[i_].assign(slot_code);
    if (m.heos.starts_with(family)) m.heos.assign(fluid_code);
    describe(DescriptionKind::eos, r);
    eos_read_ = true;
  }

  void ecs_reference(EcsEosReader reader) {
    PathText href;
    ModelCode hrefeos;
    reader(unit_, i_, cas(), href, hrefeos, private_ierr_, private_herr_);
    // A reference fluid's own reference fluid has no slot.
    if (i_ < 1) return;
    set_reference_fluid_name(names_, -i_, names_.name[i_], href);
    eos_model_codes.eos_code[-i_] = hrefeos;
  }

  // ---- ideal gas and user-defined calculation ----

  void auxiliary(const SectionRecord& r) {
    private_ierr_ = 0;
    const ModelCode cp0 = eos_model_codes.cp0_code[i_];
    const ModelCode& code = r.model_code;
    ModelCode named = cp0;
    if (code.starts_with("CP") && code == cp0) {
      SETCPP(unit_, i_, cas(), private_ierr_, private_herr_);
      describe(DescriptionKind::cp0, r);
      ideal_gas_ = IdealGasRead::requested;
    } else if (code.starts_with("PH") && code == cp0) {
      SETPH0(unit_, i_, cas(), private_ierr_, private_herr_);
      describe(DescriptionKind::cp0, r);
      ideal_gas_ = IdealGasRead::requested;
    } else if (code == "CPP" && (cp0.starts_with("CP") || cp0 == KDV) &&
               ideal_gas_ == IdealGasRead::none) {
      SETCPP(unit_, i_, cas(), private_ierr_, private_herr_);
      describe(DescriptionKind::cp0, r);
      ideal_gas_ = IdealGasRead::default_section;
    } else if (code.starts_with("UN")) {
      user_calculation_block();
      named = code;
    }
    if (private_ierr_ != 0) reader_failed(named);
  }

  // Three unused values, the first coefficient, the enabling flag, the count n and n further
  // coefficients, one value per line. The two integers belong to slots 0..20 only.
  void user_calculation_block() {
    UserCalculationData& u = user_calculation_data;
    double unused = 0.0;
    std::array<double, kMaxUserCoefficients + 1> c{};
    int enabled = 0, n = 0;
    if (!(read_value(unused) && read_value(unused) && read_value(unused) && read_value(c[0]) &&
          read_value(enabled) && read_value(n))) {
      private_failure("error in reading user-defined calculation block");
      return;
    }
    if (n < 0 || n > kMaxUserCoefficients) {
      private_failure("illegal number of coefficients in user-defined calculation block; n =" +
                      fortran::i4(n) + " (at most 10)");
      return;
    }
    for (int k = 1; k <= n; ++k) {
      if (!read_value(c[static_cast<std::size_t>(k)])) {
        private_failure("error in reading user-defined calculation block");
        return;
      }
    }
    for (int k = 0; k <= n; ++k)
      u.user_coefficients[i_][static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k)];
    if (i_ >= 0) {
      u.user_coefficient_count[static_cast<std::size_t>(i_)] = n;
      u.user_calc_enabled[static_cast<std::size_t>(i_)] = enabled;
    }
  }

  // ---- transport, phase boundaries, ancillaries ----

  void component_models(const SectionRecord& r) {
    PathText ref_name;
    ModelCode ref_code;
    SETUP_COMPONENT_MODELS(unit_, i_, r, names_, fallback_, ref_name, ref_code, ierr_, herr_);
    if (ref_name.is_blank() || i_ < 1 || names_.name[-i_] != "NUL") return;
    set_reference_fluid_name(names_, -i_, names_.name[i_], ref_name);
    eos_model_codes.eos_code[-i_] = ref_code;
  }

  void boundary(const SectionRecord& r) {
    for (const BoundaryKind& kind : boundary_kinds()) {
      if (r.keyword != kind.upper && r.keyword != kind.lower) continue;
      const BoundarySectionReader reader = setup_services().*kind.reader;
      if (reader == nullptr) return;
      private_ierr_ = 0;
      kind.codes->mixture_code = r.model_code;
      kind.codes->code[i_] = r.model_code;
      reader(unit_, i_, private_ierr_, private_herr_);
      describe(kind.description, r);
      // A reader's failure outweighs an earlier warning, not an earlier error.
      if (private_ierr_ != 0 && ierr_ <= 0) reader_failed(r.keyword);
      return;
    }
  }

  // ---- end of the file ----

  void transport_fallback() {
    if (!fallback_.viscosity_found)
      viscosity_codes.code[i_] = fallback_.default_viscosity_code;
    if (!fallback_.conductivity_found)
      conductivity_codes.code[i_] = fallback_.default_conductivity_code;
  }

  void eos_not_found() {
    report(105, "[SETUP error 105] selected equation of state not found for component #" +
                    slot_text() + ":  " + std::string(names_.name[i_].full().substr(0, 100)));
  }

  Outcome finish() {
    transport_fallback();
    platform::rewind(unit_);
    if (!platform::close(unit_)) {
      cannot_open();
      return Outcome::done;
    }
    ModelCode& eos = eos_model_codes.eos_code[i_];
    if (!eos_read_) {
      // No FEK section: the Helmholtz equation of the default section stands in.
      if (i_ >= -20 && eos == "FEK") {
        eos.assign("FEQ");
        return Outcome::read_again;
      }
      // The slot's equation was found but cannot be read: that is the reason to give.
      if (!no_reader_) eos_not_found();
      return Outcome::done;
    }
    if (i_ < -20 && (ideal_gas_ == IdealGasRead::none ||
                     (ideal_gas_ == IdealGasRead::default_section &&
                      eos_model_codes.cp0_code[i_] != "CPP")))
      report(106, "[SETUP error 106] ideal gas heat capacity equation not found for component #" +
                      slot_text() + ".");
    if (!pr_read_ && setup_services().peng_robinson != nullptr) {
      int pr_ierr = 0;
      ErrorText pr_herr;
      setup_services().peng_robinson(kNoPengRobinsonSection, i_, cas(), pr_ierr, pr_herr);
    }
    return Outcome::done;
  }

  int i_;
  FluidFileNames& names_;
  int& ierr_;
  ErrorText& herr_;
  int unit_ = 0;
  int private_ierr_ = 0;
  ErrorText private_herr_;  // starts as a NUL character and blanks
  bool eos_read_ = false;
  bool pr_read_ = false;
  bool no_reader_ = false;  // the slot asked for an equation whose reader this build lacks
  IdealGasRead ideal_gas_ = IdealGasRead::none;
  TransportFallback fallback_;
};

}  // namespace

void READ_FLUID_FILE(int icomp, FluidFileNames& names, int& ierr, ErrorText& herr) {
  herr.blank();
  if (!SlotArray<int>::valid(icomp)) return;
  // The second pass is the one without an FEK section, which cannot ask for a third.
  while (FluidFileRead(icomp, names, ierr, herr).run() == Outcome::read_again) {
  }
}

}  // namespace vapron
