"""The test command's counting, on a ctest run of its own: a test skipped by its return code is
a skip, and the checks a passed test skipped inside it are counted apart, even where its output
is longer than ctest keeps of a passed test by default."""
import os
import subprocess
import sys
import tempfile
import unittest

COUNTER = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "dev", "ctest_results.py")

PROJECT = r"""
cmake_minimum_required(VERSION 3.20)
project(counted NONE)
enable_testing()
add_test(NAME passes_with_skipped_checks COMMAND sh -c
  "head -c 3000 /dev/zero | tr '\\0' x; echo; echo 'skipped a (in one engine): no driver'; echo 'skipped b: none'")
add_test(NAME skipped COMMAND sh -c "exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
"""


class CtestResultsTest(unittest.TestCase):
    def test_skips_and_checks_skipped_inside_passed_tests(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "CMakeLists.txt"), "w") as project:
                project.write(PROJECT)
            build = os.path.join(folder, "build")
            subprocess.run(["cmake", "-S", folder, "-B", build], check=True,
                           stdout=subprocess.DEVNULL)
            results = os.path.join(folder, "results.xml")
            # As the test command runs ctest.
            subprocess.run(["ctest", "--output-junit", results,
                            "--test-output-size-passed", "1048576"], cwd=build,
                           stdout=subprocess.DEVNULL)
            counted = subprocess.run([sys.executable, COUNTER, results], check=True,
                                     capture_output=True, text=True).stdout.split()
            self.assertEqual(counted, ["2", "1", "1", "2"])


if __name__ == "__main__":
    unittest.main()
