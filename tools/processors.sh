# Sourced by ./check and tests/web/run.sh.
# has_spare_processors: whether the machine can run the tests that time the
# game (browsers, X servers) beside a compiler or each other without
# starving them; below eight processors they take their turns.
has_spare_processors() { [ "$(nproc)" -ge 8 ]; }
