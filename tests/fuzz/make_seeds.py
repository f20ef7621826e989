#!/usr/bin/env python3
"""Writes the seed inputs of the two fuzz targets whose inputs are bytes, not files a user
writes: corpus/property_call/ and corpus/passcmn/. Run from anywhere; the files are small and
each is one ordinary call, so that the fuzzer starts from inputs that reach deep."""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# property_call: fluid byte, then per call a routine byte and its inputs.
FLUIDS = ["r134a", "co2", "water", "propane", "oxygen", "r113", "r143a", "r124"]
ROUTINES = {
    "TPFLSH": 0, "TPRHO": 1, "SATT": 2, "SATP": 3, "SATD": 4, "PHFLSH": 5, "PSFLSH": 6,
    "PEFLSH": 7, "TQFLSH": 8, "PQFLSH": 9, "TDFLSH": 10, "PDFLSH": 11, "DHFLSH": 12,
    "DSFLSH": 13, "DEFLSH": 14, "THFLSH": 15, "TSFLSH": 16, "TEFLSH": 17, "HSFLSH": 18,
    "TRNPRP": 19, "SURFT": 20, "ROUND_TRIP": 21, "VIRIAL": 22,
}


def value(v):
    """A double as it stands: tag 3, then its 8 bytes."""
    return bytes([3]) + struct.pack("<d", v)


def landmark(k, perturb=0):
    """The k-th landmark of the value's kind (tag 1), perturbed by the byte `perturb`."""
    return bytes([1 + 4 * k, perturb])


def code(i):
    """The i-th usual code of the argument."""
    return bytes([i])


def call(routine, *args):
    return bytes([ROUTINES[routine]]) + b"".join(args)


PROPERTY_SEEDS = {
    "r134a_tp_liquid_and_vapour": (0, [call("TPFLSH", value(300.0), value(2000.0)),
                                       call("TPFLSH", value(300.0), value(100.0))]),
    "r134a_saturation_line": (0, [call("SATT", value(280.0), code(0)),
                                  call("SATT", value(280.0), code(1)),
                                  call("SATP", value(500.0), code(0))]),
    "co2_near_critical": (1, [call("SATT", landmark(0, 35), code(1)),
                              call("TPFLSH", landmark(0), landmark(0))]),
    "water_two_phase_flashes": (2, [call("PHFLSH", value(101.325), value(20000.0)),
                                    call("PSFLSH", value(101.325), value(60.0)),
                                    call("TQFLSH", value(373.0), value(0.5), code(0))]),
    "propane_density_flashes": (3, [call("TDFLSH", value(300.0), value(1.0)),
                                    call("PDFLSH", value(1000.0), value(10.0)),
                                    call("DHFLSH", value(10.0), value(20000.0))]),
    "oxygen_melting_and_density": (4, [call("SATT", value(60.0), code(2)),
                                       call("TPRHO", value(120.0), value(1000.0), code(0),
                                            code(0), value(0.0))]),
    "r113_transport_and_round_trip": (5, [call("TRNPRP", value(300.0), value(8.0)),
                                          call("ROUND_TRIP", value(300.0), value(100.0))]),
    "r143a_temperature_flashes": (6, [call("THFLSH", value(250.0), value(20000.0), code(0)),
                                      call("TSFLSH", value(250.0), value(100.0), code(0)),
                                      call("HSFLSH", value(30000.0), value(150.0))]),
    "r124_quality_and_surface": (7, [call("PQFLSH", value(300.0), value(0.25), code(0)),
                                     call("SURFT", value(300.0)),
                                     call("SATD", value(10.0), code(0))]),
}

# passcmn: fluid byte, then per call: name pick (< 208: a known name, then a variant byte),
# flags (iset in the low two bits), icomp, jcomp, hstr length, herr length, text size and
# bytes, ilng, dbl and the count of array values with each value.
NAMES = ["heos", "hinpnme", "ntermf", "ncrt", "ntermc", "nterme", "accen", "dcrit", "deos",
         "dipole", "pcfeq", "pcrit", "peos", "r", "rho0feq", "rhocfeq", "rhoz", "t0feq",
         "tcfeq", "tcrit", "tmeos", "tnbp", "ttpn", "txeos", "tz", "wmas", "zcrit", "pcpr",
         "rhocpr", "tcpr", "acnpr", "tredcp", "credcp", "afeq", "tifeq", "difeq", "dlif",
         "cpc0", "xkc0", "prcoef", "fprkij"]
SLOTS = [1, 0, -1, 2, 20, 21, -20, -21, -30, 5]
SPECIAL_REALS = [float("nan"), float("inf"), float("-inf"), 0.0, -0.0, 5e-324, 1e-300, 1e308,
                 -1e308, 1.0, -1.0, 300.0, 1e5]


