#pragma once
// A stage of the normal programming run (as opposed to a recovery run).

#include "xmegaloaderstage.h"

class XmegaNormalLoaderStage : public XmegaLoaderStage {};
