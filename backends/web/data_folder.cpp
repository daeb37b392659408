// The page's data files are preloaded into the game's own folder.
#include "platform/files.h"

const char *data_folder() { return ""; }
const char *data_places() { return ""; }
