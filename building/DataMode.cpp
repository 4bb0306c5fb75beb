#include "building/DataMode.h"

Tdm* dm = nullptr;
