#include "state/series_code.h"

namespace {

constexpr char families[3] = {'p', 'c', 't'};
constexpr char difficulties[3] = {'h', 'm', 'e'};  // indexed by the difficulty

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c) {
    c = lower(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A fixed mix of the day's number: neighbouring days give unrelated series.
// It is not the game's generator, whose draws belong to the boards.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

int read_series_code(const char *text, series_start *start) {
    int family = -1, difficulty = -1;
    for (int f = 0; f < 3; ++f)
        if (lower(text[0]) == families[f]) family = f;
    if (family < 0 || text[1] < '1' || text[1] > '5') return 0;
    for (int d = 0; d < 3; ++d)
        if (lower(text[2]) == difficulties[d]) difficulty = d;
    if (difficulty < 0 || text[3] != '-') return 0;
    // One to eight digits, the first not a needless zero.
    const char *digits = text + 4;
    uint32_t state = 0;
    int n = 0;
    for (; digits[n]; ++n) {
        int v = hex_value(digits[n]);
        if (v < 0 || n == 8) return 0;
        state = state << 4 | static_cast<uint32_t>(v);
    }
    if (n == 0 || (n > 1 && digits[0] == '0')) return 0;
    start->kind = static_cast<int16_t>(family * 5 + (text[1] - '1'));
    start->difficulty = static_cast<int16_t>(difficulty);
    start->state = state;
    return 1;
}

void write_series_code(const series_start *start, char *code) {
    static const char hex[] = "0123456789abcdef";
    int n = 0;
    code[n++] = families[start->kind / 5];
    code[n++] = static_cast<char>('1' + start->kind % 5);
    code[n++] = difficulties[start->difficulty];
    code[n++] = '-';
    int shift = 28;
    while (shift > 0 && (start->state >> shift & 15) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) code[n++] = hex[start->state >> shift & 15];
    code[n] = 0;
}

int is_series_asked(const char *text) {
    series_start start;
    if (text[0] == 't' && text[1] == 'o' && text[2] == 'd' && text[3] == 'a' && text[4] == 'y' && text[5] == 0)
        return 1;
    return read_series_code(text, &start);
}

void daily_series(uint32_t day, series_start *start) {
    uint32_t a = mix(day ^ 0x5e71e5u), b = mix(a + day);
    start->kind = static_cast<int16_t>(a % 15);
    start->difficulty = static_cast<int16_t>(a / 15 % 3);
    start->state = b;
}