# property_call with a blend: the fluid bytes after the fluids choose R410A, R407C or R32 alone,
# whose calls are the mixture routines; each takes t and D (EXCESS: t, p), then a composition
# (a tag and a component byte; tag 0 is the blend's own), and EXCESS a phase code, a density
# and a byte whose low bit makes the density a starting value.
BLENDS = {"R410A": 8, "R407C": 9, "R32": 10}
MIXTURE_ROUTINES = {"FUGACITY_TDX": 0, "NUMERICAL_FUGACITY_TDX": 1,
                    "FUGACITY_COEFFICIENT_TDX": 2, "CHEMICAL_POTENTIAL_TDX": 3,
                    "ACTIVITY_TDX": 4, "EXCESS_PROPERTIES_TPX": 5}


def composition(tag=0, k=0, *extra):
    return bytes([tag, k, *extra])


def mixture_call(routine, *args):
    return bytes([MIXTURE_ROUTINES[routine]]) + b"".join(args)


def tdx(routine, t, d, x=composition()):
    return mixture_call(routine, value(t), value(d), x)


def excess(t, p, kph, d, start, x=composition()):
    return mixture_call("EXCESS_PROPERTIES_TPX", value(t), value(p), x, code(kph), value(d),
                        bytes([1 if start else 0]))


PROPERTY_SEEDS.update({
    "r410a_fugacities_liquid_and_vapour": (BLENDS["R410A"], [
        tdx("FUGACITY_TDX", 250.0, 17.0), tdx("FUGACITY_TDX", 320.0, 0.2),
        tdx("NUMERICAL_FUGACITY_TDX", 250.0, 17.0)]),
    "r410a_edge_compositions_and_overflow": (BLENDS["R410A"], [
        tdx("FUGACITY_TDX", 250.0, 17.0, composition(3, 0, 0)),
        tdx("FUGACITY_TDX", 250.0, 17.0, composition(4, 1, 0)),
        tdx("FUGACITY_COEFFICIENT_TDX", 250.0, 32.0)]),
    "r410a_activities_and_excess": (BLENDS["R410A"], [
        tdx("ACTIVITY_TDX", 250.0, 17.385), excess(250.0, 2000.0, 1, 20.0, True),
        excess(320.0, 500.0, 2, 0.0, False)]),
    "r407c_chemical_potentials": (BLENDS["R407C"], [
        tdx("CHEMICAL_POTENTIAL_TDX", 330.0, 0.2),
        tdx("CHEMICAL_POTENTIAL_TDX", 250.0, 15.0, composition(2, 2)),
        tdx("FUGACITY_COEFFICIENT_TDX", 250.0, 15.0)]),
    "r32_alone_through_the_mixture_routines": (BLENDS["R32"], [
        tdx("FUGACITY_TDX", 250.0, 50.0), tdx("CHEMICAL_POTENTIAL_TDX", 250.0, 17.0),
        excess(250.0, 2000.0, 0, 0.0, False)]),
})


def passcmn_call(name, iset, icomp=1, jcomp=1, ilng=None, dbl=None, values=()):
    out = bytes([NAMES.index(name), 7])  # variant 7: the name as it is
    out += bytes([{0: 0, 1: 1}[iset]])
    out += bytes([SLOTS.index(icomp), SLOTS.index(jcomp)])
    out += bytes([0, 0])  # hstr and herr of 255 characters
    out += bytes([0])  # no text
    out += bytes([0]) if ilng is None else bytes([224]) + struct.pack("<i", ilng)
    out += bytes([3]) if dbl is None else bytes([160]) + struct.pack("<d", dbl)
    out += bytes([len(values)])
    for v in values:
        out += bytes([160]) + struct.pack("<d", v)
    return out


PASSCMN_SEEDS = {
    "read_critical_constants": (0, [passcmn_call("tcrit", 0), passcmn_call("pcrit", 0),
                                    passcmn_call("dcrit", 0)]),
    "write_and_read_accen": (0, [passcmn_call("accen", 1, dbl=0.3),
                                 passcmn_call("accen", 0)]),
    "read_helmholtz_terms": (1, [passcmn_call("ntermf", 0), passcmn_call("afeq", 0),
                                 passcmn_call("tifeq", 0)]),
    "write_term_count": (0, [passcmn_call("ntermf", 1, ilng=10), passcmn_call("ntermf", 0)]),
    "refused_slot": (0, [passcmn_call("tcrit", 0, icomp=21), passcmn_call("wmas", 1, icomp=-21,
                                                                          dbl=1.0)]),
    "write_exponents": (1, [passcmn_call("tifeq", 1, values=(0.25, 1.25, 1.5))]),
    "read_texts": (0, [passcmn_call("heos", 0), passcmn_call("hinpnme", 0)]),
    "pair_values": (0, [passcmn_call("fprkij", 0, icomp=1, jcomp=2),
                        passcmn_call("prcoef", 0, icomp=0)]),
}


def write(folder, seeds):
    folder.mkdir(parents=True, exist_ok=True)
    for name, (fluid, calls) in seeds.items():
        (folder / name).write_bytes(bytes([fluid]) + b"".join(calls))


if __name__ == "__main__":
    write(HERE / "corpus" / "property_call", PROPERTY_SEEDS)
    write(HERE / "corpus" / "passcmn", PASSCMN_SEEDS)
