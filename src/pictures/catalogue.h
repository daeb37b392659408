// The pictures of pelmorix.img, by the names the game reads them by, in the
// archive's order. The game reads them by these names and the data builder
// writes them under them.
#pragma once

enum picture_id : int {
    logo_picture,
    title_picture,
    credits_picture,
    time_up_picture,
    choose_menu_picture,
    pattern_menu_picture,
    clear_menu_picture,
    threed_menu_picture,
    help_picture,
    option_picture,
    high_picture,
    enter_picture,
    first_unit_picture,                       // unit4.lbm, the look of unit 0
    glyph_picture = first_unit_picture + 14,  // misc.lbm, after unit17.lbm
    picture_count
};

inline constexpr const char *picture_names[picture_count] = {
    "orsid.lbm",  "title.lbm",  "credits.lbm", "time.lbm",   "choose.lbm", "pattern.lbm", "clear.lbm",
    "threed.lbm", "help.lbm",   "option.lbm",  "high.lbm",   "enter.lbm",  "unit4.lbm",   "unit5.lbm",
    "unit6.lbm",  "unit7.lbm",  "unit8.lbm",   "unit9.lbm",  "unit10.lbm", "unit11.lbm",  "unit12.lbm",
    "unit13.lbm", "unit14.lbm", "unit15.lbm",  "unit16.lbm", "unit17.lbm", "misc.lbm",
};
