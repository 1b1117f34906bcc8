#!/usr/bin/env python3
"""Writes the four default KAT templates into templates/ (or the folder given).

The messages and the seed come from a fixed seed, so every run writes the
same bytes. Message bits beyond a bit length that is not a multiple of 8
are zero.
"""
import argparse
import random
from pathlib import Path

ALGORITHM_NAME = "curve hash"
PRINCIPAL_SUBMITTER = "curve hash KAT generator"
SEED = 20081031

SHORT_LENGTHS = range(0, 2049)
# About a hundred lengths from 2048 to 34304 bits; the step of 326 bits
# makes three in four of them fall between whole bytes.
LONG_LENGTHS = [2048 + 326 * i for i in range(99)] + [34304]
EXTREMELY_LONG_REPEAT = 16777216
EXTREMELY_LONG_TEXT = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
MONTE_CARLO_SEED_BITS = 1024


def header(name):
    return (f"# {name}\n"
            f"# Algorithm Name: {ALGORITHM_NAME}\n"
            f"# Principal Submitter: {PRINCIPAL_SUBMITTER}\n")


def message_hex(rng, bits):
    """Hex of (bits + 7) // 8 random bytes, unused low bits cleared; "00" for 0 bits."""
    count = (bits + 7) // 8
    if count == 0:
        return "00"
    value = rng.getrandbits(8 * count)
    value &= ~((1 << (8 * count - bits)) - 1)
    return f"{value:0{2 * count}X}"


def vectors(rng, lengths, blank_line_before):
    lines = []
    for bits in lengths:
        lines.append(("\n" if blank_line_before else "") +
                     f"Len = {bits}\nMsg = {message_hex(rng, bits)}\nMD = ?\n")
    return "".join(lines)


def main():
    default_folder = Path(__file__).resolve().parent.parent / "templates"
    parser = argparse.ArgumentParser(
        description="Write the four default KAT templates (ShortMsgKAT.txt, LongMsgKAT.txt, "
                    "ExtremelyLongMsgKAT.txt, MonteCarlo.txt), the same bytes on every run.")
    parser.add_argument("folder", nargs="?", type=Path, default=default_folder,
                        help="folder to write them into, created if missing (default: templates/ of the repository)")
    folder = parser.parse_args().folder
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(SEED)
    files = {
        "ShortMsgKAT.txt": header("ShortMsgKAT.txt") + vectors(rng, SHORT_LENGTHS, True),
        "LongMsgKAT.txt": header("LongMsgKAT.txt") + "\n" + vectors(rng, LONG_LENGTHS, False),
        "ExtremelyLongMsgKAT.txt": header("ExtremelyLongMsgKAT.txt") +
            f"\nRepeat = {EXTREMELY_LONG_REPEAT}\nText = {EXTREMELY_LONG_TEXT}\nMD = ?\n",
        "MonteCarlo.txt": header("MonteCarlo.txt") +
            f"\nSeed = {rng.getrandbits(MONTE_CARLO_SEED_BITS):0{MONTE_CARLO_SEED_BITS // 4}X}\n",
    }
    for name, text in files.items():
        (folder / name).write_text(text, newline="\n")


if __name__ == "__main__":
    main()
