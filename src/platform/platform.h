#pragma once
// Every platform header at once, while the files that include this one move to the
// headers they use.

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/font_files.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window_frame.h"
