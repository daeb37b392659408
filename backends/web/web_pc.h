// What the web backend's files share. The platform services themselves are
// declared by display/platform.h; the page's side is page.js.
#pragma once

// Hands the page where the frame, the colour table and the pixel mask live.
void attach_frame();

// Fetches the saved files from the browser's storage into the game's folder
// and makes it the current one.
void start_host();

// Gives the page the thread when the game has kept it too long: a loop whose
// polls all answer at once must still let the page draw and take input.
void keep_responsive();

// Waits for the next input event, or ms at most.
void wait_for_input(int ms);

// The busy loops' polls, for deciding when a loop may sleep.
enum poll_kind : unsigned { poll_buttons = 1, poll_keys = 2, poll_clock = 4 };

// The game did something that a loop that only polls would not do: drew,
// coloured, sounded, waited, or got a new answer.
void note_work();

// A poll whose answer has not changed. Once the loop comes round to the same
// kind of poll again with nothing done in between, it sleeps until the next
// input event (or the clock's next second, when the loop reads the clock).
void idle_poll(poll_kind kind);
