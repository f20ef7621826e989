#!/usr/bin/env python3
"""Writes properties/mixtures/aga8_constants.h from the constant tables of the AGA8 detail
method (AGA Report No. 8 Part 1, third edition, 2017).

Usage: make_aga8_tables.py [--data FILE] [--out FILE]

The components are renumbered into our order (that of the 1994 edition of the report, by CAS
number); the numbers themselves are written as the data give them.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.normpath(os.path.join(HERE, "..", "..", "..", "..", "shared", "reference",
                                             "aga8", "detail.json"))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "properties", "mixtures",
                                            "aga8_constants.h"))

# Our component numbers 1..21, by CAS number.
ORDER = ["74-82-8", "7727-37-9", "124-38-9", "74-84-0", "74-98-6", "7732-18-5", "7783-06-4",
         "1333-74-0", "630-08-0", "7782-44-7", "75-28-5", "106-97-8", "78-78-4", "109-66-0",
         "110-54-3", "142-82-5", "111-65-9", "111-84-2", "124-18-5", "7440-59-7", "7440-37-1"]


def num(x):
    text = repr(float(x)) if isinstance(x, float) else str(x)
    if isinstance(x, int):
        text += ".0"
    return text


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=DEFAULT_DATA)
    parser.add_argument("--out", default=DEFAULT_OUT)
    args = parser.parse_args(argv)
    with open(args.data, encoding="utf-8") as handle:
        data = json.load(handle)
    by_cas = {c["cas"]: c for c in data["components"]}
    ours = {c["index"]: ORDER.index(c["cas"]) + 1 for c in data["components"]}
    assert sorted(ours.values()) == list(range(1, 22))
    terms = data["eos_terms"]
    assert [t["n"] for t in terms] == list(range(1, 59))
    lines = [
        "// The constant tables of the AGA8 detail method: AGA Report No. 8 Part 1, third edition",
        "// (American Gas Association, 2017), as in its public-domain reference implementation",
        "// (version 2.0). Written by tools/aga8/make_aga8_tables.py; do not edit.",
        "#pragma once",
        "",
        "#include <array>",
        "",
        "namespace vapron::aga8 {",
        "",
        "inline constexpr int kComponents = 21;",
        "inline constexpr int kTerms = 58;",
        "inline constexpr int kVirialTerms = 18;",
        "inline constexpr double kGasConstant = %s;  // J/(mol K)" % num(data["constants"]["R"]),
        "",
        "// Molar mass M (g/mol), energy E (K), size K ((L/mol)^(1/3)), orientation G, quadrupole",
        "// Q, high-temperature F, dipole S and association W parameters.",
        "struct ComponentParameters {",
        "  const char* cas;",
        "  double molar_mass, e, k, g, q, f, s, w;",
        "};",
        "",
        "// clang-format off",
        "// In our numbering: 1 methane, 2 nitrogen, 3 carbon dioxide, 4 ethane, 5 propane, 6 water,",
        "// 7 hydrogen sulfide, 8 hydrogen, 9 carbon monoxide, 10 oxygen, 11 isobutane, 12 n-butane,",
        "// 13 isopentane, 14 n-pentane, 15 n-hexane, ... 19 n-decane, 20 helium, 21 argon.",
        "inline constexpr std::array<ComponentParameters, kComponents> kComponentParameters = {{",
    ]
    for cas in ORDER:
        c = by_cas[cas]
        lines.append("    {\"%s\", %s},  // %s" % (cas, ", ".join(
            num(c[key]) for key in ("molar_mass", "E", "K", "G", "Q", "F", "S", "W")), c["name"]))
    lines += [
        "}};",
        "",
        "// Term n: a_n, b_n, c_n, k_n, u_n and the flags g_n, q_n, f_n, s_n, w_n.",
        "struct Term {",
        "  double a;",
        "  int b, c, k;",
        "  double u;",
        "  int g, q, f, s, w;",
        "};",
        "",
        "inline constexpr std::array<Term, kTerms> kEquationTerms = {{",
    ]
    for t in terms:
        lines.append("    {%s, %d, %d, %d, %s, %d, %d, %d, %d, %d},  // %d" % (
            num(t["a"]), t["b"], t["c"], t["k"], num(t["u"]), t["g"], t["q"], t["f"], t["s"],
            t["w"], t["n"]))
    lines += [
        "}};",
        "",
        "// Binary parameters E*_ij, U_ij, K_ij, G*_ij of the pairs i < j (our numbers) that differ",
        "// from 1 in any of the four; every other pair has 1 for all four.",
        "struct PairParameters {",
        "  int i, j;",
        "  double e, u, k, g;",
        "};",
        "",
    ]
    pairs = []
    for p in data["binary_interaction"]["pairs"]:
        i, j = sorted((ours[p["i"]], ours[p["j"]]))
        pairs.append((i, j, p))
    pairs.sort(key=lambda x: (x[0], x[1]))
    lines.append("inline constexpr std::array<PairParameters, %d> kPairParameters = {{" % len(pairs))
    for i, j, p in pairs:
        lines.append("    {%d, %d, %s, %s, %s, %s}," % (i, j, num(p["E"]), num(p["U"]), num(p["K"]),
                                                      num(p["G"])))
    lines += ["}};", "// clang-format on", "", "}  // namespace vapron::aga8", ""]
    with open(args.out, "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(lines))
    print(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
