// The mouse as the game sees it: detection, the pointer and button polls.
#pragma once

#include <cstdint>

extern int16_t mouse_present;

void detect_mouse();
void show_pointer();
void hide_pointer();
// 0 no button, 1 left (also when both are down), 2 right. x and y are
// written only when a button is down.
int16_t poll_button(int16_t *x, int16_t *y);
int16_t wait_click();
