#!/usr/bin/env python3
"""Writes our mixing-parameter file (fluids/HMX.bnc) and our blend files (fluids/*.mix).

Usage: make_mixing_file.py [--data DIR] [--mixtures DIR] [--fluids DIR] [--out DIR]

Takes every binary pair of binary-pairs.json whose two components are among our fluid files
(matched by the CAS numbers in the files' headers) and writes it in the KW form: beta_T,
gamma_T, beta_V, gamma_V, F. Pairs published as xi/zeta are turned into that form with the
reducing temperature and density of our fluid files' equations of state, the same way the
mixture setup turns an estimated pair into it. Each departure function the pairs use becomes
one departure block, plus the empty block of KW0 for the pairs without one. The blend files
take the mole fractions from the first line of each mixture check table.
"""

import argparse
import glob
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "reference"))
DEFAULT_DATA = os.path.join(REFERENCE, "eos")
DEFAULT_MIXTURES = os.path.join(REFERENCE, "mixtures")
DEFAULT_FLUIDS = os.path.normpath(os.path.join(HERE, "..", "..", "fluids"))

FILE_VERSION = "10"       # columns 1-2 of line 2
CAS_FIELD = 26            # columns 1-26 hold "cas1/cas2"
MAX_TERMS = 15
MAX_VALUES = 7
MAX_BLOCKS = 40
MAX_LINE = 255
CUBE_ROOT_EXPONENT = -0.3333333333333333
NO_DEPARTURE = "KW0"
# Third characters of the departure codes, in the order the functions are numbered.
CODE_CHARACTERS = "123456789ABCDEFGHIJKLMNOPQRS"

# Sources whose stored string is not a full citation.
THESIS_2013 = ("doctoral thesis on a mixture model for humid gases and CCS mixtures (2013); "
               "journal article: J. Chem. Thermodyn. 93 274-293 (2016) doi:10.1016/j.jct.2015.05.015")

# The blends written as .mix files: file name, the name in the header, and the check table.
BLENDS = [
    ("r410a", "R410A"),
    ("r407c", "R407C"),
    ("r404a", "R404A"),
    ("r507a", "R507A"),
    ("r454b", "R454B"),
    ("r513a", "R513A"),
    ("r448a", "R448A"),
]


def number(value):
    """Shortest text that reads back as the same double."""
    return repr(float(value))


def citation(source):
    return THESIS_2013 if source.strip() == "(2013)" else source


class OurFluid:
    def __init__(self, name, cas, t_red, d_red):
        self.name = name
        self.cas = cas
        self.t_red = t_red
        self.d_red = d_red


def read_our_fluids(folder):
    """CAS number and the equation of state's reducing temperature and density of each file."""
    fluids = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.fld"))):
        with open(path, encoding="ascii") as handle:
            lines = handle.read().split("\n")
        cas = lines[1].split()[0]
        in_eos = False
        reducing = None
        for line in lines:
            if line.startswith("#EOS"):
                in_eos = True
            elif in_eos and "!reducing temperature" in line:
                reducing = line.split("!")[0].split()
                break
        if reducing is None:
            raise SystemExit("%s: no reducing parameters in its equation of state" % path)
        name = os.path.splitext(os.path.basename(path))[0]
        fluids[cas] = OurFluid(name, cas, float(reducing[0]), float(reducing[1]))
    return fluids


def kw_from_xi_zeta(a, b, xi, zeta):
    """gamma_T and gamma_V of a pair given as xi (K) and zeta (m3/mol), beta_T = beta_V = 1.

    The arithmetic is that of the mixture setup for an estimated pair, a first."""
    p1 = xi
    p2 = zeta * 1000.0  # L/mol
    gamma_t = 0.5 * (p1 + a.t_red + b.t_red) / math.sqrt(a.t_red * b.t_red)
    s = a.d_red ** CUBE_ROOT_EXPONENT + b.d_red ** CUBE_ROOT_EXPONENT
    gamma_v = 0.5 * (1.0 / a.d_red + p2 + 1.0 / b.d_red) / (0.125 * s ** 3)
    return gamma_t, gamma_v


def departure_terms(name, function):
    """The ordinary and special terms of a departure function, or None without an exact form.

    Ordinary term: n, t, d, l for n tau^t delta^d exp(-delta^l) (l = 0: no exponential).
    Special term: n, t, d, eta, epsilon, beta, gamma for
    n tau^t delta^d exp(-eta (delta - epsilon)^2 - beta (delta - gamma))."""
    kind = function["type"]
    n, t, d = function["n"], function["t"], function["d"]
    if kind == "Exponential":
        # An Npower given with this type is not used: every term has the exponential form.
        return [[n[k], t[k], d[k], function["l"][k]] for k in range(len(n))], []
    if kind == "GERG-2008":
        power = function["Npower"]
        ordinary = [[n[k], t[k], d[k], 0] for k in range(power)]
        special = [[n[k], t[k], d[k], function["eta"][k], function["epsilon"][k],
                    function["beta"][k], function["gamma"][k]] for k in range(power, len(n))]
        return ordinary, special
    return None


