// The handheld's programming interface, as the programs see it.
#pragma once

#ifdef RC_INVOKED
// Resource scripts see only the macros.
#include "ce/user_styles.h"
#else

#include "ce/types.h"
#include "ce/kernel.h"
#include "ce/wstring.h"
#include "ce/gdi.h"
#include "ce/user.h"
#include "ce/resources.h"
#include "ce/registry.h"
#include "ce/libraries.h"
#include "ce/processes.h"
#include "shellapi.h"
#endif
