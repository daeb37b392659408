// The menu pictures and the other screens, one function a picture.
#pragma once

#include "canvas.h"
#include "sources.h"

void make_choose_picture(const art_sources &src, picture &pic);
// family 0 pattern, 1 clear.
void make_family_picture(int family, const art_sources &src, picture &pic);
void make_threed_picture(const art_sources &src, picture &pic);

void make_logo_picture(const art_sources &src, picture &pic);
void make_title_picture(const art_sources &src, picture &pic);
void make_credits_picture(const art_sources &src, picture &pic);
void make_time_picture(const art_sources &src, picture &pic);
void make_help_picture(const art_sources &src, picture &pic);
void make_option_picture(const art_sources &src, picture &pic);
void make_high_picture(const art_sources &src, picture &pic);
void make_enter_picture(const art_sources &src, picture &pic);
void make_glyph_picture(const art_sources &src, picture &pic);
