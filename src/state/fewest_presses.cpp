#include "state/fewest_presses.h"

namespace {

// Solution spaces of up to 2^exhaustive_free sets are searched whole.
constexpr int exhaustive_free = 20;

int highest_bit(const press_cells &v) {
    for (int b = press_cells_limit - 1; b >= 0; --b)
        if (v[b]) return b;
    return -1;
}

// Pivot rows, each with the presses whose effects add up to it.
struct pivots {
    press_cells row[press_cells_limit], made_of[press_cells_limit];
    bool used[press_cells_limit] = {};

    // Reduces v (made of the presses in *made); true when it came to nothing.
    bool reduce(press_cells &v, press_cells &made) const {
        for (;;) {
            int p = highest_bit(v);
            if (p < 0) return true;
            if (!used[p]) return false;
            v ^= row[p];
            made ^= made_of[p];
        }
    }
    void add(const press_cells &v, const press_cells &made) {
        int p = highest_bit(v);
        used[p] = true;
        row[p] = v;
        made_of[p] = made;
    }
};

// Single and paired changes by sets that do nothing, while one helps.
press_cells improve(press_cells x, const press_cells *none, int count) {
    for (bool better = true; better;) {
        better = false;
        for (int a = 0; a < count && !better; ++a) {
            if ((x ^ none[a]).count() < x.count()) {
                x ^= none[a];
                better = true;
            }
            for (int b = a + 1; b < count && !better; ++b)
                if ((x ^ none[a] ^ none[b]).count() < x.count()) {
                    x ^= none[a] ^ none[b];
                    better = true;
                }
        }
    }
    return x;
}

}  // namespace

int fewest_presses(const press_cells *effects, const press_cells &usable, int count, const press_cells &target,
                   press_cells *presses) {
    static pivots reduced;
    reduced = pivots{};
    // The sets of presses that change nothing; presses of equal effect are
    // one press used twice, so only the first of them is kept.
    static press_cells none[press_cells_limit];
    int none_count = 0;
    for (int c = 0; c < count && c < press_cells_limit; ++c) {
        if (!usable[c] || effects[c].none()) continue;
        press_cells v = effects[c], made;
        made[c] = true;
        if (reduced.reduce(v, made)) {
            bool twin = made.count() == 2;
            if (!twin) none[none_count++] = made;
        } else {
            reduced.add(v, made);
        }
    }
    press_cells rest = target, x;
    if (!reduced.reduce(rest, x)) return -1;
    if (none_count <= exhaustive_free) {
        // Every solution in Gray code order: one change a step.
        press_cells best = x;
        for (uint32_t g = 1; g < (1u << none_count); ++g) {
            x ^= none[__builtin_ctz(g)];
            if (x.count() < best.count()) best = x;
        }
        x = best;
    } else {
        x = improve(x, none, none_count);
    }
    *presses = x;
    return static_cast<int>(x.count());
}

int first_cell(const press_cells &cells) {
    for (int c = 0; c < press_cells_limit; ++c)
        if (cells[c]) return c;
    return -1;
}
