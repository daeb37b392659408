// The four speaker effects. Each blocks until done and is silent, instant and
// free of random draws while sounds_on is 0.
#pragma once

void play_press_sweep();
void play_solved_jingle();
void play_lost_tones();
void play_option_beep();
