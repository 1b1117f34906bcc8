// The KAT generators and the run over all digest lengths.
//
// Each generator reads its template ("ShortMsgKAT.txt", "LongMsgKAT.txt",
// "ExtremelyLongMsgKAT.txt" or "MonteCarlo.txt") once from front to back,
// writes one result file named from the digest length and the width tag
// (e.g. "ShortMsgKAT_224.64.txt"), prints one line on the console and
// returns a KatResult (driver/kat_result.h):
//   0  the result file was written completely ("finished ..." printed);
//   1  the template cannot be opened (or is a folder), the result file
//      cannot be created, or a write to it failed ("Couldn't write <name>");
//   2  "# Algorithm Name:" or, after it, "# Principal Submitter:" is
//      missing, or its value does not fit 127 characters;
//   3  a data field is missing or unusable: "Msg = ", "Seed = ", "Repeat = "
//      (no number, or outside the range of int), "Text = " (not exactly 64
//      characters, or holding a NUL byte), or a "Len = " that is no number,
//      negative, or longer than the message buffer (2048 bits short, 34304
//      bits long);
//   4  Init, Update or Final returned non-zero (extremely-long only).
// A failing generator stops at once; the result file keeps the header and
// the complete vectors written before the failure. Where the failure has a
// reason (the system's error, a length and its limit), a second line on the
// reasons stream gives it: "kattool64: <file>: <reason>".
//
// The result file is written under a temporary name beside it and renamed
// into place when the generator ends, so a file of the result name is
// always complete: after a failed write, or an interruption (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE), the temporary is removed and an earlier file
// of that name stays as it was.
//
// digestBits is one of 224, 256, 384, 512. The hash refuses other values:
// genExtremelyLongMsg then ends with result 4 (Init's code), the others
// write digest lines from the digest buffer the hash left untouched, never
// reading beyond it.
#pragma once

#include "driver/kat_options.h"
#include "driver/kat_result.h"

namespace kat {

KatResult genShortMsg(int digestBits, const KatOptions& options = {});
KatResult genLongMsg(int digestBits, const KatOptions& options = {});
KatResult genExtremelyLongMsg(int digestBits, const KatOptions& options = {});
KatResult genMonteCarlo(int digestBits, const KatOptions& options = {});

// The whole run: for 224, 256 and 384 bits in turn the four generators
// above, in that order, stopping at the first non-zero result, which it
// returns; 0 when all twelve result files were written. With more than one
// of options.threads, the three Monte Carlo chains are computed from the
// start beside the other generators (driver/monte_carlo_ahead.h); what the
// run prints and writes, and when, stays that of the plain sequence.
KatResult runKatGenerators(const KatOptions& options = {});

}  // namespace kat
