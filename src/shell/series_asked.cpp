#include "shell/startup.h"
#include "state/series_code.h"

// Apart from the start-up itself, so that a host's command line checks a
// code without taking in the whole game.
int can_ask_for_series(const char *text) { return is_series_asked(text); }
