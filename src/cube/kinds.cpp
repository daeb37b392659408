#include "cube/kinds.h"

#include "cube/kinds_test_seam.h"
#include "cube/model.h"
#include "cube/setup.h"
#include "state/game_state.h"
#include "state/random.h"

const int16_t uniform_patterns[8] = {28, 29, 30, 31, 26, 27, 24, 25};
const int16_t line_patterns[7] = {0, 1, 2, 34, 3, 4, 5};
// 31 toggles exactly the cells that 29 does, so a layer of 31 over a layer
// of 29 would behave the same: the layers choose among what the codes
// toggle, each behaviour once, in the order of uniform_patterns.
const int16_t layer_patterns[7] = {28, 29, 30, 26, 27, 24, 25};

int16_t pattern_stage() {
    if (difficulty == 2) return level < 6 ? 0 : level < 10 ? 1 : 2;
    if (difficulty == 1) return level < 5 ? 1 : 2;
    return 2;
}

namespace {

constexpr int16_t uniform_choices[3] = {2, 4, 8};
constexpr int16_t line_choices[3] = {2, 4, 7};
constexpr int16_t layer_choices[3] = {2, 3, 7};  // the stage's uniform codes, 31 counted with 29

int16_t uniform_choice() { return uniform_patterns[random_below(uniform_choices[pattern_stage()])]; }

void set_up_line_cube();     // kind 10
void set_up_ray_cube();      // kind 11
void set_up_uniform_cube();  // kind 12
void set_up_layer_cube();    // kind 13
void set_up_mixed_cube();    // kind 14

}  // namespace

void set_up_cube_kind() {
    switch (current_kind) {
        case 10:
            set_up_line_cube();
            break;
        case 11:
            set_up_ray_cube();
            break;
        case 13:
            set_up_layer_cube();
            break;
        case 14:
            set_up_mixed_cube();
            break;
        default:
            set_up_uniform_cube();
            break;
    }
}

namespace {

void set_up_uniform_cube() {
    choose_cube_size();
    cube_reset(uniform_choice());
}

// Every cell its own line, cross or plane, drawn cell by cell in i, j, k
// order: the first boards mix i-lines and j-lines only.
void set_up_line_cube() {
    choose_cube_size();
    cube_reset(line_patterns[0]);
    int16_t choices = line_choices[pattern_stage()];
    int16_t n = cube_state.size;
    for (int16_t i = 0; i < n; ++i)
        for (int16_t j = 0; j < n; ++j)
            for (int16_t k = 0; k < n; ++k) cube_state.pattern[i][j][k] = line_patterns[random_below(choices)];
}

// One ray code for the whole board: a ray along one axis at first, then
// along two, then along all three, and then perhaps without the pressed cell.
// Each axis gets one sign only, so no press ever toggles a whole line.
void set_up_ray_cube() {
    choose_cube_size();
    int16_t stage = pattern_stage();
    int16_t code = ray_form;
    if (stage == 0) {
        int16_t axis = random_below(3);
        int16_t sign = random_below(2);
        code = static_cast<int16_t>(code | 1 << (2 * axis + sign));
    } else {
        int16_t left_out = stage == 1 ? random_below(3) : -1;
        for (int16_t axis = 0; axis < 3; ++axis)
            if (axis != left_out) code = static_cast<int16_t>(code | 1 << (2 * axis + random_below(2)));
        if (stage == 2 && random_below(2)) code = static_cast<int16_t>(code | ray_skip_pressed);
    }
    cube_reset(code);
}

// Every horizontal layer (fixed j) its own pattern, each toggling other
// cells than the layer below it.
void set_up_layer_cube() {
    choose_cube_size();
    int16_t choices = layer_choices[pattern_stage()];
    int16_t index = random_below(choices);
    cube_reset(layer_patterns[index]);
    int16_t n = cube_state.size;
    for (int16_t j = 0; j < n; ++j) {
        if (j > 0)
            index = static_cast<int16_t>((index + 1 + random_below(static_cast<int16_t>(choices - 1))) % choices);
        for (int16_t i = 0; i < n; ++i)
            for (int16_t k = 0; k < n; ++k) cube_state.pattern[i][j][k] = layer_patterns[index];
    }
}

// Every cell draws its own pattern from the same list as kind 12.
void set_up_mixed_cube() {
    choose_cube_size();
    cube_reset(uniform_patterns[0]);
    int16_t n = cube_state.size;
    for (int16_t i = 0; i < n; ++i)
        for (int16_t j = 0; j < n; ++j)
            for (int16_t k = 0; k < n; ++k) cube_state.pattern[i][j][k] = uniform_choice();
}

}  // namespace
