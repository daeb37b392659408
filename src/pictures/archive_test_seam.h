// Test seam of the archive reader: the search for a named entry on its own,
// for the fuzz target. The game reads pictures through pictures/archive.h.
#pragma once

#include <cstdio>

// Reads name fields from the file's position until one is the name; leaves
// the file just past that entry's length field. A picture_result.
int find_entry(std::FILE *file, const char *name);
