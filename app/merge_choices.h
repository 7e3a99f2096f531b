#pragma once
// The options the user ticked in the window's "选项…" dialog, kept between
// runs in the user's settings.
#include "engine/merge_options.h"

// The choices stored by the last save_choices(), all off when there are none.
MergeOptions load_choices();
// Stores the option flags of `options`; its progress callback is not a choice.
void save_choices(const MergeOptions& options);
