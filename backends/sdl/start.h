// The desktop game: reads the command line, opens the window and runs the
// game; returns only when it could not start (the status to end with).
#pragma once

int run_desktop(int argc, char **argv);
