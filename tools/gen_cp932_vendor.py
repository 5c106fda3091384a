#!/usr/bin/env python3
"""Writes the Windows vendor rows of the Shift_JIS decoder from Python's standard cp932 codec.

    python3 tools/gen_cp932_vendor.py > src/bms/cp932_vendor_table.cpp
    python3 tools/gen_cp932_vendor.py --pairs > tests/data/bms/cp932_vendor_pairs.txt

Origin: the cp932 codec of the Python standard library (Modules/cjkcodecs, Python Software
Foundation License), which decodes code page 932 as Windows does. Only the rows that Windows adds
to JIS X 0208 are taken from it: NEC's special characters (lead byte 0x87), the NEC-selected IBM
extensions (0xED, 0xEE) and the IBM extensions (0xFA to 0xFC). Every other code keeps the standard
table of tools/gen_jisx0208.py, so the six codes in which code page 932 differs (0x81 0x60 and
its kin) and the user-defined area (0xF0 to 0xF9, no text) are left out. The checks below stop
the generator if the codec at hand is not code page 932 as Windows has it, so a wrong table can
never be committed by accident.
"""

import sys

LEADS = [0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC]
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFC
NO_CHAR = "\ufffd"  # marks a pair without character in the --pairs listing

# Characters per row, as Microsoft's table of code page 932 has them.
ROW_SIZES = {0x87: 83, 0xED: 188, 0xEE: 186, 0xFA: 188, 0xFB: 188, 0xFC: 12}

# Known characters: the ones chart titles and names use most, and each row's first and last.
EXPECTED = {
    0x8740: 0x2460,  # ① circled digit one
    0x8753: 0x2473,  # ⑳
    0x8754: 0x2160,  # Ⅰ Roman numeral one
    0x8755: 0x2161,  # Ⅱ
    0x875D: 0x2169,  # Ⅹ
    0x877E: 0x337B,  # ㍻ Heisei
    0x8782: 0x2116,  # №
    0x878A: 0x3231,  # ㈱
    0x879C: 0x222A,  # ∪, the row's last
    0xED40: 0x7E8A,  # 纊, NEC-selected IBM extensions' first
    0xED95: 0xFA11,  # 﨑
    0xEEE0: 0x9AD9,  # 髙
    0xEEEF: 0x2170,  # ⅰ small Roman numeral one
    0xEEF9: 0xFFE2,  # ￢
    0xEEFC: 0xFF02,  # ＂, the row's last
    0xFA40: 0x2170,  # ⅰ
    0xFA54: 0xFFE2,  # ￢
    0xFA58: 0x3231,  # ㈱
    0xFAB1: 0xFA11,  # 﨑
    0xFBFC: 0x9AD9,  # 髙
    0xFC4B: 0x9ED1,  # 黑, the last code of all
}

# Where code page 932 and the standard table give different characters for the same code.
DIFFERENT_FROM_STANDARD = {
    0x8160: (0x301C, 0xFF5E),
    0x8161: (0x2016, 0x2225),
    0x817C: (0x2212, 0xFF0D),
    0x8191: (0x00A2, 0xFFE0),
    0x8192: (0x00A3, 0xFFE1),
    0x81CA: (0x00AC, 0xFFE2),
}


def decode(data, codec):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


def table():
    return {lead: [decode(bytes([lead, t]), "cp932") for t in range(TRAIL_FIRST, TRAIL_LAST + 1)]
            for lead in LEADS}


def check(rows):
    problems = []
    for lead, want in ROW_SIZES.items():
        got = sum(c is not None for c in rows[lead])
        if got != want:
            problems.append("lead 0x%02X has %d characters, want %d" % (lead, got, want))
    for code, want in EXPECTED.items():
        got = rows[code >> 8][(code & 0xFF) - TRAIL_FIRST]
        if got is None or ord(got) != want:
            problems.append("0x%04X gives %r, want U+%04X" % (code, got, want))
    # The codec is code page 932 itself: it agrees with the standard table everywhere but in
    # the six known codes, and the vendor rows hold codes the standard table lacks.
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0)):
        for trail in range(0x100):
            pair = bytes([lead, trail])
            standard, windows = decode(pair, "shift_jis"), decode(pair, "cp932")
            code = lead << 8 | trail
            if code in DIFFERENT_FROM_STANDARD:
                want = tuple(chr(c) for c in DIFFERENT_FROM_STANDARD[code])
                if (standard, windows) != want:
                    problems.append("0x%04X gives %r and %r, want %r" % (code, standard, windows,
                                                                          want))
            elif standard is not None and standard != windows:
                problems.append("0x%04X: cp932 gives %r, the standard table %r" % (code, windows,
                                                                                 standard))
            elif standard is not None and lead in LEADS:
                problems.append("0x%04X is in the standard table and a vendor row" % code)
    if any(row[0x7F - TRAIL_FIRST] is not None for row in rows.values()):
        problems.append("a character at trail byte 0x7F")
    if any(c is not None and ord(c) > 0xFFFF for row in rows.values() for c in row):
        problems.append("a character outside the Basic Multilingual Plane")
    if any(c is not None and 0xE000 <= ord(c) <= 0xF8FF for row in rows.values() for c in row):
        problems.append("a character of the private use area")
    if problems:
        sys.exit("cp932 codec is not code page 932 as Windows has it:\n  " +
                 "\n  ".join(problems))


def write_table(rows, out):
    out.write("// Code page 932's vendor rows in their Shift_JIS layout: the character of every pair, "
              "0 for none.\n")
    out.write("// Generated by tools/gen_cp932_vendor.py from Python's standard cp932 codec; do not "
              "edit.\n")
    out.write('#include "bms/cp932_vendor_table.h"\n\n')
    out.write("namespace mde::cp932_vendor {\n\n")
    # The table keeps its own dense layout, as the JIS X 0208 one does.
    out.write("// clang-format off\n")
    out.write("const char16_t TABLE[LEAD_COUNT][jisx0208::TRAIL_COUNT] = {\n")
    for lead in LEADS:
        codes = [0 if c is None else ord(c) for c in rows[lead]]
        out.write("    // lead 0x%02X\n    {" % lead)
        for i in range(0, len(codes), 12):
            chunk = ",".join("0x%04X" % c if c else "0" for c in codes[i:i + 12])
            sep = "" if i == 0 else "\n     "
            out.write(sep + chunk + ("," if i + 12 < len(codes) else ""))
        out.write("},\n")
    out.write("};\n// clang-format on\n\n}  // namespace mde::cp932_vendor\n")


def write_pairs(rows, out):
    # One line per lead byte: its hex value, a space, then the character of every trail byte
    # from 0x40 to 0xFC (U+FFFD where the pair has none), as jisx0208_pairs.txt lists them.
    for lead in LEADS:
        out.write("%02X %s\n" % (lead, "".join(NO_CHAR if c is None else c for c in rows[lead])))


def main():
    rows = table()
    check(rows)
    out = open(sys.stdout.fileno(), "w", encoding="utf-8", newline="\n", closefd=False)
    if sys.argv[1:] == ["--pairs"]:
        write_pairs(rows, out)
    elif not sys.argv[1:]:
        write_table(rows, out)
    else:
        sys.exit("usage: gen_cp932_vendor.py [--pairs]")
    out.flush()


if __name__ == "__main__":
    main()
