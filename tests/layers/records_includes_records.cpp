// Control for records_includes_game.cpp and board_includes_records.cpp: the same set-up compiles what a
// record's text may be built from.
#include "board/board_model.h"
#include "engine/input_record.h"
#include "records/record_format.h"
#include "records/records_folder.h"
