"""A fresh folder for one run of the runner: the data files and a script."""

import os
import shutil


def play_folder(data, folder, script):
    """Empties folder, puts pelmorix.img and pelmorix.pcs from data in it and
    writes script as script.txt."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in ("pelmorix.img", "pelmorix.pcs"):
        shutil.copy(os.path.join(data, name), folder)
    with open(os.path.join(folder, "script.txt"), "w") as f:
        f.write(script)
