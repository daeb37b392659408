// pelmorix.js: the game in a web page. The page's side is page.js.
#include "shell/startup.h"
#include "web_pc.h"

int main() {
    start_host();
    attach_frame();
    run_game();
}
