#!/usr/bin/env python3
"""check_layers_test.py CHECKER SRC README BACKENDS: the real tree passes,
and each planted fault in a copy of it fails the check with a message that
names it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER, SRC, README, BACKENDS = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]


def run_check(src, readme=README):
    """The check of src and the backends/ beside it: the real tree's whole
    (its names too), or a copy's two folders."""
    command = [sys.executable, CHECKER, "--src", src, "--readme", readme]
    if os.path.abspath(src) != os.path.abspath(SRC):
        backends = os.path.join(os.path.dirname(src), "backends")
        command += ["--backends", backends, "--names", src, backends]
    return subprocess.run(command, capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="check_layers_")
        self.src = os.path.join(self.work, "src")
        shutil.copytree(SRC, self.src)
        self.backends = os.path.join(self.work, "backends")
        shutil.copytree(BACKENDS, self.backends)

    def tearDown(self):
        shutil.rmtree(self.work)

    def plant(self, name, line, folder=None):
        with open(os.path.join(folder or self.src, name), "a") as f:
            f.write(line + "\n")

    def check_planted(self, name, line):
        """The check of a fresh copy of the tree with line added to name."""
        shutil.rmtree(self.src)
        shutil.copytree(SRC, self.src)
        self.plant(name, line)
        return run_check(self.src)

    def test_the_game_passes(self):
        run = run_check(SRC)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "")

    def test_host_and_backend_headers_fail(self):
        cases = [
            ("input/mouse.cpp", "#include <unistd.h>", "src/input/mouse.cpp:"),
            ("flat/flat_play.cpp", "#include <SDL2/SDL.h>", "<SDL2/SDL.h>"),
            ("display/screens.cpp", "#  include <emscripten.h>  // the page's canvas", "<emscripten.h>"),
            ("state/save_file.cpp", "#include <sys/stat.h>", "<sys/stat.h>"),
            ("cube/cube_play.cpp", '#include "SDL.h"', '"SDL.h"'),
            ("records/series.cpp", '#include "virtual_pc.h"', '"virtual_pc.h"'),
            ("shell/startup.cpp", '#include "display/../../backends/sdl/desktop.h"', "desktop.h"),
            ("pictures/archive.h", "#include PC_HEADER", "cannot read"),
        ]
        for name, line, named in cases:
            with self.subTest(line=line):
                run = self.check_planted(name, line)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(named, run.stderr)
                self.assertEqual(run.stderr.count("check_layers:"), 1, run.stderr)

    def test_a_circle_of_folders_fails(self):
        # The shared state reaching up into the menus closes a circle.
        self.plant("state/random.cpp", '#include "shell/menus.h"')
        run = run_check(self.src)
        self.assertEqual(run.returncode, 1)
        self.assertIn("circle", run.stderr)
        self.assertIn('src/state/random.cpp includes "shell/menus.h"', run.stderr)

    def test_a_circle_through_two_subsystems_fails(self):
        # The countdown calling up into the series: state -> records -> flat -> state.
        self.plant("state/countdown.cpp", '#include "records/series.h"')
        run = run_check(self.src)
        self.assertEqual(run.returncode, 1)
        self.assertIn('src/state/countdown.cpp includes "records/series.h"', run.stderr)

    def test_the_platform_headers_include_no_game_header(self):
        for name in ("platform/pc.h", "platform/files.h"):
            with self.subTest(name=name):
                run = self.check_planted(name, '#include "state/game_state.h"')
                self.assertEqual(run.returncode, 1)
                self.assertIn("platform/ includes the game's", run.stderr)

    def test_an_include_up_the_layout_fails_without_a_circle(self):
        # Nothing in the flat boards reaches the cube, nothing in the archive
        # reader reaches the input: no circle, so the order alone catches these.
        cases = [
            ("cube/cube_play.cpp", '#include "flat/board.h"', "src/cube includes"),
            ("input/mouse.cpp", '#include "pictures/archive.h"', "src/input includes"),
        ]
        for name, line, named in cases:
            with self.subTest(line=line):
                run = self.check_planted(name, line)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(named, run.stderr)
                self.assertIn("stands above it", run.stderr)
                self.assertNotIn("circle", run.stderr)

    def test_the_order_is_the_readmes(self):
        # The same include passes once the README lists the two folders the other way.
        self.plant("cube/cube_play.cpp", '#include "flat/board.h"')
        self.assertEqual(run_check(self.src).returncode, 1)
        with open(README, encoding="utf-8") as f:
            text = f.read()
        flat = next(line for line in text.splitlines(True) if line.startswith("- `src/flat`"))
        cube = next(line for line in text.splitlines(True) if line.startswith("- `src/cube`"))
        swapped = text.replace(flat, "\0").replace(cube, flat).replace("\0", cube)
        readme = os.path.join(self.work, "README.md")
        with open(readme, "w", encoding="utf-8") as f:
            f.write(swapped)
        run = run_check(self.src, readme)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_folder_the_layout_does_not_list_fails(self):
        os.makedirs(os.path.join(self.src, "extras"))
        self.plant("extras/more.cpp", '#include "state/game_state.h"')
        run = run_check(self.src)
        self.assertEqual(run.returncode, 1)
        self.assertIn("src/extras is not in the README's Layout", run.stderr)

    def test_includes_within_a_folder_and_down_pass(self):
        self.plant("records/series.cpp", '#include "state/game_state.h"')
        self.plant("flat/flat_play.cpp", '#include "flat/board.h"')
        self.plant("input/sound.cpp", "#include <vector>")
        run = run_check(self.src)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_backend_includes_only_what_its_folder_may_use(self):
        # The page's host reaching into the game's state, a host into
        # another's headers, the PC into a host's or the game's: each fails.
        cases = [
            ("web/host.cpp", '#include "state/save_file.h"', 'backends/web includes the game\'s "state/save_file.h"'),
            ("web/data_folder.cpp", '#include "state/game_state.h"', '"state/game_state.h"'),
            ("sdl/events.cpp", '#include "records/score_exchange.h"', "backends/sdl includes the game's"),
            ("sdl/events.cpp", '#include "virtual_pc.h"', "of backends/headless, which it may not use"),
            ("pc/retrace.cpp", '#include "host_files.h"', "backends/pc includes \"host_files.h\" of backends/posix"),
            ("pc/retrace.cpp", '#include "shell/startup.h"', "backends/pc includes the game's"),
            ("posix/posix_files.cpp", '#include "platform/pc.h"', "backends/posix includes the game's"),
            ("headless/script.cpp", '#include "flat/../state/save_file.h"', "no game header"),
        ]
        for name, line, named in cases:
            with self.subTest(name=name, line=line):
                shutil.rmtree(self.backends)
                shutil.copytree(BACKENDS, self.backends)
                self.plant(name, line, self.backends)
                run = run_check(self.src)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(named, run.stderr)
                self.assertEqual(run.stderr.count("check_layers:"), 1, run.stderr)

    def test_what_a_host_may_use_passes(self):
        self.plant("sdl/events.cpp", '#include "shell/startup.h"', self.backends)
        self.plant("sdl/events.cpp", '#include "platform/files.h"', self.backends)
        self.plant("headless/script.cpp", '#include "host_files.h"', self.backends)
        self.plant("web/data_folder.cpp", '#include "records/score_exchange.h"', self.backends)
        run = run_check(self.src)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_two_files_of_one_name_fail(self):
        cases = [
            ("web/pointer.h", "backends/web/pointer.h: shares its name with backends/pc/pointer.h"),
            ("pc/png.h", "backends/pc/png.h: named like the system's <png.h>"),
        ]
        if not os.path.isfile("/usr/include/png.h"):
            cases.pop()  # no libpng headers on this machine
        for name, named in cases:
            with self.subTest(name=name):
                path = os.path.join(self.backends, name)
                open(path, "w").close()
                run = run_check(self.src)
                os.remove(path)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(named, run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
