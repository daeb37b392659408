// The speaker's audio device, on its own: the window thread opens it once
// the first picture is out and closes it at the end; host_side.cpp wakes it
// (desktop.h).
#pragma once

// Opens the sound device the first time (its keeper thread rests and
// reopens it from then on); later calls do nothing.
void open_audio();
void close_audio();
