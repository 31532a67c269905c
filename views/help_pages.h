// The help pages of the views, one table each. A view's page lists its own
// keys in the order of its footer and its manual section, then the keys
// that stand in for chords its terminal may not send. Each page is checked
// to fit the window when this file is compiled.
#pragma once

#include "views/help_window.h"

extern const HelpPage SUMMARY_HELP;
extern const HelpPage DETAIL_VIEWER_HELP;
extern const HelpPage CATEGORY_POPUP_HELP;
extern const HelpPage SAVINGS_LIST_HELP;
