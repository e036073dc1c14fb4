#!/usr/bin/env python3
"""Counts the tests of one ctest run from the JUnit file it wrote (ctest --output-junit FILE).

Prints "PASSED FAILED SKIPPED CHECKS_SKIPPED": a test that ran and passed, one that failed or
could not run (a missing program or file), and one skipped by its skip return code or its skip
pattern (GoogleTest's GTEST_SKIP). A skipped test is not a passed one; a disabled one counts
nowhere. A passed test may have skipped checks of its own, where a driver cannot make them (the
page test in one engine): each says so on a line of its output starting "skipped ", counted last.
"""
import sys
import xml.etree.ElementTree as ElementTree

# How ctest's JUnit file says that a test itself asked to be skipped.
SKIPPED_BY_THE_TEST = ("SKIP_RETURN_CODE=", "SKIP_REGULAR_EXPRESSION_MATCHED")


def counts(path):
    passed = failed = skipped = checks_skipped = 0
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        status = case.get("status")
        reason = case.find("skipped")
        if status == "run":
            passed += 1
            output = case.findtext("system-out") or ""
            checks_skipped += sum(line.startswith("skipped ") for line in output.splitlines())
        elif status == "notrun" and reason is not None and \
                reason.get("message", "").startswith(SKIPPED_BY_THE_TEST):
            skipped += 1
        elif status != "disabled":
            failed += 1
    return passed, failed, skipped, checks_skipped


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(*counts(sys.argv[1]))