def comment_lines(text, marker="?"):
    lines = []
    words = text.split()
    line = marker
    for word in words:
        if len(line) + 1 + len(word) > 95 and line != marker:
            lines.append(line)
            line = marker
        line += ("" if line == marker else " ") + word
    lines.append(line)
    return lines


def code_line(cas_pair, code, values):
    line = cas_pair.ljust(CAS_FIELD) + code + "  " + "  ".join(number(v) for v in values)
    assert len(cas_pair) <= CAS_FIELD and len(code) == 3 and len(line) <= MAX_LINE
    return line


def label_line(labels):
    return " ".join(label.ljust(8)[:8] for label in labels).rstrip()


def read_pairs(data_dir, fluids):
    with open(os.path.join(data_dir, "binary-pairs.json"), encoding="utf-8") as handle:
        data = json.load(handle)
    ours = [p for p in data["pairs"] if p["cas1"] in fluids and p["cas2"] in fluids]
    return ours, data["departure_functions"]


def mixing_file(data_dir, fluids):
    pairs, functions = read_pairs(data_dir, fluids)
    left_out = []
    codes = {}
    for pair in pairs:
        name = pair.get("departure_function")
        if name is None or name in codes:
            continue
        if departure_terms(name, functions[name]) is None:
            continue
        codes[name] = None
    for index, name in enumerate(sorted(codes)):
        codes[name] = "KW" + CODE_CHARACTERS[index]
    if len(codes) + 1 > MAX_BLOCKS:
        raise SystemExit("more departure functions than the file can hold")

    lines = ["HMX               !mixture model", FILE_VERSION + "                !version number"]
    lines += comment_lines(
        "Mixing parameters of the multi-fluid mixture model for the binary pairs of our fluid "
        "files, written by tools/fluid_files/make_mixing_file.py from published reducing "
        "parameters and departure functions.", "")
    pair_blocks = []
    for pair in pairs:
        a, b = fluids[pair["cas1"]], fluids[pair["cas2"]]
        name = pair.get("departure_function")
        if name is not None and name not in codes:
            left_out.append((a.name, b.name, name, functions[name]["type"]))
            continue
        code = codes[name] if name is not None else NO_DEPARTURE
        cas_pair = a.cas + "/" + b.cas
        sources = [citation(pair["source"])]
        if "xi" in pair:
            gamma_t, gamma_v = kw_from_xi_zeta(a, b, pair["xi"], pair["zeta"])
            values = [1.0, gamma_t, 1.0, gamma_v, pair["F"], 0.0]
            sources.append("published as xi = %s K, zeta = %s m3/mol; gamma_T and gamma_V "
                           "with the reducing values of %s and %s"
                           % (number(pair["xi"]), number(pair["zeta"]), a.name, b.name))
        else:
            values = [pair["betaT"], pair["gammaT"], pair["betaV"], pair["gammaV"], pair["F"],
                      0.0]
        pair_blocks.append(code_line(cas_pair, code, values))
        pair_blocks += ["?%s/%s: %s" % (a.name, b.name, s) for s in sources]
        pair_blocks.append("!")

    kept = [p for p in pairs if p.get("departure_function") is None
            or p["departure_function"] in codes]
    publications = sorted(set(citation(p["source"]) for p in kept) |
                          set(citation(functions[n]["source"]) for n in codes))
    lines += comment_lines("Publications:", "")
    for publication in publications:
        lines += comment_lines("  " + publication, "")
    lines += comment_lines(
        "Pairs published as xi (K) and zeta (m3/mol) are written with beta_T = beta_V = 1, "
        "gamma_T = (xi + Tr1 + Tr2) / (2 sqrt(Tr1 Tr2)) and gamma_V = (1/Dr1 + 1000 zeta + "
        "1/Dr2) / ((Dr1^(-1/3) + Dr2^(-1/3))^3 / 4), with the reducing temperature Tr and "
        "density Dr (mol/L) of our fluid files.", "")
    for a_name, b_name, name, kind in left_out:
        lines += comment_lines(
            "Left out: the pair %s/%s, whose departure function %s (%s) has Gaussian terms "
            "exp(-eta (delta - epsilon)^2 - beta (tau - gamma)^2) that the departure blocks "
            "cannot hold." % (a_name, b_name, name, kind), "")
    lines += comment_lines(
        "Departure functions given with an Npower but of the exponential type have every term "
        "in the exponential form; they are written as ordinary terms only. Departure blocks: "
        "ordinary terms n, t, d, l; special terms n, t, d, eta, epsilon, beta, gamma.", "")
    lines += [""]

    lines += ["#BNC              !binary mixing parameters",
              "BNC  binary pairs in the KW form"]
    lines += comment_lines("Code lines: CAS pair in columns 1-26, code in 27-29, then beta_T, "
                           "gamma_T, beta_V, gamma_V, F and a spare value.")
    lines += comment_lines("KW0: no departure function; KW1 and on: the departure blocks below.")
    lines.append("!end of info")
    lines += pair_blocks
    lines.append("")

    lines += departure_blocks(codes, functions)
    lines += ["", "@END", "c-----------------------------------------------------------------------"]
    for line in lines:
        assert len(line) <= MAX_LINE, line
    return lines, pairs, left_out


