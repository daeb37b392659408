// The desktop game with a virtual game controller that its test works
// through standard input, one line a step:
//   attach | detach | button NAME 0|1 | axis NAME VALUE
// with SDL's names for buttons and axes (a, b, start, dpup, leftx, ...).
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "desktop.h"
#include "start.h"

namespace {

void drive_pad() {
    SDL_Joystick *pad = nullptr;
    int index = -1;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string step, name;
        int value = 0;
        words >> step >> name >> value;
        if (step == "attach" && !pad) {
            // The window opens the game's controllers before its first picture.
            while (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
            pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
            if (!pad) std::cerr << "pad_game: no virtual pad (" << SDL_GetError() << ")\n";
        } else if (step == "detach" && pad) {
            SDL_JoystickID id = SDL_JoystickInstanceID(pad);
            SDL_JoystickClose(pad);
            pad = nullptr;
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        } else if (step == "button" && pad) {
            SDL_JoystickSetVirtualButton(pad, SDL_GameControllerGetButtonFromString(name.c_str()), value ? 1 : 0);
        } else if (step == "axis" && pad) {
            SDL_JoystickSetVirtualAxis(pad, SDL_GameControllerGetAxisFromString(name.c_str()),
                                       static_cast<Sint16>(value));
        }
        // SDL reads the pad when the window thread looks at its events.
        wake_window();
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::thread(drive_pad).detach();
    return run_desktop(argc, argv);
}
