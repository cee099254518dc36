#!/usr/bin/env python3
"""The closing lines of the test command (scripts/test.sh): one line per stage with its counts,
then the whole run's, as "tests: N passed, N failed, N skipped".

Reads the steps file test.sh writes, one step a line, tab-separated: its name, its exit status,
and the result files it leaves: JUnit files from ctest (--output-junit), XML reports from a
Google Test program (--gtest_output=xml), and text files of checks outside both, one
"passed NAME" or "failed NAME" a line. A step named with no result files is no test stage: it
gets a line only when it failed. A stage that failed without a failed test to show for it (its
build broke, a check stopped it) counts as one failed test itself, so a failed run never closes
on "0 failed". Exits 1 when anything failed.

Usage: test_summary.py STEPS_FILE
"""
import os
import sys
import xml.etree.ElementTree as ET

MAX_NAMED = 20  # failed tests named under a stage's line; ctest's own list has them all


def case_outcome(case):
    """passed, failed or skipped, as ctest or Google Test counts the case."""
    status = case.get("status", "")
    if case.find("failure") is not None or case.find("error") is not None or status == "fail":
        return "failed"
    # Google Test: GTEST_SKIP is "skipped", a DISABLED_ test "suppressed"; ctest: DISABLED.
    if status == "disabled" or case.get("result") in ("skipped", "suppressed"):
        return "skipped"
    if status == "notrun":
        # ctest also writes a test it could not start (no executable, a failed fixture) as not
        # run; it counts that one as failed, and only its skip rules as skipped.
        skipped = case.find("skipped")
        if skipped is not None and skipped.get("message", "").startswith("SKIP_"):
            return "skipped"
        return "failed"
    return "passed"


def case_name(case):
    name = case.get("name", "?")
    classname = case.get("classname", "")
    # ctest repeats the test's name as its class; Google Test gives the suite.
    return name if not classname or classname == name else f"{classname}.{name}"


def count_file(path, counts, failed_names):
    if path.endswith(".xml"):
        try:
            cases = ET.parse(path).getroot().iter("testcase")
        except ET.ParseError as error:
            counts["failed"] += 1
            failed_names.append(f"{path} cannot be read ({error})")
            return
        for case in cases:
            outcome = case_outcome(case)
            counts[outcome] += 1
            if outcome == "failed":
                failed_names.append(case_name(case))
    else:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                word, _, name = line.strip().partition(" ")
                if word in ("passed", "failed"):
                    counts[word] += 1
                    if word == "failed":
                        failed_names.append(name)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    total = {"passed": 0, "failed": 0, "skipped": 0}
    lines = []
    with open(argv[1], encoding="utf-8") as f:
        steps = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for fields in steps:
        name, status, files = fields[0], int(fields[1]), [p for p in fields[2:] if p]
        counts = {"passed": 0, "failed": 0, "skipped": 0}
        failed_names = []
        if not files:
            if status == 0:
                continue
            counts["failed"] = 1
            lines.append(f"== {name}: failed (exit code {status})")
        else:
            for path in files:
                if os.path.isfile(path):
                    count_file(path, counts, failed_names)
                elif status == 0:
                    # A stage that ran to its end leaves every result it names.
                    counts["failed"] += 1
                    failed_names.append(f"{path} was not written")
            note = ""
            if status != 0 and counts["failed"] == 0:
                counts["failed"] = 1
                note = f" (it ended with exit code {status} outside the tests counted)"
            lines.append(f"== {name}: {counts['passed']} passed, {counts['failed']} failed, "
                         f"{counts['skipped']} skipped{note}")
            lines.extend(f"   failed: {n}" for n in failed_names[:MAX_NAMED])
            if len(failed_names) > MAX_NAMED:
                lines.append(f"   and {len(failed_names) - MAX_NAMED} more")
        for key in total:
            total[key] += counts[key]
    for line in lines:
        print(line)
    print(f"tests: {total['passed']} passed, {total['failed']} failed, {total['skipped']} skipped")
    return 1 if total["failed"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