def departure_block(code, description, sources, default_f, ordinary, special):
    assert len(ordinary) + len(special) <= MAX_TERMS
    lines = ["#MXM              !departure function", code + "  " + description]
    for source in sources:
        lines += comment_lines(source)
    lines.append("!end of info")
    lines.append(label_line(["beta_T", "gamma_T", "beta_V", "gamma_V", "F_ij", "not used"]))
    lines.append("  ".join(number(v) for v in [1.0, 1.0, 1.0, 1.0, default_f, 0.0]))
    ordinary_values = len(ordinary[0]) if ordinary else 0
    special_values = len(special[0]) if special else 0
    assert ordinary_values <= MAX_VALUES and special_values <= MAX_VALUES
    lines.append("%d %d 0 %d %d" % (len(ordinary), ordinary_values, len(special), special_values))
    for term in ordinary + special:
        lines.append("  ".join(number(v) for v in term))
    return lines


def departure_blocks(codes, functions):
    lines = departure_block(
        NO_DEPARTURE, "no departure function",
        ["Pairs whose departure factor F is 0."], 0.0, [], [])
    for name, code in sorted(codes.items(), key=lambda item: item[1]):
        function = functions[name]
        ordinary, special = departure_terms(name, function)
        notes = ["Departure function %s: %s" % (name, citation(function["source"]))]
        if special:
            notes.append("Ordinary terms: n, t, d, l; special terms: n, t, d, eta, epsilon, "
                         "beta, gamma of n tau^t delta^d exp(-eta (delta - epsilon)^2 - beta "
                         "(delta - gamma)).")
        else:
            notes.append("Terms: n, t, d, l of n tau^t delta^d exp(-delta^l); l = 0 means no "
                         "exponential factor.")
        lines += [""] + departure_block(code, "departure function " + name, notes, 1.0,
                                        ordinary, special)
    return lines


def blend_file(name, label, mixtures_dir, fluids):
    """A .mix file with the components and mole fractions of the blend's check table."""
    with open(os.path.join(mixtures_dir, name + ".tsv"), encoding="utf-8") as handle:
        first = handle.readline()
    # "# r410a: r32/r125; mole fractions 0.69 0.30; molar mass 72.585414 g/mol"
    head, fractions, molar_mass = [part.strip() for part in first.split(";")]
    components = head.split(":")[1].strip().split("/")
    x = fractions.split()[2:]
    mass = molar_mass.split()[2]
    if len(x) != len(components):
        raise SystemExit("%s.tsv: components and fractions do not match" % name)
    names = set(f.name for f in fluids.values())
    for component in components:
        if component not in names:
            raise SystemExit("%s.tsv: no fluid file for %s" % (name, component))
    lines = ["%s: %s (mole fractions)" % (label, "/".join(components)),
             "%s  0.0  0.0  0.0    !molar mass [g/mol]; critical point not given" % mass,
             "%d                    !number of components" % len(components)]
    lines += [component + ".fld" for component in components]
    lines += ["%-20s !mole fraction of %s" % (value, component)
              for value, component in zip(x, components)]
    lines.append("0                    !no binary parameters in this file")
    return lines


def write(path, lines):
    with open(path, "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(lines) + "\n")
    print(path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=DEFAULT_DATA, help="folder of binary-pairs.json")
    parser.add_argument("--mixtures", default=DEFAULT_MIXTURES,
                        help="folder of the mixture check tables")
    parser.add_argument("--fluids", default=DEFAULT_FLUIDS, help="folder of our .fld files")
    parser.add_argument("--out", default=DEFAULT_FLUIDS, help="folder for HMX.bnc and the .mix files")
    args = parser.parse_args(argv)
    fluids = read_our_fluids(args.fluids)
    lines, _, left_out = mixing_file(args.data, fluids)
    write(os.path.join(args.out, "HMX.bnc"), lines)
    for a_name, b_name, name, kind in left_out:
        print("left out %s/%s: departure function %s (%s) has no exact form" %
              (a_name, b_name, name, kind), file=sys.stderr)
    for name, label in BLENDS:
        write(os.path.join(args.out, name + ".mix"), blend_file(name, label, args.mixtures, fluids))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
