// The transport and interfacial sections of a fluid file. For each the dispatcher decides, from
// the marker and the slot's requested model code, whether it is the section that the slot
// needs, hands it to its reader and records the installed model with its description.
#include "properties/setup/model_sections.h"

#include <array>
#include <string>

#include "platform/fortran_format.h"
#include "properties/setup/api.h"
#include "properties/setup/setup_services.h"

namespace vapron {

// The code must come first: GET_MODEL_DESCRIPTION recovers the model code from the first three
// characters of the stored entry.
LongText description_entry(const ModelCode& code, const SectionDescription& description) {
  std::string text(code.full());
  text += description.full();
  text += message_characters.null_char;
  return LongText(text);
}

void report_section_failure(std::string_view word, const ModelCode& code, int icomp,
                            const ErrorText& reader_message, int& ierr, ErrorText& herr) {
  // The reader's own error number is not passed on; the caller sees 104 and finds the cause only
  // in the quoted text. Number and text are both set before ERROR_MESSAGE_TIDY receives them.
  ierr = 104;
  herr.assign("[SETUP error 104] " + std::string(word) + " in setup of (" +
              std::string(code.full()) + ") model for component #" + fortran::i3(icomp) +
              ":  " + std::string(reader_message.full().substr(0, 182)) +
              message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

void report_unknown_model(const ModelCode& code, int icomp, int& ierr, ErrorText& herr) {
  // Negative marks a warning, against the positive 104 of a failed read. It replaces whatever ierr
  // and herr held before.
  ierr = -103;
  herr.assign("[SETUP warning -103] unknown model (" + std::string(code.full()) +
              ") encountered in file for component #" + fortran::i3(icomp) + "." +
              message_characters.null_char);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

namespace {

constexpr std::string_view kFailureWord = "error";

// One reader group's private error pair; every reader of the group reports through it, and a
// failure of the group is reported once, naming the group's code.
struct ReaderPair {
  // Zero means that no reader of the group has failed, so a group whose reader is never called
  // reports nothing.
  int ierr = 0;
  ErrorText herr;
};

bool is_kdv(const ModelCode& code) { return code == KDV; }

bool either(const ModelCode& k, std::string_view upper, std::string_view lower) {
  return k == upper || k == lower;
}

// Lives for one record only. It holds references to the caller's outputs and to the record, so it
// must not outlive the call that builds it. ierr_ and herr_ are written only through the two
// report functions, which leaves an earlier error in place when this record goes well.
class SectionDispatch {
 public:
  SectionDispatch(int nread, int icomp, const SectionRecord& r, FluidFileNames& names,
                  TransportFallback& fallback, PathText& ref_name, ModelCode& ref_eos_code,
                  int& ierr, ErrorText& herr)
      : nread_(nread), i_(icomp), r_(r), names_(names), fallback_(fallback),
        ref_name_(ref_name), ref_eos_code_(ref_eos_code), ierr_(ierr), herr_(herr) {}

  // A keyword that matches no branch is passed over without a message, so records of other kinds
  // can be handed in too. Two-letter keys carry a trailing blank to fill the three characters.
  void run() {
    const ModelCode& k = r_.keyword;
    if (k == "AUX") auxiliary();
    else if (either(k, "TRN", "trn")) transport_by_corresponding_states();
    else if (either(k, "ETA", "eta") || either(k, "VIS", "vis")) viscosity();
    else if (either(k, "TCX", "tcx")) conductivity();
    else if (either(k, "STN", "stn")) surface_tension();
    else if (either(k, "DE ", "de ")) dielectric();
  }

 private:
  const CasNumber& cas() const { return component_cas_numbers.cas_number[i_]; }
  bool default_section() const { return r_.marker == '#'; }
  const ModelCode& code() const { return r_.model_code; }

  void describe(DescriptionKind kind) {
    model_descriptions[kind][i_] = description_entry(code(), r_.description);
  }

  // The message is copied out of the shared buffer only on failure, so text left there by a
  // successful reader never reaches a report.
  void call(ComponentSectionReader reader, ReaderPair& pair) {
    reader(nread_, i_, cas(), pair.ierr, buffer_);
    if (pair.ierr != 0) pair.herr = buffer_;
  }

  void failed(const ReaderPair& pair, const ModelCode& named) {
    if (pair.ierr != 0) report_section_failure(kFailureWord, named, i_, pair.herr, ierr_, herr_);
  }

  // A "#" section of a kind whose slot (and, for a pure fluid, mixture) code still asks for
  // the default takes this section's model code.
  void take_default(ModelCodeTable& table, bool slot_takes_it) {
    // Only a "#" section may fill in a code. An "@" section leaves the tables alone and is used
    // only if its code was already asked for. For a pure fluid with KDV in both places, "#" with
    // VS1 sets both to VS1, and the slot check that follows then accepts the section. A slot that
    // asks for VS2 keeps VS2.
    if (!default_section()) return;
    if (component_selection.nc == 1 && is_kdv(table.mixture_code)) table.mixture_code = code();
    if (slot_takes_it && is_kdv(table.code[i_])) table.code[i_] = code();
  }

  void auxiliary() {
    const TransportModelCodes& t = transport_model_codes;
    const SetupServices& s = setup_services();
    ModelCode named = eos_model_codes.cp0_code[i_];
    if (code().starts_with("CI")) named = code();
    if (code().starts_with("TK")) named = t.conductivity_enhancement_code[i_];
    ComponentSectionReader reader = nullptr;
    bool enhancement = false;
    // Either user of a collision integral is enough to have it read, viscosity or the TC2
    // conductivity. reset_to_defaults sets both codes to NUL, so the section is ignored until one
    // of them has been set to this integral.
    const auto collision = [&](std::string_view ci) {
      return code() == ci &&
             (t.viscosity_collision_code[i_] == ci || t.tc2_collision_code[i_] == ci);
    };
    if (collision("CI1")) {
      reader = s.ci1;
    } else if (collision("CI2")) {
      reader = s.ci2;
    } else {
      const std::array<std::pair<std::string_view, ComponentSectionReader>, 3> tk = {
          {{"TK1", s.tk1}, {"TK3", s.tk3}, {"TK4", s.tk4}}};
      for (const auto& [c, r] : tk)
        if (code() == c && t.conductivity_enhancement_code[i_] == c) reader = r;
      if (code() == "TK6" && t.ecs_enhancement_code[i_] == "TK6") reader = s.tk6;
      enhancement = reader != nullptr;
    }
    // A section that the slot did not ask for, or whose reader is not installed, is skipped and is
    // no error.
    if (reader == nullptr) return;
    ReaderPair pair;
    call(reader, pair);
    // Only enhancements have a description entry; a collision integral is read without leaving
    // one.
    if (enhancement) describe(DescriptionKind::tkk);
    failed(pair, named);
  }

  void transport_by_corresponding_states() {
    // Without the reader the section has no effect at all: no default is taken and no fallback
    // code is noted.
    if (setup_services().ecs_transport == nullptr) return;
    if (default_section()) {
      // Slot 0 holds the reference fluid, whose codes are set further down from the component that
      // names it, so its own default section must not replace them.
      take_default(viscosity_codes, i_ >= 1);
      take_default(conductivity_codes, i_ >= 1);
      fallback_.viscosity_found = true;
      fallback_.conductivity_found = true;
    } else {
      // An alternative section only offers its code as a fallback, and only for a property that
      // has no model so far. A property already found keeps the fallback code it had.
      if (!fallback_.viscosity_found) fallback_.default_viscosity_code = code();
      if (!fallback_.conductivity_found) fallback_.default_conductivity_code = code();
    }
    if (code() != "ECS") {
      report_unknown_model(code(), i_, ierr_, herr_);
      return;
    }
    // With both properties switched off for the whole fluid there is nothing to read, and no
    // reference fluid is named.
    if (viscosity_codes.mixture_code == "NUL" && conductivity_codes.mixture_code == "NUL") return;
    // An entry is filled only while it still says NUL, so the description of a viscosity or
    // conductivity section read earlier is kept.
    for (DescriptionKind kind : {DescriptionKind::eta, DescriptionKind::tcx})
      if (model_descriptions[kind][i_].message() == "NUL") describe(kind);
    ReaderPair pair;
    ModelCode ref_eta, ref_tcx;
    setup_services().ecs_transport(nread_, i_, cas(), ref_name_, ref_eos_code_, ref_eta, ref_tcx,
                                 pair.ierr, buffer_);
    if (pair.ierr != 0) pair.herr = buffer_;
    failed(pair, ModelCode("ECS"));
    // The reference fluid's choices go into slot 0, where its file will be read. The test on i_
    // stops a reference fluid from naming another one and overwriting its own slot.
    if (i_ >= 1 && !ref_name_.is_blank()) {
      set_reference_fluid_name(names_, 0, names_.name[i_], ref_name_);
      eos_model_codes.eos_code[0] = ref_eos_code_;
      viscosity_codes.code[0] = ref_eta;
      conductivity_codes.code[0] = ref_tcx;
    }
  }

  // Viscosity and thermal conductivity share their rules; only the tables differ.
  template <std::size_t N>
  void property_section(ModelCodeTable& table, const std::array<std::string_view, N>& codes,
                        const std::array<ComponentSectionReader, N>& readers, bool& found,
                        DescriptionKind kind) {
    // If no reader of this kind is installed the section is ignored before any default is taken.
    // If only some are missing, the section is still processed and just the missing model is
    // skipped.
    bool built = false;
    for (ComponentSectionReader r : readers) built = built || r != nullptr;
    if (!built) return;
    take_default(table, i_ != 0);
    ReaderPair pair;
    // NUL is an accepted code without a reader: it gives no warning and installs nothing.
    bool known = code() == "NUL";
    for (std::size_t m = 0; m < N; ++m) {
      if (code() != codes[m]) continue;
      known = true;
      // Compared after take_default, so this covers both a default just taken and an explicit
      // request. If the slot asks for VS2 and the file holds "#" VS1 and "@" VS2, the first is
      // known but passed over, and the second is read and sets found.
      if (table.code[i_] != codes[m] || readers[m] == nullptr) continue;
      call(readers[m], pair);
      found = true;
      describe(kind);
    }
    // A default section with an unlisted code has already put that code into a slot that asked for
    // KDV. The slot keeps it, no reader runs, and only the warning tells of it.
    if (!known) report_unknown_model(code(), i_, ierr_, herr_);
    failed(pair, table.code[i_]);
  }

  void viscosity() {
    // The order must be that of the viscosity readers in SetupServices, since property_section
    // pairs code and reader by index.
    static constexpr std::array<std::string_view, 7> kCodes = {"VS0", "VS1", "VS2", "VS3",
                                                               "VS4", "VS5", "VS6"};
    property_section(viscosity_codes, kCodes, setup_services().viscosity,
                     fallback_.viscosity_found, DescriptionKind::eta);
  }

  void conductivity() {
    static constexpr std::array<std::string_view, 6> kCodes = {"TC0", "TC1", "TC2",
                                                               "TC3", "TC5", "TC6"};
    property_section(conductivity_codes, kCodes, setup_services().conductivity,
                     fallback_.conductivity_found, DescriptionKind::tcx);
  }

  // Surface tension and dielectric constant: sections of components only. Whether the slot
  // wants the section is asked after a default section has set its code.
  template <class Wanted>
  void interfacial_section(ModelCodeTable& table, ComponentSectionReader reader, bool recognised,
                           Wanted wanted, DescriptionKind kind) {
    if (reader == nullptr) return;
    take_default(table, i_ >= 1);
    ReaderPair pair;
    // An unknown code is reported whether or not the slot wanted the section; a known but unwanted
    // one passes silently.
    if (!recognised) {
      report_unknown_model(code(), i_, ierr_, herr_);
    } else if (wanted()) {
      call(reader, pair);
      describe(kind);
    }
    failed(pair, table.code[i_]);
  }

  void surface_tension() {
    const ModelCodeTable& t = surface_tension_codes;
    interfacial_section(surface_tension_codes, setup_services().st1, code() == "ST1",
                        [&] { return t.code[i_] == "ST1"; }, DescriptionKind::stn);
  }

  void dielectric() {
    const ModelCodeTable& t = dielectric_codes;
    // One reader serves every code that begins with DE, so section and slot are each tested by
    // prefix.
    interfacial_section(dielectric_codes, setup_services().dielectric, code().starts_with("DE"),
                        [&] { return t.code[i_].starts_with("DE"); }, DescriptionKind::de);
  }

  int nread_;
  int i_;
  const SectionRecord& r_;
  FluidFileNames& names_;
  TransportFallback& fallback_;
  PathText& ref_name_;
  ModelCode& ref_eos_code_;
  int& ierr_;
  ErrorText& herr_;
  ErrorText buffer_;  // the readers' shared message buffer
};

}  // namespace

void SETUP_COMPONENT_MODELS(int nread, int icomp, const SectionRecord& record,
                            FluidFileNames& names, TransportFallback& fallback,
                            PathText& ref_name, ModelCode& ref_eos_code, int& ierr,
                            ErrorText& herr) {
  // Blanked before the slot check, so the caller can test it after any call, even one that returns
  // at once.
  ref_name.blank();
  // Returns without touching ierr: the slot indexes every table used below, so nothing may run
  // with it out of range.
  if (!SlotArray<int>::valid(icomp)) return;
  SectionDispatch(nread, icomp, record, names, fallback, ref_name, ref_eos_code, ierr, herr)
      .run();
}

// hdesc is input as well as output. With an unknown key or an invalid slot it keeps the caller's
// text, and hmodel is then cut from that text.
void GET_MODEL_DESCRIPTION(int icomp, const ModelCode& htype, ModelCode& hmodel,
                           LongText& hdesc) {
  struct Key {
    // Unused places stay empty and are skipped in the search, which lets keys with two and with
    // four spellings share one table.
    std::string_view forms[4];
    DescriptionKind kind;
  };
  // The lower-case form of the DV key is "dV ".
  static constexpr Key kKeys[] = {
      {{"EOS", "eos"}, DescriptionKind::eos},
      {{"CP0", "cp0", "Cp0", "cpo"}, DescriptionKind::cp0},
      {{"ETA", "eta", "VIS", "vis"}, DescriptionKind::eta},
      {{"VSK", "vsk"}, DescriptionKind::vsk},
      {{"TCX", "tcx"}, DescriptionKind::tcx},
      {{"TKK", "tkk"}, DescriptionKind::tkk},
      {{"STN", "stn"}, DescriptionKind::stn},
      {{"DE ", "de "}, DescriptionKind::de},
      {{"MLT", "mlt"}, DescriptionKind::mlt},
      {{"SBL", "sbl"}, DescriptionKind::sbl},
      {{"PS ", "ps "}, DescriptionKind::ps},
      {{"PL ", "pl "}, DescriptionKind::pl},
      {{"DL ", "dl "}, DescriptionKind::dl},
      {{"DV ", "dV "}, DescriptionKind::dv},
  };
  if (SlotArray<LongText>::valid(icomp)) {
    for (const Key& key : kKeys)
      for (std::string_view form : key.forms)
        if (!form.empty() && htype == form) hdesc = model_descriptions[key.kind][icomp];
  }
  hmodel.assign(hdesc.full().substr(0, 3));
}

}  // namespace vapron
