#include "flat/board.h"

flat_board_record flat_board;
