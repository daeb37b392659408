#!/usr/bin/env python3
"""verdict_test.py CHECK PROCESSORS: ./check run over stand-ins for what it
runs (the compilers, ctest, the page's, the package's and the fuzzers'
tests), on a large machine and a small one: its last line is the verdict of
the whole run and names every part that failed with its log, a failure never
ends with status 0, and a small machine hears what runs at least once a tick
and when each part truly ended."""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

CHECK, PROCESSORS = sys.argv[1], sys.argv[2]

# Each stand-in ends with the status its variable names (0 when unset), after
# the seconds its SLEEP variable names.
STAND_INS = {
    "bin/cmake": "CMAKE",
    "bin/ctest": "CTEST",
    "bin/clang-format": "FORMAT",
    "tests/web/run.sh": "WEB",
    "tests/package/run.sh": "PACKAGE",
    "tests/fuzz/check.sh": "FUZZ",
    "tools/werror_builds.sh": "WERROR",
}


def write(path, text, executable=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    if executable:
        os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)


class Check(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="check_verdict_")
        w = self.work
        shutil.copy(CHECK, os.path.join(w, "check"))
        os.makedirs(os.path.join(w, "tools"))
        shutil.copy(PROCESSORS, os.path.join(w, "tools", "processors.sh"))
        write(os.path.join(w, "tools/debian_packages.sh"), "need_packages() { return 0; }\ncheck_packages=()\n")
        write(os.path.join(w, "tools/check_layers.py"), "import os, sys\nsys.exit(int(os.environ.get('LAYERS', 0)))\n")
        for path, var in STAND_INS.items():
            write(os.path.join(w, path),
                  "#!/bin/sh\necho \"%s ran\"\nsleep \"${%s_SLEEP:-0}\"\nexit \"${%s:-0}\"\n" % (path, var, var),
                  executable=True)
        write(os.path.join(w, "game.cpp"), "int main() {}\n")
        subprocess.run(["git", "init", "-q", w], check=True)

    def tearDown(self):
        shutil.rmtree(self.work)

    def run_check(self, processors, **env):
        # nproc answers as the machine would; everything else is the stand-ins.
        write(os.path.join(self.work, "bin/nproc"), "#!/bin/sh\necho %d\n" % processors, executable=True)
        environment = dict(os.environ, PATH=os.path.join(self.work, "bin") + ":" + os.environ["PATH"])
        environment.update({k: str(v) for k, v in env.items()})
        run = subprocess.run([os.path.join(self.work, "check")], cwd=self.work, env=environment,
                             capture_output=True, text=True, timeout=120)
        return run.returncode, run.stdout.splitlines()

    def test_the_verdict_names_every_failure_and_its_log(self):
        cases = [
            # what fails, the processors, the parts the verdict must name
            ({}, 16, []),
            ({}, 2, []),
            ({"CTEST": 8}, 16, ["test (status 8, build-check/test.log)"]),
            ({"WEB": 1}, 16, ["web-page (status 1, build-check/web-page.log)"]),
            ({"PACKAGE": 3, "FUZZ": 4}, 2, ["package (status 3, build-check/package.log)",
                                            "fuzzing (status 4, build-check/fuzzing.log)"]),
            ({"WERROR": 1}, 2, ["werror-builds (status 1, build-check/werror-builds.log)"]),
            ({"FORMAT": 1, "LAYERS": 1}, 16, ["format (status 1, build-check/format.log)",
                                              "layers (status 1, build-check/layers.log)"]),
            ({"CMAKE": 2}, 16, ["build (status 2, build-check/build.log)",
                                "fuzzing (not run, build-check/fuzzing.log)",
                                "test (not run, build-check/test.log)"]),
        ]
        for failing, processors, named in cases:
            with self.subTest(failing=failing, processors=processors):
                status, lines = self.run_check(processors, **failing)
                if not named:
                    self.assertEqual(status, 0, lines)
                    self.assertRegex(lines[-1], r"^== all 8 parts passed, in \d+ s$")
                    continue
                self.assertEqual(status, 1, lines)
                self.assertTrue(lines[-1].startswith("== FAILED after "), lines[-1])
                said = lines[-1].split(" parts: ", 1)[1].split("; ")
                self.assertEqual(said, named)
                self.assertIn("%d of 8 parts" % len(named), lines[-1])
                # Everything that could still run did, and shows its log.
                for part in ["package", "web-page", "werror-builds"]:
                    self.assertTrue(any(l.startswith("== %s (ended at " % part) for l in lines), lines)

    def test_a_small_machine_hears_what_runs_and_when_each_part_ended(self):
        status, lines = self.run_check(2, PELMORIX_CHECK_TICK=1, PACKAGE_SLEEP=3, WEB_SLEEP=2)
        self.assertEqual(status, 0, lines)
        # The parts that wait run in turn after ctest, each saying its end.
        turns = [l for l in lines if re.match(r"^== (package|web-page|fuzzing|werror-builds) (\(at|ended)", l)]
        self.assertEqual([t.split()[1] + " " + t.split()[2].strip("(") for t in turns],
                         ["package at", "package ended", "web-page at", "web-page ended", "fuzzing at",
                          "fuzzing ended", "werror-builds at", "werror-builds ended"], turns)
        ends = {m.group(1): int(m.group(2)) for m in
                (re.match(r"^== (\S+) ended \(at (\d+) s\), status 0$", l) for l in lines) if m}
        reported = {m.group(1): int(m.group(2)) for m in
                    (re.match(r"^== (\S+) \(ended at (\d+) s\)$", l) for l in lines) if m}
        # The report at the end gives each part's own end, not the report's time.
        self.assertEqual(reported, ends)
        self.assertGreaterEqual(ends["web-page"] - ends["package"], 2)
        # While the package's test ran for three seconds, a line said so.
        self.assertTrue(any(re.match(r"^== at \d+ s: running package for \d+ s$", l) for l in lines), lines)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
