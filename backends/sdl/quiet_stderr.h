// Standard error to /dev/null and back: the libraries under SDL report every
// driver they try and fail.
#pragma once

int hush_stderr();
void restore_stderr(int saved);
