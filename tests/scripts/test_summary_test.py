#!/usr/bin/env python3
"""The test command's closing lines (scripts/test_summary.py) from the results a run leaves:
JUnit files that this machine's ctest writes for a small project with a passing, a failing,
a skipped, a disabled and a not-runnable test; a Google Test XML report; the Windows stage's
checks. A failure anywhere, a stage stopped outside its tests, a step before the tests that
failed, or results that are missing or cut off count as failed, and only then is the exit
code 1. Usage: test_summary_test.py SOURCE_DIR CMAKE CTEST"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE, CMAKE, CTEST = (os.path.abspath(sys.argv.pop(1)) for _ in range(3)) if len(sys.argv) > 3 else (
    os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")), "cmake", "ctest")
SCRIPT = os.path.join(SOURCE, "scripts", "test_summary.py")

PROJECT = r"""
cmake_minimum_required(VERSION 3.21)
project(results NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "exit 0")
add_test(NAME fails COMMAND sh -c "exit 1")
add_test(NAME skips COMMAND sh -c "echo '[  SKIPPED ] no X server'")
set_tests_properties(skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME off COMMAND sh -c "exit 0")
set_tests_properties(off PROPERTIES DISABLED TRUE)
add_test(NAME cannot_start COMMAND "${CMAKE_CURRENT_BINARY_DIR}/no_such_program")
"""

# As Google Test 1.12 writes it: one passed, one failed, one skipped, one disabled.
GTEST_XML = """<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="4" failures="1" disabled="1" errors="0" time="1" name="AllTests">
  <testsuite name="SelfTestRun" tests="4" failures="1" disabled="1" skipped="1" errors="0" time="1">
    <testcase name="Plays" status="run" result="completed" time="1" classname="SelfTestRun" />
    <testcase name="Counts" status="run" result="completed" time="0" classname="SelfTestRun">
      <failure message="a.cpp:3&#x0A;Expected equality" type=""><![CDATA[a.cpp:3
Expected equality]]></failure>
    </testcase>
    <testcase name="Later" status="run" result="skipped" time="0" classname="SelfTestRun">
      <skipped message="runs in the Windows test stage"><![CDATA[runs in the Windows test stage]]></skipped>
    </testcase>
    <testcase name="DISABLED_Old" status="notrun" result="suppressed" time="0" classname="SelfTestRun" />
  </testsuite>
</testsuites>
"""


class TestSummary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name
        src, build = os.path.join(cls.dir, "src"), os.path.join(cls.dir, "build")
        os.makedirs(src)
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT)
        subprocess.run([CMAKE, "-S", src, "-B", build], check=True, stdout=subprocess.DEVNULL)
        cls.all_junit = os.path.join(cls.dir, "all.xml")
        cls.passing_junit = os.path.join(cls.dir, "passing.xml")
        ran = subprocess.run([CTEST, "--output-junit", cls.all_junit], cwd=build,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        # The counts to match are ctest's own.
        assert ran.returncode != 0 and "2 tests failed out of 4" in ran.stdout, ran.stdout
        subprocess.run([CTEST, "-R", "^passes$", "--output-junit", cls.passing_junit], cwd=build,
                       check=True, stdout=subprocess.DEVNULL)
        cls.gtest = cls.write("gtest.xml", GTEST_XML)
        cls.checks_passed = cls.write("checks_passed.txt", "passed --banner\npassed --gallery\n")
        cls.checks_failed = cls.write("checks_failed.txt", "passed --banner\nfailed 3 sound files instead of 15\n")
        cls.cut_off = cls.write("cut.xml", GTEST_XML[:300])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def write(cls, name, text):
        path = os.path.join(cls.dir, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def summary(self, steps):
        path = self.write("steps.tsv", "".join("\t".join([n, str(s)] + files) + "\n" for n, s, files in steps))
        ran = subprocess.run([sys.executable, SCRIPT, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True)
        return ran.returncode, ran.stdout.splitlines()

    def test_closing_lines(self):
        missing = os.path.join(self.dir, "never_written.xml")
        # name, steps (name, exit code, result files), the lines expected in order, the closing counts
        cases = [
            ("a run that passed", [("include rules", 0, []), ("Windows stage", 0, [self.checks_passed, self.passing_junit]),
                                   ("native tests", 0, [self.passing_junit])],
             ["== Windows stage: 3 passed, 0 failed, 0 skipped", "== native tests: 1 passed, 0 failed, 0 skipped"],
             (4, 0, 0)),
            ("ctest's failed, not runnable, skipped and disabled tests", [("native tests", 8, [self.all_junit])],
             ["== native tests: 1 passed, 2 failed, 2 skipped", "   failed: fails", "   failed: cannot_start"],
             (1, 2, 2)),
            ("a Google Test report and checks", [("Windows stage", 1, [self.checks_failed, self.passing_junit, self.gtest])],
             ["== Windows stage: 3 passed, 2 failed, 2 skipped", "   failed: 3 sound files instead of 15",
              "   failed: SelfTestRun.Counts"],
             (3, 2, 2)),
            ("a stage stopped outside its tests", [("Windows stage", 0, [self.checks_passed]),
                                                   ("native tests", 0, [self.passing_junit]),
                                                   ("sanitizer tests", 2, [missing])],
             ["== Windows stage: 2 passed, 0 failed, 0 skipped", "== native tests: 1 passed, 0 failed, 0 skipped",
              "== sanitizer tests: 0 passed, 1 failed, 0 skipped (it ended with exit code 2 outside the tests counted)"],
             (3, 1, 0)),
            ("a step before the tests failed", [("include rules", 0, []), ("native build", 2, [])],
             ["== native build: failed (exit code 2)"], (0, 1, 0)),
            ("a stage that passed without its results", [("sanitizer tests", 0, [missing, self.passing_junit])],
             ["== sanitizer tests: 1 passed, 1 failed, 0 skipped", f"   failed: {missing} was not written"], (1, 1, 0)),
            ("a report cut off", [("Windows stage", 1, [self.cut_off])],
             ["== Windows stage: 0 passed, 1 failed, 0 skipped"], (0, 1, 0)),
        ]
        for name, steps, expected, (passed, failed, skipped) in cases:
            with self.subTest(name):
                code, lines = self.summary(steps)
                self.assertEqual(lines[-1], f"tests: {passed} passed, {failed} failed, {skipped} skipped", lines)
                self.assertRegex(lines[-1], r"^tests: \d+ passed, \d+ failed, \d+ skipped$")
                self.assertEqual([line for line in lines[:-1] if line.startswith("== ")],
                                 [line for line in expected if line.startswith("== ")], lines)
                position = 0
                for line in expected:
                    self.assertIn(line, lines[position:], lines)
                    position = lines.index(line, position) + 1
                self.assertEqual(code, 1 if failed else 0, lines)


if __name__ == "__main__":
    unittest.main()
